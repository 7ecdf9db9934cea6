#pragma once
// Where the words of a form land: the box each caption's letters fill once aligned in its label, and the faults a
// player sees at once. Letters that run into another caption, a lamp or a control; letters or a lamp that touch or
// cross the edge of the plate they stand on; a choice whose longest entry runs under its arrow. The boxes are those
// of the drawn letters, not the labels' rectangles, which are wider and taller than their words by design.

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "uia/picture/Picture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace MV::TAV::TEST {

// A lamp is no larger than this; a plate is a pictured label larger than it.
inline constexpr std::int32_t kLampSize = 24;
// Letters and lamps keep this far inside their plate's edge, and letters this far from other letters, lamps and
// controls, in pixels: closer, the eye reads them as one or sees them cut.
inline constexpr std::int32_t kPlateMargin = 4;
inline constexpr std::int32_t kLampMargin = 3;
inline constexpr std::int32_t kInkGap = 3;
// A control's caption has the control's id plus this.
inline constexpr std::int32_t kCaptionOffset = 1000;

[[nodiscard]] inline GP::Rect Grown(const GP::Rect& r, std::int32_t by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

struct Ink {
    const MGL::Control* control;
    std::string text;
    GP::Rect box;
};

inline std::string NarrowText(std::u16string_view s) {
    return std::string(s.begin(), s.end());
}

// The box the letters of the label fill once drawn: the pixels its painting changes, on black and on white, so
// that ink of any colour counts. Empty when it draws nothing.
inline GP::Rect InkBox(MGL::LabelControl& label, const MGL::Size& face) {
    GP::Rect box{};
    bool any = false;
    const GP::Rect& b = label.GetBounds();
    for (const std::uint32_t ground : {0xFF000000u, 0xFFFFFFFFu}) {
        UIA::Picture picture;
        if (!picture.SetSize(face.width, face.height)) return {};
        picture.Clear(ground);
        label.Paint(picture);
        for (std::int32_t y = std::max(b.top, 0); y < std::min(b.bottom, face.height); ++y)
            for (std::int32_t x = std::max(b.left, 0); x < std::min(b.right, face.width); ++x) {
                if (picture.GetRow(y)[x] == ground) continue;
                if (!any) box = {x, y, x + 1, y + 1};
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
                any = true;
            }
    }
    return box;
}

[[nodiscard]] inline bool Inside(const GP::Rect& inner, const GP::Rect& outer, std::int32_t margin) {
    return inner.left >= outer.left + margin && inner.top >= outer.top + margin &&
           inner.right <= outer.right - margin && inner.bottom <= outer.bottom - margin;
}

// A wordless label that draws a picture or a colour.
[[nodiscard]] inline bool IsPanel(const MGL::Control& c) {
    auto* label = dynamic_cast<MGL::LabelControl*>(const_cast<MGL::Control*>(&c));
    return label != nullptr && label->GetText().empty() &&
           label->GetItem().GetKind() != static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::None);
}

// A lamp is a wordless switch (a pictured label is a screw or a jewel, decoration that may sit on an edge).
[[nodiscard]] inline bool IsLamp(const MGL::Control& c) {
    if (c.GetBounds().Width() > kLampSize || c.GetBounds().Height() > kLampSize) return false;
    const auto* lamp = dynamic_cast<const MGL::SwitchControl*>(&c);
    return lamp != nullptr && lamp->GetText().empty();
}

[[nodiscard]] inline bool IsPlate(const MGL::Control& c) {
    return IsPanel(c) && (c.GetBounds().Width() > kLampSize || c.GetBounds().Height() > kLampSize);
}

[[nodiscard]] inline bool IsInput(const MGL::Control& c) {
    return dynamic_cast<const MGL::SelectorControl*>(&c) != nullptr ||
           dynamic_cast<const MGL::SwitchControl*>(&c) != nullptr ||
           dynamic_cast<const MGL::TextEditControl*>(&c) != nullptr;
}

// The captions of the form's visible labels, each with the box its letters fill.
inline std::vector<Ink> CaptionInk(const MGL::Form& form) {
    std::vector<Ink> out;
    for (MGL::Control* c : form.GetControls()) {
        auto* label = dynamic_cast<MGL::LabelControl*>(c);
        if (label == nullptr || !c->IsVisible() || label->GetText().empty() || label->GetFont() == nullptr) continue;
        const GP::Rect box = InkBox(*label, form.GetSize());
        if (box.Width() > 0) out.push_back({c, NarrowText(label->GetText()), box});
    }
    return out;
}

