/*
 * Plays the library and the instrument for tests without a disk or a database. Presets are entries
 * in a vector whose index is the item's row; a second vector says which rows are live, and rows
 * are marked dead rather than erased, so an item keeps pointing at its own entry. A load passes
 * through the onLoad callback, which a test can connect to the instrument's LoadSound, where it
 * becomes an undo command that changes the rack name. Public flags make saves fail, and public
 * counters and lists show which calls arrived.
 */
#pragma once
// A preset library in memory for the controller's tests: items with texts, tag texts and order numbers, and sound
// files that are entries of a map. It evaluates the controller's queries itself.

#include "browser/controller/BrowserLinks.h"
#include "browser/controller/BrowserQuery.h"
#include "browser/controller/PresetLibrary.h"
#include "components/framework/ComponentDescriptor.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace MV::TAV::GUI::TEST {

// A result list of the items with the numbers their rows show.
inline TV4BrowserQueryResults Results(std::u16string tagText,
                                      std::initializer_list<std::pair<MV::DB::Item, std::int32_t>> rows) {
    // The rows stay in the order given, with no sort, so a test must list them in the order it
    // expects.
    TV4BrowserQueryResults list;
    list.SetTagText(std::move(tagText));
    for (const auto& [item, number] : rows)
        list.Append(item, number);
    return list;
}

// Methods call one another while holding the lock, which is why it is recursive. Signals are
// raised only when the caller asks through notify, except in AddComponentPresetItem, which always
// raises one after adding.
class FakePresetLibrary final : public PresetLibrary {
public:
    struct Entry {
        // The transparent comparison lets GetItemString look up a string view without building a
        // string first.
        std::map<std::u16string, std::u16string, std::less<>> texts;
        std::set<std::u16string> tags;
        // Keyed by the text of a tag path, so one preset can hold a different place under each
        // tag.
        std::map<std::u16string, std::uint32_t> order;
        int rating = -1;
    };

    // A rack preset with a sound file; answers its item.
    MV::DB::Item AddPreset(const std::u16string& name, const std::u16string& author = {}) {
        std::lock_guard hold(lock);
        // The new row is the size before the push. Items and live must grow together, or rows and
        // live flags stop matching.
        const MV::DB::Item item(static_cast<std::int32_t>(items.size()));
        Entry entry;
        entry.texts[u"Name"] = name;
        if (!author.empty()) entry.texts[u"Author"] = author;
        entry.texts[u"__ITEM_TYPE"] = u"RP://";
        entry.texts[u"URL"] = u"TV4://RackPreset/" + name;
        items.push_back(entry);
        live.push_back(true);
        // The file is just a map entry: "Pad" gives "/user/Pad.vsd" with the value "Pad". A second
        // preset of the same name gets its own row but shares this entry.
        files[MakePresetFilePath(name)] = name;
        return item;
    }
    // Tests read and change entries while no other thread uses the library.
    Entry& At(MV::DB::Item item) { return items.at(static_cast<std::size_t>(item.Row())); }

