#include "driver/asio/Com.h"

#include <cstdio>

namespace MV::ASIO::COM {

std::string Guid::ToText() const {
    char text[39];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                  data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return text;
}

std::optional<Guid> Guid::FromText(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::array<std::uint8_t, 16> bytes{};
    std::size_t count = 0;
    for (std::size_t i = 1; i + 1 < text.size();) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i++] != '-') return std::nullopt;
            continue;
        }
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0 || count == bytes.size()) return std::nullopt;
        bytes[count++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    if (count != bytes.size()) return std::nullopt;
    Guid id;
    id.data1 = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    id.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    id.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i)
        id.data4[i] = bytes[8 + i];
    return id;
}

} // namespace MV::ASIO::COM
