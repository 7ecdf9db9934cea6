#pragma once
// A factory sound made real: its rack built in an instrument from the table's record, as the component box would
// build it (an amplifier brings its cabinet, a split its lanes), then written as a sound file whose info carries
// the name, author, comment, tags and order numbers the library files it under.

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "presets/sound/PresetFormatVSD.h"
#include "tools/sounds/SoundTable.h"

#include <map>
#include <string>
#include <vector>

namespace MV::TOOLS {

// An instrument with the catalogue's rack, holding only its fixed components: one mono input, two outputs.
struct SoundInstrument {
    explicit SoundInstrument(double sampleRate);
    TAV::AUDIO::TolvarAudioClassTV audio;
    TAV::AUDIO::DatabaseRackModel* rack = nullptr;
    bool ready = false;
};

// Tag path text -> the sound's place under it, from 1: the table's order among the sounds that carry the path, for
// the path and each level above it.
using SoundOrder = std::map<std::u16string, std::uint32_t>;

// The order numbers of every sound, by its index in the table.
[[nodiscard]] std::vector<SoundOrder> OrderSounds(const std::vector<FactorySound>& sounds);
// The tag path text of a table's path under the rack presets' root.
[[nodiscard]] std::u16string TagPathText(const std::array<std::string, 3>& levels);

// Builds the sound into the instrument, whose rack holds only its fixed components, and sets it up as a loaded
// sound does (values in place from the first frame). False, with "file:line: what", at the first record the rack
// refuses: an unknown type or parameter, a value that is no position and no value text, a place the neighbours
// refuse.
[[nodiscard]] bool BuildSound(TAV::AUDIO::TolvarAudioClassTV& instrument, TAV::AUDIO::DatabaseRackModel& rack,
                              const FactorySound& sound, const SoundOrder& order, std::string_view fileName,
                              std::string& error);

// The instrument's current sound as a sound document: the state, and the info with the sound's tags.
[[nodiscard]] bool MakeSoundDocument(TAV::AUDIO::TolvarAudioClassTV& instrument, const FactorySound& sound,
                                     PM::PRS::PresetFormatVSD& out);

} // namespace MV::TOOLS
