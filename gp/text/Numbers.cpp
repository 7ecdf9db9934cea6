/*
 * Converts numbers to and from UTF-16 text through std::to_chars and std::from_chars, which ignore
 * the locale. Parsing first cuts the text down to its ASCII start, then reads as many characters
 * as form a number and ignores the rest. Printf-style formatting walks the format once: ParseField
 * reads a field, FormatNumber builds its text from sign, digits and padding, and FormatPrintf
 * joins the pieces. Nothing is shared between calls.
 */
#include "gp/text/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace MV::GP {

namespace {

// Copies char by char, so the input must be ASCII; the callers pass only what to_chars or
// FormatNumber produced.
std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The longest 64-bit decimal text has 20 characters, sign included, so 24 are enough and the error
// code needs no test.
template <class T>
std::u16string IntegerText(T value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return Widen(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

// The ASCII start of a text after its leading blanks; stops at the first character that is not ASCII.
std::string AsciiPrefix(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    std::string out;
    // A zero character ends the text too, so a view that includes its terminator parses the same.
    for (; i < text.size() && text[i] > 0 && text[i] < 0x80; ++i)
        out.push_back(static_cast<char>(text[i]));
    return out;
}

// Reads sign and magnitude apart, then clamps to low..high. It needs low <= 0 <= high, and low
// above the int64 minimum so that -low exists. With low 0, "-5" has magnitude 5 > 0 and gives 0; "
// 12abc" gives 12.
std::int64_t ParseInteger(std::u16string_view text, std::int64_t low, std::int64_t high) {
    std::string ascii = AsciiPrefix(text);
    std::string_view digits(ascii);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (end == digits.data()) return 0;
    // On overflow from_chars leaves magnitude untouched at 0, so it is set to the maximum to make
    // the clamp below pick a limit.
    if (error == std::errc::result_out_of_range) magnitude = std::numeric_limits<std::uint64_t>::max();
    if (negative) return magnitude > static_cast<std::uint64_t>(-low) ? low : -static_cast<std::int64_t>(magnitude);
    return magnitude > static_cast<std::uint64_t>(high) ? high : static_cast<std::int64_t>(magnitude);
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One parsed "%" field. A precision of -1 means none was written, which differs from 0, the result
// of a bare "."; width 0 means no padding.
struct FormatField {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
    char conversion = 0;
};

// Reads the field after a "%"; returns the length taken, or 0 when it is not a field this formatter knows.
std::size_t ParseField(std::u16string_view format, std::size_t at, FormatField& field) {
    // Leading zeros are taken as the flag before the width is read, so "05d" means zero padding
    // and width 5.
    std::size_t i = at;
    for (; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'-')
            field.left = true;
        else if (c == u'+')
            field.plus = true;
        else if (c == u' ')
            field.space = true;
        else if (c == u'0')
            field.zero = true;
        else if (c == u'#')
            field.alternate = true;
        else
            break;
    }
    // Capping after each digit keeps the product small however many digits follow: "999" goes 9,
    // 64, 64.
    for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
        field.width = std::min(field.width * 10 + (format[i] - u'0'), kMaxFieldWidth);
    if (i < format.size() && format[i] == u'.') {
        field.precision = 0;
        for (++i; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
            field.precision = std::min(field.precision * 10 + (format[i] - u'0'), kMaxFieldWidth);
    }
    // Length modifiers are skipped because the value is a double whatever they say.
    while (i < format.size() && (format[i] == u'l' || format[i] == u'h' || format[i] == u'L'))
        ++i;
    // The field may be partly filled when 0 is returned; FormatPrintf uses a new one for each "%"
    // and drops it.
    if (i >= format.size()) return 0;
    const char16_t c = format[i];
    if (std::u16string_view(u"fFeEgGdiuxX").find(c) == std::u16string_view::npos) return 0;
    field.conversion = static_cast<char>(c);
    return i + 1 - at;
}

// Builds the digits without a sign first, then adds sign and padding, so that zeros can go between
// the two.
std::string FormatNumber(const FormatField& field, double value) {
    char buffer[kMaxFieldWidth * 2 + 400];
    std::string body;
    bool negative = std::signbit(value);
    const char c = field.conversion;
    if (c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X') {
        // Casting a double outside the int64 range is undefined, so non-finite values become 0 and
        // the rest is held within 9.0e18, just below 2^63. Negating the integer then cannot
        // overflow either.
        double whole = std::trunc(value);
        if (!std::isfinite(whole)) whole = 0.0;
        whole = std::clamp(whole, -9.0e18, 9.0e18);
        auto integer = static_cast<std::int64_t>(whole);
        // The sign is taken again after truncation: -0.4 under "%d" gives "0", not "-0".
        negative = integer < 0;
        const std::uint64_t magnitude =
            negative ? static_cast<std::uint64_t>(-integer) : static_cast<std::uint64_t>(integer);
        const int base = (c == 'x' || c == 'X') ? 16 : 10;
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr;
        body.assign(buffer, end);
        if (c == 'X') std::transform(body.begin(), body.end(), body.begin(), AsciiUpper);
        // For integers the precision is a minimum digit count: 7 under "%.3d" gives "007".
        if (field.precision >= 0 && static_cast<int>(body.size()) < field.precision)
            body.insert(0, static_cast<std::size_t>(field.precision) - body.size(), '0');
    } else {
        const double magnitude = std::fabs(value);
        const int precision = field.precision < 0 ? 6 : field.precision;
        std::to_chars_result result{};
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "F" and "f" share a
        // branch. Capitals are restored on the finished text below. In general form a precision of
        // 0 counts as 1.
        const char lower = static_cast<char>(c | 0x20);
        if (lower == 'f')
            result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, precision);
        else if (lower == 'e')
            result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, precision);
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::general,
                                   precision == 0 ? 1 : precision);
        body.assign(buffer, result.ec == std::errc() ? result.ptr : buffer);
        if (c >= 'A' && c <= 'Z') std::transform(body.begin(), body.end(), body.begin(), AsciiUpper);
        // The "#" flag keeps a decimal point where there would be none, placed before any
        // exponent: 3 under "%#.0e" gives "3.e+00".
        if (field.alternate && body.find('.') == std::string::npos && std::isfinite(value)) {
            const std::size_t exponent = body.find_first_of("eE");
            body.insert(exponent == std::string::npos ? body.size() : exponent, ".");
        }
    }
    std::string sign;
    if (negative)
        sign = "-";
    else if (field.plus)
        sign = "+";
    else if (field.space)
        sign = " ";
    const std::size_t width = static_cast<std::size_t>(field.width);
    const std::size_t length = sign.size() + body.size();
    if (length >= width) return sign + body;
    const std::size_t pad = width - length;
    if (field.left) return sign + body + std::string(pad, ' ');
    // Infinity and NaN are padded with blanks even under the "0" flag. The integer conversions
    // have already turned them into 0, so zeros suit those.
    const bool finite = std::isfinite(value) || c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X';
    // Zeros follow the sign: -2.5 under "%06.1f" has 4 characters, needs 2 more and gives
    // "-002.5".
    if (field.zero && finite) return sign + std::string(pad, '0') + body;
    return std::string(pad, ' ') + sign + body;
}

// Every field gets the same value, so "%d/%d" with 3 gives "3/3". Since a blank is a flag, "% d"
// is a field; a literal percent sign before such text must be written "%%".
std::u16string FormatPrintf(std::u16string_view format, double value) {
    std::u16string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        FormatField field;
        const std::size_t taken = ParseField(format, i + 1, field);
        if (taken == 0) {
            // Only the "%" is copied and i stays on it, so the characters after it are then
            // handled as ordinary text.
            out.push_back(u'%');
            continue;
        }
        out += Widen(FormatNumber(field, value));
        // Skips the field itself; the loop's own step passes the "%". For "%5.1f" at 0, taken is 4
        // and the scan resumes at 5.
        i += taken;
    }
    return out;
}

} // namespace

