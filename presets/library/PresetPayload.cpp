/*
 * Reads the records that follow the indexes in a payload, and finds the byte order that all of
 * them depend on. ReadPayloadByteOrder runs first, then settings, flags and sections are read one
 * after another from the same stream, each starting where the one before stopped. Values are
 * stored without being interpreted, and sections are kept as markers. Chunk block errors in flags
 * and sections are caught here and turned into a false result.
 */
#include "presets/library/PresetPayload.h"

#include "gp/storage/ChunkBlock.h"

#include <cstring>
#include <initializer_list>

namespace MV::PM::MGR {

namespace {

constexpr std::uint32_t kLargestNativeFirstValue = 0xFFFF;

// Fails when there is no storage, when the storage ends up at another position than the one asked
// for, or when it is not usable afterwards.
bool SeekTo(GP::Stream& stream, std::int64_t position) {
    auto* storage = stream.GetStorage();
    return storage != nullptr && storage->Seek(position, GP::SeekOrigin::Begin) == position && storage->IsUsable();
}

// The sections each old layout holds, in the order they are marked.
struct SectionLayout {
    std::int32_t version;
    std::initializer_list<int> sections;
    bool droppedValueAfter;
};

// The numbers index PayloadSections::sections, and their order is the order of reading, not of the
// array. Version 2 never touches sections 2, 6, 8, 9 and 10, so their markers keep their earlier
// values.
const SectionLayout kSectionLayouts[] = {
    {2, {0, 1, 3, 4, 5, 7}, false},
    {3, {0, 1, 3, 4, 5, 7, 2}, false},
    {4, {0, 1, 3, 4, 5, 7, 2, 8}, false},
    {5, {0, 1, 3, 4, 5, 7, 2, 6, 8}, false},
    {6, {0, 1, 3, 4, 9, 5, 7, 2, 6, 8}, false},
    {7, {0, 1, 3, 4, 9, 5, 7, 2, 6, 8}, true},
    {8, {0, 1, 3, 4, 9, 10, 5, 7, 2, 6, 8}, true},
};
constexpr std::int32_t kOwnBlockSectionsVersion = 8;

} // namespace

bool PayloadSettings::Read(GP::Stream& stream) {
    version = stream.ReadInt32();
    // Versions 2 to 4 carry another pair of indexes inside the record. They are read into locals
    // only to move the stream past them.
    auto skipIndexes = [&stream] {
        RackIndex rack;
        ControllerIndex controller;
        if (rack.Read(stream)) (void)controller.Read(stream);
    };
    switch (version) {
    case 2:
        valueA = stream.ReadInt32();
        valueB = stream.ReadInt32();
        skipIndexes();
        break;
    case 3:
        valueA = stream.ReadInt32();
        valueB = stream.ReadInt32();
        valueC = stream.ReadInt32();
        skipIndexes();
        break;
    case 4: {
        valueA = stream.ReadInt32();
        valueB = stream.ReadInt32();
        skipIndexes();
        hasExtension = stream.ReadUInt8() != 0;
        // An absolute position in the storage, compared with Tell below. With an extensionKind of
        // 2, for example, nothing more is read and the seek to the end steps over the rest.
        const std::int32_t end = stream.ReadInt32();
        if (hasExtension) {
            extensionKind = stream.ReadInt32();
            if (extensionKind == 1) {
                extensionFlag = stream.ReadUInt8() != 0;
                for (std::int32_t& v : extensionValues)
                    v = stream.ReadInt32();
                if (stream.ReadInt32() == 1) (void)stream.ReadFloat32();
            }
        }
        if (stream.HasFailed()) return false;
        if (stream.GetStorage()->Tell() != end && (end < 0 || !SeekTo(stream, end))) return false;
        break;
    }
    // An unlisted version consumes only its number, and the other fields keep their values.
    default:
        break;
    }
    return stream.IsGood();
}

bool PayloadFlags::Read(GP::Stream& stream) {
    try {
        GP::ChunkBlockRead outer(stream);
        if (outer.GetVersion() > 1 && outer.GetRemainingItems() > 0) {
            // Starts as 1, so an outer block of version 1, or one with no items left, goes on to
            // the inner block. Only a stored 0 means that there is none; the record then counts as
            // loaded with its values unchanged.
            std::uint8_t present = 1;
            if (outer.ReadUInt8(present) && present == 0) {
                loaded = true;
                outer.Close();
                return true;
            }
        }
        {
            // Nested in the outer block, so it has to be closed before the outer one.
            GP::ChunkBlockRead inner(stream);
            for (bool& s : switches)
                (void)inner.ReadBool(s);
            (void)inner.ReadInt32(valueA);
            (void)inner.ReadInt32(valueB);
            (void)inner.ReadInt32(valueC);
            (void)inner.ReadBool(switch7);
            inner.Close();
        }
        outer.Close();
        loaded = true;
    } catch (const GP::ChunkBlockError&) {
        loaded = false;
    }
    return loaded;
}

bool PayloadSections::Read(GP::Stream& stream) {
    loaded = false;
    version = stream.ReadInt32();
    if (stream.HasFailed()) return false;
    try {
        for (const SectionLayout& layout : kSectionLayouts) {
            if (layout.version != version) continue;
            for (int s : layout.sections) {
                if (version == kOwnBlockSectionsVersion)
                    sections[static_cast<std::size_t>(s)].RecordAndSkip(stream);
                else
                    sections[static_cast<std::size_t>(s)].Record(stream);
            }
            if (layout.droppedValueAfter) (void)stream.ReadInt32();
        }
        // A version without a layout runs through the loop without a match, so the result depends
        // on the stream alone.
        loaded = stream.IsGood();
    } catch (const GP::ChunkBlockError&) {
        loaded = false;
    }
    return loaded;
}

void ReadPayloadByteOrder(GP::Stream& stream) {
    const std::int64_t start = stream.GetStorage()->Tell();
    const GP::ByteOrder order = stream.GetByteOrder();
    char marker[8] = {};
    // Fewer than eight bytes count as no marker. The comparison leaves out the constant's
    // terminating zero.
    if (stream.Read(marker, sizeof marker) == sizeof marker && std::memcmp(marker, kPayloadOrderMarker, 8) == 0) {
        (void)stream.ReadInt32(); // written with the marker, not used
        stream.SetByteOrder(GP::ByteOrder::LittleEndian);
        return;
    }
    (void)SeekTo(stream, start);
    stream.SetByteOrder(order);
    // A first value that is a small version in one order is a large number in the other.
    if (stream.ReadUInt32() > kLargestNativeFirstValue)
        stream.SetByteOrder(order == GP::ByteOrder::LittleEndian ? GP::ByteOrder::BigEndian
                                                                 : GP::ByteOrder::LittleEndian);
    (void)SeekTo(stream, start);
}

} // namespace MV::PM::MGR
