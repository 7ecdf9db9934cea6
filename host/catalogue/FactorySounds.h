#pragma once
// The factory sounds ship in the bundle's "Sounds" folder. The first time a user's library meets an edition of them,
// each is copied into the user's sounds folder, and the instance's start-up then takes every new file there into the
// library with the tags and order numbers the file carries. The user's settings remember the edition taken, so that
// a factory sound the user deleted stays deleted; a file of the same name in the user's folder is never replaced.

#include <cstdint>
#include <string>

namespace MV::HOST {

// The set of factory sounds the bundle ships: raised when the set changes, so that the new one is taken once.
inline constexpr std::int32_t kFactorySoundsEdition = 1;
// The user setting that holds the edition taken.
inline constexpr const char* kFactorySoundsSetting = "FactorySoundsEdition";

struct FactorySoundsTaken {
    int copied = 0;        // files copied into the user's sounds folder
    int kept = 0;          // files left alone, the user's folder holding one of that name
    bool taken = false;    // this edition is (now) the library's
    bool restored = false; // a requested restore put the shipped files back over the user's
};

// Any thread; the first call for an edition copies, later ones return at once, unless the user asked for the factory
// content to be restored (the setting "RestoreFactoryContent"): then every shipped file is copied again, over the
// user's file of its name, the request is cleared and the library is marked for a rescan that drops unused tags.
// The user's own sounds are never deleted. The bundle's folder as the host gives
// it, with or without its trailing '/'. Without factory sounds in the bundle nothing is marked as taken; neither is
// anything when a file cannot be copied, so that the next start tries again.
FactorySoundsTaken TakeFactorySounds(const std::string& bundleFolder);

} // namespace MV::HOST
