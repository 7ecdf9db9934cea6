/*
 * Builds the paths of the database file and the sounds folder from the product's content folder.
 * Names pass IsSafeFileName inside MakeFilePathIn, and results are assembled in a local path, so a
 * failure leaves the caller's output as it was.
 */
#include "presets/store/StoreFolders.h"

#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"

namespace MV::DB {

namespace {
constexpr std::size_t kMaxFileNameBytes = 255;
constexpr std::u16string_view kDatabaseFolderName = u"Db";
constexpr std::u16string_view kSoundsFolderName = u"Sounds";
} // namespace

bool IsSafeFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    // A space and everything above 0x7f pass.
    for (const char16_t c : name)
        if (c < 0x20 || c == 0x7f || c == u'/' || c == u'\\') return false;
    // The limit counts UTF-8 bytes, not characters: 127 times é is 254 bytes and passes, 128 times
    // is 256 and fails.
    return GP::WStringToUtf8(name).size() <= kMaxFileNameBytes;
}

bool MakeFilePathIn(const GP::FilePath& folder, std::u16string_view name, GP::FilePath& out) {
    if (!IsSafeFileName(name) || folder.IsEmpty()) return false;
    GP::FilePath path;
    path.SetDirectory(folder.GetDirectory(true), true);
    path.SetFileName(name, true);
    out = path;
    return true;
}

bool GetSoundDatabaseFolder(GP::FilePath& out) {
    GP::FilePath folder;
    if (!GP::GetProductContentFolder(folder)) return false;
    GP::AppendMakerSubfolder(folder, false, kDatabaseFolderName);
    out = folder;
    return true;
}

bool GetSoundsFolder(GP::FilePath& out) {
    GP::FilePath folder;
    if (!GP::GetProductContentFolder(folder)) return false;
    GP::AppendMakerSubfolder(folder, false, kSoundsFolderName);
    out = folder;
    return true;
}

GP::FilePath MakeDatabaseFilePath() {
    GP::FilePath folder;
    GP::FilePath file;
    // The folder must be resolved first, because MakeFilePathIn refuses an empty one.
    if (!GetSoundDatabaseFolder(folder) || !MakeFilePathIn(folder, kDatabaseFileName, file)) return {};
    return file;
}

} // namespace MV::DB
