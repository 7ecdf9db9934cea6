/*
 * Runs a reel whose drags are measured from the press, wrapped into the range of values and then
 * submitted as user changes. With an entry menu the selector holds an entry's index while the
 * parameter holds that entry's id, so OnUserChange translates one way and ShowParameter and
 * Refresh the other. Without a menu these three defer to the base class. Painting is the base's
 * too, unless the reel is mirrored and goes through an offscreen picture.
 */
#include "gui/controls/reel/OneArmedBanditControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Menus/PopupMenu.h"

#include <cmath>
#include <utility>

namespace MV::TAV::GUI {

std::int32_t OneArmedBanditControl::DraggedValue(float valueAtPress, std::int32_t dy, std::int32_t n) {
    if (n < 1) return -1;
    // At 0.04 steps a pixel, 25 pixels make one step. From value 1, 60 pixels down gives 1 - 2.4 =
    // -1.4, cut to -1, which among 8 values wraps to 7.
    const auto e = static_cast<std::int32_t>(std::trunc(valueAtPress - static_cast<float>(dy) * kStepsPerPixel));
    const std::int32_t wrapped = e % n;
    // The remainder of a negative number is negative or zero in C++, hence the added n.
    return wrapped < 0 ? wrapped + n : wrapped;
}

// With entry ids 0, 5 and 9, a value of 5 gives index 1, and a value of 7 matches nothing and
// gives 0.
std::int32_t OneArmedBanditControl::EntryIndexOf(const MGL::PopupMenu& menu, float value) {
    const auto id = static_cast<std::int32_t>(std::lrint(value));
    for (std::int32_t i = 0; i < menu.GetEntryCount(); ++i)
        if (const MGL::PopupMenu::Entry* e = menu.GetEntry(i); e != nullptr && e->value == id) return i;
    return 0;
}

std::int32_t OneArmedBanditControl::ValueCount() const {
    // An empty menu counts 0 values, which DraggedValue answers with -1 and Drag then ignores.
    if (entryMenu != nullptr) return entryMenu->GetEntryCount();
    // The range includes 0, so a maximum of 7 makes 8 values.
    return static_cast<std::int32_t>(std::floor(GetMaximum())) + 1;
}

bool OneArmedBanditControl::HandleEvent(std::uint32_t code, void* data) {
    // The reel drags itself: the library selector's knob dragging never sees the left button.
    if (code == UIA::Event::MouseButton) {
        auto& mouse = *static_cast<UIA::MouseButtonEventData*>(data);
        if (mouse.button == UIA::MouseButtonBit::Left) {
            if (mouse.action == UIA::ButtonAction::Pressed || mouse.action == UIA::ButtonAction::DoubleClick) {
                if (!IsEnabled()) return false;
                // Position and value are both frozen here, and each move is computed from them, so
                // rounding does not add up during a long drag.
                pressY = mouse.y;
                valueAtPress = SelectorControl::GetValue();
                SetCapture();
                BeginGesture(UIA::Event::MouseButton, data);
                return true;
            }
            // The gesture is closed only if a press opened it; a release without capture is left
            // unhandled.
            if (HasCapture()) {
                ReleaseCapture();
                (void)EndGesture(UIA::Event::MouseButton, data);
                return true;
            }
            return false;
        }
        // Another button during a drag ends the drag and is swallowed.
        if (HasCapture()) {
            ReleaseCapture();
            (void)EndGesture(UIA::Event::MouseButton, data);
            return true;
        }
    }
    if (code == UIA::Event::MouseMove && HasCapture()) {
        Drag(static_cast<const UIA::MouseEventData*>(data)->y, data);
        return true;
    }
    return TavSelectorControl::HandleEvent(code, data);
}

void OneArmedBanditControl::Drag(std::int32_t y, void* data) {
    const std::int32_t e = DraggedValue(valueAtPress, y - pressY, ValueCount());
    // A reel without values has nothing to turn to.
    if (e < 0) return;
    // Several pixels share one step, so moves within a step submit nothing.
    if (static_cast<float>(e) == SelectorControl::GetValue()) return;
    SetValueFromUser(static_cast<float>(e), UIA::Event::MouseMove, data);
    Invalidate();
}

void OneArmedBanditControl::OnUserChange(void* data) {
    if (entryMenu == nullptr) {
        TavSelectorControl::OnUserChange(data);
        return;
    }
    // The selector's value is an index here, and the entry found there supplies the id to submit.
    const MGL::PopupMenu::Entry* entry =
        entryMenu->GetEntry(static_cast<std::int32_t>(std::lrint(SelectorControl::GetValue())));
    if (entry != nullptr) (void)SubmitInt(entry->value);
}

void OneArmedBanditControl::ShowParameter() {
    if (entryMenu == nullptr) {
        TavSelectorControl::ShowParameter();
        return;
    }
    const COMP::ParameterBase* parameter = GetCapsule();
    if (parameter == nullptr) return;
    const auto index = static_cast<float>(EntryIndexOf(*entryMenu, parameter->GetValueFloat()));
    // The repaint is skipped when the index has not moved, whereas Refresh repaints in any case.
    if (index != SelectorControl::GetValue()) {
        SelectorControl::SetValue(index);
        Invalidate();
    }
}

void OneArmedBanditControl::Refresh() {
    if (entryMenu == nullptr) {
        TavSelectorControl::Refresh();
        return;
    }
    const COMP::ParameterBase* parameter = GetCapsule();
    if (parameter == nullptr) return;
    SelectorControl::SetValue(static_cast<float>(EntryIndexOf(*entryMenu, parameter->GetValueFloat())));
    SetDefaultValue(static_cast<float>(EntryIndexOf(*entryMenu, std::trunc(parameter->GetDefaultFloat()))));
    Invalidate();
}

void OneArmedBanditControl::Paint(UIA::Picture& picture) {
    if (!mirrored) {
        TavSelectorControl::Paint(picture);
        return;
    }
    const GP::Rect b = GetBounds();
    if (b.Width() <= 0 || b.Height() <= 0) return;
    // The buffer is resized only when the control's size changed; if that fails, nothing is
    // painted.
    if ((offscreen.GetWidth() != b.Width() || offscreen.GetHeight() != b.Height()) &&
        !offscreen.SetSize(b.Width(), b.Height()))
        return;
    // What lies under the control goes in upside down, so that the flip below puts it back the right way up and
    // only the selector turns over.
    const GP::Point origin = picture.GetOrigin();
    for (std::int32_t y = 0; y < b.Height(); ++y) {
        std::uint32_t* row = offscreen.GetRow(y);
        const std::int32_t py = origin.y + b.bottom - 1 - y;
        for (std::int32_t x = 0; x < b.Width(); ++x) {
            const std::int32_t px = origin.x + b.left + x;
            row[x] = px >= 0 && py >= 0 && px < picture.GetWidth() && py < picture.GetHeight()
                         ? picture.GetPixel(px, py)
                         : 0xFF000000u;
        }
    }
    {
        MGL::PictureClipGuard guard(offscreen);
        // The base paints at the control's bounds, so the offset moves their top left corner to
        // the buffer's 0, 0.
        guard.InitWithOffset(-b.left, -b.top);
        TavSelectorControl::Paint(offscreen);
    }
    // Upside down, row by row.
    for (std::int32_t y = 0, z = b.Height() - 1; y < z; ++y, --z) {
        // The two rows close in on each other; with an odd height the middle row stays put.
        std::uint32_t* top = offscreen.GetRow(y);
        std::uint32_t* bottom = offscreen.GetRow(z);
        for (std::int32_t x = 0; x < b.Width(); ++x)
            std::swap(top[x], bottom[x]);
    }
    const auto drawBand = [&](std::int32_t from, std::int32_t to, bool flipped) {
        if (to <= from) return;
        MGL::PictureClipGuard guard(picture);
        // Both branches draw the whole control and rely on this clip to keep just the band, so
        // neighbouring bands line up.
        guard.InitWithClip({b.left, from, b.right, to});
        if (flipped)
            picture.CopyRect(b.left, b.top, b.Width(), b.Height(), offscreen, 0, 0);
        else
            TavSelectorControl::Paint(picture);
    };
    if (topBand == 0 && bottomBand == 0) {
        drawBand(b.top, b.bottom, true);
        return;
    }
    // Bounds from 100 to 160 with bands of 10 are upright in 100 to 110 and 150 to 160, and
    // flipped between.
    drawBand(b.top, b.top + topBand, false);
    drawBand(b.top + topBand, b.bottom - bottomBand, true);
    drawBand(b.bottom - bottomBand, b.bottom, false);
}

void RegisterReelControls() {
    MGL::RegisterControlClass(OneArmedBanditControl::kClassName, &MGL::MakeControl<OneArmedBanditControl>);
}

} // namespace MV::TAV::GUI
