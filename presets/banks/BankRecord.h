#pragma once
// The stored form of a preset collection, and the bank file it is read from and written to: flags, the bank's
// category and app type, its slots of presets (index = MIDI program number, null = empty slot) and its numbered
// properties. The record owns the presets in its slots.
//
// Bank file, little-endian: version, app type (from version 5), header text (from version 2), product name,
// reserved, category (from version 4), slot count, per slot a presence byte followed by the preset's content
// stream, the protected flag, then the properties (from version 3). Texts are UTF-16 above version 5, UTF-8 below.

#include "presets/library/Preset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MV::GP {
class Stream;
}

namespace MV::PM::PRS {

class PresetCollection {
public:
    // The version this program writes, and the oldest one it reads.
    static constexpr std::int32_t kFileVersion = 6;
    static constexpr std::int32_t kFirstFileVersion = 1;
    // The app type written into field 2; readers keep whatever a file holds without interpreting it.
    static constexpr std::int32_t kAppType = 4;
    // The category a collection gets when nobody gives it one.
    static constexpr std::int32_t kDefaultCategory = 1;
    static constexpr std::u16string_view kHeader = u"Morvane Preset Bank";
    static constexpr std::u16string_view kProductName = u"Morvane Tolvar";
    static constexpr std::int32_t kReserved = 2;

    PresetCollection() = default;
    PresetCollection(const PresetCollection&) = delete;
    PresetCollection& operator=(const PresetCollection&) = delete;
    virtual ~PresetCollection() = default;

    // Reads a whole bank file from the stream's position. On success the record holds the file's content, ok is set
    // and modified cleared. On failure (a version below 1, a foreign header, a cut or damaged file) the record is left
    // as it was but for ok, which is cleared: nothing read half-way replaces what was there.
    [[nodiscard]] bool ReadBank(GP::Stream& stream);
    // Writes the record as a version 6 bank file with every preset's content stream; clears modified. False when the
    // stream failed, modified then stays.
    [[nodiscard]] bool WriteBank(GP::Stream& stream);

    bool ok = false;
    bool isProtected = false;
    bool modified = false;
    std::int32_t fileVersion = -1;
    std::int32_t category = kDefaultCategory;
    std::int32_t appType = 0;
    std::vector<std::unique_ptr<MGR::Preset>> slots;
    std::map<std::int32_t, std::u16string> properties;
};

} // namespace MV::PM::PRS
