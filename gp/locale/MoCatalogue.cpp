/*
 * Turns the bytes of an MO catalogue into a map from key to translation. ParseMoCatalogue reads
 * the magic word first, since it settles the byte order in which a MoReader decodes everything
 * after it, then checks the header and both string tables before walking the tables in step.
 * Strings collect in a local map, which replaces the caller's only after the last entry has
 * passed.
 */
#include "gp/locale/MoCatalogue.h"

#include <cstdint>

namespace MV::GP {

namespace {

constexpr std::uint32_t kMoMagic = 0x950412DE;
constexpr std::uint32_t kMoMagicSwapped = 0xDE120495;
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kTableEntryBytes = 8;

class MoReader {
public:
    MoReader(std::span<const std::byte> data, bool bigEndian)
        : data_(data)
        , bigEndian_(bigEndian) {}

    // The 32-bit word at offset; the caller has checked that it lies inside the data.
    [[nodiscard]] std::uint32_t Word(std::size_t offset) const {
        // Each byte is widened to 32 unsigned bits before it is shifted, so b[0] << 24 cannot run
        // into a sign bit. Reading bytewise also means that offset needs no alignment.
        std::uint32_t b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = std::to_integer<std::uint32_t>(data_[offset + i]);
        return bigEndian_ ? (b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]) : (b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0]);
    }

    [[nodiscard]] bool Contains(std::uint64_t offset, std::uint64_t length) const {
        // The first test keeps the subtraction from wrapping. With 100 bytes, offset 96 leaves 4,
        // so a length of 4 passes and 5 fails.
        return offset <= data_.size() && length <= data_.size() - offset;
    }

    // The string described by the table entry at entryOffset, or false when it reaches past the data.
    [[nodiscard]] bool String(std::size_t entryOffset, std::string& out) const {
        const std::uint32_t length = Word(entryOffset);
        const std::uint32_t offset = Word(entryOffset + 4);
        if (!Contains(offset, length)) return false;
        out.assign(reinterpret_cast<const char*>(data_.data()) + offset, length);
        return true;
    }

private:
    std::span<const std::byte> data_;
    bool bigEndian_;
};

} // namespace

MoParseResult ParseMoCatalogue(std::span<const std::byte> data,
                               std::map<std::string, std::string, std::less<>>& entries) {
    if (data.size() < 4) return MoParseResult::Truncated;
    // Decoded as little-endian whatever the data's order; big-endian data then shows up as the
    // swapped constant.
    const std::uint32_t magic = MoReader(data, false).Word(0);
    if (magic != kMoMagic && magic != kMoMagicSwapped) return MoParseResult::BadMagic;
    const MoReader reader(data, magic == kMoMagicSwapped);
    if (data.size() < kHeaderBytes) return MoParseResult::Truncated;
    if (reader.Word(4) != 0) return MoParseResult::BadRevision;
    // Widened to 64 bits for the table check below: 0x20000000 entries of 8 bytes would wrap to 0
    // in 32-bit arithmetic and pass.
    const std::uint64_t count = reader.Word(8);
    const std::uint64_t keyTable = reader.Word(12);
    const std::uint64_t translationTable = reader.Word(16);
    if (!reader.Contains(keyTable, count * kTableEntryBytes) ||
        !reader.Contains(translationTable, count * kTableEntryBytes))
        return MoParseResult::Truncated;

    std::map<std::string, std::string, std::less<>> parsed;
    std::string key;
    std::string translation;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t keyEntry = keyTable + i * kTableEntryBytes;
        if (reader.Word(keyEntry) == 0) continue; // the catalogue's header entry
        if (!reader.String(keyEntry, key) || !reader.String(translationTable + i * kTableEntryBytes, translation))
            return MoParseResult::Truncated;
        // The moved-from strings may hold anything afterwards; String assigns both afresh before
        // their next use.
        parsed.insert_or_assign(std::move(key), std::move(translation));
    }
    entries = std::move(parsed);
    return MoParseResult::Ok;
}

} // namespace MV::GP