    // Answers false for a dead row as well as for an attribute the entry lacks, and leaves out
    // untouched in both cases.
    bool GetItemString(MV::DB::Item item, std::u16string_view attribute, std::u16string& out) const override {
        std::lock_guard hold(lock);
        if (!Valid(item)) return false;
        const auto& texts = items[static_cast<std::size_t>(item.Row())].texts;
        const auto it = texts.find(attribute);
        if (it == texts.end()) return false;
        out = it->second;
        return true;
    }
    void SetItemAttribute(MV::DB::Item item, std::u16string_view attribute, const std::u16string& value, bool,
                          bool notify) override {
        std::lock_guard hold(lock);
        {
            std::lock_guard hold(lock);
            // A dead item is left as it is and raises no signal, since this leaves the whole
            // method.
            if (!Valid(item)) return;
            items[static_cast<std::size_t>(item.Row())].texts[std::u16string(attribute)] = value;
        }
        if (notify) itemsChanged.Emit();
    }
    int GetPresetRating(MV::DB::Item item) const override { return Valid(item) ? Get(item).rating : -1; }
    void SetPresetRating(MV::DB::Item item, int rating, bool) override {
        std::lock_guard hold(lock);
        if (Valid(item)) At(item).rating = rating;
    }
    void SetModificationDate(MV::DB::Item item, const std::u16string& date) override {
        std::lock_guard hold(lock);
        SetItemAttribute(item, u"__MODIFICATION_DATE", date, false, false);
    }
    bool ItemExists(MV::DB::Item item) const { return Valid(item); }
    // Searches rows from the lowest up and skips dead ones, so a deleted preset frees its URL and
    // of two equal URLs the lower row wins. Entries need a URL, because at() throws without one;
    // both methods that build an entry set it.
    MV::DB::Item FindItemByUrl(const std::u16string& url) const override {
        std::lock_guard hold(lock);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (live[i] && items[i].texts.at(u"URL") == url) return MV::DB::Item(static_cast<std::int32_t>(i));
        return {};
    }
    bool IsTV3RackPreset(MV::DB::Item item) const override {
        std::lock_guard hold(lock);
        std::u16string url;
        return GetItemString(item, u"URL", url) && url.starts_with(u"TV3://RackPreset/");
    }
    bool RackPresetNameExists(const std::u16string& name) const override { return FindRackPreset(name).IsValid(); }
    // Rebuilds the URL that AddPreset gives a name, so the search finds TV4 rack presets and
    // passes over TV3 ones and component presets.
    MV::DB::Item FindRackPreset(const std::u16string& name) const override {
        return FindItemByUrl(u"TV4://RackPreset/" + name);
    }
    // A colon is the one thing that makes a name unusable here: "a:b" is refused, while an empty
    // name passes.
    bool IsUsablePresetName(const std::u16string& name) const override { return name.find(u':') == name.npos; }
    std::u16string GetLastError() const override { return {}; }

