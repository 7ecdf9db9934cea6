#pragma once
// Where the parts of a preset's rack state lie. A preset keeps its rack state as raw bytes and does not decode it
// when it is read; these records mark where the rack block, each user component and the controller block begin,
// so that the rack model reads them straight from the preset's own bytes. Every reader here is bounded by the
// bytes that are there: a count or a size from the file never makes it read, allocate or loop further.

#include "gp/storage/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MV::PM::MGR {

// A position in a stream that holds marked data. Empty: no stream, position -1.
struct BlockMarker {
    const GP::Stream* stream = nullptr;
    std::int32_t position = -1;

    [[nodiscard]] bool IsEmpty() const { return stream == nullptr; }
    // Marks the stream's current position.
    void Record(GP::Stream& from);
    // Marks the current position and steps over the chunk block there. Throws GP::ChunkBlockError when there is no
    // whole block.
    void RecordAndSkip(GP::Stream& from);
    // Points a marker of one stream at the same position of another (used when bytes are copied).
    void Rebase(const GP::Stream* from, const GP::Stream* to) {
        if (stream == from) stream = to;
    }
};

struct ComponentMarker {
    std::int32_t typeId = 0;
    BlockMarker data;
};

// The rack block: block version, then (version 5 on) the app type, (version 3 on) the rack name, UTF-16 above
// version 5 and UTF-8 below; the block of fixed components; the count of user components and a block for each
// (its type id, then the block of its data); any further blocks.
struct RackIndex {
    static constexpr std::size_t kReservedTrailingBlocks = 10;

    bool loaded = false;
    std::int32_t blockVersion = -1;
    std::int32_t appType = 0;
    std::u16string rackName;
    BlockMarker fixedComponents;
    // The count the block declares: -1 when it has none.
    std::int32_t componentCount = -1;
    std::vector<ComponentMarker> components;
    std::vector<BlockMarker> trailingBlocks;

    // False, loaded unset, when the block is damaged or cut short; what was read before stays.
    bool Read(GP::Stream& stream);
    void Rebase(const GP::Stream* from, const GP::Stream* to);
};

// A plain Int32 version, then the controller block.
struct ControllerIndex {
    bool loaded = false;
    std::int32_t version = -1;
    BlockMarker block;

    bool Read(GP::Stream& stream);
    void Rebase(const GP::Stream* from, const GP::Stream* to) { block.Rebase(from, to); }
};

// The rack state bytes of a preset with their index. The bytes are the preset's own; the indexes point into them.
class PresetStateChunk {
public:
    static constexpr std::int32_t kChunkVersion = 1;

    PresetStateChunk();
    PresetStateChunk(const PresetStateChunk&) = delete;
    PresetStateChunk& operator=(const PresetStateChunk&) = delete;

    // The chunk's versioned form: Int32 version (not interpreted), Int32 byte count, the bytes; then the rack index
    // and the controller index are read from the bytes. False when the bytes are not all there (the chunk is then
    // empty); an index that cannot be read stays unloaded and the bytes are kept.
    bool Read(GP::Stream& stream);
    // Writes the versioned form Read takes.
    void Write(GP::Stream& stream) const;
    // Takes new state bytes and indexes them.
    void Assign(std::string bytes);
    // A copy that reads its own bytes: the target's indexes point into the target's stream.
    void CopyTo(PresetStateChunk& target) const;

    // -1 while empty.
    [[nodiscard]] std::int32_t GetSize() const { return size_; }
    [[nodiscard]] const std::string& GetBytes() const { return bytes_; }
    // A read-only, little-endian stream over the bytes, for the rack model to read at the markers.
    [[nodiscard]] GP::Stream& GetStream() { return stream_; }
    [[nodiscard]] const GP::Stream& GetStream() const { return stream_; }

    RackIndex rackIndex;
    ControllerIndex controllerIndex;

private:
    void Index();

    std::string bytes_;
    GP::MemoryStorage storage_;
    GP::Stream stream_;
    std::int32_t size_ = -1;
};

} // namespace MV::PM::MGR
