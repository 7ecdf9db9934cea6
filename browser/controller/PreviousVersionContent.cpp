/*
 * Finds the folder of the previous version's content, from a setting or else from the documents
 * folder, and tests whether a folder exists.
 */
#include "browser/controller/PreviousVersionContent.h"

#include "gp/files/FileOperations.h"
#include "gp/files/FilePath.h"
#include "gp/settings/Registry.h"

namespace MV::TAV::GUI {

std::u16string GetPreviousVersionContentFolder() {
    GP::FilePath folder;
    std::u16string configured;
    // An empty setting counts as none; a configured folder is taken without testing that it
    // exists.
    if (GP::ReadRegistryString(kPreviousVersionFolderSetting, {}, configured) && !configured.empty()) {
        folder.SetDirectory(configured, true);
        return folder.GetDirectory(true);
    }
    if (!GP::GetDocumentsFolder(folder, {})) return {};
    GP::AppendMakerSubfolder(folder, true, kPreviousVersionFolderName);
    return folder.GetDirectory(true);
}

bool FolderExists(const std::u16string& folder) {
    if (folder.empty()) return false;
    GP::FilePath path;
    path.SetDirectory(folder, true);
    return GP::DirectoryExists(path);
}

} // namespace MV::TAV::GUI