    std::u16string MakePresetFilePath(const std::u16string& name) const { return u"/user/" + name + u".vsd"; }
    bool FileExists(const std::u16string& path) const {
        std::lock_guard hold(lock);
        return files.contains(path);
    }
    // Needs both a live item and its file, so erasing the entry from files makes a load fail. The
    // callback runs with the lock held and before the count goes up; it may call back into the
    // library on the same thread. Failed loads are not counted.
    bool LoadPresetItem(MV::DB::Item item) override {
        std::lock_guard hold(lock);
        std::u16string name;
        if (!GetItemString(item, u"Name", name) || !FileExists(MakePresetFilePath(name))) return false;
        if (onLoad) onLoad(name);
        ++loads;
        return true;
    }
    MV::DB::Item SaveRackToPreset(MV::DB::Item item) override {
        std::lock_guard hold(lock);
        // Nothing is written: success hands back the same item, and failure, by flag or by a dead
        // row, hands back an invalid one.
        return storeFails || !Valid(item) ? MV::DB::Item{} : item;
    }
    MV::DB::Item SaveRackAsNewPreset(const std::u16string& name, const MV::DB::TagPath* path) override {
        std::lock_guard hold(lock);
        // Checked before anything is added, so a failed write leaves no row and no file behind.
        if (writeFails) return {};
        const MV::DB::Item item = AddPreset(name);
        // Position -1 puts the new preset after the highest number under that tag. Without a path
        // it has no tags.
        if (path != nullptr) AssignTag(item, *path, false, false, false, -1);
        return item;
    }
    bool SaveItemAttributesToFile(MV::DB::Item item) override {
        std::lock_guard hold(lock);
        // Counted before the item is checked, so calls for a dead item show up too.
        ++attributeWrites;
        return Valid(item);
    }
    MV::DB::Item RenamePreset(MV::DB::Item item, const std::u16string& newName, bool) override {
        std::lock_guard hold(lock);
        std::u16string old;
        // Answers an invalid item for a dead row and for a name that does not change, so a caller
        // can't tell the two apart.
        if (!GetItemString(item, u"Name", old) || old == newName) return {};
        // The file moves to the new path, and the row stays the same, so items held elsewhere keep
        // working.
        files.erase(MakePresetFilePath(old));
        files[MakePresetFilePath(newName)] = newName;
        At(item).texts[u"Name"] = newName;
        return item;
    }
    void TakeSoundInfoFromItem(MV::DB::Item) override {}
    std::optional<std::u16string> GetOwnPresetFilePath(MV::DB::Item item) const override {
        std::lock_guard hold(lock);
        // TV3 presets have no file of their own here. Since a dead row also gives nothing, the
        // path has to be asked for before the preset is deleted.
        if (!Valid(item) || IsTV3RackPreset(item)) return std::nullopt;
        return MakePresetFilePath(Get(item).texts.at(u"Name"));
    }
    // A kept file holds the whole entry, so that a restore brings back what the file would carry.
    std::optional<KeptPresetFile> KeepPresetFile(MV::DB::Item item) const override {
        std::lock_guard hold(lock);
        const std::optional<std::u16string> path = GetOwnPresetFilePath(item);
        if (!path) return std::nullopt;
        KeptPresetFile kept{*path, {}};
        kept.bytes.push_back(static_cast<std::uint8_t>(item.Row()));
        return kept;
    }
    void DeletePreset(MV::DB::Item item, bool, bool notify) override {
        {
            std::lock_guard hold(lock);
            if (!Valid(item)) return;
            // This must come before the row goes dead: IsTV3RackPreset reads the URL through
            // GetItemString, which fails for a dead row, and a TV3 preset would then pass for one
            // with its own file.
            if (!IsTV3RackPreset(item)) files.erase(MakePresetFilePath(Get(item).texts.at(u"Name")));
            // What the store held of the item goes with it; only the kept file can bring it back.
            At(item).tags.clear();
            At(item).order.clear();
            live[static_cast<std::size_t>(item.Row())] = false;
            ++deletions;
        }
        // The inner scope has ended, so this call no longer holds the lock when listeners run.
        if (notify) itemsChanged.Emit();
    }
    // Like the store, a restored preset takes the row it had.
    MV::DB::Item RestorePresetFile(const KeptPresetFile& file, bool, bool) override {
        std::lock_guard hold(lock);
        if (file.bytes.size() != 1 || file.bytes[0] >= items.size()) return {};
        const std::size_t row = file.bytes[0];
        live[row] = true;
        // Deletion leaves the texts of a row alone, so the name is still there to rebuild the file
        // entry.
        files[file.path] = items[row].texts.at(u"Name");
        return MV::DB::Item(static_cast<std::int32_t>(row));
    }

