// The controller's searches, its undoable edits of the library and its saving.

#include "browser/controller/BrowserTexts.h"
#include "browser/controller/BrowserUndoCommands.h"
#include "browser/controller/PresetNames.h"
#include "browser/controller/TV4BrowserController.h"
#include "gp/system/Log.h"

#include <exception>
#include <set>

namespace MV::TAV::GUI {

using namespace BrowserTexts;

namespace {

// Kind 1 the rack-preset root, 2 the component-preset root, else none.
std::u16string_view RootOfKind(int kind) {
    if (kind == 1) return MV::DB::kRackPresetRoot;
    if (kind == 2) return MV::DB::kComponentPresetRoot;
    // An empty root is the callers' sign for no such kind: the tag conditions and CollectTags then
    // do nothing, while RunQuery searches without restricting the item type.
    return {};
}

} // namespace

// Searching.

void TV4BrowserController::AddTagCondition(const std::u16string& pathText, int kind, int mode) {
    // Joins one "carries this tag" condition to the controller's query with the given mode. Root
    // and text are put together without a separator between them, so pathText must already bring
    // one if the stored path text needs it.
    const std::u16string_view root = RootOfKind(kind);
    if (root.empty()) return;
    CombineQuery(BrowserQuery::Tagged(std::u16string(root) + pathText), queryRecord, mode);
}

// Builds the tags into a query of their own with innerMode, then joins that group to the
// controller's query with outerMode. With Or inside and And outside, tags A and B on top of a
// condition Q give Q and (A or B); added one by one they could not be grouped like that.
void TV4BrowserController::AddTagSetCondition(const std::vector<std::u16string>& pathTexts, int kind, int innerMode,
                                              int outerMode) {
    // A single tag needs no group, so only outerMode matters for it.
    if (pathTexts.size() == 1) {
        AddTagCondition(pathTexts.front(), kind, outerMode);
        return;
    }
    const std::u16string_view root = RootOfKind(kind);
    if (root.empty()) return;
    BrowserQuery set;
    for (const std::u16string& text : pathTexts)
        CombineQuery(BrowserQuery::Tagged(std::u16string(root) + text), set, innerMode);
    // An empty list of paths leaves the group without a condition, and the controller's query
    // stays as it was.
    if (!set.IsEmpty()) CombineQuery(set, queryRecord, outerMode);
}

// A preset matches when its name or its author contains the text. The two conditions are joined
// with Or in a separate query first, so that the final And applies to the pair: with a tag
// condition T the result is T and (name or author).
void TV4BrowserController::AddTextSearch(const std::u16string& text) {
    const int orMode = static_cast<int>(QueryCombine::Or);
    BrowserQuery either;
    CombineQuery(BrowserQuery::Containing(std::u16string(kName), text), either, orMode);
    CombineQuery(BrowserQuery::Containing(std::u16string(kAuthor), text), either, orMode);
    CombineQuery(either, queryRecord, static_cast<int>(QueryCombine::And));
}

// Runs the collected conditions and fills the caller's result object. The callback, when there is
// one, gets a pointer to that same object and runs before this method returns, after the tag text
// has been set.
void TV4BrowserController::RunQuery(TV4BrowserQueryResults& out,
                                    const std::function<void(TV4BrowserQueryResults*)>& callback, int itemKind,
                                    const std::u16string& pathText) {
    // Works on a copy, so the item type condition added below holds for this run only and does not
    // pile up in the controller's query.
    BrowserQuery query = queryRecord;
    const std::u16string_view root = RootOfKind(itemKind);
    if (!root.empty())
        CombineQuery(BrowserQuery::Equal(std::u16string(kItemType), std::u16string(root)), query,
                     static_cast<int>(QueryCombine::And));
    out = library.RunQuery(query, pathText);
    out.SetTagText(pathText);
    if (callback) callback(&out);
}

// Writes the rows of the shown list as order numbers under this path, counting from 0: the third
// row gets 2. With commit false the numbers are set, but committing them is left to later code.
void TV4BrowserController::StoreResultOrder(const MV::DB::TagPath& path, bool commit) {
    const TV4BrowserQueryResults list = GetResultOrdering();
    const std::u16string pathText = path.ToText();
    for (std::size_t row = 0; row < list.Size(); ++row)
        library.SetOrderNumber(list[row].item, pathText, static_cast<std::uint32_t>(row));
    if (commit) library.Commit();
}

// Undoable edits.

void TV4BrowserController::Record(const std::u16string& groupName,
                                  std::vector<std::unique_ptr<PM::UndoCommand>> commands) {
    // The scope is opened first, so all the commands submitted below fall into one group under
    // this name. Each command is moved out of the vector, which holds only null pointers
    // afterwards. A throwing command ends the loop, and those after it are not submitted.
    PM::UndoScope scope(*this, groupName);
    try {
        for (auto& command : commands)
            SubmitCommand(std::move(command));
    } catch (const std::exception& error) {
        // The history no longer matches the library: it is dropped, what was done stays.
        GP::WriteLogLine("+TV4Browser", u"An edit of the preset library could not be recorded.");
        // The instrument may have no history to record into; then there is nothing to drop.
        if (PM::UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
    }
}

void TV4BrowserController::SetPresetOrder(const TV4BrowserQueryResults& ordering) {
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    commands.push_back(std::make_unique<PresetOrderingUndoCommand>(library, ordering));
    Record(Translate("Set Preset Order"), std::move(commands));
}

// The undoable way needs a copy of the preset's file, and that copy must be taken before anything
// is deleted. The command takes over the copy and gets commit and notify to act on; this method
// itself does not delete the preset in that case.
void TV4BrowserController::DeletePreset(MV::DB::Item item, bool commit, bool notify) {
    if (!item.IsValid()) return;
    // No preset is current once its file is gone.
    if (item == GetCurrentItem()) SetCurrentItem({});
    std::optional<PresetLibrary::KeptPresetFile> kept = library.KeepPresetFile(item);
    if (!kept) {
        // Without a file of its own nothing could bring the preset back: no step is recorded.
        library.DeletePreset(item, commit, notify);
        return;
    }
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    commands.push_back(std::make_unique<DeletePresetUndoCommand>(library, item, std::move(*kept), commit, notify));
    Record(Translate("Delete Preset"), std::move(commands));
}

void TV4BrowserController::AssignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify) {
    // A batch of one: its only command is also the last, so commit and notify reach it unchanged.
    // The number in the pair is a filler, since the batch reads only the item.
    AssignTagToItems({{item, 0u}}, path, commit, notify);
}

void TV4BrowserController::UnassignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify) {
    UnassignTagFromItems({{item, 0u}}, path, commit, notify);
}

