/*
 * Carries out three kinds of edit on the user's sound library: changes to the tag tree, the import
 * of older content, and the match with the files on disk. A run checks the arguments it has before
 * it opens anything, then holds an OpenLibrary, gives up if the library cannot be written, and
 * works through a browser manager. The OpenLibrary is declared ahead of the instrument or manager,
 * so it is destroyed last and commits once they are gone. Early returns pass through that commit
 * too, so edits made before a failure stay.
 */
#include "host/command/LibraryUpkeep.h"

#include "browser/controller/InstrumentLink.h"
#include "browser/controller/PreviousVersionContent.h"
#include "browser/controller/TV4BrowserController.h"

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/StoreFolders.h"
#include "presets/store/TagHierarchy.h"

#include <algorithm>

#include <filesystem>

namespace MV::HOST {

namespace {

// The user's sound library, open for writing while the command runs and committed when it ends.
class OpenLibrary {
public:
    // Reports no failure itself, so callers ask Writable before their first edit.
    OpenLibrary() { DB::InitSoundDatabaseForApp(); }
    ~OpenLibrary() {
        // The commit comes first, while the database is still up; after the exit there would be
        // nothing to commit to.
        DB::CommitSoundDatabase();
        DB::ExitSoundDatabaseForApp();
    }
    // A copy would commit and exit a second time from its own destructor.
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
    // A store that did not open and one that opened read-only are refused alike, with one message.
    [[nodiscard]] bool Writable(std::string& error) const {
        const DB::AttributeStore& store = DB::AttributeStore::Instance();
        if (store.IsOpen() && !store.IsReadOnly()) return true;
        error = "the sound library cannot be written (is a host using it?)";
        return false;
    }
};

// An instance of the rack as a host makes it, whose manager knows the registry and the component presets (whose bank
// names live in their files); null, with a message, when it does not start.
PM::MGR::TV4BrowserManager* StartInstance(TAV::AUDIO::TolvarAudioClassTV& instrument, std::string& error) {
    // With its browser controller, whose edits of the library check what they are given as the editor's do.
    TAV::GUI::RegisterBrowserControllerFactory();
    instrument.SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(MakeCatalogue()));
    // One input and two outputs. The manager is asked for only after Initialize has succeeded. The
    // caller gets a plain pointer and does not own it, so the instrument has to outlive its use.
    PM::MGR::TV4BrowserManager* manager =
        instrument.Initialize(nullptr, {1, 2}) ? instrument.GetBrowserManager() : nullptr;
    if (!manager) error = "the sound library did not start";
    return manager;
}

// The overload with an error code gives false for a path that is missing or cannot be examined,
// where the other one would throw.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Takes the path with or without its last slash: "old/banks" and "old/banks/" both become
// "old/banks/".
GP::FilePath FolderPath(const std::string& path) {
    GP::FilePath folder;
    folder.SetDirectory(GP::Utf8ToWString(path) + (path.ends_with('/') ? u"" : u"/"), true);
    return folder;
}

// A query that yields no result object counts as 0, so a failed query and an empty tag look the
// same to the caller.
int Count(const DB::QueryTerm& term) {
    const auto hits = DB::Query(term, {}).Execute();
    return hits ? hits->GetCount() : 0;
}

// Taken before and after an import; the difference is what came in. With 40 before and 52 after,
// 12 are reported.
int CountOldRackPresets() {
    return Count(DB::QueryTerm(u"RP://TV3"));
}

// Counts by item type, not by tag, so component presets from any source are included; only the
// difference between two calls tells what an import added.
int CountComponentPresets() {
    return Count(DB::QueryTerm(DB::AttributeRef(PM::MGR::ItemKey::ItemType),
                               DB::AttributeValue(std::u16string(PM::MGR::kComponentPresetItemType))));
}

// "Amps/Clean" as a tag path of the tree; false for no level or more than three.
bool ParseTag(const std::string& text, bool components, DB::TagPath& out) {
    // Built in a local, so `out` keeps its value when the text is refused.
    DB::TagPath path;
    path.SetRoot(components ? DB::kComponentPresetRoot : DB::kRackPresetRoot);
    std::u16string rest = GP::Utf8ToWString(text);
    unsigned level = 0;
    while (!rest.empty()) {
        // Cuts one level off the front per round. "Amps/Clean" gives "Amps", then "Clean", where
        // no slash is found and the rest becomes empty. "/Amps" and "Amps//Clean" fail on an empty
        // part and a fourth level fails on the count, but one slash at the very end is accepted:
        // "Amps/" is the tag "Amps".
        const std::size_t slash = rest.find(u'/');
        const std::u16string part = rest.substr(0, slash);
        rest = slash == std::u16string::npos ? std::u16string() : rest.substr(slash + 1);
        if (part.empty() || ++level > 3) return false;
        if (level == 1) path.SetFirstLevel(part);
        if (level == 2) path.SetSecondLevel(part);
        if (level == 3) path.SetThirdLevel(part);
    }
    if (level == 0) return false;
    out = path;
    return true;
}

// The path with its last level replaced.
DB::TagPath Renamed(DB::TagPath path, const std::u16string& leaf) {
    // The path comes by value, so the caller's stays as it was. "Amps/Clean" has depth 2, so the
    // leaf "Crisp" replaces the second level and gives "Amps/Crisp".
    if (path.GetDepth() == 1) path.SetFirstLevel(leaf);
    if (path.GetDepth() == 2) path.SetSecondLevel(leaf);
    if (path.GetDepth() == 3) path.SetThirdLevel(leaf);
    return path;
}

// Gathers the tags of the three levels into one list before sorting. A tag's text begins with its
// parent's, so the parent sorts ahead of its subtags.
void ListTags(bool components, std::ostream& out) {
    const int kind = components ? 1 : 0;
    std::vector<std::u16string> texts;
    DB::GetRootLevelTagTexts(texts, kind, false);
    DB::GetFirstLevelTagTexts(texts, kind, true);
    DB::GetSecondLevelTagTexts(texts, kind, true);
    std::sort(texts.begin(), texts.end());
    for (const std::u16string& text : texts) {
        // Only the shown text loses its root and gets '/' between levels; the query below needs
        // the tag's text as it is stored.
        std::u16string shown = text.substr(DB::TagRootText(kind).size());
        PM::MGR::ReplaceCharacters(shown, DB::kTagLevelSeparator, u'/');
        out << GP::WStringToUtf8(shown) << ": " << Count(DB::QueryTerm(text)) << "\n";
    }
}

} // namespace

