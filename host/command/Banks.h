#pragma once
// The command's preset banks: the banks of a folder listed with their presets, and a sound stored into one of them.

#include <ostream>
#include <string>

namespace MV::HOST {

struct BankArguments {
    std::string folder; // the preset manager's folder of bank files
    std::string sound;  // a sound file (.vsd) to store as a preset; none lists only
    std::string bank;   // the bank it goes into, made when there is none of that name
    std::string remove; // a bank whose file is deleted
    std::string find;   // text to search every bank for: the hits are listed instead of the banks
};

// Deletes a bank, stores the sound when one is given, saving its bank, then lists every bank of the folder.
// Characters that no file name may hold become spaces in a bank's name. With a text to find, the presets that hold
// it in a name, attribute or comment are listed instead, as "bank / program: name". False, with a message,
// for a folder that does not exist, a sound that cannot be loaded, a bank name that cannot be a file name, a full
// bank or a failed save; the bank files are then as they were.
[[nodiscard]] bool RunBanks(const BankArguments& arguments, std::ostream& out, std::string& error);

} // namespace MV::HOST
