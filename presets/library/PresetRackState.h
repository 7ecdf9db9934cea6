#pragma once
// The rack state this program keeps in a preset: a rack block that the preset's index reads, with the user
// components listed by type and name for the library, and the instrument's whole state document in its first
// trailing block, followed by the controller version and block. A load reads the document back; the component
// list serves the library without decoding the document. docs/formats.md gives the layout.

#include "presets/library/PresetStateChunk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MV::PM::MGR {

struct PresetRackComponent {
    std::int32_t typeId = 0;
    std::u16string name;
};

struct PresetRackContent {
    std::u16string rackName;
    std::vector<PresetRackComponent> components;
    // The instrument's state document, framed as in the host's project.
    std::string document;
};

inline constexpr std::int32_t kPresetRackBlockVersion = 6;
inline constexpr std::int32_t kPresetControllerVersion = 1;

// The state bytes for a preset; empty when they could not be written.
[[nodiscard]] std::string WritePresetRackState(const PresetRackContent& content);
// The state document from a preset's indexed state; false when the state holds none (a rack state from another
// layout, or damaged bytes).
[[nodiscard]] bool ReadPresetRackDocument(const PresetStateChunk& state, std::string& document);
// The user components the index lists, by type and name.
[[nodiscard]] std::vector<PresetRackComponent> ReadPresetRackComponents(const PresetStateChunk& state);

} // namespace MV::PM::MGR
