// The tag hierarchy and the items' tags changed together: a tag removed, renamed or emptied into another, and the
// rack presets' tags that nothing carries cleaned away. Each operation visits the items of a tag through one query,
// so a tag of thousands of presets costs one store pass plus the edits.

#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/AttributeDefinitions.h"
#include "presets/store/TagHierarchy.h"

#include <algorithm>
#include <set>

namespace MV::PM::MGR {

namespace {

// The items filed under the path, of its root's item type, in result order.
std::vector<DB::Item> ItemsCarrying(const DB::TagPath& path) {
    DB::QueryTerm term;
    (void)TV4BrowserManager::BuildTagQuery(term, path, true);
    TV4BrowserManager::TV4BrowserManagerDatabaseResults results;
    DB::Query(term, {}).Execute(results);
    const auto& hits = results.GetWorker();
    std::vector<DB::Item> items;
    items.reserve(static_cast<std::size_t>(hits.GetCount()));
    for (std::int32_t i = 0; i < hits.GetCount(); ++i)
        items.emplace_back(hits.GetAt(i));
    return items;
}

// Deepest first, so that a tag goes after its children; equal depths keep their order.
void SortDeepestFirst(std::vector<DB::TagPath>& paths) {
    std::stable_sort(paths.begin(), paths.end(),
                     [](const DB::TagPath& a, const DB::TagPath& b) { return a.GetDepth() > b.GetDepth(); });
}

// The path with its part at the level replaced by the level's part of the other.
DB::TagPath WithLevelOf(DB::TagPath path, const DB::TagPath& other, unsigned level) {
    switch (level) {
    case 1:
        path.SetFirstLevel(other.GetFirstLevel());
        break;
    case 2:
        path.SetSecondLevel(other.GetSecondLevel());
        break;
    case 3:
        path.SetThirdLevel(other.GetThirdLevel());
        break;
    default:
        break;
    }
    return path;
}

} // namespace

void TV4BrowserManager::RemoveTag(const DB::TagPath& path, bool withSubtags, bool fromItems, bool commit, bool signal) {
    std::vector<DB::TagPath> work{path};
    if (withSubtags) {
        DB::CollectTagPathsBelow(path, work);
        SortDeepestFirst(work);
    }
    if (fromItems) {
        const std::vector<DB::Item> items = ItemsCarrying(path);
        for (const DB::Item item : items)
            (void)UnassignTags(item, work, UnassignMode::Alone, false, false);
        if (commit && !items.empty()) (void)DB::AttributeStore::Instance().Commit();
    }
    for (const DB::TagPath& each : work) {
        const int kind = each.GetRootKind();
        switch (each.GetDepth()) {
        case 1:
            DB::RemoveRootLevelTag(each.GetFirstLevel(), kind, false);
            break;
        case 2:
            DB::RemoveFirstLevelTag(each.GetFirstLevel(), each.GetSecondLevel(), kind, false);
            break;
        case 3:
            DB::RemoveSecondLevelTag(each.GetFirstLevel(), each.GetSecondLevel(), each.GetThirdLevel(), kind, false);
            break;
        default:
            break;
        }
    }
    (void)DB::SaveTagHierarchy();
    if (signal) tagLevelChanged.Emit(static_cast<int>(path.GetDepth()));
}

void TV4BrowserManager::RemoveUnusedTags(bool commit, bool signal) {
    std::set<std::u16string> used;
    TV4BrowserManagerDatabaseResults results;
    DB::Query(
        DB::QueryTerm(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(std::u16string(kRackPresetItemType))), {})
        .Execute(results);
    const auto& hits = results.GetWorker();
    for (std::int32_t i = 0; i < hits.GetCount(); ++i) {
        for (const std::u16string& tag : DB::Item(hits.GetAt(i)).GetTags())
            used.insert(tag);
    }
    constexpr int kRackTree = static_cast<int>(DB::TagRootKind::RackPresets);
    std::vector<std::u16string> candidates;
    DB::GetSecondLevelTagTexts(candidates, kRackTree, false);
    DB::GetFirstLevelTagTexts(candidates, kRackTree, true);
    DB::GetRootLevelTagTexts(candidates, kRackTree, true);
    unsigned lowest = 3;
    for (const std::u16string& text : candidates) {
        if (used.contains(text)) continue;
        const DB::TagPath path = DB::TagPath::Parse(text);
        if (path.GetDepth() == 0) continue;
        lowest = std::min(lowest, path.GetDepth());
        RemoveTag(path, false, false, false, false);
    }
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (signal) tagLevelChanged.Emit(static_cast<int>(lowest));
}

void TV4BrowserManager::RenameTag(const DB::TagPath& oldPath, const DB::TagPath& newPath) {
    const unsigned depth = oldPath.GetDepth();
    // A rename onto the tag itself would move every item onto the tag and then strip it: nothing to do.
    if (depth == 0 || depth != newPath.GetDepth() || oldPath == newPath) return;
    std::vector<DB::TagPath> oldList;
    DB::CollectTagPathsBelow(oldPath, oldList);
    oldList.push_back(oldPath);
    SortDeepestFirst(oldList);
    std::vector<DB::TagPath> newList;
    newList.reserve(oldList.size());
    for (const DB::TagPath& path : oldList)
        newList.push_back(WithLevelOf(path, newPath, depth));
    for (const DB::TagPath& path : newList)
        (void)DB::AddTagPath(path, true, true);
    for (const DB::Item item : ItemsCarrying(oldPath)) {
        for (std::size_t i = 0; i < oldList.size(); ++i)
            (void)ReassignTag(item, oldList[i], newList[i], UnassignMode::Alone, false, false);
    }
    RemoveTag(oldPath, true, true, false, false);
    (void)DB::AttributeStore::Instance().Commit();
    itemsChanged.Emit();
    tagLevelChanged.Emit(static_cast<int>(depth));
}

bool TV4BrowserManager::MoveTaggedPresets(const DB::TagPath& from, const DB::TagPath& to, bool commit, bool signal) {
    if (from.GetDepth() == 0) return false;
    for (const DB::Item item : ItemsCarrying(from)) {
        if (!UnassignTag(item, from, UnassignMode::BelowAndAbove, false, false, true)) return false;
        AssignTag(item, to, false, false, true, -1);
    }
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (signal) itemsChanged.Emit();
    return true;
}

} // namespace MV::PM::MGR
