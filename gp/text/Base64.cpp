#include "gp/text/Base64.h"

namespace MV::GP {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}
} // namespace

std::u16string EncodeBase64(std::span<const unsigned char> bytes) {
    std::u16string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(static_cast<char16_t>(kAlphabet[(v >> shift) & 63]));
    }
    const std::size_t rest = bytes.size() - i;
    if (rest) {
        const unsigned v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0u);
        out.push_back(static_cast<char16_t>(kAlphabet[(v >> 18) & 63]));
        out.push_back(static_cast<char16_t>(kAlphabet[(v >> 12) & 63]));
        out.push_back(rest == 2 ? static_cast<char16_t>(kAlphabet[(v >> 6) & 63]) : u'=');
        out.push_back(u'=');
    }
    return out;
}

namespace {

// Walks the text once; with out null it only checks the text and counts its bytes. False when it is not Base64.
bool DecodeInto(std::u16string_view text, unsigned char* out, std::size_t& count) {
    count = 0;
    unsigned accumulator = 0;
    int bits = 0;
    int padding = 0;
    std::size_t symbols = 0;
    for (const char16_t c : text) {
        if (c == u'\n' || c == u'\r' || c == u' ' || c == u'\t') continue;
        if (c == u'=') {
            ++padding;
            ++symbols;
            continue;
        }
        const int sextet = SextetOf(c);
        if (sextet < 0 || padding > 0) return false;
        ++symbols;
        accumulator = (accumulator << 6) | static_cast<unsigned>(sextet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            if (out != nullptr) out[count] = static_cast<unsigned char>(accumulator >> bits);
            ++count;
        }
    }
    return symbols % 4 == 0 && padding <= 2;
}

} // namespace

// Checked and counted first, so that a text that is not Base64 or does not fit leaves the buffer as it was.
bool DecodeBase64(std::u16string_view text, unsigned char* out, std::size_t capacity, std::size_t& written) {
    written = 0;
    std::size_t needed = 0;
    if (!DecodeInto(text, nullptr, needed) || needed > capacity) return false;
    return DecodeInto(text, out, written);
}

} // namespace MV::GP