// The edits run in a fixed order: remove, rename, move, clean. A later one therefore meets the
// tree the earlier ones left, and a tag removed here is gone before a move could name it.
bool RunTags(const TagArguments& a, std::ostream& out, std::string& error) {
    // A path that is not parsed below keeps its default depth, and the tests for a depth above 0
    // read that as an edit not asked for.
    DB::TagPath removed, renamed, from, to;
    const auto parse = [&](const std::string& text, DB::TagPath& path) {
        if (ParseTag(text, a.components, path)) return true;
        error = "\"" + text + "\" is no tag: one to three levels joined by /";
        return false;
    };
    if (!a.remove.empty() && !parse(a.remove, removed)) return false;
    // The new name is a single level, so the tag keeps its depth and parent. The message below is
    // set only if parse has not already left a more exact one.
    if (a.rename.size() == 2 &&
        (!parse(a.rename[0], renamed) || a.rename[1].empty() || a.rename[1].find('/') != std::string::npos)) {
        if (error.empty()) error = "a tag is renamed to one new level, without /";
        return false;
    }
    if (a.move.size() == 2 && (!parse(a.move[0], from) || !parse(a.move[1], to))) return false;
    const OpenLibrary library;
    if (!library.Writable(error)) return false;
    TAV::AUDIO::TolvarAudioClassTV instrument;
    PM::MGR::TV4BrowserManager* found = StartInstance(instrument, error);
    if (!found) return false;
    PM::MGR::TV4BrowserManager& manager = *found;
    if (removed.GetDepth() > 0) manager.RemoveTag(removed, true, true, true, true);
    // A component preset's third level is its bank, whose name also lives in the preset files.
    // Renaming it has to rewrite those files, so it cannot go through RenameTag like the other
    // tags.
    if (renamed.GetDepth() == 3 && a.components) {
        const DB::TagPath bank = Renamed(renamed, GP::Utf8ToWString(a.rename[1]));
        // Goes through the browser controller when the instrument has one, for its checks on the
        // name. Either call gives the number of files rewritten, or a negative number for failure;
        // 0 is a success.
        const int rewritten = instrument.HasBrowserController()
                                  ? instrument.GetBrowserController().RenameBank(renamed, bank)
                                  : manager.RenameComponentPresetBank(renamed, bank);
        if (rewritten < 0) {
            error = "the bank cannot take that name, or its component presets could not be moved";
            return false;
        }
        out << rewritten << " preset files took the bank's new name\n";
    } else if (renamed.GetDepth() > 0) {
        manager.RenameTag(renamed, Renamed(renamed, GP::Utf8ToWString(a.rename[1])));
    }
    if (from.GetDepth() > 0 && !manager.MoveTaggedPresets(from, to, true, true)) {
        error = "a preset could not be taken off \"" + a.move[0] + "\"";
        return false;
    }
    // Comes after the move, so a rack tag the move has just emptied is cleaned away in the same
    // run.
    if (a.clean) manager.RemoveUnusedTags(true, true);
    ListTags(a.components, out);
    return true;
}

