#pragma once
// Decimal text of numbers, written and read the same under every locale, and the value texts made with
// printf-style or "%1%" formats. Field widths and precisions are bounded, so a format can never ask for more
// text than kMaxFieldWidth characters per field.

#include <cstdint>
#include <string>
#include <string_view>

namespace MV::GP {

constexpr int kMaxFieldWidth = 64;

void AssignInt32ToWString(std::u16string& out, std::int32_t value);
void AssignUInt32ToWString(std::u16string& out, std::uint32_t value);
[[nodiscard]] std::u16string IntToWString(std::int32_t value);
// The shortest text that reads back as the same float.
void AssignFloatToWString(std::u16string& out, float value);

// Leading blanks, a sign and decimal digits; 0 when nothing parses, clamped to the type's range.
[[nodiscard]] std::int32_t ParseInt32FromWString(std::u16string_view text);
// As above; a negative text gives 0.
[[nodiscard]] std::uint32_t ParseUInt32FromWString(std::u16string_view text);
// Decimal or exponent notation with a point as the decimal separator; 0 when nothing parses.
[[nodiscard]] float ParseFloatFromWString(std::u16string_view text);

// Every "%1%" of the format replaced by the argument.
[[nodiscard]] std::u16string FormatText(std::u16string_view format, std::u16string_view argument);
// A "%1%" format gets the decimal text; otherwise the format is printf-style for one integer ("%d", "%3d").
[[nodiscard]] std::u16string FormatInt(std::u16string_view format, int value);
// A printf-style format for one value: flags "-+ 0#", width, precision and the conversions f F e E g G, and
// d i u x X for the value's integer part. "%%" gives "%"; anything else is copied as it stands.
[[nodiscard]] std::u16string FormatWideValue(std::u16string_view format, float value);

} // namespace MV::GP