void TV4BrowserController::AssignTagToItems(const std::vector<std::pair<MV::DB::Item, std::uint32_t>>& items,
                                            const MV::DB::TagPath& path, bool commit, bool notify) {
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    // Only the last command commits and announces, so that a batch does both once.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // For three items with commit and notify both true, the commands get false, false, true.
        // An empty list makes no command at all, so nothing is committed or announced.
        const bool last = i + 1 == items.size();
        commands.push_back(std::make_unique<TagPresetUndoCommand>(library, items[i].first, path, true, last && commit,
                                                                  last && notify));
    }
    Record(Translate("Assign Tag: ") + path.GetLeaf(), std::move(commands));
}

void TV4BrowserController::UnassignTagFromItems(const std::vector<std::pair<MV::DB::Item, std::uint32_t>>& items,
                                                const MV::DB::TagPath& path, bool commit, bool notify) {
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The same rule as for assigning: only the final command carries commit and notify. The
        // false after the path is what makes the command take the tag away.
        const bool last = i + 1 == items.size();
        commands.push_back(std::make_unique<TagPresetUndoCommand>(library, items[i].first, path, false, last && commit,
                                                                  last && notify));
    }
    Record(Translate("Unassign Tag: ") + path.GetLeaf(), std::move(commands));
}

