/*
 * Keeps a sequence of items for each tag by storing a number on every item under a key derived
 * from the tag's text. The overloads taking a path turn it into text first, so both forms reach
 * the same key. Reading one number, appending, copying between items and listing a whole tag all
 * work on these values; no separate list is stored. SetPresetOrder commits by itself, some
 * functions commit on request, and AppendPresetOrderNumber and SetItemPresetOrders leave the
 * commit to the caller.
 */
#include "presets/browser/PresetOrder.h"

#include "presets/store/Query.h"

#include <algorithm>
#include <limits>

namespace MV::PM::MGR {

namespace {

// The ':' of "RP://" and "CP://" sits at this index of a tag text.
constexpr std::size_t kRootColonIndex = 2;

std::u16string KeyName(std::u16string_view tagText) {
    std::u16string name(kPresetOrderKeyPrefix);
    std::u16string tag(tagText);
    if (tag.size() > kRootColonIndex) tag[kRootColonIndex] = u'.';
    return name + tag;
}

// The key when the store has it; the store gains no key by a read.
DB::AttributeRef KeyOf(std::u16string_view tagText) {
    return MakePresetOrderKey(tagText);
}

std::u16string TagText(const DB::TagPath& path) {
    return path.ToText(-1, true);
}

} // namespace

DB::AttributeRef MakePresetOrderKey(std::u16string_view tagText) {
    return DB::AttributeRef(KeyName(tagText));
}

std::u16string TagTextOfPresetOrderKey(std::u16string_view keyName) {
    // The prefix alone also gives an empty text, which CopyItemAttributes skips just like a
    // foreign key.
    if (!keyName.starts_with(kPresetOrderKeyPrefix)) return {};
    std::u16string tag(keyName.substr(kPresetOrderKeyPrefix.size()));
    if (tag.size() > kRootColonIndex) tag[kRootColonIndex] = u':';
    return tag;
}

// A stored -1 cannot be told from a missing number, so numbers in use should start at 0.
std::int32_t GetItemIntAttribute(DB::Item item, std::u16string_view tagText) {
    if (!item.IsValid()) return -1;
    const DB::ValueRef value = item.GetValue(KeyOf(tagText));
    if (!value.IsValid()) return -1;
    const DB::AttributeValue content = value.Read();
    return content.Kind() == DB::ValueKind::Integer ? content.GetInteger() : -1;
}

std::int32_t GetItemIntAttribute(DB::Item item, const DB::TagPath& path) {
    return GetItemIntAttribute(item, TagText(path));
}

bool SetItemIntAttribute(DB::Item item, std::u16string_view tagText, std::int32_t number, bool commit) {
    if (!item.IsValid()) return false;
    const DB::AttributeRef key = KeyOf(tagText);
    const DB::ValueRef old = item.GetValue(key);
    if (old.IsValid()) {
        const DB::AttributeValue content = old.Read();
        // Returns before the commit, so an unchanged number costs no store write even when a
        // commit was asked for. A value of another kind falls through and is replaced.
        if (content.Kind() == DB::ValueKind::Integer && content.GetInteger() == number) return false;
    }
    item.SetValue(key, DB::AttributeValue(number));
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    return true;
}

bool SetItemIntAttribute(DB::Item item, const DB::TagPath& path, std::int32_t number, bool commit) {
    return SetItemIntAttribute(item, TagText(path), number, commit);
}

void AppendPresetOrderNumber(DB::Item item, const DB::TagPath& path) {
    if (!item.IsValid()) return;
    const DB::AttributeRef key = KeyOf(TagText(path));
    // Starting at -1 makes the first number 0. With 0, 1 and 5 in use the next is 6; the gap is
    // not filled.
    std::int32_t highest = -1;
    // The values in use are distinct: one pass over the tag's numbers, not over its items.
    for (const DB::AttributeValue& value : DB::AttributeStore::Instance().GetUsedValueContents(key)) {
        // The item's own old number counts too: an item that already holds the highest, 5, moves
        // to 6 when appended again.
        if (value.Kind() == DB::ValueKind::Integer) highest = std::max(highest, value.GetInteger());
    }
    // At the largest 32-bit value the number stays put, since adding 1 would overflow a signed
    // integer.
    const std::int32_t next = highest == std::numeric_limits<std::int32_t>::max() ? highest : highest + 1;
    item.SetValue(key, DB::AttributeValue(next));
}

bool IsPresetOrderNumberUsed(const DB::TagPath& path, std::int32_t number) {
    const DB::AttributeRef key = KeyOf(TagText(path));
    const auto used = DB::AttributeStore::Instance().GetUsedValueContents(key);
    return std::any_of(used.begin(), used.end(), [number](const DB::AttributeValue& value) {
        return value.Kind() == DB::ValueKind::Integer && value.GetInteger() == number;
    });
}

bool TagHasPresetOrder(std::u16string_view tagText) {
    return !DB::AttributeStore::Instance().GetUsedValues(KeyOf(tagText)).empty();
}

void RemoveItemOrderNumber(DB::Item item, std::u16string_view tagText, bool commit) {
    if (!item.IsValid()) return;
    const DB::AttributeRef key = KeyOf(tagText);
    // Without a value there is nothing to remove, and the commit is skipped as well.
    if (!item.GetValue(key).IsValid()) return;
    item.RemoveKey(key);
    if (commit) (void)DB::AttributeStore::Instance().Commit();
}

void CopyItemAttributes(DB::Item item, PresetOrderTable& orders) {
    if (!item.IsValid()) return;
    for (const DB::ValueRef value : item.GetValues()) {
        const std::u16string tag = TagTextOfPresetOrderKey(DB::AttributeRef(value).GetName());
        if (tag.empty()) continue;
        const DB::AttributeValue content = value.Read();
        const std::int32_t number = content.Kind() == DB::ValueKind::Integer ? content.GetInteger() : 0;
        // emplace leaves an entry that is already in the table, so when several items are copied
        // into one table the first number for a tag stays. A negative number wraps here and is
        // restored by the cast in SetItemPresetOrders.
        orders.emplace(tag, static_cast<std::uint32_t>(number));
    }
}

bool SetItemPresetOrders(DB::Item item, const PresetOrderTable& orders) {
    bool changed = false;
    for (const auto& [tag, number] : orders)
        changed |= SetItemIntAttribute(item, tag, static_cast<std::int32_t>(number), false);
    return changed;
}

void SetPresetOrder(std::u16string_view tagText, const std::vector<DB::Item>& items) {
    const DB::AttributeRef key = KeyOf(tagText);
    std::int32_t number = 0;
    for (const DB::Item item : items) {
        // An invalid item uses up no number: a valid, an invalid and a valid item give 0 and 1.
        // Items outside the list keep the numbers they have.
        if (!item.IsValid()) continue;
        item.RemoveKey(key);
        item.SetValue(key, DB::AttributeValue(number++));
    }
    (void)DB::AttributeStore::Instance().Commit();
}

bool GetPresetOrder(std::u16string_view tagText, TV4BrowserQueryResults& results) {
    const DB::AttributeRef key = KeyOf(tagText);
    const auto values = DB::AttributeStore::Instance().GetUsedValues(key);
    if (values.empty()) return false;
    // One query for every holder of any number, in item order; the first holder of a number is the one listed.
    DB::QueryTerm holders;
    holders.kind = static_cast<std::int32_t>(DB::TermKind::Any);
    for (const DB::ValueRef value : values)
        holders.children.Add(DB::QueryTerm(value));
    std::map<std::int32_t, DB::Item> byNumber;
    const auto hits = DB::Query(holders, {}).Execute();
    // A missing result counts as no hits.
    for (std::int32_t i = 0, n = hits ? hits->GetCount() : 0; i < n; ++i) {
        const DB::Item item(hits->GetAt(i));
        const DB::AttributeValue content = item.GetValue(key).Read();
        // The map sorts by number, and emplace keeps the first holder: with A at 3, B at 1 and C
        // at 3, found in that order, the list is B, A.
        if (content.Kind() == DB::ValueKind::Integer) byNumber.emplace(content.GetInteger(), item);
    }
    // Emptied first, so that no entry of an earlier list survives the resize below.
    results.Resize(0, {});
    results.Resize(values.size(), {DB::Item(), -1});
    std::size_t index = 0;
    for (const auto& [number, item] : byNumber)
        results.Entries()[index++] = {item, -1};
    return true;
}

} // namespace MV::PM::MGR
