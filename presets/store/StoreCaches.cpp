/*
 * Keeps the helpers that make sorting by an attribute fast: ranks that replace text comparisons,
 * and an item order that remembers the value row it saw for an item. ItemValueOrder reads both
 * through StoreCaches, so the ranks must be updated before items are compared and the caches'
 * mutex must be held. ForgetItem takes an item out of all of these caches again.
 */
#include "presets/store/StoreCaches.h"

#include "gp/text/Case.h"
#include "presets/store/StoreTables.h"

#include <algorithm>

namespace MV::DB {

// Gives each string row a dense rank by its upper-cased text, with equal texts sharing a rank:
// PAD, BASS, PAD become 1, 0, 1. Rows are taken to be appended, so only those beyond the known
// count are sorted and then merged in.
void StringRankTable::Update(const StoreTables& tables) {
    const std::size_t count = tables.strings.size();
    const std::size_t known = rank_.size();
    if (count == known) return;
    auto byText = [&](std::int32_t a, std::int32_t b) {
        return GP::CompareWStrings(tables.strings[static_cast<std::size_t>(a)].upperCase,
                                   tables.strings[static_cast<std::size_t>(b)].upperCase) < 0;
    };
    if (count < known) { // the tables were replaced: start again
        sorted_.clear();
        rank_.clear();
        // Recurses once at most, since the known count is now zero.
        Update(tables);
        return;
    }
    const std::size_t middle = sorted_.size();
    for (std::size_t row = known; row < count; ++row)
        sorted_.push_back(static_cast<std::int32_t>(row));
    std::stable_sort(sorted_.begin() + static_cast<std::ptrdiff_t>(middle), sorted_.end(), byText);
    // Stable: an existing row stays before a new row with the same text.
    std::inplace_merge(sorted_.begin(), sorted_.begin() + static_cast<std::ptrdiff_t>(middle), sorted_.end(), byText);
    // All ranks are rebuilt, because a new text in the middle shifts those after it. The order
    // among older rows stays the same, so sets sorted by the earlier ranks remain in order.
    rank_.assign(count, 0);
    std::int32_t rank = -1;
    for (std::size_t j = 0; j < sorted_.size(); ++j) {
        if (j == 0 || byText(sorted_[j - 1], sorted_[j])) ++rank;
        rank_[static_cast<std::size_t>(sorted_[j])] = rank;
    }
}

std::int32_t StringRankTable::Rank(std::int32_t stringRow) const {
    return stringRow >= 0 && static_cast<std::size_t>(stringRow) < rank_.size()
               ? rank_[static_cast<std::size_t>(stringRow)]
               : 0;
}

// The first answer is kept, including kNoRow, so an item compares the same way for as long as it
// is in a sorted set. This writes to the shared caches although the method is const.
std::int32_t ItemValueOrder::ValueRowOf(std::int32_t item) const {
    auto& values = caches_->sortValues[attribute_];
    if (const auto found = values.find(item); found != values.end()) return found->second;
    const std::int32_t valueRow = tables_->ItemValue(item, attribute_);
    values.emplace(item, valueRow);
    return valueRow;
}

bool ItemValueOrder::HasValue(std::int32_t valueRow) const {
    if (valueRow == kNoRow) return false;
    const PropertyType type = tables_->valueRows[static_cast<std::size_t>(valueRow)].type;
    const bool knownType = type >= PropertyType::Integer && type <= PropertyType::TextList;
    // The usual reference is the empty value, which only a row of an unknown type reads as.
    if (reference_->IsEmpty()) return knownType;
    return !(tables_->ReadValue(valueRow) == *reference_);
}

// Ties end in the item number, so two different items never compare as equal and a sorted set can
// hold both. Without an attribute, the item number alone decides.
bool ItemValueOrder::operator()(std::int32_t a, std::int32_t b) const {
    if (attribute_ == kNoRow || a == b) return a < b;
    const std::int32_t va = ValueRowOf(a);
    const std::int32_t vb = ValueRowOf(b);
    const bool aHas = HasValue(va);
    const bool bHas = HasValue(vb);
    if (aHas && bHas) {
        const ValueRow& ra = tables_->valueRows[static_cast<std::size_t>(va)];
        const ValueRow& rb = tables_->valueRows[static_cast<std::size_t>(vb)];
        if (ra.type == PropertyType::Text) {
            const std::int32_t rankA = caches_->ranks.Rank(ra.value);
            const std::int32_t rankB = rb.type == PropertyType::Text ? caches_->ranks.Rank(rb.value) : 0;
            if (rankA != rankB) return rankA < rankB;
        } else if (va != vb) {
            const AttributeValue x = tables_->ReadValue(va);
            const AttributeValue y = tables_->ReadValue(vb);
            if (x < y) return true;
            if (y < x) return false;
        }
        return a < b;
    }
    if (aHas != bHas) return bHas; // the item without a value comes first
    return a < b;
}

void StoreCaches::ForgetItem(const StoreTables& tables, std::int32_t item) {
    std::lock_guard lock(mutex);
    const auto itemCount = static_cast<std::int32_t>(tables.items.size());
    sortCache.ForEachValue([&](SortedItemSet& sorted) {
        // The item may be newer than this set, so the bits must cover it before they are tested.
        if (sorted.bits.Size() < itemCount) sorted.bits.Resize(itemCount);
        if (!sorted.bits.Test(item)) return;
        sorted.items.erase(item); // found through the values the order saw, still in sortValues
        sorted.bits.Clear(item);
    });
    // Any stored result might contain the item, so both caches are emptied whole.
    textSearchCache.Clear();
    queryResultCache.Clear();
    for (auto& [attribute, values] : sortValues)
        values.erase(item);
}

} // namespace MV::DB