    int RemoveMissingPresets() override {
        std::lock_guard hold(lock);
        int removed = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // A live row whose name leads to no file goes dead. With three presets and the file of
            // one erased, this answers 1, and a second call answers 0. No signal is raised.
            if (live[i] && !files.contains(MakePresetFilePath(items[i].texts.at(u"Name")))) {
                live[i] = false;
                ++removed;
            }
        }
        return removed;
    }
    // Takes no lock and leaves the items alone. It names one file to the callback, if there is
    // one, and reports false.
    bool RescanSoundsFolder(const std::function<void(const std::u16string&)>& progress) override {
        ++rescans;
        if (progress) progress(u"Clean.vsd");
        return false;
    }
    // The given file text becomes the preset's name unchanged. With no path the preset is filed
    // under the first level "Import" of the rack preset root.
    bool ImportSoundFile(const std::u16string& file, const MV::DB::TagPath* path) override {
        std::lock_guard hold(lock);
        const MV::DB::Item item = AddPreset(file);
        MV::DB::TagPath import;
        import.SetRoot(MV::DB::kRackPresetRoot);
        import.SetFirstLevel(u"Import");
        AssignTag(item, path != nullptr ? *path : import, false, false, false, -1);
        return true;
    }

    SynchronisationCounts GetLastSynchronisation() const override { return atStart; }
    int ImportExpansionPresets() override {
        std::lock_guard hold(lock);
        for (const std::u16string& name : expansion)
            AddPreset(name);
        // Counted before the list is cleared. The clearing makes the import happen once: two names
        // answer 2, then a repeat answers 0.
        const int added = static_cast<int>(expansion.size());
        expansion.clear();
        return added;
    }
    bool ImportTV3BankFolder(const std::u16string& folder, const Progress& progress) override {
        // Each kind of import puts its own word in front, so Imports() tells a bank folder from a
        // bank file or a template folder.
        return Imported(u"banks " + folder, progress);
    }
    bool RegisterComponentPresets(const Progress&) override {
        // Registering adds no items; a test sees only that the call came.
        ++componentRegistrations;
        return false;
    }
    bool ImportTV3BankFile(const std::u16string& file, const Progress& progress) override {
        return Imported(u"bank " + file, progress);
    }
    bool ImportTV3ComponentTemplates(const std::u16string& folder, const std::u16string& bankName,
                                     const Progress& progress) override {
        return Imported(u"templates " + folder + u" " + bankName, progress);
    }
    std::vector<std::u16string> Imports() const {
        std::lock_guard hold(lock);
        // Returns a copy made under the lock, so a test can read it while another thread imports.
        return imports;
    }

    // Looks in hierarchy alone. A tag that AssignTag put on an item is not found here until AddTag
    // has added it.
    bool TagExists(const MV::DB::TagPath& path) const override {
        std::lock_guard hold(lock);
        return hierarchy.contains(path.ToText());
    }
    void AddTag(const MV::DB::TagPath& path, bool, bool notify, bool withParents) override {
        {
            std::lock_guard hold(lock);
            // For a path of depth 3, withParents inserts levels 1, 2 and 3; without it the loop
            // starts at 3 and inserts just the path itself.
            for (unsigned level = withParents ? 1 : path.GetDepth(); level <= path.GetDepth(); ++level)
                hierarchy.insert(path.ToText(static_cast<int>(level)));
        }
        if (notify) tagHierarchyChanged.Emit(static_cast<int>(path.GetDepth()));
    }
    // Taking a tag away from a preset drops its order number under it too, as the store does.
    void RemoveTag(const MV::DB::TagPath& path, bool withSubTags, bool untagItems, bool commit, bool notify) override {
        // The removal takes and releases the lock by itself, so the signal below is raised after
        // this call has let go of it.
        RemoveTagQuietly(path, withSubTags, untagItems, commit);
        if (notify) tagHierarchyChanged.Emit(static_cast<int>(path.GetDepth()));
    }
    void RemoveTagQuietly(const MV::DB::TagPath& path, bool withSubTags, bool untagItems, bool) {
        std::lock_guard hold(lock);
        const std::u16string text = path.ToText();
        const auto gone = [&](const std::u16string& tag) {
            // The tab ends the last level's name: removing "Bass" with its sub-tags takes
            // "Bass\tDeep" but leaves "Basses".
            return tag == text || (withSubTags && tag.starts_with(text + u"\t"));
        };
        std::erase_if(hierarchy, gone);
        // Without untagItems the presets keep both the tag and their order numbers, although the
        // hierarchy has lost it.
        if (!untagItems) return;
        for (Entry& entry : items) {
            std::erase_if(entry.tags, gone);
            std::erase_if(entry.order, [&](const auto& order) { return gone(order.first); });
        }
    }
    // Gathers tags at any depth below the path, in the sorted order of the set; the path itself is
    // not among them.
    std::vector<MV::DB::TagPath> CollectSubTags(const MV::DB::TagPath& path) const override {
        std::lock_guard hold(lock);
        std::vector<MV::DB::TagPath> below;
        for (const std::u16string& tag : hierarchy)
            if (tag.starts_with(path.ToText() + u"\t")) below.push_back(MV::DB::TagPath::Parse(tag));
        return below;
    }
    std::vector<std::u16string> CollectChildTags(const MV::DB::TagPath& path) const override {
        std::lock_guard hold(lock);
        std::vector<std::u16string> names;
        // At depth 0 the root text is the prefix without a tab after it; deeper paths need the tab
        // so that a longer sibling name is not taken for a child.
        const std::u16string parent = path.GetDepth() == 0 ? path.GetRoot() : path.ToText() + u"\t";
        for (const std::u16string& tag : hierarchy) {
            const MV::DB::TagPath child = MV::DB::TagPath::Parse(tag);
            // The prefix alone would let grandchildren in, so the depth must be exactly one more
            // than the parent's.
            if (tag.starts_with(parent) && child.GetDepth() == path.GetDepth() + 1) names.push_back(child.GetLeaf());
        }
        return names;
    }
    // Matches one exact tag text. Filing adds a tag for each level, so a preset filed three levels
    // deep is also found under the first and second.
    std::vector<MV::DB::Item> ItemsTagged(const MV::DB::TagPath& path) const override {
        std::lock_guard hold(lock);
        std::vector<MV::DB::Item> tagged;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (live[i] && items[i].tags.contains(path.ToText())) tagged.emplace_back(static_cast<std::int32_t>(i));
        return tagged;
    }
    int RenameComponentPresetBank(const MV::DB::TagPath& from, const MV::DB::TagPath& to) override {
        std::lock_guard hold(lock);
        // Only noted down: no tag or item changes, and the answer is 0.
        renamedBanks.emplace_back(from.ToText(), to.ToText());
        return 0;
    }

    // A component preset item of the type's display name, filed under category / type / bank as the library files
    // them.
    MV::DB::Item AddComponentPreset(const std::u16string& category, const std::u16string& type,
                                    const std::u16string& name, const std::u16string& bank) {
        std::lock_guard hold(lock);
        const MV::DB::Item item(static_cast<std::int32_t>(items.size()));
        Entry entry;
        entry.texts[u"Name"] = name;
        entry.texts[u"__ITEM_TYPE"] = u"CP://";
        // The URL is made of type and name without the bank, so the same name in two banks of one
        // type gives the same URL. There is no file entry for a component preset.
        entry.texts[u"URL"] = u"TV3://ComponentPreset/" + type + u"\t" + name;
        MV::DB::TagPath path;
        path.SetLevels(MV::DB::kComponentPresetRoot, category, type, bank);
        // Item and hierarchy both get three tags: the category, the category with the type, and
        // those with the bank.
        for (int level = 1; level <= 3; ++level) {
            entry.tags.insert(path.ToText(level));
            hierarchy.insert(path.ToText(level));
        }
        items.push_back(entry);
        live.push_back(true);
        return item;
    }
    bool AddComponentPresetItem(const COMP::ComponentDescriptor& type, const std::u16string& name,
                                const std::u16string& bank) override;
    MV::DB::Item RenameComponentPresetItem(MV::DB::Item item, const std::u16string& newName,
                                           const std::u16string& componentName, bool notify) override {
        std::lock_guard hold(lock);
        if (!Valid(item)) return {};
        // A rename makes a new row from a copy, so tags, order numbers and rating carry over while
        // the old item goes dead. With rows 0 to 4, renaming row 2 answers row 5, and callers must
        // go on with that item.
        Entry entry = Get(item);
        entry.texts[u"Name"] = newName;
        entry.texts[u"URL"] = u"TV3://ComponentPreset/" + componentName + u"\t" + newName;
        live[static_cast<std::size_t>(item.Row())] = false;
        items.push_back(entry);
        live.push_back(true);
        if (notify) itemsChanged.Emit();
        return MV::DB::Item(static_cast<std::int32_t>(items.size() - 1));
    }
    bool DeleteLocalComponentPreset(const std::u16string& componentName, const std::u16string& presetName) override {
        std::lock_guard hold(lock);
        // Just records the request as "component/preset"; the item itself stays live until
        // RemoveItem or a rename takes it.
        deletedLocalPresets.push_back(componentName + u"/" + presetName);
        return true;
    }
    void RemoveItem(MV::DB::Item item, bool, bool notify) override {
        std::lock_guard hold(lock);
        if (!Valid(item)) return;
        // Marks the row dead and leaves its texts, tags and files in place, unlike DeletePreset.
        live[static_cast<std::size_t>(item.Row())] = false;
        if (notify) itemsChanged.Emit();
    }
    [[nodiscard]] bool IsLive(MV::DB::Item item) const {
        std::lock_guard hold(lock);
        return Valid(item);
    }

    std::vector<std::u16string> GetItemTags(MV::DB::Item item) const override {
        std::lock_guard hold(lock);
        // Reads the row without asking if it is live, so a removed item still answers its tags; a
        // row past the end throws.
        const auto& tags = Get(item).tags;
        return {tags.begin(), tags.end()};
    }
    void SetItemTags(MV::DB::Item item, const std::vector<std::u16string>& tags, bool, bool notify, bool) override {
        std::lock_guard hold(lock);
        // Replaces the whole set, so tags not in the list are lost, parent levels included.
        At(item).tags = {tags.begin(), tags.end()};
        if (notify) itemsChanged.Emit();
    }
    void AssignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool, bool notify, bool, int position) override {
        std::lock_guard hold(lock);
        // The item gets a tag for each level of the path, but an order number only under the full
        // path.
        for (unsigned level = 1; level <= path.GetDepth(); ++level)
            At(item).tags.insert(path.ToText(static_cast<int>(level)));
        const std::u16string text = path.ToText();
        if (position < 0) {
            std::uint32_t next = 0;
            // Takes one more than the highest number under this tag: 0 and 4 give 5, and no
            // numbers give 0. Dead rows that still hold a number count too, and so does the item
            // itself, so assigning the last item again moves it from 4 to 5.
            for (const Entry& e : items)
                if (const auto it = e.order.find(text); it != e.order.end()) next = std::max(next, it->second + 1);
            At(item).order[text] = next;
        } else {
            At(item).order[text] = static_cast<std::uint32_t>(position);
        }
        if (notify) itemsChanged.Emit();
    }
    bool UnassignTagAndBelow(MV::DB::Item item, const MV::DB::TagPath& path, bool, bool notify, bool) override {
        std::lock_guard hold(lock);
        const std::u16string text = path.ToText();
        // Takes the tag and those below it; levels above the path stay on the item. The count
        // tells the caller if anything went.
        const std::size_t removed = std::erase_if(
            At(item).tags, [&](const std::u16string& tag) { return tag == text || tag.starts_with(text + u"\t"); });
        if (notify) itemsChanged.Emit();
        return removed > 0;
    }

    std::optional<std::uint32_t> GetOrderNumber(MV::DB::Item item, const std::u16string& pathText) const override {
        std::lock_guard hold(lock);
        const auto& order = Get(item).order;
        const auto it = order.find(pathText);
        // An absent number must stay distinct from 0, which is the first place in a list.
        return it != order.end() ? std::optional(it->second) : std::nullopt;
    }
    void SetOrderNumber(MV::DB::Item item, const std::u16string& pathText,
                        std::optional<std::uint32_t> value) override {
        std::lock_guard hold(lock);
        if (value)
            At(item).order[pathText] = *value;
        else
            At(item).order.erase(pathText);
    }
    TV4BrowserQueryResults ReadPresetOrder(const std::u16string& pathText) const override {
        std::lock_guard hold(lock);
        TV4BrowserQueryResults list;
        list.SetTagText(pathText);
        // Presets with no number under this path are left out, where RunQuery would list them with
        // -1.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (const auto it = items[i].order.find(pathText); live[i] && it != items[i].order.end())
                list.Append(MV::DB::Item(static_cast<std::int32_t>(i)), static_cast<std::int32_t>(it->second));
        list.SortByOrderNumber();
        return list;
    }
    void ApplyPresetOrdering(const TV4BrowserQueryResults& ordering, bool notify) override {
        std::lock_guard hold(lock);
        // The place in the list becomes the number, and the numbers the list carries are ignored:
        // rows showing 3, 7 and 9 are stored as 0, 1 and 2. Presets outside the list keep what
        // they had.
        for (std::size_t i = 0; i < ordering.Size(); ++i)
            At(ordering[i].item).order[ordering.GetTagText()] = static_cast<std::uint32_t>(i);
        if (notify) orderingChanged.Emit(ordering.GetTagText());
    }

    TV4BrowserQueryResults RunQuery(const BrowserQuery& query, const std::u16string& pathText) override {
        std::lock_guard hold(lock);
        // Kept so that a test can check which query the controller built.
        lastQuery = query;
        // Refers to the entry without copying it, which holds because each view lives just for one
        // Matches call under the lock.
        struct View final : QueryItemView {
            const Entry& entry;
            explicit View(const Entry& e)
                : entry(e) {}
            std::u16string Attribute(const std::u16string& name) const override {
                const auto it = entry.texts.find(name);
                // An absent attribute reads as empty text, so a query can't tell the two apart.
                return it != entry.texts.end() ? it->second : std::u16string{};
            }
            bool HasTag(const std::u16string& text) const override { return entry.tags.contains(text); }
        };
        TV4BrowserQueryResults list;
        list.SetTagText(pathText);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!live[i] || !Matches(query, View(items[i]))) continue;
            // The path does not filter the results; it only chooses which order numbers the rows
            // show, with -1 for a preset that has none there.
            const auto it = items[i].order.find(pathText);
            list.Append(MV::DB::Item(static_cast<std::int32_t>(i)),
                        it != items[i].order.end() ? static_cast<std::int32_t>(it->second) : -1);
        }
        list.SortByOrderNumber();
        return list;
    }
    void Commit() override { ++commits; }

    GP::EventSignaling<>& ItemsChanged() override { return itemsChanged; }
    GP::EventSignaling<std::u16string>& OrderingChanged() override { return orderingChanged; }
    GP::EventSignaling<int>& TagHierarchyChanged() override { return tagHierarchyChanged; }

    // The instrument taking a loaded preset.
    std::function<void(const std::u16string&)> onLoad;
    std::map<std::u16string, std::u16string> files; // path -> preset name
    int deletions = 0;
    BrowserQuery lastQuery;
    // Makes SaveRackAsNewPreset fail; storeFails does the same for SaveRackToPreset.
    bool writeFails = false;
    bool storeFails = false;
    int loads = 0;
    // Atomic because it goes up without the lock, as the next counter does, and a test may read it
    // from another thread.
    std::atomic<int> rescans{0};
    std::atomic<int> componentRegistrations{0};
    SynchronisationCounts atStart;
    // Rack presets whose files the expansion folder holds.
    std::vector<std::u16string> expansion;
    // Tag path texts with tabs between the levels, kept apart from the tags on the items: changing
    // one does not by itself change the other.
    std::set<std::u16string> hierarchy;
    // Rack presets each import brings in.
    int presetsPerImport = 0;
    std::vector<std::pair<std::u16string, std::u16string>> renamedBanks;
    std::vector<std::u16string> deletedLocalPresets;
    int commits = 0;
    int attributeWrites = 0;

