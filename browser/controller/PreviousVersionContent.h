#pragma once
// Where the previous version of the instrument kept the user's content: its bank files directly in the folder and
// its component templates in the "Component Templates" sub-folder, a folder per component type. The setting
// "TV3ContentFolder" names another folder; without it the folder is "Tolvar 3" beside the user content root.

#include <string>
#include <string_view>

namespace MV::TAV::GUI {

inline constexpr std::string_view kPreviousVersionFolderSetting = "TV3ContentFolder";
inline constexpr std::u16string_view kPreviousVersionFolderName = u"Tolvar 3";
inline constexpr std::u16string_view kComponentTemplatesFolderName = u"Component Templates";

// The folder's text, ending in a separator; empty when no documents folder is known.
[[nodiscard]] std::u16string GetPreviousVersionContentFolder();
[[nodiscard]] bool FolderExists(const std::u16string& folder);

} // namespace MV::TAV::GUI
