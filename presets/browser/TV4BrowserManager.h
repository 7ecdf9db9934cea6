#pragma once
// The model behind the tag browser, one per instrument: every operation the browser performs on the sound library's
// items (finding a preset's item by its address, reading and writing its values and tags, keeping its sound file in
// step, loading it into the rack, the browser's queries), the instrument it loads into, the content folders, and
// the previous version's bank files with an index of the presets in them, which stay there and are found by address.
// It owns the instance's browser controller, which the browser layer makes through the factory registered below.
//
// Threads: never the audio thread. The browser's GUI thread, the controller's worker and the instrument's own
// worker call it; each store call takes the store's lock, so a sequence of calls is not atomic as a whole. The bank
// cache and the previous-version index are guarded by the manager's own lock. Signals call their slots on the
// emitting thread.

#include "gp/files/FilePath.h"
#include "gp/signals/EventSignaling.h"
#include "presets/browser/PresetOrder.h"
#include "presets/browser/TV4BrowserLog.h"
#include "presets/browser/TV4BrowserQueryResults.h"
#include "presets/sound/PresetTreeDocument.h"
#include "presets/sound/SoundInfo.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/Query.h"
#include "presets/store/TagPath.h"
#include "rack/database/Database.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace MV::TAV::GUI {
class TV4BrowserController;
}

namespace MV::TAV::COMP {
class ComponentDescriptor;
}

namespace MV::PM::PRS {
class PresetCollection;
class PresetFormatVSD;
} // namespace MV::PM::PRS

