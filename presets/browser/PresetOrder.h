#pragma once
// The user's own order of the presets filed under a tag: one integer value per item and tag, the item's order
// number there (from 0; -1 in these interfaces means none). Numbers are not kept dense: a removed item leaves a
// gap and an appended one takes the largest number in use + 1. The key of a tag is "__PRESET_ORDERING=" and the
// tag's text with its root's ':' replaced by '.', since attribute paths are split at ':'.
//
// Threads: any but the audio thread; each call takes the store's lock, so a sequence of calls is not atomic.

#include "presets/browser/TV4BrowserQueryResults.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/TagPath.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace MV::PM::MGR {

inline constexpr std::u16string_view kPresetOrderKeyPrefix = u"__PRESET_ORDERING=";

// Tag path text (with root, ':' form) to order number.
using PresetOrderTable = std::map<std::u16string, std::uint32_t>;

// The ordering key of a tag text, made in the store when missing.
[[nodiscard]] DB::AttributeRef MakePresetOrderKey(std::u16string_view tagText);
// The tag text an ordering key's name stands for; empty for a name that is no ordering key.
[[nodiscard]] std::u16string TagTextOfPresetOrderKey(std::u16string_view keyName);

// The item's number in the tag; -1 when it has none or the value is not an integer.
[[nodiscard]] std::int32_t GetItemIntAttribute(DB::Item item, std::u16string_view tagText);
[[nodiscard]] std::int32_t GetItemIntAttribute(DB::Item item, const DB::TagPath& path);
// False when the item holds exactly that number already; else the number replaces its value, committed when asked.
bool SetItemIntAttribute(DB::Item item, const DB::TagPath& path, std::int32_t number, bool commit);
bool SetItemIntAttribute(DB::Item item, std::u16string_view tagText, std::int32_t number, bool commit);
// One more than the largest number any item holds in the tag, 0 when none does; the item's old value is replaced.
void AppendPresetOrderNumber(DB::Item item, const DB::TagPath& path);
[[nodiscard]] bool IsPresetOrderNumberUsed(const DB::TagPath& path, std::int32_t number);
// True when any item holds a value for the tag's key.
[[nodiscard]] bool TagHasPresetOrder(std::u16string_view tagText);
// Removes the item's number in the tag when it has one; commits when asked.
void RemoveItemOrderNumber(DB::Item item, std::u16string_view tagText, bool commit);

// Adds an entry for every ordering key the item has a value for (a value that is not an integer counts as 0).
void CopyItemAttributes(DB::Item item, PresetOrderTable& orders);
// Sets every number of the table that the item lacks or holds differently; whether anything changed. No commit.
bool SetItemPresetOrders(DB::Item item, const PresetOrderTable& orders);
// The items get 0, 1, 2 ... in sequence order, and the store is committed.
void SetPresetOrder(std::u16string_view tagText, const std::vector<DB::Item>& items);
// The tag's items in ascending number, each entry's order -1, one entry per distinct number (the first item found
// holding it); false, the list untouched, when no item holds a number in the tag.
bool GetPresetOrder(std::u16string_view tagText, TV4BrowserQueryResults& results);

} // namespace MV::PM::MGR