void TV4BrowserController::CollectTags(int kind, std::vector<std::u16string>& out) const {
    CollectTags({}, {}, 0, kind, out);
}

void TV4BrowserController::CollectTags(const std::u16string& root, int kind, std::vector<std::u16string>& out) const {
    CollectTags(root, {}, 1, kind, out);
}

void TV4BrowserController::CollectTags(const std::u16string& root, const std::u16string& first, int kind,
                                       std::vector<std::u16string>& out) const {
    CollectTags(root, first, 2, kind, out);
}

// The other overloads end here. Depth says how many of the two names are used: 0 lists the
// children of the kind's root, 1 those below root, 2 those below root and first. Names beyond the
// depth are ignored. The result replaces the content of out, but an unknown kind returns early and
// leaves out untouched.
void TV4BrowserController::CollectTags(const std::u16string& root, const std::u16string& first, unsigned depth,
                                       int kind, std::vector<std::u16string>& out) const {
    const std::u16string_view rootText = RootOfKind(kind);
    if (rootText.empty()) return;
    MV::DB::TagPath path;
    path.SetRoot(rootText);
    if (depth >= 1) path.SetFirstLevel(root);
    if (depth >= 2) path.SetSecondLevel(first);
    out = library.CollectChildTags(path);
}

// Levels are counted from 1. One unusable level rejects the whole path without a message, before
// either the library or the undo history is touched.
void TV4BrowserController::AddTag(const MV::DB::TagPath& path, bool undoable) {
    // A tab would split the level in the stored path text; an empty level would leave a hole in it.
    for (unsigned level = 1; level <= path.GetDepth(); ++level)
        if (CheckPresetName(path.GetLevel(level)) != PresetNameProblem::None) return;
    if (!undoable) {
        library.AddTag(path, true, true, true);
        return;
    }
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    commands.push_back(std::make_unique<TagHierarchyUndoCommand>(library, path, true, true, true));
    Record(Translate("Add Tag: ") + path.GetLeaf(), std::move(commands));
}

void TV4BrowserController::RemoveTag(const MV::DB::TagPath& path, bool undoable, bool commit, bool notify) {
    if (!undoable) {
        library.RemoveTag(path, true, true, true, true);
        return;
    }
    // The same command class as in AddTag; the false after the path turns it into a removal.
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    commands.push_back(std::make_unique<TagHierarchyUndoCommand>(library, path, false, commit, notify));
    Record(Translate("Remove Tag: ") + path.GetLeaf(), std::move(commands));
}

// Both paths must be exactly three levels deep, the third being the bank. A refusal gives -1,
// otherwise the library's own result is passed on. The rename goes straight to the library and
// records no undo step here.
int TV4BrowserController::RenameBank(const MV::DB::TagPath& oldPath, const MV::DB::TagPath& newPath) {
    if (oldPath.GetDepth() != 3 || newPath.GetDepth() != 3) return -1;
    // The bank's name is a tag level and is written into the presets' files: the same check as a preset's name.
    if (CheckPresetName(newPath.GetThirdLevel()) != PresetNameProblem::None) return -1;
    return library.RenameComponentPresetBank(oldPath, newPath);
}

// Saving.

std::u16string TV4BrowserController::MakeUnusedPresetName(const std::u16string& name) const {
    // Only names of rack presets count as taken; component presets are not looked at.
    return NextFreePresetName(name,
                              [&](const std::u16string& candidate) { return library.RackPresetNameExists(candidate); });
}