private:
    bool Imported(std::u16string what, const Progress& progress) {
        // Runs before the lock is taken, so a callback that waits on another thread does not keep
        // that thread out of the library.
        if (progress) progress(u"Importing ... " + what);
        std::lock_guard hold(lock);
        // Names end in a letter from a to z: the first preset gets "a", the 26th "z", and the 27th
        // "a" again, as a new row sharing the first one's file.
        for (int i = 0; i < presetsPerImport; ++i)
            (void)AddPreset(what + u" " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
        // The text is moved only here because the loop still needs it for the names.
        imports.push_back(std::move(what));
        return true;
    }
    bool Valid(MV::DB::Item item) const {
        // The range must be tested before live is read, since indexing a vector past its end is
        // undefined.
        return item.IsValid() && static_cast<std::size_t>(item.Row()) < items.size() &&
               live[static_cast<std::size_t>(item.Row())];
    }
    const Entry& Get(MV::DB::Item item) const { return items.at(static_cast<std::size_t>(item.Row())); }

    // Mutable so that const readers can lock it too.
    mutable std::recursive_mutex lock;
    std::vector<Entry> items;
    std::vector<bool> live;
    std::vector<std::u16string> imports;
    GP::EventSignaling<> itemsChanged;
    GP::EventSignaling<std::u16string> orderingChanged;
    GP::EventSignaling<int> tagHierarchyChanged;
};

