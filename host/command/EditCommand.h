#pragma once
// `tolvar edit`: the editor in a window of its own over a rack made as the command line asks, with a signal played
// round through the rack so that everything moves, and the sound saved when the window closes.

#include "host/command/RackRecipe.h"

#include <string>

namespace MV::HOST {

struct EditArguments {
    RackRecipe recipe;
    std::string sound; // start from this sound file
    std::string save;  // save the sound here when the window closes
    std::string input; // the signal to play round; empty: the generated guitar phrase
};

// Runs until the window is closed. False, with a message, when the rack, the display or the window cannot be had,
// or the sound could not be saved.
[[nodiscard]] bool RunEditor(const EditArguments& arguments, std::string& error);

} // namespace MV::HOST