// A caption stands under its own control, centred on it, by design.
[[nodiscard]] inline bool IsCaptionOf(const MGL::Control& caption, const MGL::Control& c) {
    const GP::Rect& a = caption.GetBounds();
    const GP::Rect& b = c.GetBounds();
    if (c.GetId() + kCaptionOffset == caption.GetId()) return true;
    return std::abs((a.left + a.right) - (b.left + b.right)) <= 4 && a.top >= b.bottom - kInkGap;
}

// A legend drawn on a control's face (the heel and toe of a pedal's travel), or a figure of a knob's scale around
// it, belongs to that control.
[[nodiscard]] inline bool IsLegendOn(const Ink& legend, const MGL::Control& c) {
    if (Inside(legend.box, c.GetBounds(), 0)) return true;
    return !legend.text.empty() && legend.text.size() <= 2 &&
           std::all_of(legend.text.begin(), legend.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The bounds of the smallest plate under the centre of the box; the whole face when none.
inline GP::Rect PlateUnder(const MGL::Form& form, const GP::Rect& box, const MGL::Control* self) {
    const GP::Point centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    const MGL::Control* best = nullptr;
    for (const MGL::Control* c : form.GetControls()) {
        if (c == self || !c->IsVisible() || !IsPlate(*c)) continue;
        const GP::Rect& b = c->GetBounds();
        if (centre.x < b.left || centre.x >= b.right || centre.y < b.top || centre.y >= b.bottom) continue;
        if (best == nullptr || b.Width() * b.Height() < best->GetBounds().Width() * best->GetBounds().Height())
            best = c;
    }
    return best != nullptr ? best->GetBounds() : GP::Rect{0, 0, form.GetSize().width, form.GetSize().height};
}

inline std::string Describe(const GP::Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Every fault of the form's words and lamps, one line each; empty when it reads cleanly.
inline std::vector<std::string> CaptionFaults(const MGL::Form& form, const std::string& where) {
    std::vector<std::string> faults;
    const auto say = [&](const std::string& s) { faults.push_back(where + ": " + s); };
    const std::vector<Ink> ink = CaptionInk(form);
    const GP::Rect face{0, 0, form.GetSize().width, form.GetSize().height};
    for (std::size_t i = 0; i < ink.size(); ++i) {
        if (!Inside(ink[i].box, face, 0)) say("\"" + ink[i].text + "\" leaves the face");
        if (const GP::Rect plate = PlateUnder(form, ink[i].box, ink[i].control);
            !Inside(ink[i].box, plate, kPlateMargin))
            say("\"" + ink[i].text + "\" at " + Describe(ink[i].box) + " touches the edge of its plate at " +
                Describe(plate));
        const GP::Rect spaced = Grown(ink[i].box, kInkGap);
        for (std::size_t j = i + 1; j < ink.size(); ++j)
            if (spaced.Intersects(ink[j].box)) say("\"" + ink[i].text + "\" runs into \"" + ink[j].text + "\"");
        for (const MGL::Control* c : form.GetControls()) {
            if (!c->IsVisible() || c == ink[i].control || IsCaptionOf(*ink[i].control, *c) || IsLegendOn(ink[i], *c))
                continue;
            if ((IsInput(*c) || IsLamp(*c)) && spaced.Intersects(c->GetBounds()))
                say("\"" + ink[i].text + "\" runs into control " + std::to_string(c->GetId()));
        }
    }
    for (const MGL::Control* c : form.GetControls()) {
        if (!c->IsVisible()) continue;
        if (IsLamp(*c) && !Inside(c->GetBounds(), PlateUnder(form, c->GetBounds(), c), kLampMargin))
            say("lamp " + std::to_string(c->GetId()) + " touches the edge of its plate");
        auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(const_cast<MGL::Control*>(c));
        if (menu == nullptr || !menu->GetCaptionFollowsSelection()) continue;
        const MGL::Font* font = menu->GetItem().GetFont();
        if (font == nullptr) continue;
        const std::int32_t room =
            c->GetBounds().Width() - menu->GetItem().GetTextInsetLeft() - menu->GetItem().GetTextInsetRight();
        for (std::int32_t e = 0; e < menu->GetMenu().GetEntryCount(); ++e) {
            const auto* entry = menu->GetMenu().GetEntry(e);
            if (entry != nullptr && font->MeasureText(entry->text) > room)
                say("the choice \"" + NarrowText(entry->text) + "\" of control " + std::to_string(c->GetId()) +
                    " runs under its arrow (" + std::to_string(font->MeasureText(entry->text)) + " pixels in " +
                    std::to_string(room) + ")");
        }
    }
    return faults;
}

} // namespace MV::TAV::TEST
