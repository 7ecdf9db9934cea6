// The manager's tag operations: an item's tags at every level of a path, its order numbers under them, the tag
// hierarchy, the browser's tag queries and the tag-list texts of sound info attributes.

#include "presets/browser/PresetOrder.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/TagHierarchy.h"

namespace MV::PM::MGR {

void TV4BrowserManager::GetItemTags(DB::Item item, std::vector<std::u16string>& out) const {
    out.clear();
    if (!item.IsValid()) return;
    const auto tags = item.GetTags();
    out.assign(tags.begin(), tags.end());
}

// Appends to `out` without clearing it, unlike GetItemTags, so a caller can gather several levels
// or items. An invalid item or a level outside 1 to 3 leaves `out` as it was.
void TV4BrowserManager::GetItemTagsAtLevel(DB::Item item, std::vector<std::u16string>& out, int level) const {
    if (!item.IsValid() || level < 1 || level > 3) return;
    const auto tags = item.GetTags();
    if (tags.empty()) return;
    // The kind does not change within one call.
    const int kind = static_cast<int>(GetItemTypeKind(item));
    for (const std::u16string& text : tags) {
        DB::TagPath path;
        // The level must match exactly: a tag that ParseRooted reports as level 2 gives nothing
        // when level 1 is asked for.
        if (path.ParseRooted(text, kind) == level) out.push_back(path.GetLevel(static_cast<unsigned>(level)));
    }
}

// The root text is put in front here, so `text` comes without it. An invalid item gets no tag, but
// a requested commit still runs and the result is true.
bool TV4BrowserManager::AddItemTag(DB::Item item, std::u16string_view text, int rootKind, bool commit) {
    if (item.IsValid()) item.AddTag(std::u16string(DB::TagRootText(rootKind)) + std::u16string(text));
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    return true;
}

void TV4BrowserManager::AddItemTagLevels(DB::Item item, std::u16string_view first, int rootKind, bool commit) {
    (void)AddItemTag(item, first, rootKind, commit);
}

// An item carries a tag for each level above its deepest one: "A" and "B" give the tags "A" and
// "A<tab>B". Only the last AddItemTag call may commit, so the levels reach the store together.
void TV4BrowserManager::AddItemTagLevels(DB::Item item, std::u16string_view first, std::u16string_view second,
                                         int rootKind, bool commit) {
    (void)AddItemTag(item, first, rootKind, false);
    (void)AddItemTag(item, DB::JoinWithTab(first, second), rootKind, commit);
}

void TV4BrowserManager::AddItemTagLevels(DB::Item item, std::u16string_view first, std::u16string_view second,
                                         std::u16string_view third, int rootKind, bool commit) {
    (void)AddItemTag(item, first, rootKind, false);
    (void)AddItemTag(item, DB::JoinWithTab(first, second), rootKind, false);
    (void)AddItemTag(item, DB::JoinWithTabs(first, second, third), rootKind, commit);
}

// An `order` of -1 means "place it after the others"; any other value is stored as it is. A path
// of depth 0 adds no tag and no number, yet commit, file and signal are still carried out when
// asked for.
void TV4BrowserManager::AssignTag(DB::Item item, const DB::TagPath& path, bool commit, bool signal, bool file,
                                  std::int32_t order) {
    const int kind = path.GetRootKind();
    const unsigned depth = path.GetDepth();
    if (depth >= 3)
        AddItemTagLevels(item, path.GetFirstLevel(), path.GetSecondLevel(), path.GetThirdLevel(), kind, false);
    else if (depth == 2)
        AddItemTagLevels(item, path.GetFirstLevel(), path.GetSecondLevel(), kind, false);
    else if (depth == 1)
        AddItemTagLevels(item, path.GetFirstLevel(), kind, false);
    if (depth >= 1) {
        if (order == -1)
            AppendPresetOrderNumber(item, path);
        else
            (void)SetItemIntAttribute(item, path, order, false);
    }
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    // SaveItemAttributesToFile reads the tags and order numbers back from the item, so both must
    // be set before this call. The signal comes last, when store and file are up to date.
    if (file && IsTV4RackPreset(item)) (void)SaveItemAttributesToFile(item);
    if (signal) itemsChanged.Emit();
}

namespace {

// Keeps the root and the first `depth` levels: a three-level path cut to 2 loses its third level
// only.
DB::TagPath CutTo(const DB::TagPath& path, unsigned depth) {
    DB::TagPath cut;
    cut.SetRoot(path.GetRoot());
    if (depth >= 1) cut.SetFirstLevel(path.GetFirstLevel());
    if (depth >= 2) cut.SetSecondLevel(path.GetSecondLevel());
    if (depth >= 3) cut.SetThirdLevel(path.GetThirdLevel());
    return cut;
}

} // namespace

// Removes the tag itself first, then the ones below and above as `mode` says. The recursive calls
// use Alone and switch off commit, file and signal, so these happen once at the end, for the
// outermost call.
bool TV4BrowserManager::UnassignTag(DB::Item item, const DB::TagPath& path, UnassignMode mode, bool commit, bool signal,
                                    bool file) {
    bool changed = false;
    const unsigned depth = path.GetDepth();
    if (item.IsValid() && depth >= 1 && depth <= 3) {
        const std::u16string text = path.ToText(-1, true);
        if (item.HasTag(text)) {
            item.RemoveTag(text);
            // The order number goes with its tag; left behind, it would still hold a place under a
            // tag the item no longer has.
            RemoveItemOrderNumber(item, text, false);
            changed = true;
        }
    }
    if (mode == UnassignMode::BelowAndAbove || mode == UnassignMode::Below) {
        std::vector<DB::TagPath> below;
        // The children come from the tag hierarchy, not from the item. Those the item lacks fail
        // the HasTag test and change nothing.
        DB::CollectTagPathsBelow(path, below);
        for (const DB::TagPath& child : below)
            changed |= UnassignTag(item, child, UnassignMode::Alone, false, false, false);
    }
    if (mode == UnassignMode::BelowAndAbove || mode == UnassignMode::Above) {
        // For depth 3 this removes the level 2 tag and then the level 1 tag; for depth 1 or 0 the
        // loop does not run.
        for (unsigned k = depth; k >= 2; --k)
            (void)UnassignTag(item, CutTo(path, k - 1), UnassignMode::Alone, false, false, false);
    }
    if (!changed) return false;
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (file && IsTV4RackPreset(item)) (void)SaveItemAttributesToFile(item);
    if (signal) itemsChanged.Emit();
    return true;
}

bool TV4BrowserManager::UnassignTags(DB::Item item, const std::vector<DB::TagPath>& paths, UnassignMode mode,
                                     bool commit, bool signal) {
    bool changed = false;
    // One file rewrite for all of them, below.
    for (const DB::TagPath& path : paths)
        changed |= UnassignTag(item, path, mode, false, false, false);
    if (!changed) return false;
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (IsTV4RackPreset(item)) (void)SaveItemAttributesToFile(item);
    if (signal) itemsChanged.Emit();
    return true;
}

bool TV4BrowserManager::ReassignTag(DB::Item item, const DB::TagPath& from, const DB::TagPath& to, UnassignMode mode,
                                    bool commit, bool signal) {
    // Read before UnassignTag, which deletes the number together with the tag.
    const std::int32_t number = GetItemIntAttribute(item, from);
    // The file is rewritten once, after the new tag is on.
    if (!UnassignTag(item, from, mode, false, false, false)) return false;
    // With -1 the item first gets a number at the end of the new tag's order; the next line
    // replaces it if the item had a number under the old tag.
    AssignTag(item, to, false, false, false, -1);
    if (number != -1) (void)SetItemIntAttribute(item, to, number, false);
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (IsTV4RackPreset(item)) (void)SaveItemAttributesToFile(item);
    if (signal) itemsChanged.Emit();
    return true;
}

void TV4BrowserManager::AddTagToHierarchy(const DB::TagPath& path, bool save, bool signal, bool onlyMissing) {
    (void)DB::AddTagPath(path, onlyMissing, save);
    if (signal) tagLevelChanged.Emit(static_cast<int>(path.GetDepth()));
}

// The sequence of the entries is the new order. The numbers go into the store first, because the
// file rewrite that follows takes them from each item.
void TV4BrowserManager::ApplyPresetOrdering(const TV4BrowserQueryResults& ordering, bool signal) {
    std::vector<DB::Item> items;
    items.reserve(ordering.Size());
    for (const auto& entry : ordering.Entries())
        items.push_back(entry.item);
    SetPresetOrder(ordering.GetTagText(), items);
    for (const DB::Item item : items) {
        if (IsTV4RackPreset(item)) (void)SaveItemAttributesToFile(item);
    }
    if (signal) orderingChanged.Emit(ordering.GetTagText());
}

bool TV4BrowserManager::ReadPresetOrder(std::u16string_view tagText, TV4BrowserQueryResults& results) const {
    return GetPresetOrder(tagText, results);
}

// The item's own number wins over the table's. A number from the table is only a proposal: if it
// holds 5 and 5 is taken under this path, the result is -1, which makes AssignTag append the item
// instead.
std::int32_t TV4BrowserManager::GetOrderNumber(DB::Item item, const DB::TagPath& path,
                                               const PresetOrderTable* table) const {
    const std::int32_t number = GetItemIntAttribute(item, path);
    if (number != -1 || !table) return number;
    const auto it = table->find(path.ToText(-1, true));
    if (it != table->end()) {
        const auto wanted = static_cast<std::int32_t>(it->second);
        if (!IsPresetOrderNumberUsed(path, wanted)) return wanted;
    }
    return -1;
}

// A path of depth 0 contributes an empty term, leaving the item type as the only condition, if
// that is asked for. Root kind 0 stands for rack presets, any other for component presets.
DB::QueryTerm TV4BrowserManager::BuildTagQuery(DB::QueryTerm& out, const DB::TagPath& path, bool restrictToItemType) {
    out = DB::QueryTerm();
    const unsigned depth = path.GetDepth();
    if (depth >= 1 && depth <= 3) out = DB::QueryTerm(path.ToText(-1, true));
    if (restrictToItemType) {
        const std::u16string_view type = path.GetRootKind() != 0 ? kComponentPresetItemType : kRackPresetItemType;
        out = DB::QueryTerm::And(
            out, DB::QueryTerm(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(std::u16string(type))));
    }
    return out;
}

void TV4BrowserManager::SplitTagList(std::u16string_view text, std::set<std::u16string>& out) const {
    SplitText(text, kTagListSeparator, out);
}

// Adding goes through a set, so the list comes out sorted and without duplicates. `out` may be the
// very string `tag` points into, since it is assigned only after the join. When tag and list are
// equal, `out` is left untouched.
void TV4BrowserManager::AddTagToList(std::u16string_view tag, std::u16string_view list, std::u16string& out) const {
    if (tag == list) return;
    std::set<std::u16string> texts;
    SplitTagList(list, texts);
    texts.emplace(tag);
    std::u16string joined;
    for (const std::u16string& text : texts) {
        // The address test covers an empty first text: with "" and "a" in the set, `joined` is
        // still empty at "a", but the separator is needed.
        if (!joined.empty() || &text != &*texts.begin()) joined += kTagListSeparator;
        joined += text;
    }
    out = std::move(joined);
}

} // namespace MV::PM::MGR
