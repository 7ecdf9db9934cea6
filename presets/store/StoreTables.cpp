/*
 * Holds rows that refer to each other by index, and keeps hash maps beside them so that equal
 * content is found again instead of stored twice. The Add methods share one path: look the content
 * up, return its row if present, otherwise append, index the new row and mark it as changed. Code
 * that fills the public vectors directly must call RebuildIndexes before any lookup. Validate
 * belongs before the reads as well, since ReadValue and ItemValue follow most stored indexes
 * without checking them. Change marks gather in one ChangedRows per table plus two flags, until
 * ForgetChanges drops them.
 */
#include "presets/store/StoreTables.h"

#include "gp/text/Case.h"

#include <algorithm>
#include <string>

namespace MV::DB {

namespace {

// Works on a copy because ToUpperWString changes its argument in place.
std::u16string Upper(std::u16string_view text) {
    std::u16string upper(text);
    GP::ToUpperWString(upper);
    return upper;
}

// Serves the maps that hold one row per key; itemsByIdentifier_ and valueRowsByKey_ hold lists and
// are searched separately.
template <typename Map, typename Key>
std::int32_t Lookup(const Map& map, const Key& key) {
    const auto found = map.find(key);
    return found == map.end() ? kNoRow : found->second;
}

// Works for any row type with a usedBy list. The sign is tested before the cast, because -1 cast
// to an unsigned size would become a huge number.
template <typename Rows>
bool UsersInRange(const Rows& rows, std::size_t itemCount) {
    for (const auto& row : rows)
        for (const std::int32_t item : row.usedBy)
            if (item < 0 || static_cast<std::size_t>(item) >= itemCount) return false;
    return true;
}

// An empty list passes, so items without properties or tags are valid.
bool InRange(const RowList& list, std::size_t count) {
    return std::all_of(list.begin(), list.end(),
                       [count](std::int32_t row) { return row >= 0 && static_cast<std::size_t>(row) < count; });
}

} // namespace

// A negative number is mirrored onto the non-negative ones first: -3 becomes 2 and gives Text, -1
// becomes 0. Numbers without a case of their own, 0 and 1 among them, give Integer.
PropertyType ValueKindToPropertyType(int alternative) {
    if (alternative < 0) alternative = -alternative - 1;
    switch (alternative) {
    case 2:
        return PropertyType::Text;
    case 3:
        return PropertyType::TextList;
    case 4:
        return PropertyType::DateTime;
    default:
        return PropertyType::Integer;
    }
}

// The row must not be negative, since it is used directly as an index. The flag vector at least
// doubles when it grows, which keeps marking ascending rows cheap: from empty, row 5 makes it 6
// long, then row 6 makes it 12. The flag check keeps a row from entering rows_ twice.
void ChangedRows::Mark(std::int32_t row) {
    const auto index = static_cast<std::size_t>(row);
    if (index >= marked_.size()) marked_.resize(std::max(index + 1, marked_.size() * 2), false);
    if (marked_[index]) return;
    marked_[index] = true;
    rows_.push_back(row);
}

// Resets only the flags listed in rows_, so the cost follows the number of changes and not the
// table size. The flags must go before rows_ is emptied, or a row left flagged would be ignored by
// the next Mark.
void ChangedRows::Clear() {
    for (const std::int32_t row : rows_)
        marked_[static_cast<std::size_t>(row)] = false;
    rows_.clear();
}

// Each number passes through uint32 first, so a -1 fills only the low 32 bits instead of extending
// its sign through all 64. The multiplication between steps makes position count, so the same
// numbers in another order normally hash differently. Overflow simply wraps, as the arithmetic is
// unsigned.
std::size_t StoreTables::TripleHash::operator()(const std::array<std::int32_t, 3>& k) const noexcept {
    std::uint64_t h = static_cast<std::uint32_t>(k[0]);
    h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(k[1]);
    h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(k[2]);
    return std::hash<std::uint64_t>{}(h);
}

// Starting from the length separates lists that differ only in zeros: with a start of 0, the lists
// {0} and {0, 0} would both end at 0.
std::size_t StoreTables::ListHash::operator()(const RowList& k) const noexcept {
    std::uint64_t h = k.size();
    for (const std::int32_t row : k)
        h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(row);
    return std::hash<std::uint64_t>{}(h);
}

// The maps must be emptied first, because emplace leaves an existing entry alone and would keep
// stale row numbers.
void StoreTables::RebuildIndexes() {
    tagIndex_.clear();
    keyIndex_.clear();
    stringIndex_.clear();
    upperIndex_.clear();
    integerIndex_.clear();
    dateTimeIndex_.clear();
    stringListIndex_.clear();
    listValueIndex_.clear();
    valueRowIndex_.clear();
    valueRowsByKey_.clear();
    setIndex_.clear();
    itemsByIdentifier_.clear();
    // emplace keeps the first row of a repeated key, as a search from the start would find it.
    for (std::size_t i = 0; i < tags.size(); ++i)
        tagIndex_.emplace(tags[i].value, static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < keys.size(); ++i)
        keyIndex_.emplace(keys[i].key, static_cast<std::int32_t>(i));
    // Two texts that differ only in case have separate entries in stringIndex_ but share one in
    // upperIndex_. If rows 4 and 9 both have the upper-case text BASS, it leads to row 4.
    for (std::size_t i = 0; i < strings.size(); ++i) {
        stringIndex_.emplace(strings[i].value, static_cast<std::int32_t>(i));
        upperIndex_.emplace(strings[i].upperCase, static_cast<std::int32_t>(i));
    }
    for (std::size_t i = 0; i < integers.size(); ++i)
        integerIndex_.emplace(integers[i].value, static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < dateTimes.size(); ++i)
        dateTimeIndex_.emplace(dateTimes[i].value, static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < stringLists.size(); ++i)
        stringListIndex_.emplace(stringLists[i].values, static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < listValues.size(); ++i)
        listValueIndex_.emplace(Pair(listValues[i].key, listValues[i].value), static_cast<std::int32_t>(i));
    // Rows are visited in ascending order, which gives valueRowsByKey_ its sorted lists without a
    // sort. The type is part of the key because row.value counts in a different table for each
    // type.
    for (std::size_t i = 0; i < valueRows.size(); ++i) {
        const ValueRow& row = valueRows[i];
        valueRowIndex_.emplace(std::array{row.key, static_cast<std::int32_t>(row.type), row.value},
                               static_cast<std::int32_t>(i));
        valueRowsByKey_[row.key].push_back(static_cast<std::int32_t>(i));
    }
    for (std::size_t i = 0; i < sets.size(); ++i)
        setIndex_.emplace(sets[i].title, static_cast<std::int32_t>(i));
    // Items without an identifier stay out, so looking up kNoRow finds no item. Several items may
    // share an identifier, hence a list for each value row.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].identifier != kNoRow)
            itemsByIdentifier_[items[i].identifier].push_back(static_cast<std::int32_t>(i));
    ForgetChanges();
}

// Stops at the first problem and returns its text. The checks cover the indexes that ReadValue and
// ItemValue later follow unchecked, so a new cross-reference between tables needs a check here
// too.
std::u16string StoreTables::Validate() const {
    const std::size_t itemCount = items.size();
    for (const ItemRow& item : items) {
        // kNoRow is allowed here, as an item may have no identifier. The size is cast to a signed
        // type so that -1 compares as smaller than it.
        if (item.identifier < kNoRow || item.identifier >= static_cast<std::int32_t>(valueRows.size()))
            return u"an item names a value that is not there";
        if (!InRange(item.properties, valueRows.size()) || !InRange(item.attributes, tags.size()))
            return u"an item lists a value or a tag that is not there";
    }
    for (const ValueRow& row : valueRows) {
        if (row.key < 0 || static_cast<std::size_t>(row.key) >= keys.size()) return u"a value has no attribute";
        // The row's type decides which table its value counts in, so the upper limit is chosen for
        // each row. With 3 integers and 10 strings, value 5 is valid for Text but not for Integer.
        std::size_t typed = 0;
        switch (row.type) {
        case PropertyType::Integer:
            typed = integers.size();
            break;
        case PropertyType::Text:
            typed = strings.size();
            break;
        case PropertyType::DateTime:
            typed = dateTimes.size();
            break;
        case PropertyType::TextList:
            typed = stringLists.size();
            break;
        default:
            continue; // an unknown type reads as the empty value
        }
        if (row.value < 0 || static_cast<std::size_t>(row.value) >= typed) return u"a value row points nowhere";
    }
    // kNoRow marks a category without a parent and is accepted.
    for (const CategoryRow& category : categories)
        if (category.parent < kNoRow || category.parent >= static_cast<std::int32_t>(categories.size()))
            return u"a category has no parent";
    for (const StringListRow& list : stringLists)
        if (!InRange(list.values, strings.size())) return u"a text list names a text that is not there";
    for (const ListValueRow& row : listValues)
        if (row.key < 0 || static_cast<std::size_t>(row.key) >= keys.size() || row.value < 0 ||
            static_cast<std::size_t>(row.value) >= strings.size())
            return u"a list value row points nowhere";
    for (const SetRow& set : sets)
        if (!InRange(set.members, tags.size())) return u"a set lists a tag that is not there";
    // The queue is copied into a RowList only because InRange takes that type.
    if (!InRange(RowList(deadItems.begin(), deadItems.end()), itemCount)) return u"a deleted item is not there";
    if (!UsersInRange(tags, itemCount) || !UsersInRange(valueRows, itemCount) || !UsersInRange(keys, itemCount) ||
        !UsersInRange(strings, itemCount) || !UsersInRange(integers, itemCount) ||
        !UsersInRange(dateTimes, itemCount) || !UsersInRange(stringLists, itemCount) ||
        !UsersInRange(listValues, itemCount))
        return u"a row is used by an item that is not there";
    return {};
}

// The dead item list and the version are tracked by flags, not by row marks, so both flags count
// alongside the marked rows.
bool StoreTables::HasChanges() const {
    if (deadItemsChanged_ || versionChanged_) return true;
    for (const ChangedRows& rows : changed_)
        if (!rows.Rows().empty()) return true;
    return false;
}

void StoreTables::ForgetChanges() {
    for (ChangedRows& rows : changed_)
        rows.Clear();
    deadItemsChanged_ = false;
    versionChanged_ = false;
}

// The text is copied into a string because the map's default hash takes no string view. The match
// is exact, including case.
std::int32_t StoreTables::FindTag(std::u16string_view text) const {
    return Lookup(tagIndex_, std::u16string(text));
}
std::int32_t StoreTables::FindKey(std::u16string_view name) const {
    return Lookup(keyIndex_, std::u16string(name));
}
std::int32_t StoreTables::FindString(std::u16string_view text) const {
    return Lookup(stringIndex_, std::u16string(text));
}
// Expects text that is already in upper case and does not convert it.
std::int32_t StoreTables::FindStringByUpperCase(std::u16string_view upper) const {
    return Lookup(upperIndex_, std::u16string(upper));
}
// Rows match only when all three parts agree: value 5 as Integer and value 5 as Text under the
// same key are different rows.
std::int32_t StoreTables::FindValueRow(std::int32_t key, PropertyType type, std::int32_t value) const {
    return Lookup(valueRowIndex_, std::array{key, static_cast<std::int32_t>(type), value});
}
// Pair puts the key in the upper 32 bits and the string row in the lower ones, so no two pairs
// collide: (1, 2) becomes 0x100000002 and (2, 1) becomes 0x200000001.
std::int32_t StoreTables::FindListValue(std::int32_t key, std::int32_t string) const {
    return Lookup(listValueIndex_, Pair(key, string));
}
// Order and repeats count, so {1, 2} and {2, 1} are different lists.
std::int32_t StoreTables::FindStringList(const RowList& values) const {
    return Lookup(stringListIndex_, values);
}
std::int32_t StoreTables::FindSet(std::u16string_view title) const {
    return Lookup(setIndex_, std::u16string(title));
}
// The front is the lowest item because RebuildIndexes and SetIdentifier both keep these lists
// ascending.
std::int32_t StoreTables::FindItemByIdentifier(std::int32_t valueRow) const {
    const auto found = itemsByIdentifier_.find(valueRow);
    return found == itemsByIdentifier_.end() || found->second.empty() ? kNoRow : found->second.front();
}

// The row number is the table size before the append, which is the index the new row gets. The new
// row starts with an empty usedBy, and no method of this class fills that list.
std::int32_t StoreTables::AddTag(std::u16string_view text) {
    if (const std::int32_t row = FindTag(text); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(tags.size());
    tags.push_back({std::u16string(text), Upper(text), {}});
    tagIndex_.emplace(std::u16string(text), row);
    Touch(Table::Attributes, row);
    return row;
}

// A new key starts in category row 0.
std::int32_t StoreTables::AddKey(std::u16string_view name) {
    if (const std::int32_t row = FindKey(name); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(keys.size());
    keys.push_back({std::u16string(name), 0, {}});
    keyIndex_.emplace(std::u16string(name), row);
    Touch(Table::PropertyKeys, row);
    return row;
}

// If an earlier string already has this upper-case text, the second emplace does nothing and
// FindStringByUpperCase keeps returning the earlier row, the same result RebuildIndexes would
// give.
std::int32_t StoreTables::AddString(std::u16string_view text) {
    if (const std::int32_t row = FindString(text); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(strings.size());
    strings.push_back({std::u16string(text), Upper(text), {}});
    stringIndex_.emplace(std::u16string(text), row);
    upperIndex_.emplace(strings.back().upperCase, row);
    Touch(Table::PropertyStrings, row);
    return row;
}

std::int32_t StoreTables::AddInteger(std::int32_t value) {
    if (const std::int32_t row = Lookup(integerIndex_, value); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(integers.size());
    integers.push_back({value, {}});
    integerIndex_.emplace(value, row);
    Touch(Table::PropertyIntegers, row);
    return row;
}

std::int32_t StoreTables::AddDateTime(std::int64_t value) {
    if (const std::int32_t row = Lookup(dateTimeIndex_, value); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(dateTimes.size());
    dateTimes.push_back({value, {}});
    dateTimeIndex_.emplace(value, row);
    Touch(Table::PropertyDateTimes, row);
    return row;
}

// The values are PropertyStrings rows, so the texts must have rows of their own before the list is
// added.
std::int32_t StoreTables::AddStringList(const RowList& values) {
    if (const std::int32_t row = FindStringList(values); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(stringLists.size());
    stringLists.push_back({values, {}});
    stringListIndex_.emplace(values, row);
    Touch(Table::PropertyStringLists, row);
    return row;
}

std::int32_t StoreTables::AddListValue(std::int32_t key, std::int32_t string) {
    if (const std::int32_t row = FindListValue(key, string); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(listValues.size());
    listValues.push_back({key, string, {}});
    listValueIndex_.emplace(Pair(key, string), row);
    Touch(Table::ListValueMap, row);
    return row;
}

// The pointer leads into the live index. AddValueRow for the same key can move the list's elements
// and RebuildIndexes drops the list, so don't hold iterators across either call.
const RowList* StoreTables::ValueRowsOfKey(std::int32_t key) const {
    const auto it = valueRowsByKey_.find(key);
    return it == valueRowsByKey_.end() ? nullptr : &it->second;
}

// The new row has the highest number so far, so adding it at the end keeps the key's list
// ascending. The value must already be a row of the table that belongs to the type.
std::int32_t StoreTables::AddValueRow(std::int32_t key, PropertyType type, std::int32_t value) {
    if (const std::int32_t row = FindValueRow(key, type, value); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(valueRows.size());
    valueRows.push_back({key, type, value, {}});
    valueRowIndex_.emplace(std::array{key, static_cast<std::int32_t>(type), value}, row);
    valueRowsByKey_[key].push_back(row);
    Touch(Table::PropertyMap, row);
    return row;
}

// Categories have no hash map and are searched one by one. Parent and name must both match, so the
// same name under two parents makes two rows.
std::int32_t StoreTables::AddCategory(std::int32_t parent, std::u16string_view name) {
    for (std::size_t i = 0; i < categories.size(); ++i)
        if (categories[i].parent == parent && categories[i].name == name) return static_cast<std::int32_t>(i);
    const auto row = static_cast<std::int32_t>(categories.size());
    categories.push_back({parent, std::u16string(name)});
    Touch(Table::PropertyCategories, row);
    return row;
}

std::int32_t StoreTables::AddSet(std::u16string_view title) {
    if (const std::int32_t row = FindSet(title); row != kNoRow) return row;
    const auto row = static_cast<std::int32_t>(sets.size());
    sets.push_back({std::u16string(title), {}});
    setIndex_.emplace(std::u16string(title), row);
    Touch(Table::Sets, row);
    return row;
}

// Dead rows are reused from the front of the queue: with {4, 7} waiting, the new item is row 4 and
// {7} remains. Resetting the row does not update itemsByIdentifier_, so a row must have given up
// its identifier through SetIdentifier before it is queued as dead.
std::int32_t StoreTables::NewItem(std::int32_t identifier) {
    std::int32_t row;
    if (!deadItems.empty()) {
        row = deadItems.front();
        deadItems.pop_front();
        TouchDeadItems();
        items[static_cast<std::size_t>(row)] = ItemRow{};
    } else {
        row = static_cast<std::int32_t>(items.size());
        items.emplace_back();
    }
    // This mark is needed even though SetIdentifier marks too: for kNoRow that method finds
    // nothing to change and returns before its own mark.
    Touch(Table::Items, row);
    SetIdentifier(row, identifier);
    return row;
}

// Changes to an identifier must come through here, as this keeps itemsByIdentifier_ in step with
// the row. The item must be an existing row.
void StoreTables::SetIdentifier(std::int32_t item, std::int32_t valueRow) {
    ItemRow& row = items[static_cast<std::size_t>(item)];
    if (row.identifier == valueRow) return;
    if (row.identifier != kNoRow) {
        auto& holders = itemsByIdentifier_[row.identifier];
        std::erase(holders, item);
        // An emptied list is removed from the map, which also ends the holders reference, so it
        // must not be used after this.
        if (holders.empty()) itemsByIdentifier_.erase(row.identifier);
    }
    row.identifier = valueRow;
    if (valueRow != kNoRow) {
        auto& holders = itemsByIdentifier_[valueRow];
        // Inserts at the sorted place, which FindItemByIdentifier depends on: item 5 added to {2,
        // 9} gives {2, 5, 9}.
        holders.insert(std::lower_bound(holders.begin(), holders.end(), item), item);
    }
    Touch(Table::Items, item);
}

// Only the value row number is checked here; the indexes inside the row are taken as valid. For an
// unknown type the stored value is never used as an index.
AttributeValue StoreTables::ReadValue(std::int32_t valueRow) const {
    if (valueRow < 0 || static_cast<std::size_t>(valueRow) >= valueRows.size()) return {};
    const ValueRow& row = valueRows[static_cast<std::size_t>(valueRow)];
    const auto at = static_cast<std::size_t>(row.value);
    switch (row.type) {
    case PropertyType::Integer:
        return AttributeValue(integers[at].value);
    case PropertyType::Text:
        return AttributeValue(strings[at].value);
    case PropertyType::DateTime:
        return AttributeValue(DateTime{dateTimes[at].value});
    case PropertyType::TextList: {
        std::vector<std::u16string> texts;
        texts.reserve(stringLists[at].values.size());
        for (const std::int32_t string : stringLists[at].values)
            texts.push_back(strings[static_cast<std::size_t>(string)].value);
        return AttributeValue(TextList(std::move(texts)));
    }
    }
    return {};
}

// Returns the first match in the item's own order if several of its values share the key.
std::int32_t StoreTables::ItemValue(std::int32_t item, std::int32_t key) const {
    if (item < 0 || static_cast<std::size_t>(item) >= items.size()) return kNoRow;
    for (const std::int32_t valueRow : items[static_cast<std::size_t>(item)].properties)
        if (valueRows[static_cast<std::size_t>(valueRow)].key == key) return valueRow;
    return kNoRow;
}

// Searches the whole queue, so the cost grows with the number of dead items.
bool StoreTables::IsDeadItem(std::int32_t item) const {
    return std::find(deadItems.begin(), deadItems.end(), item) != deadItems.end();
}

} // namespace MV::DB