void AssignInt32ToWString(std::u16string& out, std::int32_t value) {
    out = IntegerText(value);
}

void AssignUInt32ToWString(std::u16string& out, std::uint32_t value) {
    out = IntegerText(value);
}

std::u16string IntToWString(std::int32_t value) {
    return IntegerText(value);
}

void AssignFloatToWString(std::u16string& out, float value) {
    // Nine significant digits, general form, as a stream with precision 9 writes them: enough for every float to
    // read back exactly, and the text the stored files have always had (0.1f is "0.100000001").
    char buffer[64];
    // Nine digits with sign, point and exponent stay far below 64 characters, so to_chars cannot
    // run out of room.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9).ptr;
    out = Widen(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

// Values beyond the range stop at its ends: "3000000000" gives 2147483647.
std::int32_t ParseInt32FromWString(std::u16string_view text) {
    return static_cast<std::int32_t>(
        ParseInteger(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t ParseUInt32FromWString(std::u16string_view text) {
    return static_cast<std::uint32_t>(ParseInteger(text, 0, std::numeric_limits<std::uint32_t>::max()));
}

float ParseFloatFromWString(std::u16string_view text) {
    const std::string ascii = AsciiPrefix(text);
    std::string_view number(ascii);
    // from_chars accepts a minus sign but not a plus, so the plus is removed first.
    if (number.starts_with('+')) number.remove_prefix(1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (end == number.data()) return 0.0f;
    // Unlike the integer parsers this does not clamp: "1e99" gives 0.
    if (error == std::errc::result_out_of_range) return 0.0f;
    return value;
}

std::u16string FormatText(std::u16string_view format, std::u16string_view argument) {
    static constexpr std::u16string_view kPlaceholder = u"%1%";
    std::u16string out;
    std::size_t from = 0;
    for (std::size_t at = format.find(kPlaceholder); at != std::u16string_view::npos;
         at = format.find(kPlaceholder, from)) {
        out.append(format.substr(from, at - from));
        out.append(argument);
        // The search resumes after the placeholder in the format, so a "%1%" inside the argument
        // is not replaced in turn. Without a placeholder the format comes back unchanged.
        from = at + kPlaceholder.size();
    }
    out.append(format.substr(from));
    return out;
}

std::u16string FormatInt(std::u16string_view format, int value) {
    // Tested first because the printf path does not know "%1%" and would copy it as plain text.
    if (format.find(u"%1%") != std::u16string_view::npos) return FormatText(format, IntegerText(value));
    return FormatPrintf(format, static_cast<double>(value));
}

std::u16string FormatWideValue(std::u16string_view format, float value) {
    // Widening to double is exact, so the float's own digits show: 0.1f under "%.9f" gives
    // "0.100000001".
    return FormatPrintf(format, static_cast<double>(value));
}

} // namespace MV::GP
