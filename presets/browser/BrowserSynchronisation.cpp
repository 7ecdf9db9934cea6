// The library brought back in line with the sounds on disk: expansion presets dropped into their own folder move into
// the sounds folder and come in with their tags, and the instance's start removes the items of deleted files first.

#include "gp/files/FileOperations.h"
#include "presets/browser/FolderFiles.h"
#include "presets/browser/TV4BrowserManager.h"

namespace MV::PM::MGR {

namespace {

constexpr std::u16string_view kExpansionFolderName = u"TVEP";

} // namespace

TV4BrowserManager::SynchronisationCounts TV4BrowserManager::SynchroniseWithDisk(TV4BrowserLog& removed,
                                                                                TV4BrowserLog& added) {
    // A sounds folder that is not there (a drive not mounted yet) is no sign that its sounds were deleted: their
    // items, with their ratings and tags, stay until the folder is back.
    GP::FilePath sounds;
    sounds.SetDirectory(soundsFolder_, true);
    if (GP::DirectoryExists(sounds)) (void)RemoveMissingPresets(removed);
    // The import commits, which makes the removals durable too.
    ImportExpansionPresets(added);
    lastSynchronisation_ = {removed.Count(BrowserLogKind::PresetRemoved), added.Count(BrowserLogKind::PresetAdded)};
    return lastSynchronisation_;
}

void TV4BrowserManager::ImportExpansionPresets(TV4BrowserLog& log) {
    GP::FilePath folder;
    if (!GP::GetUserContentRoot(folder)) {
        (void)log.NewAction();
        return;
    }
    GP::AppendMakerSubfolder(folder, false, kExpansionFolderName);
    ImportPresetsFromFolder(folder, log, true, true);
}

void TV4BrowserManager::ImportPresetsFromFolder(const GP::FilePath& folder, TV4BrowserLog& log, bool commit,
                                                bool signal) {
    TV4BrowserLogAction* group = log.NewAction();
    GP::FilePath sounds;
    sounds.SetDirectory(soundsFolder_, true);
    for (const GP::FilePath& file : ListFolderFiles(folder, kSoundFileExtension)) {
        GP::FilePath target(file);
        target.SetDirectory(sounds.GetDirectory(true), true);
        const std::u16string ownName = file.GetFileName(false);
        MakeUniqueFilePath(target, ownName, target);
        if (!GP::CreateDirectoryTree(target) || !GP::MoveFilePathAcrossVolumes(file, target)) continue;
        // The library knows a sound by the name inside it: a file that had to take a free name takes it inside too,
        // or it would be refused and lie in the sounds folder without an item.
        if (target.GetFileName(false) != ownName) (void)WriteNameIntoSoundFile(target, target.GetFileName(false));
        (void)AddPresetFileLogged(target, *group, true, false, false, false, false);
    }
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (signal) itemsChanged.Emit();
}

AddPresetFileResult TV4BrowserManager::AddPresetFileLogged(const GP::FilePath& path, TV4BrowserLog& entry,
                                                           bool applyTags, bool commit, bool updateExisting,
                                                           bool signal, bool useFileOrder) {
    const AddPresetFileResult result = AddPresetFile(path, applyTags, commit, updateExisting, signal, useFileOrder);
    if (result.changed) {
        std::u16string name;
        (void)GetItemString(result.item, ItemKey::Name, name);
        entry.NewAction()->Set(BrowserLogKind::PresetAdded, u"Add Preset: " + name);
    }
    return result;
}

} // namespace MV::PM::MGR
