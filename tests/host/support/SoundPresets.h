#pragma once
// A sound made by the tolvar command and offered to real hosts as an LV2 preset of each of the three plug-ins, as
// a user's preset bundle would: a drive pedal with its gain up and its Volume at half.

#include <string>

namespace MV::TEST {

struct SoundPresets {
    std::string phrase;    // the command's dry guitar phrase, 48 kHz mono
    std::string lv2Folder; // holds the preset bundle: add it to LV2_PATH
    std::string label;     // every preset's label
    std::string uriPrefix; // a preset's URI is this and the plug-in's symbol (mm, ms, ss)
};

// Writes the phrase, the sound and the bundle under folder. False with a message when the command fails.
[[nodiscard]] bool MakeSoundPresets(const std::string& folder, SoundPresets& out, std::string& error);

} // namespace MV::TEST
