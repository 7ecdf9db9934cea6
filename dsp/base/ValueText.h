#pragma once
// Value texts of parameters: one number through a printf-style format, written the same under any locale. A format
// must hold exactly one conversion of the kind the value has (f, e, g for floats; d, i for ints) with width and
// precision below 64; any other format gives an empty text rather than reaching printf.

#include <string>
#include <string_view>

namespace MV::DSP {

std::u16string& FormatWideValue(std::u16string& out, std::u16string_view format, const float* value);
std::u16string& FormatInt(std::u16string& out, std::u16string_view format, const int* value);

// The same, returning the text.
std::u16string FormatValue(std::u16string_view format, float value);
std::u16string FormatIntValue(std::u16string_view format, int value);

} // namespace MV::DSP