namespace MV::PM::MGR {

class Preset;
class Synth;
class TV4BrowserManager;

// The "Name" values of the store, read when a rename first needs them and then kept up with the names an import
// gives, so that the renames of a whole folder of banks read the store once. Used by one import at a time.
class UsedPresetNames {
public:
    // The first free name of the renaming sequence, checked against the store before it is given.
    [[nodiscard]] std::u16string MakeUnique(const TV4BrowserManager& manager, const std::u16string& name);
    // A name the import gave an item.
    void Add(const std::u16string& name);

private:
    std::optional<std::set<std::u16string>> names_;
};

// Address prefixes of the library's items ("URL" values).
inline constexpr std::u16string_view kTV4RackPresetScheme = u"TV4://RackPreset/";
inline constexpr std::u16string_view kTV3RackPresetScheme = u"TV3://RackPreset/";
inline constexpr std::u16string_view kTV3ComponentPresetScheme = u"TV3://ComponentPreset/";
// The "__ITEM_TYPE" texts.
inline constexpr std::u16string_view kRackPresetItemType = u"RP://";
inline constexpr std::u16string_view kComponentPresetItemType = u"CP://";
// The separator of tag-list texts in sound info attributes.
inline constexpr std::u16string_view kTagListSeparator = u"\t+\t";
// The extension of rack preset sound files in the sounds folder.
inline constexpr std::u16string_view kSoundFileExtension = u"vsd";

// The value keys of a preset item.
namespace ItemKey {
inline constexpr std::u16string_view Url = u"URL";
inline constexpr std::u16string_view Name = u"Name";
inline constexpr std::u16string_view Author = u"Author";
inline constexpr std::u16string_view Comment = u"Comment";
inline constexpr std::u16string_view Bank = u"Bank";
inline constexpr std::u16string_view Components = u"Components";
inline constexpr std::u16string_view Rating = u"__PRESET_RATING";
inline constexpr std::u16string_view ModificationDate = u"__MODIFICATION_DATE";
inline constexpr std::u16string_view ItemType = u"__ITEM_TYPE";
} // namespace ItemKey

// Item type kinds, the numbers of the tag roots.
enum class ItemTypeKind : int { RackPreset = 0, ComponentPreset = 1, Other = 2 };

// Modes of UnassignTag: what goes besides the path itself.
enum class UnassignMode : int {
    BelowAndAbove = 0, // every path below it in the tag hierarchy, and its ancestors
    Above = 1,         // its ancestors
    Below = 2,         // every path below it
    Alone = 3,
};

// A progress report of a long task: the name of the file being worked on.
using BrowserProgress = std::function<void(const std::u16string&)>;

// The browser layer's maker of the instance's controller; the module registers it at start-up. Without one (the
// command line, tests) an instance has no controller.
struct BrowserControllerDeleter {
    void (*destroy)(TAV::GUI::TV4BrowserController*) = nullptr;
    void operator()(TAV::GUI::TV4BrowserController* controller) const {
        if (destroy) destroy(controller);
    }
};
using BrowserControllerPtr = std::unique_ptr<TAV::GUI::TV4BrowserController, BrowserControllerDeleter>;
// Makes the controller of the manager for the instrument; the controller's manager pointer is set by the maker.
using BrowserControllerFactory = std::function<BrowserControllerPtr(TV4BrowserManager&, Synth&)>;
void SetBrowserControllerFactory(BrowserControllerFactory factory);

// The addresses of the three kinds of preset item. The previous version's rack preset address has no separator
// between the name and the slot index (Clean in slot 12 ends in "Clean12"); nothing is escaped.
[[nodiscard]] std::u16string MakeTV4RackPresetUrl(std::u16string_view name);
[[nodiscard]] std::u16string MakeTV3RackPresetUrl(std::u16string_view bankPath, std::u16string_view presetName,
                                                  int slotIndex);
[[nodiscard]] std::u16string MakeTV3ComponentPresetUrl(std::u16string_view componentName,
                                                       std::u16string_view presetName);
// The bank path of a previous-version rack preset address: the text after the prefix up to its last TAB.
[[nodiscard]] std::u16string GetTV3RackPresetBankPath(std::u16string_view address);
// The name of a bank record's category number; "Other" for numbers without one.
[[nodiscard]] std::u16string BankCategoryName(std::int32_t category);
// Every character of the text that is in the set becomes the replacement.
void ReplaceCharacters(std::u16string& text, std::u16string_view set, char16_t replacement);
[[nodiscard]] std::u16string IntToWString(std::int64_t n);
// Splits at every separator; empty pieces are kept (an empty text gives one empty text).
void SplitText(std::u16string_view text, std::u16string_view separator, std::set<std::u16string>& out);
// The path with its file name replaced by the name, extension kept; while a file exists there the name's numeric
// suffix counts up (Lead, Lead1, Lead2; "Lead 7" becomes "Lead8"), or "1" is appended.
void MakeUniqueFilePath(const GP::FilePath& path, std::u16string_view name, GP::FilePath& out);
// The first name of the same counting sequence that isFree accepts.
[[nodiscard]] std::u16string MakeUniquePresetName(std::u16string_view name,
                                                  const std::function<bool(const std::u16string&)>& isFree);
// A previous-version preset's name as its address and item carry it: trailing blanks and control characters cut,
// unit separators (U+001F) turned into blanks.
[[nodiscard]] std::u16string CleanTV3PresetName(std::u16string_view name);
// A preset name as a file name: backslash, slash and full stop become underscores; then it must pass the one
// safe-name check of the store's folders. False, out untouched, for a name that cannot be a file name.
[[nodiscard]] bool MakePresetFileName(std::u16string_view presetName, std::u16string& out);

struct AddPresetFileResult {
    DB::Item item;        // -1 when the file was not added
    bool changed = false; // the item was created or changed
};

class TV4BrowserManager : public TAV::DB::DatabaseOwner {
public:
    // The results receiver of the browser's queries, with the search text it was made for.
    class TV4BrowserManagerDatabaseResults final : public DB::Query::SimpleCallback {
    public:
        explicit TV4BrowserManagerDatabaseResults(std::u16string searchText = {})
            : searchText_(std::move(searchText)) {}
        [[nodiscard]] const std::u16string& GetSearchText() const { return searchText_; }

    private:
        std::u16string searchText_;
    };

    // The five folder texts, copied: the database file, its directory twice, the rack presets' sounds folder and
    // the component presets folder. Only the sounds folder is read by the manager's own operations.
    TV4BrowserManager(std::u16string databaseFilePath, std::u16string databaseDirectory,
                      std::u16string databaseDirectory2, std::u16string soundsFolder,
                      std::u16string componentPresetsFolder);
    ~TV4BrowserManager() override;

    // The previous version's banks that items refer to are indexed.
    void OnDatabaseSet() override;

