#pragma once
// The value of one stylesheet declaration and the keyword readers that give words such as "bold", "center", "no"
// and "yes" their meaning. A declaration keeps its value, the property name as written and the unit that says how
// the value was written (or that it was made while rules were stored: fonts, pictures and displacements).

#include "gp/geometry/Point.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

namespace MV::UIA {
class Font;
class Picture;
} // namespace MV::UIA

namespace MV::MWL {

enum class ValueUnit : std::int32_t {
    Plain = 0,   // an integer or a quoted string
    Px = 1,      // an integer followed by "px"
    Percent = 2, // a real followed by "%"
    Url = 3,     // url("...")
    Keyword = 4, // an identifier
    Colour = 5,  // "#rrggbb", "#rgb", rgb(...) or rgba(...)
    Font = 6,    // made from the font properties of a rule
    Picture = 7, // made from the "image" of a rule
    Displacement = 8,
};

// Alternatives in this order: percent, colour (0xAARRGGBB, 0 = no colour), int, text, font, picture, point. The
// font and picture belong to the resource store.
using StyleValue = std::variant<float, std::uint32_t, std::int32_t, std::string, UIA::Font*, UIA::Picture*, GP::Point>;

struct StyleDeclaration {
    StyleValue value;
    std::string property;
    ValueUnit unit = ValueUnit::Plain;

    [[nodiscard]] const std::int32_t* AsInt() const { return std::get_if<std::int32_t>(&value); }
    [[nodiscard]] const std::string* AsText() const { return std::get_if<std::string>(&value); }
    [[nodiscard]] bool IsKeyword(std::string_view word) const {
        const std::string* text = AsText();
        return unit == ValueUnit::Keyword && text != nullptr && *text == word;
    }
};

namespace Align {
constexpr std::int32_t Left = 0x1000, Right = 0x1, HCentre = 0;
constexpr std::int32_t Top = 0x100, Bottom = 0x10, VCentre = 0;
} // namespace Align

// "bold" 1, "italic" 2, "underline" 4, anything else 0 (case-sensitive, whole text).
[[nodiscard]] std::int32_t ParseFontStyle(std::string_view text);
// "left" 0x1000, "right" 0x1, "center" 0, anything else left.
[[nodiscard]] std::int32_t ParseHorizontalAlignment(std::string_view text);
// "top" 0x100, "bottom" 0x10, "center" 0, anything else top.
[[nodiscard]] std::int32_t ParseVerticalAlignment(std::string_view text);
// A url gives its text, the keyword "no" an empty name (both true); anything else is no image (false, name kept).
bool GetImageName(const StyleDeclaration& declaration, std::string& name);
// A plain int (not 0 is true) or the keywords "yes"/"true" and "no"/"false"; anything else has no reading.
[[nodiscard]] std::optional<bool> ReadStyleBool(const StyleDeclaration& declaration);
// The declaration's value as stylesheet text: url("..."), rgba(r, g, b, a), 4px, 50%, "x, y" for points.
void FormatStyleValue(std::ostream& out, const StyleDeclaration& declaration);
[[nodiscard]] std::string FormatStyleValue(const StyleDeclaration& declaration);

} // namespace MV::MWL
