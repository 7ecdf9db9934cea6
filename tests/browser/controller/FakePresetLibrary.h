#pragma once
// A preset library in memory for the controller's tests: items with texts, tag texts and order numbers, and sound
// files that are entries of a map. It evaluates the controller's queries itself.

#include "browser/controller/BrowserLinks.h"
#include "browser/controller/BrowserQuery.h"
#include "browser/controller/PresetLibrary.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace MV::TAV::GUI::TEST {

class FakePresetLibrary final : public PresetLibrary {
public:
    struct Entry {
        std::map<std::u16string, std::u16string, std::less<>> texts;
        std::set<std::u16string> tags;
        std::map<std::u16string, std::uint32_t> order;
        int rating = -1;
    };

    // A rack preset with a sound file; answers its item.
    DB::Item AddPreset(const std::u16string& name, const std::u16string& author = {}) {
        std::lock_guard hold(lock);
        const DB::Item item(static_cast<std::int32_t>(items.size()));
        Entry entry;
        entry.texts[u"Name"] = name;
        if (!author.empty()) entry.texts[u"Author"] = author;
        entry.texts[u"__ITEM_TYPE"] = u"RP://";
        entry.texts[u"URL"] = u"TV4://RackPreset/" + name;
        items.push_back(entry);
        live.push_back(true);
        files[MakePresetFilePath(name)] = name;
        return item;
    }
    // Tests read and change entries while no other thread uses the library.
    Entry& At(DB::Item item) { return items.at(static_cast<std::size_t>(item.Row())); }

    bool GetItemString(DB::Item item, std::u16string_view attribute, std::u16string& out) const override {
        std::lock_guard hold(lock);
        if (!Valid(item)) return false;
        const auto& texts = items[static_cast<std::size_t>(item.Row())].texts;
        const auto it = texts.find(attribute);
        if (it == texts.end()) return false;
        out = it->second;
        return true;
    }
    void SetItemAttribute(DB::Item item, std::u16string_view attribute, const std::u16string& value, bool,
                          bool notify) override {
        std::lock_guard hold(lock);
        {
            std::lock_guard hold(lock);
            if (!Valid(item)) return;
            items[static_cast<std::size_t>(item.Row())].texts[std::u16string(attribute)] = value;
        }
        if (notify) itemsChanged.Emit();
    }
    int GetPresetRating(DB::Item item) const override { return Valid(item) ? Get(item).rating : -1; }
    void SetPresetRating(DB::Item item, int rating, bool) override {
        std::lock_guard hold(lock);
        if (Valid(item)) At(item).rating = rating;
    }
    void SetModificationDate(DB::Item item, const std::u16string& date) override {
        std::lock_guard hold(lock);
        SetItemAttribute(item, u"__MODIFICATION_DATE", date, false, false);
    }
    bool ItemExists(DB::Item item) const override { return Valid(item); }
    DB::Item FindItemByUrl(const std::u16string& url) const override {
        std::lock_guard hold(lock);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (live[i] && items[i].texts.at(u"URL") == url) return DB::Item(static_cast<std::int32_t>(i));
        return {};
    }
    bool IsTV3RackPreset(DB::Item item) const override {
        std::lock_guard hold(lock);
        std::u16string url;
        return GetItemString(item, u"URL", url) && url.starts_with(u"TV3://RackPreset/");
    }
    void RemoveItem(DB::Item item, bool, bool) override {
        std::lock_guard hold(lock);
        if (Valid(item)) live[static_cast<std::size_t>(item.Row())] = false;
    }
    std::vector<std::u16string> RackPresetNames() const override {
        std::lock_guard hold(lock);
        std::vector<std::u16string> names;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (live[i]) names.push_back(items[i].texts.at(u"Name"));
        return names;
    }