    // Makes the owned controller through the registered factory (none without one) and records the instrument,
    // which receives loaded presets and gives the rack to store.
    void CreateController(Synth& instrument);
    [[nodiscard]] TAV::GUI::TV4BrowserController* GetController() const { return controller_.get(); }
    [[nodiscard]] Synth* GetInstrument() const { return instrument_; }

    [[nodiscard]] const std::u16string& GetDatabaseFilePath() const { return databaseFilePath_; }
    [[nodiscard]] const std::u16string& GetDatabaseDirectory() const { return databaseDirectory_; }
    [[nodiscard]] const std::u16string& GetSoundsFolder() const { return soundsFolder_; }
    [[nodiscard]] const std::u16string& GetComponentPresetsFolder() const { return componentPresetsFolder_; }

    // The message for the user of the last operation that was refused or failed (a clash, a bad name, a save that
    // did not reach the disk); empty after one that succeeded. Kept per calling thread.
    [[nodiscard]] std::u16string GetLastError() const;

    // --- Previous-version banks ---------------------------------------------------------------------------------
    // The bank read from the file, cached; read again into the same record with reload. Null when the file cannot
    // be opened or read; a failed read is not cached and a failed reload keeps the record as it was. The record
    // lives as long as the manager.
    PRS::PresetCollection* GetBankFile(const std::u16string& bankPath, bool reload);
    // Indexes every named slot of the bank under its address; an address already indexed keeps its first preset.
    void IndexBankPresets(const std::u16string& bankPath);
    // A copy of the indexed preset of the address; null when the address is not indexed.
    [[nodiscard]] std::unique_ptr<Preset> CopyIndexedPreset(const std::u16string& address) const;
    // The file is copied into the user content's "TV3Import" folder unless it lies there; path then names the copy.
    [[nodiscard]] bool CopyToTV3ImportFolder(GP::FilePath& path);
    // The user content's "TV3Import" folder, whose bank files the library indexes in place; false without a user
    // content folder.
    [[nodiscard]] static bool GetTV3ImportFolder(GP::FilePath& folder);

    // --- Item access --------------------------------------------------------------------------------------------
    // The "URL" value of the address, found without regard to letter case or added.
    [[nodiscard]] DB::ValueRef GetUrlValue(std::u16string_view address) const;
    // The item of the address, made when missing; the same address (in any letter case) gives the same item.
    [[nodiscard]] DB::Item GetOrCreateItem(std::u16string_view address) const;
    // The item the value identifies, or -1; never makes one.
    [[nodiscard]] DB::Item FindItemByUrlValue(DB::ValueRef value) const;
    // The item of the address, or -1; adds nothing to the store.
    [[nodiscard]] DB::Item FindItemByUrl(std::u16string_view address) const;
    // False when the item is -1 or has no value of that kind for the key; out is then untouched.
    bool GetItemString(DB::Item item, DB::AttributeRef key, std::u16string& out) const;
    bool GetItemString(DB::Item item, std::u16string_view key, std::u16string& out) const;
    bool GetItemStringList(DB::Item item, DB::AttributeRef key, std::vector<std::u16string>& out) const;
    void SetItemStringList(DB::Item item, DB::AttributeRef key, const std::set<std::u16string>& texts, bool commit,
                           bool signal);
    void SetItemAttribute(DB::Item item, DB::AttributeRef key, const DB::AttributeValue& value, bool commit,
                          bool signal);
    // -1 without a rating value, 0 for one that is not an integer.
    [[nodiscard]] int GetPresetRating(DB::Item item) const;
    // Writes nothing for item -1 but signals in every case.
    void SetPresetRating(DB::Item item, int rating, bool commit);
    void SetModificationDate(DB::Item item, std::u16string_view date);
    void RemoveItem(DB::Item item, bool commit, bool signal);
    // Logs "Remove Preset: " + name as kind 1 in the log, then removes the item.
    void RemovePreset(DB::Item item, TV4BrowserLog& log, bool commit, bool signal);
    [[nodiscard]] bool IsTV3RackPreset(DB::Item item) const;
    [[nodiscard]] bool IsComponentPresetItem(DB::Item item) const;
    // A rack preset of this version: neither a previous-version preset nor a component preset.
    [[nodiscard]] bool IsTV4RackPreset(DB::Item item) const;
    [[nodiscard]] ItemTypeKind GetItemTypeKind(DB::Item item) const;
    // The source's values but "URL" replace the destination's, and its tags are added; the source is unchanged.
    void CopyItemContent(DB::Item source, DB::Item destination, bool commit) const;
    // The item's tags and values to the debug output.
    void DumpItem(DB::Item item) const;

