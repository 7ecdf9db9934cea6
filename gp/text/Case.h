#pragma once
// Case mapping and comparison of UTF-16 and narrow texts for file names and lists. Mapping is per UTF-16 unit with
// the full Unicode tables, whatever the process's locale, so the length never changes.

#include <string>
#include <string_view>

namespace MV::GP {

void ToUpperWString(std::u16string& text);
void ToLowerWString(std::u16string& text);

// By the user's locale (its collation order): -1, 0 or 1. Without caseSensitive, case is ignored.
int CompareWStringsLocale(std::u16string_view a, std::u16string_view b, bool caseSensitive);
// Unit by unit as unsigned numbers; the end of a text counts as a zero unit. The difference of the first
// differing units, or 0.
int CompareWStrings(std::u16string_view a, std::u16string_view b);
// As CompareWStrings over at most n units.
int CompareWStringsN(std::u16string_view a, std::u16string_view b, std::size_t n);
// Bytes upper-cased in ASCII, at most n of them (npos: no limit); the difference of the upper-cased bytes.
int CompareAsciiNoCaseN(std::string_view a, std::string_view b, std::size_t n);
// Without caseSensitive as CompareAsciiNoCaseN; with it -1 or 1 at the first difference of the unsigned bytes.
int CompareAscii(std::string_view a, std::string_view b, bool caseSensitive);
// A wide character at or above 128 ends the comparison with 1; otherwise as CompareAscii, giving the difference of
// the first differing characters.
int CompareWStringToAscii(std::u16string_view a, std::string_view b, bool caseSensitive);

} // namespace MV::GP
