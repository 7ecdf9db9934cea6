#include "host/command/Library.h"

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/StoreFolders.h"

#include <filesystem>

namespace MV::HOST {

namespace {

// The user's sound library, open for writing while the command runs and committed when it ends.
class OpenLibrary {
public:
    OpenLibrary() { DB::InitSoundDatabaseForApp(); }
    ~OpenLibrary() {
        DB::CommitSoundDatabase();
        DB::ExitSoundDatabaseForApp();
    }
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
    [[nodiscard]] bool Writable(std::string& error) const {
        const DB::AttributeStore& store = DB::AttributeStore::Instance();
        if (store.IsOpen() && !store.IsReadOnly()) return true;
        error = "the sound library cannot be written (is a host using it?)";
        return false;
    }
};

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

GP::FilePath FolderPath(const std::string& path) {
    GP::FilePath folder;
    folder.SetDirectory(GP::Utf8ToWString(path) + (path.ends_with('/') ? u"" : u"/"), true);
    return folder;
}

int Count(const DB::QueryTerm& term) {
    const auto hits = DB::Query(term, {}).Execute();
    return hits ? hits->GetCount() : 0;
}

int CountOldRackPresets() {
    return Count(DB::QueryTerm(u"RP://TV3"));
}

int CountComponentPresets() {
    return Count(DB::QueryTerm(DB::AttributeRef(PM::MGR::ItemKey::ItemType),
                               DB::AttributeValue(std::u16string(PM::MGR::kComponentPresetItemType))));
}

} // namespace

bool RunImportOld(const ImportOldArguments& a, std::ostream& out, std::string& error) {
    for (const std::string* folder : {&a.folder, &a.components}) {
        if (!folder->empty() && !IsFolder(*folder)) {
            error = "\"" + *folder + "\" is not a folder";
            return false;
        }
    }
    const OpenLibrary library;
    if (!library.Writable(error)) return false;
    // An instance of the rack, as a host makes it: its manager knows the registry and the component presets.
    TAV::AUDIO::TolvarAudioClassTV instrument;
    instrument.SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(MakeCatalogue()));
    PM::MGR::TV4BrowserManager* manager = nullptr;
    if (instrument.Initialize(nullptr, {1, 2})) manager = instrument.GetBrowserManager();
    if (!manager) {
        error = "the sound library did not start";
        return false;
    }
    const auto say = [&](const std::u16string& text) { out << GP::WStringToUtf8(text) << "\n"; };
    const int oldRackPresets = CountOldRackPresets();
    const int oldComponentPresets = CountComponentPresets();
    const bool banks = !a.folder.empty() && manager->ImportTV3BankFolder(FolderPath(a.folder), true, true, say);
    const bool components =
        !a.components.empty() && manager->ImportTV3ComponentTemplates(FolderPath(a.components), u"TV3", say);
    out << (CountOldRackPresets() - oldRackPresets) << " rack presets" << (banks ? "" : " (no new bank)") << " and "
        << (CountComponentPresets() - oldComponentPresets) << " component presets"
        << (components || a.components.empty() ? "" : " (no new file)") << " were imported\n";
    return true;
}

bool RunSyncLibrary(std::ostream& out, std::string& error) {
    const OpenLibrary library;
    if (!library.Writable(error)) return false;
    const GP::FilePath database = DB::MakeDatabaseFilePath();
    GP::FilePath sounds;
    GP::FilePath componentPresets;
    if (!DB::GetSoundsFolder(sounds)) {
        error = "there is no sounds folder";
        return false;
    }
    (void)GP::GetComponentPresetsFolder(componentPresets);
    PM::MGR::TV4BrowserManager manager(database.GetFullPath(), database.GetDirectory(true), database.GetDirectory(true),
                                       sounds.GetDirectory(true), componentPresets.GetDirectory(true));
    PM::MGR::TV4BrowserLog removed;
    PM::MGR::TV4BrowserLog added;
    const auto counts = manager.SynchroniseWithDisk(removed, added);
    for (const PM::MGR::TV4BrowserLog* log : {&removed, &added})
        for (const auto& group : log->Children())
            for (const auto& entry : group->Children())
                out << GP::WStringToUtf8(entry->GetText()) << "\n";
    int rescanned = 0;
    const bool changed = manager.RescanPresetFolder(sounds, [&](const std::u16string&) { ++rescanned; });
    out << counts.removed << " presets removed, " << counts.added << " added from the expansion folder, " << rescanned
        << " sound files read again" << (changed ? "" : ", none changed") << "\n";
    return true;
}

} // namespace MV::HOST
