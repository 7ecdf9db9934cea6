#pragma once
// The bytes of a record that a library object writes into a stream.

#include "gp/storage/Stream.h"

#include <stdexcept>
#include <vector>

namespace MV::TOOLS {

// Records grow in steps of this many bytes.
constexpr std::size_t kRecordGrowBytes = 4096;

inline std::vector<unsigned char> BytesOf(GP::MemoryStream& stream) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    if (!bytes.empty()) (void)stream.Read(bytes.data(), bytes.size());
    return bytes;
}

// Writes with `write` into a growing memory stream and gives the bytes.
template <class F>
std::vector<unsigned char> Record(F&& write) {
    GP::MemoryStream out;
    if (!out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, kRecordGrowBytes, kRecordGrowBytes))
        throw std::runtime_error("out of memory");
    if (!write(out) || !out.IsGood()) throw std::runtime_error("a record could not be written");
    return BytesOf(out);
}

} // namespace MV::TOOLS
