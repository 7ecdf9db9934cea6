#pragma once
// The working model of the attribute store: one vector of rows per stored table, with the hashed lookups as hash
// maps and a record of the rows changed since the last commit. Row numbers are the handles the rest of the program
// keeps (items, attributes, value rows, tags, sets), so rows are only ever appended or overwritten, never removed.
// Not thread-safe: the store's lock guards it.

#include "presets/store/AttributeValue.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace MV::DB {

using RowList = std::vector<std::int32_t>;

constexpr std::int32_t kNoRow = -1;
constexpr std::int32_t kSchemaVersion = 9;

// PropertyMap.Type.
enum class PropertyType : std::int32_t { Integer = 0, Text = 1, DateTime = 2, TextList = 3 };

// The stored type code of a value's alternative.
[[nodiscard]] PropertyType ValueKindToPropertyType(int alternative);

struct ItemRow {
    std::int32_t identifier = kNoRow; // the PropertyMap row of the identifying value
    RowList properties;               // PropertyMap rows, in the item's order
    RowList attributes;               // Attributes rows (tags), in the item's order
    friend bool operator==(const ItemRow&, const ItemRow&) = default;
};
struct TagRow {
    std::u16string value;
    std::u16string upperCase;
    RowList usedBy;
    friend bool operator==(const TagRow&, const TagRow&) = default;
};
struct ValueRow {
    std::int32_t key = kNoRow;
    PropertyType type = PropertyType::Integer;
    std::int32_t value = kNoRow;
    RowList usedBy;
    friend bool operator==(const ValueRow&, const ValueRow&) = default;
};
struct CategoryRow {
    std::int32_t parent = kNoRow;
    std::u16string name;
    friend bool operator==(const CategoryRow&, const CategoryRow&) = default;
};
struct KeyRow {
    std::u16string key;
    std::int32_t category = 0;
    RowList usedBy;
    friend bool operator==(const KeyRow&, const KeyRow&) = default;
};
struct StringRow {
    std::u16string value;
    std::u16string upperCase;
    RowList usedBy;
    friend bool operator==(const StringRow&, const StringRow&) = default;
};
struct IntegerRow {
    std::int32_t value = 0;
    RowList usedBy;
    friend bool operator==(const IntegerRow&, const IntegerRow&) = default;
};
struct DateTimeRow {
    std::int64_t value = DateTime::kNotADateTime;
    RowList usedBy;
    friend bool operator==(const DateTimeRow&, const DateTimeRow&) = default;
};
struct StringListRow {
    RowList values; // PropertyStrings rows, in list order
    RowList usedBy;
    friend bool operator==(const StringListRow&, const StringListRow&) = default;
};
struct ListValueRow {
    std::int32_t key = kNoRow;
    std::int32_t value = kNoRow;
    RowList usedBy;
    friend bool operator==(const ListValueRow&, const ListValueRow&) = default;
};
struct SetRow {
    std::u16string title;
    RowList members; // Attributes rows, in insertion order
    friend bool operator==(const SetRow&, const SetRow&) = default;
};

enum class Table : int {
    Version,
    Items,
    Attributes,
    PropertyMap,
    PropertyCategories,
    PropertyKeys,
    PropertyStrings,
    PropertyIntegers,
    PropertyDateTimes,
    PropertyStringLists,
    ListValueMap,
    Sets,
    DeadItems,
    Count
};
constexpr int kTableCount = static_cast<int>(Table::Count);

// The rows of one table written since the last commit, each once.
class ChangedRows {
public:
    void Mark(std::int32_t row);
    void Clear();
    [[nodiscard]] const RowList& Rows() const { return rows_; }

private:
    RowList rows_;
    std::vector<bool> marked_;
};

struct PairHash {
    std::size_t operator()(std::uint64_t key) const noexcept { return std::hash<std::uint64_t>{}(key); }
};

class StoreTables {
public:
    std::int32_t version = kSchemaVersion;
    std::u16string ownerName;
    std::vector<ItemRow> items;
    std::vector<TagRow> tags;
    std::vector<ValueRow> valueRows;
    std::vector<CategoryRow> categories;
    std::vector<KeyRow> keys;
    std::vector<StringRow> strings;
    std::vector<IntegerRow> integers;
    std::vector<DateTimeRow> dateTimes;
    std::vector<StringListRow> stringLists;
    std::vector<ListValueRow> listValues;
    std::vector<SetRow> sets;
    std::deque<std::int32_t> deadItems;

