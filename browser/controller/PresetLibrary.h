#pragma once
// What the browser controller asks of the preset library: the items of the sound attribute store with their
// texts, tags and order numbers, the sound files behind them, and the library's change signals. The manager of
// the instance implements it through ManagerLibrary; the controller holds no store of its own.
//
// Threads: the library guards itself; the controller calls it from the GUI thread and from its worker.

#include "gp/signals/EventSignaling.h"
#include "presets/browser/TV4BrowserQueryResults.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/TagPath.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace MV::TAV::COMP {
class ComponentDescriptor;
}

namespace MV::TAV::GUI {

struct BrowserQuery;
using PM::MGR::TV4BrowserQueryResults;

class PresetLibrary {
public:
    virtual ~PresetLibrary() = default;

    // Items. Texts: false when the item is none or the attribute is unset or not a text.
    [[nodiscard]] virtual bool GetItemString(MV::DB::Item item, std::u16string_view attribute,
                                             std::u16string& out) const = 0;
    virtual void SetItemAttribute(MV::DB::Item item, std::u16string_view attribute, const std::u16string& value,
                                  bool commit, bool notify) = 0;
    // -1 when unset.
    [[nodiscard]] virtual int GetPresetRating(MV::DB::Item item) const = 0;
    virtual void SetPresetRating(MV::DB::Item item, int rating, bool commit) = 0;
    virtual void SetModificationDate(MV::DB::Item item, const std::u16string& date) = 0;
    // An invalid item when no item holds the address.
    [[nodiscard]] virtual MV::DB::Item FindItemByUrl(const std::u16string& url) const = 0;
    [[nodiscard]] virtual bool IsTV3RackPreset(MV::DB::Item item) const = 0;
    [[nodiscard]] virtual bool RackPresetNameExists(const std::u16string& name) const = 0;
    // The own rack preset of that name; invalid when there is none.
    [[nodiscard]] virtual MV::DB::Item FindRackPreset(const std::u16string& name) const = 0;
    // Whether the library can keep a preset of that name as a sound file.
    [[nodiscard]] virtual bool IsUsablePresetName(const std::u16string& name) const = 0;
    // Why the last operation of this thread was refused or failed; empty after one that succeeded.
    [[nodiscard]] virtual std::u16string GetLastError() const = 0;

    // Sound files. Reads the item's preset and hands it to the instrument as one undo step; false (the rack as it
    // was) when it could not.
    [[nodiscard]] virtual bool LoadPresetItem(MV::DB::Item item) = 0;
    // Stores the rack into the item's preset: the item that now holds it (an imported preset of the previous
    // version becomes a new own preset item), invalid when nothing was stored.
    [[nodiscard]] virtual MV::DB::Item SaveRackToPreset(MV::DB::Item item) = 0;
    // A new preset of the rack under the name, filed under the path when one is given; invalid when refused.
    [[nodiscard]] virtual MV::DB::Item SaveRackAsNewPreset(const std::u16string& name, const MV::DB::TagPath* path) = 0;
    // Rewrites the item's sound file with the item's current attributes.
    [[nodiscard]] virtual bool SaveItemAttributesToFile(MV::DB::Item item) = 0;
    // Renames the item and its sound file; the item after the rename, invalid when nothing was renamed.
    [[nodiscard]] virtual MV::DB::Item RenamePreset(MV::DB::Item item, const std::u16string& newName, bool notify) = 0;
    // The instrument's current preset record becomes the item's.
    virtual void TakeSoundInfoFromItem(MV::DB::Item item) = 0;
    // The path of the item's own sound file; nothing for a preset of the previous version, which lives in its bank.
    [[nodiscard]] virtual std::optional<std::u16string> GetOwnPresetFilePath(MV::DB::Item item) const = 0;
    // A preset's sound file as it is now, so that a deleted preset can come back: its path and its bytes.
    struct KeptPresetFile {
        std::u16string path;
        std::vector<std::uint8_t> bytes;
    };
    // Nothing for a preset without a file of its own (one of the previous version's) or a file that cannot be read.
    [[nodiscard]] virtual std::optional<KeptPresetFile> KeepPresetFile(MV::DB::Item item) const = 0;
    // Deletes the item's sound file, when it has one of its own, and takes the item out of the library.
    virtual void DeletePreset(MV::DB::Item item, bool commit, bool notify) = 0;
    // Writes a kept file back to its place and takes it in again: its item, invalid when it could not.
    [[nodiscard]] virtual MV::DB::Item RestorePresetFile(const KeptPresetFile& file, bool commit, bool notify) = 0;

    // Synchronisation. Every own rack preset whose sound file is gone leaves the library: how many did.
    [[nodiscard]] virtual int RemoveMissingPresets() = 0;
    // The sound files of the sounds folder are added or update their items, each reported; whether any changed.
    virtual bool RescanSoundsFolder(const std::function<void(const std::u16string&)>& progress) = 0;
    // A sound file from outside is copied into the sounds folder and filed under the path, or under "Import"
    // without one; false when nothing was added.
    virtual bool ImportSoundFile(const std::u16string& file, const MV::DB::TagPath* path) = 0;
    // What the instance's start-up synchronisation did: presets of missing files removed, expansion presets added.
    struct SynchronisationCounts {
        int removed = 0;
        int added = 0;
    };
    [[nodiscard]] virtual SynchronisationCounts GetLastSynchronisation() const = 0;
    // The expansion folder's sound files move into the sounds folder and come in with their tags: how many did.
    virtual int ImportExpansionPresets() = 0;

