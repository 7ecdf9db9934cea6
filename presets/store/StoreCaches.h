#pragma once
// What the store keeps to answer queries fast: the results of cached terms and of free-text searches, and per
// attribute the items sorted so far, with the rank of every text for cheap comparisons. Queries change them while
// they run under the store's shared lock, so they have a mutex of their own; a change of any item's values or tags
// takes the item out of all of them. They live as long as the open store and go with it at Close.

#include "presets/store/AttributeValue.h"
#include "presets/store/ItemBitSet.h"
#include "presets/store/LruCache.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace MV::DB {

class StoreTables;
class StoreCaches;

// The position of every PropertyStrings row in the ordinal UTF-16 order of the upper-cased texts. Texts that are
// equal once upper-cased share one rank, so "A" and "a" tie and fall back to item order.
class StringRankTable {
public:
    // Takes in the rows added since the last update; existing rows keep their relative order.
    void Update(const StoreTables& tables);
    [[nodiscard]] std::int32_t Rank(std::int32_t stringRow) const;

private:
    std::vector<std::int32_t> sorted_; // string rows by upper-case text, older rows first among equals
    std::vector<std::int32_t> rank_;   // by string row
};

// Orders items by their value of one attribute: items without a value (none, or the reference value) first,
// texts by rank, other values by their own order, ties by item id. Attribute -1 orders by item id alone.
class ItemValueOrder {
public:
    ItemValueOrder(const StoreTables* tables, StoreCaches* caches, std::int32_t attribute, AttributeValue reference)
        : tables_(tables)
        , caches_(caches)
        , attribute_(attribute)
        , reference_(std::make_shared<const AttributeValue>(std::move(reference))) {}
    bool operator()(std::int32_t a, std::int32_t b) const;
    [[nodiscard]] std::int32_t Attribute() const { return attribute_; }

private:
    [[nodiscard]] std::int32_t ValueRowOf(std::int32_t item) const;
    [[nodiscard]] bool HasValue(std::int32_t valueRow) const;

    const StoreTables* tables_;
    StoreCaches* caches_;
    std::int32_t attribute_;
    std::shared_ptr<const AttributeValue> reference_; // shared by the copies the ordered set keeps
};

// The items of one attribute's sort order seen so far, with the bits of the items it holds.
struct SortedItemSet {
    explicit SortedItemSet(ItemValueOrder order)
        : items(order) {}
    std::set<std::int32_t, ItemValueOrder> items;
    ItemBitSet bits;
};

class StoreCaches {
public:
    static constexpr std::int32_t kSortCacheCapacity = 10;
    static constexpr std::int32_t kTextSearchCacheCapacity = 30;
    static constexpr std::int32_t kQueryResultCacheCapacity = 20;

    // Guards everything below.
    std::mutex mutex;
    LruCache<std::int32_t, SortedItemSet> sortCache{kSortCacheCapacity};
    LruCache<std::u16string, ItemBitSet> textSearchCache{kTextSearchCacheCapacity};
    LruCache<std::int32_t, ItemBitSet> queryResultCache{kQueryResultCacheCapacity};
    StringRankTable ranks;
    // attribute -> item -> its value row (-1 without), as the sort orders last saw them.
    std::unordered_map<std::int32_t, std::unordered_map<std::int32_t, std::int32_t>> sortValues;

    // Called before any change of the item's values or tags, while the model still holds the old ones.
    void ForgetItem(const StoreTables& tables, std::int32_t item);
};

} // namespace MV::DB