    std::u16string MakePresetFilePath(const std::u16string& name) const override { return u"/user/" + name + u".vsd"; }
    bool FileExists(const std::u16string& path) const override {
        std::lock_guard hold(lock);
        return files.contains(path);
    }
    bool LoadPresetItem(DB::Item item) override {
        std::lock_guard hold(lock);
        std::u16string name;
        if (!GetItemString(item, u"Name", name) || !FileExists(MakePresetFilePath(name))) return false;
        if (onLoad) onLoad(name);
        ++loads;
        return true;
    }
    DB::Item StoreRackIntoItem(DB::Item item) override { return storeFails ? DB::Item{} : item; }
    bool WriteRackPresetFile(const std::u16string& path, const PresetFileContent& content) override {
        std::lock_guard hold(lock);
        if (writeFails) return false;
        files[path] = content.name;
        lastWritten = content;
        return true;
    }
    AddedSound AddSoundFile(const std::u16string& path) override {
        std::lock_guard hold(lock);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (live[i] && MakePresetFilePath(items[i].texts.at(u"Name")) == path)
                return {DB::Item(static_cast<std::int32_t>(i)), false};
        const DB::Item item = AddPreset(files.at(path));
        At(item).texts[u"Author"] = lastWritten.author;
        At(item).texts[u"Comment"] = lastWritten.comment;
        return {item, true};
    }
    bool SaveItemAttributesToFile(DB::Item item) override {
        std::lock_guard hold(lock);
        ++attributeWrites;
        return Valid(item);
    }
    DB::Item RenamePreset(DB::Item item, const std::u16string& newName, bool) override {
        std::lock_guard hold(lock);
        std::u16string old;
        if (!GetItemString(item, u"Name", old) || old == newName) return {};
        files.erase(MakePresetFilePath(old));
        files[MakePresetFilePath(newName)] = newName;
        At(item).texts[u"Name"] = newName;
        return item;
    }
    void TakeSoundInfoFromItem(DB::Item) override {}

    std::vector<std::u16string> GetItemTags(DB::Item item) const override {
        std::lock_guard hold(lock);
        const auto& tags = Get(item).tags;
        return {tags.begin(), tags.end()};
    }
    void SetItemTags(DB::Item item, const std::vector<std::u16string>& tags, bool, bool notify, bool) override {
        std::lock_guard hold(lock);
        At(item).tags = {tags.begin(), tags.end()};
        if (notify) itemsChanged.Emit();
    }
    void AssignTag(DB::Item item, const DB::TagPath& path, bool, bool notify, bool, int position) override {
        std::lock_guard hold(lock);
        for (unsigned level = 1; level <= path.GetDepth(); ++level)
            At(item).tags.insert(path.ToText(static_cast<int>(level)));
        const std::u16string text = path.ToText();
        if (position < 0) {
            std::uint32_t next = 0;
            for (const Entry& e : items)
                if (const auto it = e.order.find(text); it != e.order.end()) next = std::max(next, it->second + 1);
            At(item).order[text] = next;
        } else {
            At(item).order[text] = static_cast<std::uint32_t>(position);
        }
        if (notify) itemsChanged.Emit();
    }
    bool UnassignTag(DB::Item item, const DB::TagPath& path, int, bool, bool notify, bool) override {
        std::lock_guard hold(lock);
        const std::u16string text = path.ToText();
        const std::size_t removed = std::erase_if(
            At(item).tags, [&](const std::u16string& tag) { return tag == text || tag.starts_with(text + u"\t"); });
        if (notify) itemsChanged.Emit();
        return removed > 0;
    }

    std::optional<std::uint32_t> GetOrderNumber(DB::Item item, const std::u16string& pathText) const override {
        std::lock_guard hold(lock);
        const auto& order = Get(item).order;
        const auto it = order.find(pathText);
        return it != order.end() ? std::optional(it->second) : std::nullopt;
    }
    void SetOrderNumber(DB::Item item, const std::u16string& pathText, std::optional<std::uint32_t> value) override {
        std::lock_guard hold(lock);
        if (value)
            At(item).order[pathText] = *value;
        else
            At(item).order.erase(pathText);
    }
    BrowserResultList ReadPresetOrder(const std::u16string& pathText) const override {
        std::lock_guard hold(lock);
        BrowserResultList list;
        list.pathText = pathText;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (const auto it = items[i].order.find(pathText); live[i] && it != items[i].order.end())
                list.rows.emplace_back(DB::Item(static_cast<std::int32_t>(i)), it->second);
        return list;
    }
    void ApplyPresetOrdering(const BrowserResultList& ordering, bool notify) override {
        std::lock_guard hold(lock);
        for (const auto& [item, number] : ordering.rows)
            At(item).order[ordering.pathText] = number;
        if (notify) orderingChanged.Emit(ordering.pathText);
    }

