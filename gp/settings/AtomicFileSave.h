#pragma once
// Replaces a file as a whole: the bytes go to a temporary file beside it, which is flushed to the disk and renamed
// over the old one. A failed save leaves the old file as it was.

#include <string>
#include <string_view>

namespace MV::GP::DETAIL {

[[nodiscard]] bool SaveFileAtomically(const std::string& path, std::string_view bytes);

} // namespace MV::GP::DETAIL
