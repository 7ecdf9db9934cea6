#pragma once
// Conversions between the module's UTF-16 text and the narrow encodings of files, settings and the system.

#include <string>
#include <string_view>

namespace MV::GP {

// Each byte becomes one UTF-16 unit, sign-extended: for 7-bit names and identifiers.
std::u16string WidenToWString(const char* text, std::size_t length);

// Strict UTF-8 decoding; text that is not valid UTF-8 gives an empty string.
std::u16string Utf8ToWString(std::string_view utf8);

// UTF-8 encoding; an unpaired surrogate gives an empty string.
std::string WStringToUtf8(std::u16string_view text);

} // namespace MV::GP
