#pragma once
// What the browser controller asks of the preset library: the items of the sound attribute store with their
// texts, tags and order numbers, the sound files behind them, and the library's change signals. The library's
// manager implements it for the running program; the controller holds no store of its own.
//
// Threads: the library guards itself; the controller calls it from the GUI thread and from its worker.

#include "gp/signals/EventSignaling.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/TagPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MV::TAV::GUI {

struct BrowserQuery;

// The result set of a query and the stored preset order under a tag path: the path's text and, in list order, each
// item with its order number under that path.
struct BrowserResultList {
    std::u16string pathText;
    std::vector<std::pair<DB::Item, std::uint32_t>> rows;

    void Clear() {
        pathText.clear();
        rows.clear();
    }
    // The row at from is taken out and put in at to; the rows between move by one towards from.
    void MoveEntry(std::size_t from, std::size_t to);
    bool operator==(const BrowserResultList&) const = default;
};

// What a sound file saved from the rack carries besides the rack itself.
struct PresetFileContent {
    std::u16string name;
    std::u16string author;
    std::u16string comment;
    // When given, the file's tags; otherwise the current preset's.
    std::optional<std::vector<DB::TagPath>> tags;
};

class PresetLibrary {
public:
    virtual ~PresetLibrary() = default;

    // Items. Texts: false when the item is none or the attribute is unset or not a text.
    [[nodiscard]] virtual bool GetItemString(DB::Item item, std::u16string_view attribute,
                                             std::u16string& out) const = 0;
    virtual void SetItemAttribute(DB::Item item, std::u16string_view attribute, const std::u16string& value,
                                  bool commit, bool notify) = 0;
    // -1 when unset.
    [[nodiscard]] virtual int GetPresetRating(DB::Item item) const = 0;
    virtual void SetPresetRating(DB::Item item, int rating, bool commit) = 0;
    virtual void SetModificationDate(DB::Item item, const std::u16string& date) = 0;
    [[nodiscard]] virtual bool ItemExists(DB::Item item) const = 0;
    // An invalid item when no item holds the address.
    [[nodiscard]] virtual DB::Item FindItemByUrl(const std::u16string& url) const = 0;
    [[nodiscard]] virtual bool IsTV3RackPreset(DB::Item item) const = 0;
    virtual void RemoveItem(DB::Item item, bool commit, bool notify) = 0;
    // The "Name" of every rack preset.
    [[nodiscard]] virtual std::vector<std::u16string> RackPresetNames() const = 0;

    // Sound files. The user preset folder + name + ".vsd".
    [[nodiscard]] virtual std::u16string MakePresetFilePath(const std::u16string& name) const = 0;
    [[nodiscard]] virtual bool FileExists(const std::u16string& path) const = 0;
    // Reads the item's preset and hands it to the instrument; false (the rack as it was) when it could not.
    [[nodiscard]] virtual bool LoadPresetItem(DB::Item item) = 0;
    // Stores the rack into the item's preset; an imported preset of the previous version becomes a new own preset
    // item, which is answered. An invalid item when nothing was stored.
    [[nodiscard]] virtual DB::Item StoreRackIntoItem(DB::Item item) = 0;
    // Writes the rack, with the content's texts, into a sound file at the path (a temporary name, then renamed).
    [[nodiscard]] virtual bool WriteRackPresetFile(const std::u16string& path, const PresetFileContent& content) = 0;
    struct AddedSound {
        DB::Item item;
        bool changed = false;
    };
    // Adds the file's item (committed, tagged from the file, not announced); an existing item of the file is
    // answered unchanged. An invalid item for a file that cannot be read.
    [[nodiscard]] virtual AddedSound AddSoundFile(const std::u16string& path) = 0;
    // Rewrites the item's sound file with the item's current attributes.
    [[nodiscard]] virtual bool SaveItemAttributesToFile(DB::Item item) = 0;
    // Renames the item and its sound file; the item after the rename, invalid when nothing was renamed.
    [[nodiscard]] virtual DB::Item RenamePreset(DB::Item item, const std::u16string& newName, bool flag) = 0;
    // Fills the instrument's current preset record from the item's attributes.
    virtual void TakeSoundInfoFromItem(DB::Item item) = 0;

    // Tags as the item carries them: the exact tag path texts, root included.
    [[nodiscard]] virtual std::vector<std::u16string> GetItemTags(DB::Item item) const = 0;
    // Replaces the item's tags with exactly these (order numbers are not touched).
    virtual void SetItemTags(DB::Item item, const std::vector<std::u16string>& tags, bool commit, bool notify,
                             bool saveFile) = 0;
    // Tags the item with the path and each level above it; position -1 appends it to the path's order.
    virtual void AssignTag(DB::Item item, const DB::TagPath& path, bool commit, bool notify, bool saveFile,
                           int position) = 0;
    // Mode 0 and 2 also remove every path below, 0 and 1 also the levels above, 3 only that level.
    virtual bool UnassignTag(DB::Item item, const DB::TagPath& path, int mode, bool commit, bool notify,
                             bool saveFile) = 0;

    // Order numbers under a tag path text.
    [[nodiscard]] virtual std::optional<std::uint32_t> GetOrderNumber(DB::Item item,
                                                                      const std::u16string& pathText) const = 0;
    // A missing number removes the item's number under the path.
    virtual void SetOrderNumber(DB::Item item, const std::u16string& pathText, std::optional<std::uint32_t> value) = 0;
    [[nodiscard]] virtual BrowserResultList ReadPresetOrder(const std::u16string& pathText) const = 0;
    virtual void ApplyPresetOrdering(const BrowserResultList& ordering, bool notify) = 0;

    // The matching items, each with its order number under the path text, sorted by those numbers.
    [[nodiscard]] virtual BrowserResultList RunQuery(const BrowserQuery& query, const std::u16string& pathText) = 0;
    virtual void Commit() = 0;

    // Emitted on the thread that made the change.
    virtual GP::EventSignaling<>& ItemsChanged() = 0;
    virtual GP::EventSignaling<int>& TagLevelChanged() = 0;
    virtual GP::EventSignaling<std::u16string>& OrderingChanged() = 0;
};

} // namespace MV::TAV::GUI
