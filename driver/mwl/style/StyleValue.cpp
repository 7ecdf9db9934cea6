#include "driver/mwl/style/StyleValue.h"

#include <sstream>

namespace MV::MWL {

std::int32_t ParseFontStyle(std::string_view text) {
    if (text == "bold") return 1;
    if (text == "italic") return 2;
    if (text == "underline") return 4;
    return 0;
}

std::int32_t ParseHorizontalAlignment(std::string_view text) {
    if (text == "right") return Align::Right;
    if (text == "center") return Align::HCentre;
    return Align::Left;
}

std::int32_t ParseVerticalAlignment(std::string_view text) {
    if (text == "bottom") return Align::Bottom;
    if (text == "center") return Align::VCentre;
    return Align::Top;
}

bool GetImageName(const StyleDeclaration& declaration, std::string& name) {
    const std::string* text = declaration.AsText();
    if (text == nullptr) return false;
    if (declaration.unit == ValueUnit::Url) {
        name = *text;
        return true;
    }
    if (declaration.unit == ValueUnit::Keyword && *text == "no") {
        name.clear();
        return true;
    }
    return false;
}

std::optional<bool> ReadStyleBool(const StyleDeclaration& declaration) {
    if (declaration.unit == ValueUnit::Plain) {
        if (const std::int32_t* i = declaration.AsInt()) return *i != 0;
        return std::nullopt;
    }
    if (declaration.unit == ValueUnit::Keyword) {
        if (declaration.IsKeyword("yes") || declaration.IsKeyword("true")) return true;
        if (declaration.IsKeyword("no") || declaration.IsKeyword("false")) return false;
    }
    return std::nullopt;
}

void FormatStyleValue(std::ostream& out, const StyleDeclaration& d) {
    if (d.unit == ValueUnit::Url) {
        const std::string* text = d.AsText();
        out << "url(\"" << (text ? *text : std::string()) << "\")";
        return;
    }
    if (d.unit == ValueUnit::Colour) {
        if (const std::uint32_t* c = std::get_if<std::uint32_t>(&d.value)) {
            out << "rgba(" << ((*c >> 16) & 0xFF) << ", " << ((*c >> 8) & 0xFF) << ", " << (*c & 0xFF) << ", "
                << (*c >> 24) << ")";
            return;
        }
    }
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, GP::Point>)
                out << v.x << ", " << v.y;
            else if constexpr (std::is_pointer_v<T>)
                out << static_cast<const void*>(v);
            else
                out << v;
        },
        d.value);
    if (d.unit == ValueUnit::Px) out << "px";
    if (d.unit == ValueUnit::Percent) out << "%";
}

std::string FormatStyleValue(const StyleDeclaration& declaration) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    FormatStyleValue(out, declaration);
    return out.str();
}

} // namespace MV::MWL
