#pragma once
// Base64 text of binary blocks kept in XML documents.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace MV::GP {

// The standard alphabet with "=" padding, on one line.
[[nodiscard]] std::u16string EncodeBase64(std::span<const unsigned char> bytes);
// Line breaks and blanks are skipped. False when the text is not Base64 or its bytes do not fit the capacity.
[[nodiscard]] bool DecodeBase64(std::u16string_view text, unsigned char* out, std::size_t capacity,
                                std::size_t& written);

} // namespace MV::GP
