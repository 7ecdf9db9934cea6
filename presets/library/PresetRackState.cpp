/*
 * Builds the state bytes of a preset and reads the document and the component list back from them.
 * The writer nests chunk blocks in a fixed order, and the readers do not parse from the start but
 * jump to markers in the state's rack index, so that index has to be built from the bytes first.
 * Each read uses a reader of its own, which leaves the state's stream where it was.
 */
#include "presets/library/PresetRackState.h"

#include "gp/storage/ChunkBlock.h"
#include "presets/library/Preset.h"

namespace MV::PM::MGR {

namespace {

constexpr std::int32_t kInnerBlockVersion = 1;
constexpr std::size_t kWriteIncrement = 16384;

// A reader of its own over the state's bytes at a marker, so that a const state's stream is never moved.
class MarkerReader {
public:
    MarkerReader(const PresetStateChunk& state, const BlockMarker& marker) {
        const std::string& bytes = state.GetBytes();
        storage_.OpenReadOnly(bytes.data(), bytes.size());
        // Positions mean something only in the stream they were recorded from, so a marker into
        // another stream, such as a payload's, is refused. The state has to outlive the reader,
        // which works on its bytes.
        ok_ = marker.stream == &state.GetStream() && marker.position >= 0 &&
              storage_.Seek(marker.position, GP::SeekOrigin::Begin) == marker.position && storage_.IsUsable();
    }
    [[nodiscard]] bool IsGood() const { return ok_; }
    GP::Stream& Stream() { return stream_; }

private:
    GP::MemoryStorage storage_;
    GP::Stream stream_{&storage_};
    bool ok_ = false;
};

} // namespace

std::string WritePresetRackState(const PresetRackContent& content) {
    GP::MemoryStream out;
    if (!out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, kWriteIncrement, kWriteIncrement)) return {};
    try {
        GP::ChunkBlockWrite rack(out, kPresetRackBlockVersion);
        rack.WriteInt32(Preset::kAppType);
        rack.WriteWideString(content.rackName);
        // Opened and closed at once, which leaves an empty block in its place.
        GP::ChunkBlockWrite(out, kInnerBlockVersion).Close(); // the fixed components travel in the document
        rack.WriteInt32(static_cast<std::int32_t>(content.components.size()));
        for (const PresetRackComponent& c : content.components) {
            // Each component is a block with the type id and, inside it, a data block with the
            // name. The inner block is closed before the outer one.
            GP::ChunkBlockWrite component(out, kInnerBlockVersion);
            component.WriteInt32(c.typeId);
            GP::ChunkBlockWrite data(out, kInnerBlockVersion);
            data.WriteWideString(c.name);
            data.Close();
            component.Close();
        }
        // Has to be the first block after the components, because ReadPresetRackDocument takes the
        // front of the trailing blocks.
        GP::ChunkBlockWrite document(out, kInnerBlockVersion);
        document.WriteString(content.document);
        document.Close();
        rack.Close();
        // The rack block is closed by now, so the controller version and its block stand after it,
        // not inside it.
        out.WriteInt32(kPresetControllerVersion);
        // The assignments travel in the document too.
        GP::ChunkBlockWrite(out, kInnerBlockVersion).Close();
    } catch (const GP::ChunkBlockError&) {
        return {};
    }
    if (out.HasFailed()) return {};
    // The write position gives the length, since the buffer grows in steps and can be larger than
    // what was written.
    const auto length = static_cast<std::size_t>(out.GetMemoryStorage().Tell());
    return std::string(reinterpret_cast<const char*>(out.GetMemoryStorage().GetBuffer()), length);
}

bool ReadPresetRackDocument(const PresetStateChunk& state, std::string& document) {
    document.clear();
    const RackIndex& rack = state.rackIndex;
    // The test for emptiness also guards the call of front() below.
    if (!rack.loaded || rack.blockVersion != kPresetRackBlockVersion || rack.trailingBlocks.empty()) return false;
    MarkerReader at(state, rack.trailingBlocks.front());
    if (!at.IsGood()) return false;
    try {
        GP::ChunkBlockRead block(at.Stream());
        // An empty document counts as none.
        return block.ReadString(document) && !document.empty();
    } catch (const GP::ChunkBlockError&) {
        document.clear();
        return false;
    }
}

// Returns one entry for each indexed component, in index order. Errors are caught inside the loop,
// so a component with an unreadable name keeps its type id, gets an empty name and does not stop
// the others.
std::vector<PresetRackComponent> ReadPresetRackComponents(const PresetStateChunk& state) {
    std::vector<PresetRackComponent> list;
    for (const ComponentMarker& c : state.rackIndex.components) {
        PresetRackComponent entry{c.typeId, {}};
        MarkerReader at(state, c.data);
        if (at.IsGood()) {
            try {
                GP::ChunkBlockRead data(at.Stream());
                (void)data.ReadWideString(entry.name);
            } catch (const GP::ChunkBlockError&) {
                entry.name.clear();
            }
        }
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace MV::PM::MGR
