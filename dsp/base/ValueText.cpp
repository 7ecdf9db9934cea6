/*
 * Turns a number into parameter text in two steps: the UTF-16 format is checked and narrowed to
 * ASCII, then printed through snprintf into a fixed buffer. A rejected format travels on as an
 * empty string, for which the printing step returns empty text. The pointer versions add only a
 * null check and write into the caller's string.
 */
#include "dsp/base/ValueText.h"

#include <cmath>
#include <cstdio>
#include <locale.h>

namespace MV::DSP {
namespace {

enum class Kind { Float, Int };

// Checks that `format` holds one conversion of `kind` and only safe flags; returns the narrow form, or empty.
std::string CheckedFormat(std::u16string_view format, Kind kind) {
    std::string narrow;
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c >= 0x80) return {};
        if (c != u'%') {
            narrow.push_back(static_cast<char>(c));
            continue;
        }
        narrow.push_back('%');
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            narrow.push_back('%');
            ++i;
            continue;
        }
        // From here the order is printf's own: flags, width, precision, conversion. Anything else,
        // such as the * of %*d or the l of %ld, fails the conversion test, since printf would then
        // expect arguments other than the one passed.
        ++i;
        while (i < format.size() &&
               (format[i] == u'+' || format[i] == u'-' || format[i] == u' ' || format[i] == u'#' || format[i] == u'0'))
            narrow.push_back(static_cast<char>(format[i++]));
        // Reads an optional width or precision; no digits pass as 0. A third digit fails at once,
        // so value cannot overflow: 63 passes, 64 and 100 do not.
        auto number = [&] {
            int digits = 0, value = 0;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                value = value * 10 + (format[i] - u'0');
                narrow.push_back(static_cast<char>(format[i++]));
                if (++digits > 2) return false;
            }
            return value < 64;
        };
        if (!number()) return {};
        if (i < format.size() && format[i] == u'.') {
            narrow.push_back('.');
            ++i;
            if (!number()) return {};
        }
        if (i >= format.size()) return {};
        const char16_t conversion = format[i];
        const bool ok = kind == Kind::Float ? (conversion == u'f' || conversion == u'e' || conversion == u'g')
                                            : (conversion == u'd' || conversion == u'i');
        if (!ok) return {};
        narrow.push_back(static_cast<char>(conversion));
        ++conversions;
    }
    return conversions == 1 ? narrow : std::string{};
}

// printf under the C locale, whatever the process's locale is.
template <class T>
std::u16string Print(const std::string& format, T value) {
    if (format.empty()) return {};
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // uselocale changes the calling thread only, so other threads keep their locale while this one
    // prints.
    const locale_t previous = uselocale(cLocale);
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    uselocale(previous);
    std::u16string out;
    // n is the length the full text needs, or negative on error: 300 copies the 255 characters
    // that fit, -1 copies none.
    for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i])));
    return out;
}

} // namespace

std::u16string FormatValue(std::u16string_view format, float value) {
    return Print(CheckedFormat(format, Kind::Float), static_cast<double>(value));
}

std::u16string FormatIntValue(std::u16string_view format, int value) {
    return Print(CheckedFormat(format, Kind::Int), value);
}

std::u16string& FormatWideValue(std::u16string& out, std::u16string_view format, const float* value) {
    out = value != nullptr ? FormatValue(format, *value) : std::u16string{};
    return out;
}

std::u16string& FormatInt(std::u16string& out, std::u16string_view format, const int* value) {
    out = value != nullptr ? FormatIntValue(format, *value) : std::u16string{};
    return out;
}

} // namespace MV::DSP
