/*
 * Converts between UTF-16 and narrow encodings. UTF-8 is handled by a strict pair of functions
 * that give an empty result for any malformed input. The encoding-aware pair sends single-byte
 * encodings through lookup tables and hands everything else to the UTF-8 functions. Only the
 * percent-encoded form needs a step of its own first, which turns the escapes back into bytes.
 */
#include "gp/text/Convert.h"

namespace MV::GP {

// Each byte is sign-extended, so 7-bit text keeps its values while a byte such as 0xE9 becomes the
// unit 0xFFE9. Zero bytes are copied like any other.
std::u16string WidenToWString(const char* text, std::size_t length) {
    std::u16string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(static_cast<char16_t>(static_cast<short>(static_cast<signed char>(text[i]))));
    return out;
}

// Decodes one sequence per pass: the lead byte gives the number of continuation bytes and the
// smallest code point allowed for that length. One bad sequence empties the whole result, so a
// caller cannot tell malformed input from empty input by the result alone.
std::u16string Utf8ToWString(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int extra = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F, extra = 1, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            // For example, E2 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC
            // after the third.
            cp = lead & 0x0F, extra = 2, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07, extra = 3, minimum = 0x10000;
        } else {
            // A continuation byte in lead position, or a lead of 0xF8 and above, starts no
            // sequence.
            return {};
        }
        for (int k = 1; k <= extra; ++k) {
            // Stops a sequence cut off by the end of the text before the read goes past it.
            if (i + k >= utf8.size()) return {};
            const auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) return {};
            cp = (cp << 6) | (cont & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogate
        // code points are refused too, so the output holds only complete pairs.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
        if (cp >= 0x10000) {
            // For example, 0x1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give
            // the pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += 1 + extra;
    }
    return out;
}

std::string WStringToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate must be followed by a low one; otherwise the whole result is empty,
            // as it is for a low surrogate on its own.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return {};
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return {};
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // Two bytes carry 11 bits: 0xE9 splits into 3 and 0x29 and gives C3 A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace MV::GP

namespace MV::GP {

namespace {

// Windows-1252 from 0x80 to 0x9F; the five unassigned bytes keep their C1 control code points.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Mac Roman code page from 0x80 to 0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// None stands for every encoding without a table; both callers then take the UTF-8 route.
enum class SingleByte { Windows1252, MacRoman, None };

SingleByte SingleByteOf(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
    case TextEncoding::Latin:
        return SingleByte::Windows1252;
    case TextEncoding::MacRoman:
        return SingleByte::MacRoman;
    default:
        return SingleByte::None;
    }
}

// Must not be called with None, which would be read as Windows-1252. In that table the bytes from
// 0xA0 up equal their code points, so only 0x80 to 0x9F need a lookup: 0x80 gives 0x20AC, while
// 0xE9 stays 0xE9.
char16_t DecodeByte(unsigned char byte, SingleByte table) {
    if (byte < 0x80) return byte;
    if (table == SingleByte::MacRoman) return kMacRomanHigh[byte - 0x80];
    return byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // A character that is no hex digit counts as 0, so "%G1" decodes to the byte 1.
    return 0;
}

// Returns a view into the same storage, so it is valid only as long as the text behind it.
std::string_view UpToZero(std::string_view text) {
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

} // namespace

std::u16string MultiByteToWString(const char* text, std::size_t length, TextEncoding encoding) {
    if (!text) return {};
    const std::string_view input(text, length);
    if (encoding == TextEncoding::UrlEncodedUtf8) {
        // The escapes are undone into bytes before the UTF-8 decoding, because one character can
        // span several of them: "%C3%A9" becomes C3 A9 and then the single unit 0xE9.
        std::string decoded;
        decoded.reserve(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            // A "%" with fewer than two characters behind it stays as it is.
            if (input[i] == '%' && input.size() - i > 2) {
                decoded.push_back(static_cast<char>(16 * HexValue(input[i + 1]) + HexValue(input[i + 2])));
                i += 2;
            } else {
                decoded.push_back(input[i]);
            }
        }
        // The cut at the first zero comes after the unescaping, so "%00" ends the text just as a
        // raw zero byte does.
        return Utf8ToWString(UpToZero(decoded));
    }
    const SingleByte table = SingleByteOf(encoding);
    const std::string_view narrow = UpToZero(input);
    if (table == SingleByte::None) return Utf8ToWString(narrow);
    std::u16string out;
    out.reserve(narrow.size());
    for (const char c : narrow)
        out.push_back(DecodeByte(static_cast<unsigned char>(c), table));
    return out;
}

// The tables give one byte per UTF-16 unit, with '?' for a unit they lack, so a surrogate pair
// becomes two question marks. usedDefault may be null; it stays false on the UTF-8 route.
std::string WStringToMultiByte(std::u16string_view text, TextEncoding encoding, bool* usedDefault) {
    if (usedDefault) *usedDefault = false;
    const SingleByte table = SingleByteOf(encoding);
    if (table == SingleByte::None) return WStringToUtf8(text);
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        char byte = '?';
        bool found = false;
        if (unit < 0x80) {
            byte = static_cast<char>(unit);
            found = true;
        } else {
            // Searches through DecodeByte itself, so the result is the exact inverse of decoding
            // and no second table has to be kept in step.
            for (unsigned b = 0x80; b <= 0xFF && !found; ++b) {
                if (DecodeByte(static_cast<unsigned char>(b), table) == unit) {
                    byte = static_cast<char>(b);
                    found = true;
                }
            }
        }
        // A '?' that was in the text was found above as ASCII and does not set the flag.
        if (!found && usedDefault) *usedDefault = true;
        out.push_back(byte);
    }
    return out;
}

} // namespace MV::GP