inline bool FakePresetLibrary::AddComponentPresetItem(const COMP::ComponentDescriptor& type, const std::u16string& name,
                                                      const std::u16string& bank) {
    // Refuses a name that a live preset of the same type already has, in whatever bank; a removed
    // preset frees its name.
    if (FindItemByUrl(u"TV3://ComponentPreset/" + type.displayName + u"\t" + name).IsValid()) return false;
    (void)AddComponentPreset(type.category, type.displayName, name, bank);
    itemsChanged.Emit();
    return true;
}

// The instrument: its "rack" is the name of the preset loaded last; its state is that name's bytes.
class FakeInstrument final : public BrowserInstrument {
public:
    // The library's load: the sound as one undo step that brings the one before it back.
    void LoadSound(const std::u16string& name) {
        // Undo command for one load: with "A" in the rack, loading "B" keeps "A" as the text to
        // return to.
        class Sound final : public PM::UndoCommand {
        public:
            Sound(FakeInstrument& i, std::u16string after_)
                : instrument(i)
                , after(std::move(after_)) {}
            bool Apply(bool forward, PM::UndoPhase) override {
                // Read again on each forward run, so a redo goes back to whatever the rack held
                // just before it.
                if (forward) before = instrument.Rack();
                instrument.SetRack(forward ? after : before);
                return true;
            }

        private:
            // The command sits in the instrument's own undo buffer, so the reference does not
            // outlive the instrument.
            FakeInstrument& instrument;
            std::u16string before, after;
        };
        subscriber.SubmitCommand(std::make_unique<Sound>(*this, name));
    }
    PM::UndoBuffer* GetUndoBuffer() override { return &undo; }
    void ClearModified() override { modified = false; }
    void OnPresetLoaded() override { ++presetLoads; }
    void SetPresetMetadata(const PresetMetadata& m) override {
        std::lock_guard hold(lock);
        metadata = m;
    }
    std::optional<MV::DB::TagPath> GetActiveTagPath() const override { return activeTagPath; }
    void SetActiveTagPath(const std::optional<MV::DB::TagPath>& path) override { activeTagPath = path; }
    void SetSelectedTagPaths(const std::vector<MV::DB::TagPath>& paths) override {
        std::lock_guard hold(lock);
        selectedTags = paths;
    }

    void SetRack(const std::u16string& name) {
        std::lock_guard hold(lock);
        rack = name;
    }
    // Returns a copy taken under the lock, so a test can poll it while another thread loads.
    std::u16string Rack() {
        std::lock_guard hold(lock);
        return rack;
    }

    std::recursive_mutex lock;
    std::u16string rack;
    std::vector<MV::DB::TagPath> selectedTags;
    PM::UndoBuffer undo;
    // Ties submitted commands to this instrument's buffer. It is declared after undo, so it is
    // destroyed first, while the buffer it refers to still exists.
    struct Subscriber final : PM::UndoSubscriber {
        PM::UndoBuffer& buffer;
        explicit Subscriber(PM::UndoBuffer& b)
            : buffer(b) {}
        PM::UndoBuffer* GetUndoBuffer() override { return &buffer; }
    } subscriber{undo};
    // Starts as true so that a test can see ClearModified take effect.
    bool modified = true;
    int presetLoads = 0;
    PresetMetadata metadata;
    std::optional<MV::DB::TagPath> activeTagPath;
};

} // namespace MV::TAV::GUI::TEST
