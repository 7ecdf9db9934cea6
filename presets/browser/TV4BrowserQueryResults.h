#pragma once
// The list the browser shows for a tag or a search: the tag path text it belongs to and its entries, each an item
// with its order number under that path (-1 none). It also carries a user's order of a tag's presets to the store.

#include "presets/store/AttributeStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MV::PM::MGR {

class TV4BrowserQueryResults {
public:
    struct Entry {
        DB::Item item;
        std::int32_t order = -1;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void Clear();
    void SetTagText(std::u16string text) { tagText_ = std::move(text); }
    [[nodiscard]] const std::u16string& GetTagText() const { return tagText_; }

    void Reserve(std::size_t count) { entries_.reserve(count); }
    // Appended with order number -1.
    void Append(DB::Item item) { entries_.push_back({item, -1}); }
    void Append(DB::Item item, std::int32_t order) { entries_.push_back({item, order}); }
    // The first entry of the item; nothing when the item is not listed.
    void SetOrderNumber(DB::Item item, std::int32_t order);
    // Stable, the numbers compared as unsigned: entries without a number (-1) come last in their order.
    void SortByOrderNumber();
    void Resize(std::size_t count, Entry fill);
    // The entry at from moves to to, the ones between one place towards from; nothing when either is outside.
    void MoveEntry(std::size_t from, std::size_t to);

    [[nodiscard]] std::size_t Size() const { return entries_.size(); }
    [[nodiscard]] bool Empty() const { return entries_.empty(); }
    [[nodiscard]] const Entry& operator[](std::size_t index) const { return entries_[index]; }
    [[nodiscard]] const std::vector<Entry>& Entries() const { return entries_; }
    [[nodiscard]] std::vector<Entry>& Entries() { return entries_; }

private:
    std::u16string tagText_;
    std::vector<Entry> entries_;
};

} // namespace MV::PM::MGR
