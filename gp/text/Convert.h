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

// The narrow side of a conversion. Codes above Utf8 also mean UTF-8; the system's code page is UTF-8 here.
enum class TextEncoding : int {
    Windows1252 = 0,
    SystemCodePage = 1,
    MacRoman = 2,
    Latin = 3,          // Windows-1252 as well
    UrlEncodedUtf8 = 4, // narrow to wide: "%" and two hex digits stand for one byte; wide to narrow: UTF-8
    Utf8 = 5,
};

// The text ends at its first zero byte. Text that cannot be converted gives an empty string.
std::u16string MultiByteToWString(const char* text, std::size_t length, TextEncoding encoding);
// Characters that the single-byte encodings cannot hold become "?" and set usedDefault when it is given.
std::string WStringToMultiByte(std::u16string_view text, TextEncoding encoding, bool* usedDefault = nullptr);

} // namespace MV::GP