    BrowserResultList RunQuery(const BrowserQuery& query, const std::u16string& pathText) override {
        std::lock_guard hold(lock);
        lastQuery = query;
        struct View final : QueryItemView {
            const Entry& entry;
            explicit View(const Entry& e)
                : entry(e) {}
            std::u16string Attribute(const std::u16string& name) const override {
                const auto it = entry.texts.find(name);
                return it != entry.texts.end() ? it->second : std::u16string{};
            }
            bool HasTag(const std::u16string& text) const override { return entry.tags.contains(text); }
        };
        BrowserResultList list;
        list.pathText = pathText;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!live[i] || !Matches(query, View(items[i]))) continue;
            const auto it = items[i].order.find(pathText);
            list.rows.emplace_back(DB::Item(static_cast<std::int32_t>(i)),
                                   it != items[i].order.end() ? it->second : 0xFFFFFFFFu);
        }
        std::stable_sort(list.rows.begin(), list.rows.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        return list;
    }
    void Commit() override { ++commits; }

    GP::EventSignaling<>& ItemsChanged() override { return itemsChanged; }
    GP::EventSignaling<int>& TagLevelChanged() override { return tagLevelChanged; }
    GP::EventSignaling<std::u16string>& OrderingChanged() override { return orderingChanged; }

    // The instrument taking a loaded preset.
    std::function<void(const std::u16string&)> onLoad;
    std::map<std::u16string, std::u16string> files; // path -> preset name
    PresetFileContent lastWritten;
    BrowserQuery lastQuery;
    bool writeFails = false;
    bool storeFails = false;
    int loads = 0;
    int commits = 0;
    int attributeWrites = 0;

private:
    bool Valid(DB::Item item) const {
        return item.IsValid() && static_cast<std::size_t>(item.Row()) < items.size() &&
               live[static_cast<std::size_t>(item.Row())];
    }
    const Entry& Get(DB::Item item) const { return items.at(static_cast<std::size_t>(item.Row())); }

    mutable std::recursive_mutex lock;
    std::vector<Entry> items;
    std::vector<bool> live;
    GP::EventSignaling<> itemsChanged;
    GP::EventSignaling<int> tagLevelChanged;
    GP::EventSignaling<std::u16string> orderingChanged;
};

// The instrument: its "rack" is the name of the preset loaded last; its state is that name's bytes.
class FakeInstrument final : public BrowserInstrument {
public:
    bool CaptureState(std::vector<std::byte>& bytes) override {
        std::lock_guard hold(lock);
        bytes.resize(rack.size() * sizeof(char16_t));
        std::memcpy(bytes.data(), rack.data(), bytes.size());
        return true;
    }
    bool RestoreState(std::span<const std::byte> bytes) override {
        std::lock_guard hold(lock);
        rack.assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / sizeof(char16_t));
        return true;
    }
    PM::UndoBuffer* GetUndoBuffer() override { return &undo; }
    void ClearModified() override { modified = false; }
    void OnPresetLoaded() override { ++presetLoads; }
    void SetPresetMetadata(const PresetMetadata& m) override {
        std::lock_guard hold(lock);
        metadata = m;
    }
    std::optional<DB::TagPath> GetActiveTagPath() const override { return activeTagPath; }
    void SetActiveTagPath(const std::optional<DB::TagPath>& path) override { activeTagPath = path; }

    void SetRack(const std::u16string& name) {
        std::lock_guard hold(lock);
        rack = name;
    }
    std::u16string Rack() {
        std::lock_guard hold(lock);
        return rack;
    }

    std::recursive_mutex lock;
    std::u16string rack;
    PM::UndoBuffer undo;
    bool modified = true;
    int presetLoads = 0;
    PresetMetadata metadata;
    std::optional<DB::TagPath> activeTagPath;
};

} // namespace MV::TAV::GUI::TEST