    // Rebuilds every lookup from the rows (after loading) and forgets the changes.
    void RebuildIndexes();
    // The first problem of the rows as read from a file (an index out of range, a broken list), or empty.
    [[nodiscard]] std::u16string Validate() const;

    // Marks for the next commit.
    void Touch(Table table, std::int32_t row) { changed_[static_cast<int>(table)].Mark(row); }
    void TouchDeadItems() { deadItemsChanged_ = true; }
    void TouchVersion() { versionChanged_ = true; }
    [[nodiscard]] const RowList& Changed(Table table) const { return changed_[static_cast<int>(table)].Rows(); }
    [[nodiscard]] bool DeadItemsChanged() const { return deadItemsChanged_; }
    [[nodiscard]] bool VersionChanged() const { return versionChanged_; }
    [[nodiscard]] bool HasChanges() const;
    void ForgetChanges();

    // Lookups: kNoRow when absent.
    [[nodiscard]] std::int32_t FindTag(std::u16string_view text) const;
    [[nodiscard]] std::int32_t FindKey(std::u16string_view name) const;
    [[nodiscard]] std::int32_t FindString(std::u16string_view text) const;
    [[nodiscard]] std::int32_t FindStringByUpperCase(std::u16string_view upper) const;
    [[nodiscard]] std::int32_t FindValueRow(std::int32_t key, PropertyType type, std::int32_t value) const;
    [[nodiscard]] std::int32_t FindListValue(std::int32_t key, std::int32_t string) const;
    [[nodiscard]] std::int32_t FindStringList(const RowList& values) const;
    [[nodiscard]] std::int32_t FindSet(std::u16string_view title) const;
    // The value rows of an attribute in row order; null when it has none.
    [[nodiscard]] const RowList* ValueRowsOfKey(std::int32_t key) const;
    // The lowest item whose Identifier is the value row.
    [[nodiscard]] std::int32_t FindItemByIdentifier(std::int32_t valueRow) const;

    // Found or appended.
    std::int32_t AddTag(std::u16string_view text);
    std::int32_t AddKey(std::u16string_view name);
    std::int32_t AddString(std::u16string_view text);
    std::int32_t AddInteger(std::int32_t value);
    std::int32_t AddDateTime(std::int64_t value);
    std::int32_t AddStringList(const RowList& values);
    std::int32_t AddListValue(std::int32_t key, std::int32_t string);
    std::int32_t AddValueRow(std::int32_t key, PropertyType type, std::int32_t value);
    std::int32_t AddCategory(std::int32_t parent, std::u16string_view name);
    std::int32_t AddSet(std::u16string_view title);
    // A new empty item: the first dead row when there is one, else a new row.
    std::int32_t NewItem(std::int32_t identifier);

    void SetIdentifier(std::int32_t item, std::int32_t valueRow);

    // Reads without adding: the typed content of a value row (empty for -1 or an unknown type), the item's value
    // row for an attribute (-1 when it has none) and a row's texts.
    [[nodiscard]] AttributeValue ReadValue(std::int32_t valueRow) const;
    [[nodiscard]] std::int32_t ItemValue(std::int32_t item, std::int32_t key) const;
    [[nodiscard]] bool IsDeadItem(std::int32_t item) const;

private:
    static std::uint64_t Pair(std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    }
    struct TripleHash {
        std::size_t operator()(const std::array<std::int32_t, 3>& k) const noexcept;
    };
    struct ListHash {
        std::size_t operator()(const RowList& k) const noexcept;
    };

    ChangedRows changed_[kTableCount];
    bool deadItemsChanged_ = false;
    bool versionChanged_ = false;

    std::unordered_map<std::u16string, std::int32_t> tagIndex_;
    std::unordered_map<std::u16string, std::int32_t> keyIndex_;
    std::unordered_map<std::u16string, std::int32_t> stringIndex_;
    std::unordered_map<std::u16string, std::int32_t> upperIndex_; // the first row of each upper-case text
    std::unordered_map<std::int32_t, std::int32_t> integerIndex_;
    std::unordered_map<std::int64_t, std::int32_t> dateTimeIndex_;
    std::unordered_map<RowList, std::int32_t, ListHash> stringListIndex_;
    std::unordered_map<std::uint64_t, std::int32_t, PairHash> listValueIndex_;
    std::unordered_map<std::array<std::int32_t, 3>, std::int32_t, TripleHash> valueRowIndex_;
    std::unordered_map<std::int32_t, RowList> valueRowsByKey_; // ascending rows
    std::unordered_map<std::u16string, std::int32_t> setIndex_;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> itemsByIdentifier_; // ascending items
};

} // namespace MV::DB