    // The previous version's content. Each returns whether anything came in; progress gets one text per step.
    using Progress = std::function<void(const std::u16string&)>;
    // The bank files of the folder (not its sub-folders), their presets as items under "TV3".
    virtual bool ImportTV3BankFolder(const std::u16string& folder, const Progress& progress) = 0;
    // Every local component preset that has no item gets one, under its own bank or "Default".
    virtual bool RegisterComponentPresets(const Progress& progress) = 0;
    // One bank file dropped on the browser.
    virtual bool ImportTV3BankFile(const std::u16string& file, const Progress& progress) = 0;
    // The component templates of the folder and its sub-folders, filed under the bank name where they have none.
    virtual bool ImportTV3ComponentTemplates(const std::u16string& folder, const std::u16string& bankName,
                                             const Progress& progress) = 0;

    // Tags as the item carries them: the exact tag path texts, root included.
    [[nodiscard]] virtual std::vector<std::u16string> GetItemTags(MV::DB::Item item) const = 0;
    // Replaces the item's tags with exactly these (order numbers are not touched).
    virtual void SetItemTags(MV::DB::Item item, const std::vector<std::u16string>& tags, bool commit, bool notify,
                             bool saveFile) = 0;
    // Tags the item with the path and each level above it; position -1 appends it to the path's order.
    virtual void AssignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify, bool saveFile,
                           int position) = 0;
    // Takes the path and every path below it away.
    virtual bool UnassignTagAndBelow(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify,
                                     bool saveFile) = 0;

    // The tag hierarchy.
    [[nodiscard]] virtual bool TagExists(const MV::DB::TagPath& path) const = 0;
    // The path's leaf joins the hierarchy; with parents, each missing level above it too.
    virtual void AddTag(const MV::DB::TagPath& path, bool commit, bool notify, bool withParents) = 0;
    // The path (with sub-tags, every path below it) leaves the hierarchy; with untag, every item first loses it.
    virtual void RemoveTag(const MV::DB::TagPath& path, bool withSubTags, bool untagItems, bool commit,
                           bool notify) = 0;
    // Every path below the path, a node before its children.
    [[nodiscard]] virtual std::vector<MV::DB::TagPath> CollectSubTags(const MV::DB::TagPath& path) const = 0;
    // The names of the tags one level below the path, in the hierarchy's order; a path of depth 0 gives its root's
    // first level.
    [[nodiscard]] virtual std::vector<std::u16string> CollectChildTags(const MV::DB::TagPath& path) const = 0;
    // The items that carry exactly the path's tag text.
    [[nodiscard]] virtual std::vector<MV::DB::Item> ItemsTagged(const MV::DB::TagPath& path) const = 0;
    // A bank of component presets renamed (two paths of depth 3 below "CP://"): the presets move to the new tag and
    // their files take the new bank name. The number of files rewritten, -1 for paths that are no banks.
    virtual int RenameComponentPresetBank(const MV::DB::TagPath& from, const MV::DB::TagPath& to) = 0;

    // Component presets: items under "CP://" (category, the type's display name, bank), addressed by the type's
    // display name and the preset's name. An item for the type's preset filed under the bank; false when the preset
    // has one already.
    virtual bool AddComponentPresetItem(const COMP::ComponentDescriptor& type, const std::u16string& name,
                                        const std::u16string& bank) = 0;
    // The item under the new name and address; invalid when refused (the reason in GetLastError).
    [[nodiscard]] virtual MV::DB::Item RenameComponentPresetItem(MV::DB::Item item, const std::u16string& newName,
                                                                 const std::u16string& componentName, bool notify) = 0;
    // The component preset store's file of that preset deleted; false when the store holds none.
    virtual bool DeleteLocalComponentPreset(const std::u16string& componentName, const std::u16string& presetName) = 0;
    virtual void RemoveItem(MV::DB::Item item, bool commit, bool notify) = 0;

    // Order numbers under a tag path text.
    [[nodiscard]] virtual std::optional<std::uint32_t> GetOrderNumber(MV::DB::Item item,
                                                                      const std::u16string& pathText) const = 0;
    // A missing number removes the item's number under the path.
    virtual void SetOrderNumber(MV::DB::Item item, const std::u16string& pathText,
                                std::optional<std::uint32_t> value) = 0;
    [[nodiscard]] virtual TV4BrowserQueryResults ReadPresetOrder(const std::u16string& pathText) const = 0;
    virtual void ApplyPresetOrdering(const TV4BrowserQueryResults& ordering, bool notify) = 0;

    // The matching items, each with its order number under the path text, sorted by those numbers.
    [[nodiscard]] virtual TV4BrowserQueryResults RunQuery(const BrowserQuery& query,
                                                          const std::u16string& pathText) = 0;
    virtual void Commit() = 0;

    // Emitted on the thread that made the change.
    virtual GP::EventSignaling<>& ItemsChanged() = 0;
    virtual GP::EventSignaling<std::u16string>& OrderingChanged() = 0;
    // A level of the hierarchy gained or lost tags: the depth of the changed path (1 to 3).
    virtual GP::EventSignaling<int>& TagHierarchyChanged() = 0;
};

} // namespace MV::TAV::GUI
