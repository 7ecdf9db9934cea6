// Storing the rules of a parsed text: every declaration as written, and per rule the font, picture and
// displacement declarations its font, image and offset properties combine into, so that painting reads ready-made
// fonts, pictures and points.

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetResources.h"

#include "gp/text/Convert.h"

#include <cstring>

namespace MV::MWL {
namespace {

// One record gathers what a single rule says about font, picture and offsets. The font starts as
// the default font, so a rule that names just a size keeps the default style and resource id. The
// Given flags tell a property that was written from one that was left out, which the starting
// values alone could not show.
struct WorkingRecord {
    UIA::FontSpec font = GetDefaultFontSpec();
    bool familyGiven = false;
    std::string imageName;
    bool imageGiven = false;
    UIA::PictureProperties picture;
    GP::Point pictureOffset{};
    bool pictureOffsetGiven = false;
    GP::Point textOffset{};
    bool textOffsetGiven = false;
};

bool Is(ValueUnit unit, std::initializer_list<ValueUnit> accepted) {
    for (ValueUnit u : accepted)
        if (u == unit) return true;
    return false;
}

// Changes the record for a translated property. A value of the wrong type for its property is passed over.
void Translate(const StyleDeclaration& d, WorkingRecord& w) {
    const std::string& p = d.property;
    const std::int32_t* i = d.AsInt();
    const std::string* text = d.AsText();
    // Lengths may be written bare or in px, but the resource id and the frame count below take
    // just a bare number, so "animations: 3px" is passed over.
    const bool plainOrPx = Is(d.unit, {ValueUnit::Plain, ValueUnit::Px});
    if (p == "font-size") {
        if (plainOrPx && i) w.font.pixelHeight = *i;
    } else if (p == "font-style") {
        // Styles are combined with OR, so a second font-style adds to the first and to the default
        // style; it cannot clear a bit.
        if (d.unit == ValueUnit::Keyword && text) w.font.style |= ParseFontStyle(*text);
    } else if (p == "font-resid") {
        if (d.unit == ValueUnit::Plain && i) w.font.resourceId = *i;
    } else if (p == "font-name") {
        if (d.unit == ValueUnit::Url && text) w.font.faceName = GP::WidenToWString(text->data(), text->size());
    } else if (p == "font-family") {
        if (Is(d.unit, {ValueUnit::Plain, ValueUnit::Keyword}) && text) {
            w.font.faceName = GP::WidenToWString(text->data(), text->size());
            // Both font-name and font-family fill faceName, and the later one in the text wins,
            // but font-family alone raises this flag, which adds the ByFaceName style bit when the
            // font is made.
            w.familyGiven = true;
        }
    } else if (p == "image") {
        if (GetImageName(d, w.imageName)) w.imageGiven = true;
    } else if (p == "animations") {
        if (d.unit == ValueUnit::Plain && i) w.picture.SetFrameCount(*i);
    } else if (p == "fixed") {
        // Sets the four sides at once. A later single side replaces just its own value: "fixed: 4"
        // followed by "fixed-top: 2" leaves top 2 and the other three sides 4.
        if (plainOrPx && i) {
            w.picture.SetFixedTop(*i);
            w.picture.SetFixedBottom(*i);
            w.picture.SetFixedLeft(*i);
            w.picture.SetFixedRight(*i);
            w.picture.SetFixedVertical(true);
            w.picture.SetFixedHorizontal(true);
        }
    } else if (p == "fixed-top" || p == "fixed-bottom") {
        if (plainOrPx && i) {
            if (p == "fixed-top")
                w.picture.SetFixedTop(*i);
            else
                w.picture.SetFixedBottom(*i);
            w.picture.SetFixedVertical(true);
        }
    } else if (p == "fixed-left" || p == "fixed-right") {
        if (plainOrPx && i) {
            if (p == "fixed-left")
                w.picture.SetFixedLeft(*i);
            else
                w.picture.SetFixedRight(*i);
            w.picture.SetFixedHorizontal(true);
        }
    } else if (p == "relative-left" || p == "relative-top") {
        // Each property writes one coordinate of a shared point, so "relative-left: 3" and
        // "relative-top: 5" end up as one displacement (3, 5) in either order.
        if (plainOrPx && i) {
            (p == "relative-left" ? w.pictureOffset.x : w.pictureOffset.y) = *i;
            w.pictureOffsetGiven = true;
        }
    } else if (p == "foreground-relative-left" || p == "foreground-relative-top") {
        if (plainOrPx && i) {
            (p == "foreground-relative-left" ? w.textOffset.x : w.textOffset.y) = *i;
            w.textOffsetGiven = true;
        }
    }
}

StyleDeclaration Made(const char* property, ValueUnit unit, StyleValue value) {
    StyleDeclaration d;
    d.property = property;
    d.unit = unit;
    d.value = std::move(value);
    return d;
}

} // namespace

// Handles each rule in two stages: its declarations are stored as written while the record fills,
// then the combined ones are made from the finished record. Resources must wait for the second
// stage because "animations" or "fixed" may follow "image" in the text and still have to reach the
// picture.
void StyleSheet::AddRules(const std::vector<ParsedRule>& rules) {
    const UIA::FontSpec& standard = GetDefaultFontSpec();
    for (const ParsedRule& rule : rules) {
        WorkingRecord w;
        for (const StyleDeclaration& d : rule.declarations) {
            Translate(d, w);
            AddDeclaration(rule, d);
        }
        // A rule that gives an image gets a picture declaration even when the name is empty or no
        // resources are set; it then holds a null pointer.
        if (w.imageGiven) {
            UIA::Picture* picture = nullptr;
            if (!w.imageName.empty() && resources_ != nullptr) picture = resources_->GetPicture(w.imageName, w.picture);
            AddDeclaration(rule, Made("picture", ValueUnit::Picture, picture));
        }
        if (w.pictureOffsetGiven)
            AddDeclaration(rule, Made("picture-displacement", ValueUnit::Displacement, w.pictureOffset));
        if (w.textOffsetGiven) AddDeclaration(rule, Made("text-displacement", ValueUnit::Displacement, w.textOffset));
        UIA::FontSpec spec;
        bool makeFont = false;
        // A face name takes precedence over a resource id: the id is zeroed here, so font-resid
        // has no effect in such a rule, while size and style carry over.
        if (!w.font.faceName.empty()) {
            spec.faceName = w.font.faceName;
            spec.resourceId = 0;
            spec.pixelHeight = w.font.pixelHeight;
            spec.style = w.font.style | (w.familyGiven ? UIA::FontStyle::ByFaceName : 0);
            makeFont = true;
        } else if (w.font.resourceId != standard.resourceId || w.font.pixelHeight != standard.pixelHeight ||
                   w.font.style != standard.style) {
            // Without a face name, a font is made just when id, height or style differs from the
            // default. If the default height were 12, "font-size: 12" alone would add no font
            // declaration, and "font-size: 14" would.
            spec = w.font;
            makeFont = true;
        }
        if (makeFont) {
            UIA::Font* font = resources_ != nullptr ? resources_->GetFont(spec) : nullptr;
            AddDeclaration(rule, Made("font", ValueUnit::Font, font));
        }
    }
}

} // namespace MV::MWL
