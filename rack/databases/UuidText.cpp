/*
 * Converts uuids to hexadecimal text and back, two digits per byte with the high half first.
 */
#include "rack/databases/UuidText.h"

namespace MV::TAV::DB {

std::u16string UuidToText(const Uuid& uuid) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string text;
    for (unsigned char b : uuid.ToBytes()) {
        // A byte of 0xA7 gives "a7": the shift selects digit 10, the mask digit 7.
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

std::optional<Uuid> UuidFromText(std::u16string_view text) {
    // The exact length keeps both indexes below inside the text.
    if (text.size() != 2 * Uuid::kByteCount) return std::nullopt;
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    unsigned char bytes[Uuid::kByteCount];
    for (std::size_t i = 0; i < Uuid::kByteCount; ++i) {
        const int hi = digit(text[2 * i]);
        const int lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "3f" gives 3 * 16 + 15 = 63; upper-case digits are accepted as well.
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return Uuid::FromBytes(bytes);
}

} // namespace MV::TAV::DB