// Stores the rack under the name, then brings the item's texts, date and rating into line and
// makes it the current preset. The result is an invalid item when the name is refused, the user
// declines to overwrite or the store fails; in those cases the current preset and the modified
// mark stay as they were.
MV::DB::Item TV4BrowserController::SavePreset(const std::u16string& name, const std::u16string& author,
                                              const std::u16string& comment, int rating,
                                              const std::u16string& modificationDate,
                                              const std::optional<std::vector<MV::DB::TagPath>>& tags) {
    // Shows the reason and hands back an invalid item, so that a check can report and leave in one
    // statement.
    const auto refuse = [&](std::u16string text) {
        Tell({"PresetNotSavedDialog", BrowserQuestion::kButtonsOk, std::move(text), Translate("Preset not saved!")});
        return MV::DB::Item{};
    };
    // The library is asked about the name only after the general check has passed, so the user is
    // told the first problem found.
    PresetNameProblem problem = CheckPresetName(name);
    if (problem == PresetNameProblem::None && !library.IsUsablePresetName(name)) problem = PresetNameProblem::Reserved;
    if (problem != PresetNameProblem::None) return refuse(DescribePresetNameProblem(problem));

    MV::DB::Item item;
    if (library.RackPresetNameExists(name)) {
        const std::int32_t answer = Ask({"AskIfRackPresetOverwrite", BrowserQuestion::kButtonsYesNo,
                                         Translate("Overwrite preset?"), Translate("Preset already exists!")});
        // Anything but a yes ends the save silently. That includes a question that could not be
        // shown: without an editor to ask in, an existing preset is not overwritten unless a
        // remembered yes comes back.
        if (!BrowserQuestion::IsYes(answer)) return {};
        item = library.SaveRackToPreset(library.FindRackPreset(name));
    } else {
        // A new preset is created directly under the first tag. The pointer is null when there are
        // no tags, and it points into the caller's list, so it is good for this call only.
        const MV::DB::TagPath* path = tags && !tags->empty() ? &tags->front() : nullptr;
        item = library.SaveRackAsNewPreset(name, path);
    }
    if (!item.IsValid()) {
        std::u16string text = u"The preset \"" + name + u"\" could not be saved.";
        if (const std::u16string why = library.GetLastError(); !why.empty()) text += u"\n" + why;
        return refuse(std::move(text));
    }
    if (tags)
        for (std::size_t i = 1; i < tags->size(); ++i)
            library.AssignTag(item, (*tags)[i], false, false, false, -1);
    // The item follows what was saved, also when it was there before.
    library.SetItemAttribute(item, kAuthor, author, false, false);
    library.SetItemAttribute(item, kComment, comment, false, false);
    library.SetModificationDate(item, modificationDate);
    // This must follow the attribute changes above, because the file is written from the item. The
    // sound itself is stored by now, so a failure is only reported and the remaining steps still
    // run.
    if (!library.SaveItemAttributesToFile(item))
        (void)refuse(u"The details of \"" + name + u"\" were not written into its sound file.");
    library.SetPresetRating(item, rating, true);
    library.TakeSoundInfoFromItem(item);
    instrument.ClearModified();
    // The current item is set before the signal goes out, so a handler that asks for the current
    // preset already gets the saved one.
    SetCurrentItem(item);
    PresetChanged.Emit(item);
    return item;
}

// Acts only while a tag path is active and the item has no order number under it. It then numbers
// the whole shown list, not just this item, and does not commit.
void TV4BrowserController::StoreResultOrderIfUnplaced(MV::DB::Item item) {
    const MV::DB::TagPath path = GetActiveTagPath();
    if (path.GetDepth() > 0 && !library.GetOrderNumber(item, path.ToText())) StoreResultOrder(path, false);
}

