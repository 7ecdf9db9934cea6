#pragma once
// The factory sounds' table: one record per sound, its lines each a field of the sound, read from a text file a
// person keeps (resources/sounds/factory.sounds describes the form). Only what differs from a new rack is written:
// the components in chain order with the settings that differ from their defaults, modulator connections, and the
// sound's own level.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace MV::TOOLS {

// "Long name=value": a position from 0 to 1, or else one of the parameter's value texts ("on", "Chorus", "4x12 JUMP").
struct SoundSetting {
    std::string parameter;
    std::string value;
};

enum class Placement {
    Rack,      // next in the rack's chain, after the component of the line before
    Container, // at the end of the chain of the last container the sound named
};

struct SoundComponent {
    std::string type; // display name, "Name#n" for the n-th of a type
    Placement placement = Placement::Rack;
    std::vector<SoundSetting> settings;
    int line = 0;
};

// A modulator's output driving a parameter: "LFO -> Tremolo/Intensity = 0.5" (the amount from -1 to 1).
struct SoundModulation {
    std::string source; // display name of the modulator, "Name#n" for the n-th
    int output = 1;     // the modulator's n-th output, from 1
    std::string target; // "Type name/Long name"
    float amount = 0.0f;
    int line = 0;
};

struct FactorySound {
    std::string name;
    std::string author;
    std::string comment;
    std::vector<std::array<std::string, 3>> tags; // each a path of three levels
    float volumeDb = 0.0f;                        // the sound's own level, -20 .. +20 dB
    std::vector<SoundComponent> components;
    std::vector<SoundModulation> modulations;
    int line = 0;
};

// False, with "file:line: what" in the error, at the first mistake; names are unique, every sound has a name, an
// author, at least one tag and at least one component.
[[nodiscard]] bool ParseSoundTable(std::string_view text, std::string_view fileName, std::vector<FactorySound>& out,
                                   std::string& error);
[[nodiscard]] bool ReadSoundTable(const std::string& path, std::vector<FactorySound>& out, std::string& error);

} // namespace MV::TOOLS
