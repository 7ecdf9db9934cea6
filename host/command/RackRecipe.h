#pragma once
// The rack a command line asks for: component types added by display name, as the component box inserts them
// (an amplifier brings its cabinet), then parameters set to normalised values, each written
// "Type name/Long name=value". The n-th component of a type is "Type name#n" (from 1); a bare name is the first.

#include "engine/components/DatabaseRackModel.h"

#include <string>
#include <vector>

namespace MV::HOST {

struct RackRecipe {
    std::vector<std::string> add;
    std::vector<std::string> set;
};

// "Name" or "Name#n": the display name and the ordinal (1 for a bare name); false for a bad ordinal.
[[nodiscard]] bool SplitOrdinal(const std::string& text, std::string& name, int& ordinal);

// Applies the recipe in order. False at the first step that cannot be done, with a message naming it; what was done
// before it stays.
[[nodiscard]] bool ApplyRecipe(TAV::AUDIO::DatabaseRackModel& rack, const RackRecipe& recipe, std::string& error);

// Whether the rack's input stage takes the right channel of a stereo input; with it off, the left feeds the rack.
[[nodiscard]] bool InputTakesRightChannel(TAV::AUDIO::DatabaseRackModel& rack);

} // namespace MV::HOST
