/*
 * Maps case and compares texts without touching the process's locale. Mapping and the locale-aware
 * comparison use two locale objects, each created on first use and kept for the life of the
 * process. The other comparisons are plain loops that read a zero past the end of a text, so views
 * need no terminator.
 */
#include "gp/text/Case.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wchar.h>

namespace MV::GP {

namespace {

// The character classes of C.UTF-8 hold the whole Unicode case tables; the process's own locale may be "C".
locale_t CaseLocale() {
    static const locale_t locale = [] {
        // If C.UTF-8 is not installed, the plain C locale takes its place.
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

// The user's collation, from the environment, as the process's locale may not have been set.
locale_t UserLocale() {
    static const locale_t locale = [] {
        // The empty name selects the locale from the environment variables; creation fails when
        // they name one that is not installed.
        locale_t l = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    }();
    return locale;
}

char16_t MapUnit(char16_t unit, bool upper) {
    // Half of a surrogate pair has no case of its own, so characters beyond the basic plane are
    // never mapped.
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
    const locale_t locale = CaseLocale();
    const wint_t mapped = upper ? towupper_l(unit, locale) : towlower_l(unit, locale);
    // A mapping outside the basic plane would change the length.
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

// Prepares a text for wcscoll_l, which takes wchar_t strings. A surrogate pair becomes one code
// point, for example D834 DD1E gives 0x10000 + 0xD000 + 0x11E = 0x1D11E. Only single units are
// lower-cased when fold is set, and an unpaired surrogate passes through unchanged.
std::wstring ToWide(std::u16string_view text, bool fold) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (fold) {
            cp = MapUnit(static_cast<char16_t>(cp), false);
        }
        out.push_back(static_cast<wchar_t>(cp));
    }
    return out;
}

// The zero past the end makes a prefix sort first: for "ab" and "abc" the third step compares 0
// with 'c'.
unsigned At(std::u16string_view text, std::size_t i) {
    return i < text.size() ? text[i] : 0u;
}
unsigned At(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
}

// Folding to upper case decides where the characters between 'Z' and 'a' sort: '_' (0x5F) comes
// after "b" folded to 0x42, but before an unfolded 'b' (0x62).
unsigned UpperAscii(unsigned c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

} // namespace

void ToUpperWString(std::u16string& text) {
    for (char16_t& unit : text)
        unit = MapUnit(unit, true);
}

void ToLowerWString(std::u16string& text) {
    for (char16_t& unit : text)
        unit = MapUnit(unit, false);
}

int CompareWStringsLocale(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
    const std::wstring wa = ToWide(a, !caseSensitive);
    const std::wstring wb = ToWide(b, !caseSensitive);
    const int result = wcscoll_l(wa.c_str(), wb.c_str(), UserLocale());
    // wcscoll_l promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CompareWStrings(std::u16string_view a, std::u16string_view b) {
    return CompareWStringsN(a, b, std::u16string_view::npos);
}

int CompareWStringsN(std::u16string_view a, std::u16string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned ca = At(a, i);
        const unsigned cb = At(b, i);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        // Equal zeros mean that both texts have ended, or hold a zero at the same place. This also
        // ends the loop when n is npos.
        if (ca == 0) return 0;
    }
    return 0;
}

int CompareAsciiNoCaseN(std::string_view a, std::string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned ca = UpperAscii(At(a, i));
        const unsigned cb = UpperAscii(At(b, i));
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0) return 0;
    }
    return 0;
}

int CompareAscii(std::string_view a, std::string_view b, bool caseSensitive) {
    if (!caseSensitive) return CompareAsciiNoCaseN(a, b, std::string_view::npos);
    for (std::size_t i = 0;; ++i) {
        const unsigned ca = At(a, i);
        const unsigned cb = At(b, i);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

int CompareWStringToAscii(std::u16string_view a, std::string_view b, bool caseSensitive) {
    for (std::size_t i = 0;; ++i) {
        unsigned ca = At(a, i);
        unsigned cb = At(b, i);
        // Tested before anything else, so the unit 0xE9 gives 1 even against the byte 0xE9.
        if (ca >= 128) return 1;
        if (!caseSensitive) {
            ca = UpperAscii(ca);
            cb = UpperAscii(cb);
        }
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0) return 0;
    }
}

} // namespace MV::GP