    // --- Tags ---------------------------------------------------------------------------------------------------
    void GetItemTags(DB::Item item, std::vector<std::u16string>& out) const;
    // Appends the level-n names of the item's tag texts of depth exactly n (1 to 3).
    void GetItemTagsAtLevel(DB::Item item, std::vector<std::u16string>& out, int level) const;
    bool AddItemTag(DB::Item item, std::u16string_view text, int rootKind, bool commit);
    void AddItemTagLevels(DB::Item item, std::u16string_view first, int rootKind, bool commit);
    void AddItemTagLevels(DB::Item item, std::u16string_view first, std::u16string_view second, int rootKind,
                          bool commit);
    void AddItemTagLevels(DB::Item item, std::u16string_view first, std::u16string_view second,
                          std::u16string_view third, int rootKind, bool commit);
    // Gives the item the tag text of every level of the path and a number in its order (-1: appended at the end);
    // with file, a rack preset of this version has its sound file rewritten.
    void AssignTag(DB::Item item, const DB::TagPath& path, bool commit, bool signal, bool file, std::int32_t order);
    // True when the path itself (or, by the mode, a path below it) was removed.
    bool UnassignTag(DB::Item item, const DB::TagPath& path, UnassignMode mode, bool commit, bool signal, bool file);
    // Every path, then one commit and one file rewrite.
    bool UnassignTags(DB::Item item, const std::vector<DB::TagPath>& paths, UnassignMode mode, bool commit,
                      bool signal);
    // Moves the item from one path to another, keeping its order number.
    bool ReassignTag(DB::Item item, const DB::TagPath& from, const DB::TagPath& to, UnassignMode mode, bool commit,
                     bool signal);
    void AddTagToHierarchy(const DB::TagPath& path, bool save, bool signal, bool onlyMissing);
    // The record's items get 0, 1, 2 ... under its tag text, their files follow, and orderingChanged is emitted.
    void ApplyPresetOrdering(const TV4BrowserQueryResults& ordering, bool signal);
    bool ReadPresetOrder(std::u16string_view tagText, TV4BrowserQueryResults& results) const;
    // The item's number in the path; else the table's number for the path when no item holds it; else -1.
    [[nodiscard]] std::int32_t GetOrderNumber(DB::Item item, const DB::TagPath& path,
                                              const PresetOrderTable* table) const;
    // The items filed under the path; with restrict, only those of its root's item type.
    static DB::QueryTerm BuildTagQuery(DB::QueryTerm& out, const DB::TagPath& path, bool restrictToItemType);
    void SplitTagList(std::u16string_view text, std::set<std::u16string>& out) const;
    // The list with the tag added, sorted and without repeats; out untouched when the tag equals the list.
    void AddTagToList(std::u16string_view tag, std::u16string_view list, std::u16string& out) const;

    // --- Preset files -------------------------------------------------------------------------------------------
    // The sounds folder + the name + ".vsd"; the name as given (see MakePresetFileName for a new name).
    void MakePresetFilePath(std::u16string_view name, GP::FilePath& out) const;
    void GetItemFilePath(DB::Item item, GP::FilePath& out) const;
    // Loads the item's preset into the instrument as one undo step and emits presetLoaded with its name. False,
    // the rack as it was, when the item has no address, its file cannot be read or no imported preset has it.
    bool LoadPresetItem(DB::Item item);
    // Renames the preset's file and item together: the renamed item, or -1 with GetLastError telling why (the
    // same name, a name that cannot be a file name, a name another preset has, a file that could not be written or
    // moved). Nothing is lost on a refusal; a change of letter case alone keeps the item.
    DB::Item RenamePreset(DB::Item item, std::u16string_view newName, bool signal);
    DB::Item RenameComponentPreset(DB::Item item, std::u16string_view newName, std::u16string_view componentName,
                                   bool signal);
    // The sound info's name inside the file becomes name, saved safely. False when the file cannot be read or saved.
    [[nodiscard]] bool WriteNameIntoSoundFile(const GP::FilePath& path, std::u16string_view name) const;
    bool FillSoundInfoFromItem(PRS::TVSoundInfo& info, DB::Item item) const;
    // Name, author, comment, first bank and components from the info; whether a value of the item changed.
    bool UpdateItemFromSoundInfo(DB::Item item, const PRS::TVSoundInfo& info);
    // Whether the item holds the info's values already and, with tags, every tag the info would give it: a rescan
    // would change nothing.
    [[nodiscard]] bool ItemHoldsSoundInfo(DB::Item item, const PRS::TVSoundInfo& info, bool withTags);
    // The item's values, tags and order numbers into its sound file. False when the file cannot be read or saved.
    bool SaveItemAttributesToFile(DB::Item item);
    // The rack state in the item's sound file becomes a copy of the instrument state document; its order numbers
    // stay the item's. False when the file cannot be read or saved.
    bool WritePresetTreeToItemFile(DB::Item item, const GP::XmlDocument& state);
    // Copies a component preset file into the component presets folder, never over an existing one.
    bool ImportComponentPresetFile(const GP::FilePath& file, std::u16string_view subFolder, bool useGivenSubFolder);

