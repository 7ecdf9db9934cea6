#pragma once
// Restoring the factory sounds: the settings page asks for it, the next start of the plug-in does it (the factory
// sounds copied over the user's files of their names, and back where the user deleted them), and the first rescan
// of the sounds folder after it takes away the tags no item carries any more. Both marks are user settings, so that
// each step happens once even when the editor is first opened in a later session.

#include <string_view>

namespace MV::PM::MGR {

// Written true by the settings page; taken (and cleared) by the start-up that restores.
inline constexpr std::string_view kRestoreFactoryContentSetting = "RestoreFactoryContent";
// Written true by that start-up; taken (and cleared) by the next rescan of the sounds folder.
inline constexpr std::string_view kFactoryContentRestoredSetting = "FactoryContentRestored";

} // namespace MV::PM::MGR
