/*
 * Carries out the recorded library edits in both directions through Apply. A step that overwrites
 * or removes something first reads the affected tags and order numbers from the library, and the
 * opposite step writes them back. The snapshots are taken again whenever such a step runs, so a
 * redo followed by an undo returns to the state just before that redo. The order inside each step
 * matters: read first, then change, then announce.
 */
#include "browser/controller/BrowserUndoCommands.h"

#include <algorithm>

namespace MV::TAV::GUI {

PresetOrderingUndoCommand::PresetOrderingUndoCommand(PresetLibrary& library_, TV4BrowserQueryResults after_)
    : library(library_)
    , after(std::move(after_)) {
    before.SetTagText(after.GetTagText());
}

bool PresetOrderingUndoCommand::Apply(bool forward, PM::UndoPhase /*phase*/) {
    const std::u16string& tagText = after.GetTagText();
    if (forward) {
        // Both snapshots have to be read before ApplyPresetOrdering, which gives numbers to the
        // presets listed in after.
        before = library.ReadPresetOrder(tagText);
        unplaced.clear();
        // If after lists A, B and C and only A and B have a number under the tag, unplaced becomes
        // {C}, and undo takes the number from C alone.
        for (const auto& entry : after.Entries())
            if (entry.item.IsValid() && !library.GetOrderNumber(entry.item, tagText)) unplaced.push_back(entry.item);
        library.ApplyPresetOrdering(after, true);
    } else {
        // The presets that had no place under the tag lose the one this step gave them, in the library and in
        // their files; the order from before holds only the others.
        for (const MV::DB::Item item : unplaced) {
            library.SetOrderNumber(item, tagText, std::nullopt);
            if (!library.IsTV3RackPreset(item)) (void)library.SaveItemAttributesToFile(item);
        }
        library.ApplyPresetOrdering(before, true);
    }
    return true;
}

TagPresetUndoCommand::TagPresetUndoCommand(PresetLibrary& library_, MV::DB::Item item_, MV::DB::TagPath path_,
                                           bool assign_, bool commit_, bool notify_)
    : library(library_)
    , item(item_)
    , path(std::move(path_))
    , assign(assign_)
    , commit(commit_)
    , notify(notify_) {}

bool TagPresetUndoCommand::Apply(bool forward, PM::UndoPhase /*phase*/) {
    constexpr bool kSaveFile = true;
    constexpr int kAppend = -1;
    const std::u16string pathText = path.ToText();
    if (forward) {
        tagsBefore = library.GetItemTags(item);
        orderBefore = library.GetOrderNumber(item, pathText);
        if (assign)
            library.AssignTag(item, path, commit, notify, kSaveFile, kAppend);
        else
            (void)library.UnassignTagAndBelow(item, path, commit, notify, kSaveFile);
        return true;
    }
    // An empty orderBefore takes away the number that assigning the tag gave. The number is put
    // back ahead of SetItemTags, the call that carries the save flag.
    library.SetOrderNumber(item, pathText, orderBefore);
    library.SetItemTags(item, tagsBefore, commit, notify, kSaveFile);
    return true;
}

TagHierarchyUndoCommand::TagHierarchyUndoCommand(PresetLibrary& library_, MV::DB::TagPath path_, bool add_,
                                                 bool commit_, bool notify_)
    : library(library_)
    , path(std::move(path_))
    , add(add_)
    , commit(commit_)
    , notify(notify_) {}

bool TagHierarchyUndoCommand::Apply(bool forward, PM::UndoPhase /*phase*/) {
    // Whether the tag was already there is asked on the first run alone. By the time of an undo
    // the tag exists because this command added it, and asking again would make the undo do
    // nothing.
    if (!executed) {
        executed = true;
        unchanged = add && library.TagExists(path);
    }
    if (unchanged) return true;
    // Doing an add and undoing a removal both restore; undoing an add and doing a removal both
    // remove.
    if (add == forward)
        Restore();
    else
        Remove();
    if (commit) library.Commit();
    if (notify) library.ItemsChanged().Emit();
    return true;
}

void TagHierarchyUndoCommand::Remove() {
    // Everything below is collected before RemoveTag, because afterwards the library no longer
    // holds the sub-paths or the presets' links to them.
    subPaths = library.CollectSubTags(path);
    savedPresets.clear();
    std::vector<std::u16string> texts{path.ToText()};
    for (const MV::DB::TagPath& below : subPaths)
        texts.push_back(below.ToText());
    for (const MV::DB::Item item : library.ItemsTagged(path)) {
        PresetTags& saved = savedPresets.emplace_back();
        saved.item = item;
        saved.tags = library.GetItemTags(item);
        // A path without a number is recorded too, as an empty optional, so Restore sets every one
        // of these paths to exactly what it had.
        for (const std::u16string& text : texts)
            saved.orders[text] = library.GetOrderNumber(item, text);
    }
    library.RemoveTag(path, true, true, false, notify);
}

void TagHierarchyUndoCommand::Restore() {
    // On the first run of an add, subPaths and savedPresets are still empty, so this call is all
    // that happens. After a Remove they hold what it took away.
    library.AddTag(path, false, notify, false);
    std::vector<MV::DB::TagPath> shallowestFirst = subPaths;
    // Parents have to exist before their children: a path of depth 2 is added before one of depth
    // 3 beneath it.
    std::stable_sort(shallowestFirst.begin(), shallowestFirst.end(),
                     [](const MV::DB::TagPath& a, const MV::DB::TagPath& b) { return a.GetDepth() < b.GetDepth(); });
    for (const MV::DB::TagPath& below : shallowestFirst)
        library.AddTag(below, false, false, false);
    constexpr bool kSaveFile = true;
    for (const PresetTags& saved : savedPresets) {
        for (const auto& [text, order] : saved.orders)
            library.SetOrderNumber(saved.item, text, order);
        library.SetItemTags(saved.item, saved.tags, false, false, kSaveFile);
    }
}

DeletePresetUndoCommand::DeletePresetUndoCommand(PresetLibrary& library_, MV::DB::Item item_,
                                                 PresetLibrary::KeptPresetFile file_, bool commit_, bool notify_)
    : library(library_)
    , item(item_)
    , file(std::move(file_))
    , commit(commit_)
    , notify(notify_) {}

bool DeletePresetUndoCommand::Apply(bool forward, PM::UndoPhase /*phase*/) {
    constexpr bool kSaveFile = true;
    if (forward) {
        // The item is invalid here if an earlier undo could not bring the file back; there is then
        // nothing to delete.
        if (!item.IsValid()) return false;
        tags = library.GetItemTags(item);
        rating = library.GetPresetRating(item);
        orders.clear();
        for (const std::u16string& tag : tags)
            orders[tag] = library.GetOrderNumber(item, tag);
        library.DeletePreset(item, commit, notify);
        item = {};
        return true;
    }
    // The restored preset may have a different item, so the handle is replaced and the tags,
    // numbers and rating below go to the new one. Notification is held back until all of them are
    // set.
    item = library.RestorePresetFile(file, commit, false);
    if (!item.IsValid()) return false;
    library.SetItemTags(item, tags, commit, false, kSaveFile);
    for (const auto& [tag, order] : orders)
        library.SetOrderNumber(item, tag, order);
    // The rating is the library's alone: the file does not bring it back.
    if (rating >= 0) library.SetPresetRating(item, rating, false);
    // The order numbers and the rating are written after SetItemTags, so its commit does not cover
    // them.
    if (commit) library.Commit();
    // The library tells its views once the preset stands where it stood.
    if (notify) library.ItemsChanged().Emit();
    return true;
}

} // namespace MV::TAV::GUI
