/*
 * Indexes a preset's rack state without decoding it, by walking the nested chunk blocks once and
 * noting where the parts begin. Read and Assign lead to Index, which opens a read-only stream over
 * the bytes, runs the rack reader and, when that succeeds, the controller reader from where the
 * first left the stream. Markers hold a stream pointer and an offset, so CopyTo has to repoint
 * them for the copy. The index readers catch GP::ChunkBlockError and answer false instead.
 */
#include "presets/library/PresetStateChunk.h"

#include "gp/storage/ChunkBlock.h"
#include "gp/text/Convert.h"

#include <algorithm>
#include <limits>

namespace MV::PM::MGR {

namespace {

// By block version: 2 has neither app type nor name, 3 and 4 have a UTF-8 name, 5 has the app type
// and a UTF-8 name, 6 has the app type and a wide name.
constexpr std::int32_t kFirstAppTypeVersion = 5;
constexpr std::int32_t kFirstRackNameVersion = 3;
constexpr std::int32_t kLastUtf8RackNameVersion = 5;

std::int64_t Tell(GP::Stream& stream) {
    return stream.GetStorage() ? stream.GetStorage()->Tell() : -1;
}

// Markers keep 32 bits: an offset of 2147483648 or more becomes -1, the same as a stream without
// storage.
std::int32_t Position(GP::Stream& stream) {
    const std::int64_t at = Tell(stream);
    return at < 0 || at > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(at);
}

} // namespace

void BlockMarker::Record(GP::Stream& from) {
    stream = &from;
    position = Position(from);
}

void BlockMarker::RecordAndSkip(GP::Stream& from) {
    // Recorded before the block is opened, so the marker points at the block's header and a reader
    // can open the block there again.
    Record(from);
    GP::ChunkBlockRead block(from);
    block.Close();
}

bool RackIndex::Read(GP::Stream& stream) {
    try {
        GP::ChunkBlockRead rack(stream);
        blockVersion = rack.GetVersion();
        if (blockVersion >= kFirstAppTypeVersion) {
            appType = 0;
            (void)rack.ReadInt32(appType);
        }
        if (blockVersion > kLastUtf8RackNameVersion) {
            (void)rack.ReadWideString(rackName);
        } else if (blockVersion >= kFirstRackNameVersion) {
            std::string utf8;
            if (rack.ReadString(utf8)) rackName = GP::Utf8ToWString(utf8);
        }
        fixedComponents.RecordAndSkip(stream);
        if (!rack.ReadInt32(componentCount)) componentCount = -1;
        // Each component is a block with a header of its own: the count can claim no more than the bytes allow.
        const std::int64_t room = std::max<std::int64_t>(0, rack.GetEndOffset() - Tell(stream));
        const std::int64_t fits = room / GP::kChunkBlockHeaderBytes;
        components.clear();
        // The clamp limits only the reservation: a count of 1000 with room for 3 headers reserves
        // 3, and the loop's own check against the end offset stops the walk.
        components.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(componentCount, 0, fits)));
        for (std::int32_t i = 0; i < componentCount; ++i) {
            // Fewer components than declared: those found stay, and loaded is still false because
            // Index starts from a fresh RackIndex.
            if (Tell(stream) >= rack.GetEndOffset()) return false;
            GP::ChunkBlockRead component(stream);
            ComponentMarker marker;
            (void)component.ReadInt32(marker.typeId);
            marker.data.RecordAndSkip(stream);
            component.Close();
            components.push_back(marker);
        }
        // Every block read moves the stream forward by at least its header, so the walk ends at the block's end.
        trailingBlocks.clear();
        trailingBlocks.reserve(kReservedTrailingBlocks);
        while (stream.IsGood() && Tell(stream) < rack.GetEndOffset()) {
            BlockMarker marker;
            marker.RecordAndSkip(stream);
            trailingBlocks.push_back(marker);
        }
        rack.Close();
        loaded = true;
    } catch (const GP::ChunkBlockError&) {
        loaded = false;
    }
    return loaded;
}

void RackIndex::Rebase(const GP::Stream* from, const GP::Stream* to) {
    fixedComponents.Rebase(from, to);
    for (ComponentMarker& c : components)
        c.data.Rebase(from, to);
    for (BlockMarker& b : trailingBlocks)
        b.Rebase(from, to);
}

bool ControllerIndex::Read(GP::Stream& stream) {
    version = stream.ReadInt32();
    if (stream.HasFailed()) return false;
    try {
        block.RecordAndSkip(stream);
        loaded = true;
    } catch (const GP::ChunkBlockError&) {
        loaded = false;
    }
    return loaded;
}

PresetStateChunk::PresetStateChunk()
    : stream_(&storage_) {}

bool PresetStateChunk::Read(GP::Stream& stream) {
    (void)stream.ReadInt32(); // the chunk's version is not interpreted
    std::string bytes;
    if (stream.HasFailed() || !stream.ReadString(bytes)) {
        // Assign drops the old bytes and indexes but leaves the size at 0, so -1 is set after it.
        Assign({});
        size_ = -1;
        return false;
    }
    Assign(std::move(bytes));
    return true;
}

void PresetStateChunk::Write(GP::Stream& stream) const {
    stream.WriteInt32(kChunkVersion);
    stream.WriteString(bytes_);
}

void PresetStateChunk::Assign(std::string bytes) {
    bytes_ = std::move(bytes);
    Index();
}

void PresetStateChunk::Index() {
    storage_.Close();
    storage_.OpenReadOnly(bytes_.data(), bytes_.size());
    stream_.SetByteOrder(GP::ByteOrder::LittleEndian);
    size_ = static_cast<std::int32_t>(bytes_.size());
    rackIndex = RackIndex{};
    controllerIndex = ControllerIndex{};
    if (bytes_.empty()) return;
    if (rackIndex.Read(stream_)) (void)controllerIndex.Read(stream_);
}

void PresetStateChunk::CopyTo(PresetStateChunk& target) const {
    if (&target == this) return;
    target.bytes_ = bytes_;
    target.storage_.Close();
    target.storage_.OpenReadOnly(target.bytes_.data(), target.bytes_.size());
    target.stream_.SetByteOrder(stream_.GetByteOrder());
    (void)target.storage_.Seek(0, GP::SeekOrigin::Begin);
    target.size_ = size_;
    // The bytes are equal, so the offsets hold as they are and only the stream pointers change.
    // Markers with no stream stay empty, since Rebase matches only this chunk's stream.
    target.rackIndex = rackIndex;
    target.controllerIndex = controllerIndex;
    target.rackIndex.Rebase(&stream_, &target.stream_);
    target.controllerIndex.Rebase(&stream_, &target.stream_);
}

} // namespace MV::PM::MGR
