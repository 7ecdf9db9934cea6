/*
 * Answers a tape deck's requests by passing them to the database, the settings, the message queue
 * and the file system. It keeps no state beyond the unit and looks the database up on each call,
 * so a unit without one is a normal case.
 */
#include "components/recorders/tapedeck/RackTapeDeckHost.h"

#include "gp/files/FileOperations.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/settings/Registry.h"
#include "gp/system/UserMessages.h"
#include "rack/database/Database.h"

namespace MV::TAV::COMP {

// Returns 0 while there is no database, so callers must be ready for a rate of zero.
float RackTapeDeckHost::GetEngineSampleRate() {
    const DB::Database* db = unit.GetDatabase();
    return db ? db->GetSampleRate() : 0.0f;
}

void RackTapeDeckHost::ShowMessage(std::u16string_view text) {
    (void)GP::QueueUserMessage(std::u16string(text));
}

void RackTapeDeckHost::RequestFileWork() {
    // Without a database the request is dropped; it is not kept for later.
    if (DB::Database* db = unit.GetDatabase()) db->RequestFileWork();
}

std::u16string RackTapeDeckHost::ReadLoadFolder() {
    std::u16string folder;
    (void)GP::ReadRegistryString(kLoadFolderSetting, u"", folder);
    return folder;
}

void RackTapeDeckHost::WriteLoadFolder(std::u16string_view path) {
    (void)GP::WriteRegistryString(kLoadFolderSetting, path);
}

bool RackTapeDeckHost::GetTakeFolder(GP::FilePath& out) {
    if (!GP::GetSpecialFolder(out, GP::SpecialFolder::Documents)) return false;
    GP::AppendMakerSubfolder(out, true, kTakeFolder);
    return true;
}

GP::FilePath RackTapeDeckHost::NewTakePath(std::u16string_view prefix) {
    const GP::FileType* wav = GP::GetStandardFileType(GP::StandardFileType::Wav);
    GP::FilePath folder;
    // The order matters: the folder is created only when it is known and missing. If creating it
    // fails, the take also goes to the temporary folder.
    if (GetTakeFolder(folder) && (GP::DirectoryExists(folder) || GP::CreateDirectoryTree(folder)))
        return GP::MakeUniqueFileName(folder, prefix, u"wav", wav);
    return GP::MakeUniqueTempFileName(prefix, u"wav", wav);
}

} // namespace MV::TAV::COMP
