#pragma once
// The records of a preset kept in a sound file's preset chunk, read after the payload's rack and controller
// indexes: a settings record of plain values, a flags record in chunk blocks and a table of section markers. Their
// values are kept for the rack model, which reads the marked data; none is interpreted here.

#include "presets/library/PresetStateChunk.h"

#include <array>
#include <cstdint>

namespace MV::PM::MGR {

struct PayloadSettings {
    std::int32_t version = -1;
    std::int32_t valueA = -1;
    std::int32_t valueB = -1;
    std::int32_t valueC = 0;
    bool hasExtension = false;
    std::int32_t extensionKind = 0;
    bool extensionFlag = false;
    std::array<std::int32_t, 3> extensionValues{};

    // False when the stream failed or the record's end position lies outside the stream.
    bool Read(GP::Stream& stream);
};

struct PayloadFlags {
    bool loaded = false;
    std::array<bool, 6> switches{};
    std::int32_t valueA = 0;
    std::int32_t valueB = 0;
    std::int32_t valueC = -1;
    bool switch7 = false;
    bool switch8 = true; // not stored

    bool Read(GP::Stream& stream);
};

struct PayloadSections {
    static constexpr std::size_t kSectionCount = 11;

    bool loaded = false;
    std::int32_t version = -1;
    std::array<BlockMarker, kSectionCount> sections{};

    // Versions 2 to 7 mark their sections at one position, the start of the old layouts read in sequence; version
    // 8 gives each section a block of its own. Other versions mark nothing and still count as loaded.
    bool Read(GP::Stream& stream);
    void Rebase(const GP::Stream* from, const GP::Stream* to) {
        for (BlockMarker& m : sections)
            m.Rebase(from, to);
    }
};

// The marker that opens a payload written in little-endian order whatever the writer's machine.
inline constexpr char kPayloadOrderMarker[] = "TVwithVN";

// Sets the stream's byte order from the payload header at its position and leaves the stream behind the marker
// when there is one, else where it was.
void ReadPayloadByteOrder(GP::Stream& stream);

} // namespace MV::PM::MGR