    // --- Preset files in the database ---------------------------------------------------------------------------
    // The item of a sound file, added or updated from its sound info; item -1 for a file that cannot be read or
    // whose inner name is not its file name.
    AddPresetFileResult AddPresetFile(const GP::FilePath& path, bool applyTags, bool commit, bool updateExisting,
                                      bool signal, bool useFileOrder);
    // The info's attributes as tags of the item; whether a tag was assigned.
    bool ApplySoundInfoTags(DB::Item item, const PRS::TVSoundInfo& info, const PresetOrderTable* orders);
    // Copies a sound file into the sounds folder (under a free name when taken, the inner name following it), adds
    // it and files it under the tag path, or under "Import" without one. False when nothing was added.
    bool ImportPresetFile(const GP::FilePath& source, bool commit, bool signal, const DB::TagPath* tagPath);
    // Imports every sound file of the folder (not its sub-folders) that the library does not hold yet by name, as
    // ImportPresetFile does, filed under the tag path or "Import"; one commit and one signal at the end. The files
    // in the folder are left as they are, so a folder can be imported again and only new sounds are added. The
    // number of presets added; a rejected file is logged nowhere but counted in rejected when given.
    int ImportSoundFolder(const GP::FilePath& folder, const DB::TagPath* tagPath, const BrowserProgress& progress,
                          int* rejected = nullptr);
    // Stores the instrument's current rack into the item's preset: the item that now holds it (a new one when a
    // previous-version preset became a sound file), or -1 with GetLastError telling why nothing was stored.
    DB::Item SaveRackToPreset(DB::Item item);
    // A new rack preset of the instrument's current rack under the name, its file in the sounds folder, filed under
    // the tag path when one is given. -1 with GetLastError when the name is taken or cannot be a file name.
    DB::Item SaveRackAsNewPreset(std::u16string_view name, const DB::TagPath* tagPath);
    // A previous-version preset item becomes a sound file of the state under its name (a free variant of it) and a
    // new item in its place; false, the old item kept, when that fails.
    bool ConvertTV3RackPreset(DB::Item item, DB::Item& newItem, const GP::XmlDocument& state);
    // The sound info into the item's file (not for previous-version presets) and, when asked, into the item. False
    // when the file could not be read or saved.
    bool WriteSoundInfoToPreset(DB::Item item, const PRS::TVSoundInfo& info, bool updateDatabase);

    // The sound files of the sounds folder that no item stands for yet are added with their tags and order numbers;
    // files the library knows are not read. One commit; the number of presets added. The instance runs it at
    // start-up, so that a file put into the folder by hand is in the library the next time.
    int RegisterSoundsFolder();

    // --- Synchronisation ----------------------------------------------------------------------------------------
    // Every rack preset item of this version whose file is gone is removed, logged under a new group of the log.
    bool RemoveMissingPresets(TV4BrowserLog& log);
    // Adds or updates the item of every sound file in the folder; true when an item was created or changed. Reads
    // the files on reader threads of its own, decides on the calling thread, and passes over a file that neither
    // changed on disk nor had its item changed since the last rescan of the folder.
    bool RescanPresetFolder(const GP::FilePath& folder, const BrowserProgress& progress);
    // The rescan's record of the sounds folder's files, beside the store's file.
    [[nodiscard]] GP::FilePath GetFingerprintFilePath() const;