void TV4BrowserController::UpdateCurrentPresetItem() {
    const MV::DB::Item current = GetCurrentItem();
    if (!current.IsValid()) return;
    // The library may answer with a different item than the one passed in, so everything below
    // works with the returned one. On failure the current item and the modified mark are left
    // alone, and the unsaved changes still show as such.
    const MV::DB::Item stored = library.SaveRackToPreset(current);
    if (!stored.IsValid()) {
        std::u16string name;
        (void)library.GetItemString(current, kName, name);
        Tell({"PresetNotSavedDialog", BrowserQuestion::kButtonsOk,
              u"The preset \"" + name + u"\" could not be written to its sound file.", Translate("Preset not saved!")});
        return;
    }
    // The row has to be moved only when the item changed, and the view may be used only on the GUI
    // thread while an editor is open.
    if (stored != current && view != nullptr && !OnWorker()) view->SelectResult(stored, true, true);
    SetCurrentItem(stored);
    instrument.ClearModified();
}

void TV4BrowserController::SaveCurrentPreset() {
    const MV::DB::Item current = GetCurrentItem();
    if (!current.IsValid()) return;
    // The order is stored before the save, since the save can replace the item that the shown list
    // refers to.
    if (library.IsTV3RackPreset(current)) StoreResultOrderIfUnplaced(current);
    UpdateCurrentPresetItem();
}

// Gives the renamed item, or an invalid one when nothing was renamed. An invalid item, a TV3
// preset and an unchanged name are turned down silently; a bad, reserved or taken name is
// explained in a message. Unlike SavePreset, a taken name is refused outright with no offer to
// overwrite.
MV::DB::Item TV4BrowserController::RenamePreset(MV::DB::Item item, const std::u16string& newName, bool flag) {
    if (!item.IsValid() || library.IsTV3RackPreset(item)) return {};
    std::u16string oldName;
    (void)library.GetItemString(item, kName, oldName);
    if (newName == oldName) return {};
    PresetNameProblem problem = CheckPresetName(newName);
    if (problem == PresetNameProblem::None && !library.IsUsablePresetName(newName))
        problem = PresetNameProblem::Reserved;
    if (problem == PresetNameProblem::None && library.RackPresetNameExists(newName)) problem = PresetNameProblem::Taken;
    if (problem != PresetNameProblem::None) {
        Tell({"PresetNameDialog", BrowserQuestion::kButtonsOk, DescribePresetNameProblem(problem),
              Translate("Preset not renamed!")});
        return {};
    }
    StoreResultOrderIfUnplaced(item);
    const MV::DB::Item renamed = library.RenamePreset(item, newName, flag);
    // The rename may yield another item, so the current one has to follow, but only if it was the
    // preset being renamed.
    if (renamed.IsValid() && item == GetCurrentItem()) SetCurrentItem(renamed);
    return renamed;
}

// Starts an unsaved preset: no item is current and nothing is stored in the library. The
// instrument only receives a free name to show.
void TV4BrowserController::NewPreset() {
    const std::u16string name = MakeUnusedPresetName(u"New Preset");
    {
        // The lock covers just this assignment. It is released before the instrument is called and
        // the signals are raised, so their handlers do not run with it held.
        std::lock_guard hold(stateLock);
        currentItem = MV::DB::Item{};
    }
    // Author, comment and vendor stay empty, which clears the texts of the preset that was current
    // before.
    PresetMetadata metadata;
    metadata.name = name;
    instrument.SetPresetMetadata(metadata);
    UpdateShownNumber();
    ResultsChanged.Emit();
    NewPresetStarted.Emit();
}

// The library's entry is changed first and stays changed even when the result is false, which
// means only that the sound file could not be written. A TV3 preset keeps the text in the library
// alone and counts as a success.
bool TV4BrowserController::SetItemAuthor(MV::DB::Item item, const std::u16string& text) {
    library.SetItemAttribute(item, kAuthor, text, true, true);
    return library.IsTV3RackPreset(item) || library.SaveItemAttributesToFile(item);
}

// Follows the same rule as the author: false speaks of the file, not of the library's entry.
bool TV4BrowserController::SetItemComment(MV::DB::Item item, const std::u16string& text) {
    library.SetItemAttribute(item, kComment, text, true, true);
    return library.IsTV3RackPreset(item) || library.SaveItemAttributesToFile(item);
}

} // namespace MV::TAV::GUI