// Finding nothing new is not a failure: the run still returns true and the summary says so.
bool RunImportOld(const ImportOldArguments& given, std::ostream& out, std::string& error) {
    ImportOldArguments a = given;
    if (a.folder.empty() && a.components.empty()) {
        // Neither named: the previous version's own content folder, with its templates where it has them.
        const std::u16string content = TAV::GUI::GetPreviousVersionContentFolder();
        if (!TAV::GUI::FolderExists(content)) {
            error = "there is no content of the previous version at \"" + GP::WStringToUtf8(content) + "\"";
            return false;
        }
        a.folder = GP::WStringToUtf8(content);
        // The two texts are joined as they are, so the slash between them must come from one of
        // them.
        const std::u16string templates = content + std::u16string(TAV::GUI::kComponentTemplatesFolderName);
        if (TAV::GUI::FolderExists(templates)) a.components = GP::WStringToUtf8(templates);
    }
    // Both folders are checked before the library is opened, so a mistyped second folder does not
    // leave the first one imported. An empty name means that half was not asked for.
    for (const std::string* folder : {&a.folder, &a.components}) {
        if (!folder->empty() && !IsFolder(*folder)) {
            error = "\"" + *folder + "\" is not a folder";
            return false;
        }
    }
    const OpenLibrary library;
    if (!library.Writable(error)) return false;
    TAV::AUDIO::TolvarAudioClassTV instrument;
    PM::MGR::TV4BrowserManager* manager = StartInstance(instrument, error);
    if (!manager) return false;
    const auto say = [&](const std::u16string& text) { out << GP::WStringToUtf8(text) << "\n"; };
    // Both counts must be taken before the first import, as the summary reports differences.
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

// Needs no rack or audio engine, so it makes a browser manager straight from the folders instead
// of starting an instrument.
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
    // The logs are trees of groups with entries beneath; only the entries are printed, the removed
    // ones ahead of the added.
    for (const PM::MGR::TV4BrowserLog* log : {&removed, &added})
        for (const auto& group : log->Children())
            for (const auto& entry : group->Children())
                out << GP::WStringToUtf8(entry->GetText()) << "\n";
    int rescanned = 0;
    // Runs after the match with the disk, so files which that step moved into the sounds folder
    // are read as well. The callback counts the files; the result tells whether any of them
    // changed the library.
    const bool changed = manager.RescanPresetFolder(sounds, [&](const std::u16string&) { ++rescanned; });
    out << counts.removed << " presets removed, " << counts.added << " added from the expansion folder, " << rescanned
        << " sound files read again" << (changed ? "" : ", none changed") << "\n";
    return true;
}

} // namespace MV::HOST