    // What the last SynchroniseWithDisk did: the items of missing files removed, the expansion presets added.
    struct SynchronisationCounts {
        int removed = 0;
        int added = 0;
    };
    // Every item the sound files and expansion presets on disk call for, at the instance's start: the items of
    // missing files go (logged as kind 1 in removed; none while the sounds folder itself is missing), then the
    // expansion folder's presets come in (kind 2 in added).
    // Runs on the thread that starts the instance, before its editor opens; the store is committed once. The counts
    // are kept, so that the browser can tell the user when its window first opens.
    SynchronisationCounts SynchroniseWithDisk(TV4BrowserLog& removed, TV4BrowserLog& added);
    [[nodiscard]] SynchronisationCounts GetLastSynchronisation() const { return lastSynchronisation_; }
    // The sound files of the user content's "TVEP" folder move into the sounds folder and are added with their tags.
    void ImportExpansionPresets(TV4BrowserLog& log);
    // Moves every sound file of the folder (not its sub-folders) into the sounds folder, under a free name when its
    // own is taken (the name inside follows the file's), and adds it, logged as kind 2 under a new group of the log.
    // A file that cannot be moved stays for the next run; one the library refuses stays without an item.
    void ImportPresetsFromFolder(const GP::FilePath& folder, TV4BrowserLog& log, bool commit, bool signal);
    // AddPresetFile, and "Add Preset: " + name as kind 2 under the entry when the item was created or changed.
    AddPresetFileResult AddPresetFileLogged(const GP::FilePath& path, TV4BrowserLog& entry, bool applyTags, bool commit,
                                            bool updateExisting, bool signal, bool useFileOrder);

    // --- Tag hierarchy maintenance ------------------------------------------------------------------------------
    // Threads: the browser action that edits tags, or the controller's worker during a rescan. The user attribute
    // definitions are saved by each; tagLevelChanged carries the depth that changed.
    // The tag (and with subtags every tag below it) leaves the hierarchy and, with fromItems, every item.
    void RemoveTag(const DB::TagPath& path, bool withSubtags, bool fromItems, bool commit, bool signal);
    // Removes the rack presets' tags that no rack preset carries; component preset tags stay.
    void RemoveUnusedTags(bool commit, bool signal);
    // Renames the last level of a tag, its subtags and every item's tags following with their order numbers. Paths of
    // different depth, of depth 0, or equal paths change nothing.
    void RenameTag(const DB::TagPath& oldPath, const DB::TagPath& newPath);
    // Moves every item from one tag to the end of another. False for a from path of depth 0, or when an item could
    // not be taken off it (those already moved stay moved, nothing committed).
    bool MoveTaggedPresets(const DB::TagPath& from, const DB::TagPath& to, bool commit, bool signal);

    // --- Previous-version imports -------------------------------------------------------------------------------
    // Threads: the controller's worker (or the command), one task at a time; the banks stay where the index can
    // find them. Progress messages start with "Importing ... ".
    // Imports every bank file (".bnk") of the folder, not its sub-folders: each is copied into the user content's
    // "TV3Import" folder, read and indexed, and with addItems its presets become items tagged TV3 / category / bank.
    // True when a bank was imported.
    bool ImportTV3BankFolder(const GP::FilePath& folder, bool addItems, bool signal, const BrowserProgress& progress);
    // One bank: its named slots are indexed and given items under names no other item has. False when the bank
    // cannot be copied or read; nothing then changes.
    bool ImportTV3BankFile(const std::u16string& bankPath, bool commit, bool signal, bool reload,
                           const BrowserProgress& progress);
    // An item for every indexed address that has none yet; the store is committed.
    void AddIndexedTV3RackPresets(bool addTags, const BrowserProgress& progress);
    // The item of one indexed address, unless it exists.
    void AddTV3RackPresetItem(const std::u16string& address, bool addTags, bool commit);
    // True when an item of any type has exactly this "Name".
    [[nodiscard]] bool IsPresetNameUsed(std::u16string_view name) const;

    // The previous version's component presets: the ".lpd" files of the folder and its sub-folders (a folder per
    // component type) are copied into the component presets folder, never over a file there, and the presets then
    // get their items. False when no file was copied. Needs the instrument's database (its registry and presets).
    bool ImportTV3ComponentTemplates(const GP::FilePath& folder, std::u16string_view bankName,
                                     const BrowserProgress& progress);
    // An item for every component preset of every registered type that has none, tagged category / type / bank (the
    // preset's own bank, else the given one, else "Default"). True when an item was made.
    bool AddComponentPresetItems(bool commit, std::u16string_view bankName, const BrowserProgress& progress);
    // The item of one component preset, unless its address has one.
    bool AddTV3ComponentPresetItem(const TAV::COMP::ComponentDescriptor& descriptor, std::u16string_view presetName,
                                   std::u16string_view bankName, bool commit, bool signal);

    // A bank tag of the component presets renamed (two paths of depth 3 below "CP://"): the presets move to the new
    // tag and their files take the new bank name, the old tag leaves the hierarchy. The number of files rewritten;
    // false (-1) for paths of another depth or tree. Needs the instrument's database.
    int RenameComponentPresetBank(const DB::TagPath& from, const DB::TagPath& to);
    // The instrument's component preset of that type (display name) and name deleted with its file; false when the
    // store holds none of that name or there is no instrument database.
    bool DeleteLocalComponentPreset(std::u16string_view componentName, std::u16string_view presetName);

    // --- Result queries -----------------------------------------------------------------------------------------
    void QueryTagInPresetOrder(TV4BrowserQueryResults& results, const DB::Query& query, std::u16string_view tagText);
    // True when a rack preset item of exactly this name exists.
    [[nodiscard]] bool RackPresetNameExists(std::u16string_view name) const;

    // Emitted after items, their values or their tags changed.
    GP::EventSignaling<> itemsChanged;
    // The preset's name, after LoadPresetItem loaded it into the rack.
    GP::EventSignaling<std::u16string> presetLoaded;
    // The depth (1 to 3) of a tag path after the tag hierarchy changed, 0 when every level may have.
    GP::EventSignaling<int> tagLevelChanged;
    // A tag path text after a preset ordering was applied.
    GP::EventSignaling<std::u16string> orderingChanged;

private:
    // A digest of what a rescan compares of the item: address, name, author, comment, bank, components, tags.
    [[nodiscard]] std::uint64_t ItemDigest(DB::Item item) const;
    // Whether the item's values differ from the info's; with apply they take the info's.
    bool CompareItemWithSoundInfo(DB::Item item, const PRS::TVSoundInfo& info, bool apply);
    // The item of a sound already read: found by its name, made when missing, updated when asked. No commit.
    AddPresetFileResult AddLoadedSound(const PRS::PresetFormatVSD& sound, bool applyTags, bool updateExisting,
                                       bool useFileOrder);
    // The item under its new name and address; holder is the item the address finds now (the item itself after a
    // change of letter case). Committed.
    DB::Item RenameItem(DB::Item item, DB::Item holder, std::u16string_view name, std::u16string_view address,
                        bool signal);
    // The item's texts, tags and order numbers into the sound, for its file.
    void WriteItemIntoSound(DB::Item item, PRS::PresetFormatVSD& sound) const;
    void SetLastError(std::u16string text) const;
    void ClearLastError() const { SetLastError({}); }
    // ImportTV3BankFile, with the items made only when asked: the folder import without items indexes only.
    bool ImportTV3Bank(const std::u16string& bankPath, bool commit, bool signal, bool reload,
                       const BrowserProgress& progress, bool addItems, UsedPresetNames* names);

    std::u16string databaseFilePath_;
    std::u16string databaseDirectory_;
    std::u16string databaseDirectory2_;
    std::u16string soundsFolder_;
    std::u16string componentPresetsFolder_;
    Synth* instrument_ = nullptr;

    // The previous version's banks and the index of their presets; entries are dropped only when a bank is read
    // again, and the index follows it.
    mutable std::mutex bankLock_;
    std::map<std::u16string, Preset*> tv3PresetIndex_;
    std::map<std::u16string, std::unique_ptr<PRS::PresetCollection>> bankCache_;

    SynchronisationCounts lastSynchronisation_;
    BrowserControllerPtr controller_;
};

} // namespace MV::PM::MGR
