/*
 * Shows the tags as three linked lists, where each lower list holds the children of the rows
 * selected in the list above. A selection change runs downward: the root refills the first level,
 * that refills the second, and tagSelectionChanged is emitted at the end. Child rows refer to
 * their parents by row index, so a list must be filled, and its selection set, before the list
 * below is filled. A drag borrows the same lists to preview the children of hovered rows, so the
 * selection is remembered beforehand and restored afterwards. Creating, deleting and assigning go
 * through the controller, then the lists are rebuilt by ReloadTags.
 */
#include "browser/tagbrowser/TV4BrowserTagSubForm.h"

#include "browser/controller/PresetNames.h"
#include "browser/controller/TV4BrowserController.h"
#include "browser/tagbrowser/PanelHeight.h"
#include "browser/tagbrowser/TV4TagListControl.h"
#include "mgl/src/Forms/Form.h"

#include <algorithm>
#include <tuple>

namespace MV::TAV::GUI {

namespace {

constexpr int kRackPresets = 1;
// Rows the minimum height keeps in view.
constexpr std::int32_t kMinimumRows = 3;

// Whether path lies at or below parent: moving a preset there must not take the parent away.
[[nodiscard]] bool IsAtOrBelow(const MV::DB::TagPath& path, const MV::DB::TagPath& parent) {
    // A shallower path cannot lie below parent, and the loop compares just the levels parent has.
    // With parent Bass/Warm, the paths Bass/Warm and Bass/Warm/Soft pass, while Bass (depth 1 < 2)
    // and Bass/Cold (level 2 differs) do not.
    if (path.GetRoot() != parent.GetRoot() || path.GetDepth() < parent.GetDepth()) return false;
    for (unsigned level = 1; level <= parent.GetDepth(); ++level)
        if (path.GetLevel(level) != parent.GetLevel(level)) return false;
    return true;
}

// The selected rows of a list, in row order.
[[nodiscard]] std::vector<std::int32_t> SelectedRows(const TV4BrowserTagList& list) {
    // Returned by value, so a caller can refill other lists while walking it. The ascending order
    // also decides the order in which the children of several parents are appended below.
    std::vector<std::int32_t> rows;
    for (std::int32_t row = 0; row < list.GetTagCount(); ++row)
        if (list.IsTagRowSelected(row)) rows.push_back(row);
    return rows;
}

} // namespace

TV4BrowserTagSubForm::TV4BrowserTagSubForm() {
    SetFormId(kFormId);
}

// Drop targets, the drag source and the paths for creating and removing all start from this root,
// which lets IsAtOrBelow compare a target with its source.
MV::DB::TagPath TV4BrowserTagSubForm::RackPath() {
    MV::DB::TagPath path;
    path.SetRoot(MV::DB::kRackPresetRoot);
    return path;
}

// The base class goes first, as the embedded form is asked for right after it. A control that is
// missing or of another type leaves its pointer null through dynamic_cast, which is why the
// methods below test the lists before using them.
void TV4BrowserTagSubForm::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* own = GetEmbeddedForm();
    if (own == nullptr) return;
    rootLevelList = dynamic_cast<TV4BrowserTagList*>(own->GetControl(kRootLevelList));
    firstLevelList = dynamic_cast<TV4BrowserTagList*>(own->GetControl(kFirstLevelList));
    secondLevelList = dynamic_cast<TV4BrowserTagList*>(own->GetControl(kSecondLevelList));
}

// Drops every listener of both signals, so whoever still wants them after the panel is attached
// again has to connect again.
void TV4BrowserTagSubForm::DetachFromForm() {
    MGL::SubFormControl::DetachFromForm();
    queryResultsReady.DisconnectAll();
    tagSelectionChanged.DisconnectAll();
}

TV4BrowserTagList* TV4BrowserTagSubForm::GetList(int level) const {
    switch (level) {
    case 0:
        return rootLevelList;
    case 1:
        return firstLevelList;
    case 2:
        return secondLevelList;
    default:
        return nullptr;
    }
}

// Installs hooks just on the lists SetForm has already found, so it has to run after SetForm; a
// list that is null here is skipped. The lambdas capture this and their level by value, so one set
// of handlers serves the three lists and the panel must outlive the hooks.
void TV4BrowserTagSubForm::SetController(TV4BrowserController* c) {
    controller = c;
    for (int level = 0; level < kLevelCount; ++level) {
        TV4BrowserTagList* list = GetList(level);
        if (list == nullptr) continue;
        // A change in the root list reaches listeners by way of FillFirstLevel, FillSecondLevel
        // and then the signal; a change in the first level joins that chain one step later. The
        // second level has nothing below it to refill, so it only notifies.
        if (level == 0)
            list->SetSelectionChangedHook([this] { FillFirstLevel(-1, true); });
        else if (level == 1)
            list->SetSelectionChangedHook([this] { FillSecondLevel(-1, true); });
        else
            list->SetSelectionChangedHook([this] { NotifyActiveTagPathChanged(); });
        // Hovering a row during a drag shows its children; the second level has none to show.
        if (level < 2) list->SetDropTargetRowHook([this, level](std::int32_t row) { OnDropTargetRow(level, row); });
        list->SetAssignItemHook(
            [this, level](MV::DB::Item item, const std::u16string& name, AssignTagOperation operation) {
                AssignDroppedItem(level, item, name, operation);
            });
        list->SetAssignItemsHook(
            [this, level](const TV4BrowserTagList::Rows& items, const std::u16string& name,
                          AssignTagOperation operation) { AssignDroppedItems(level, items, name, operation); });
        list->SetCreateTagHook([this, level](const std::u16string& name) { return CreateTagAtLevel(level, name); });
        list->SetRemoveTagHook([this, level](const std::u16string& name, bool commit, bool notify) {
            return RemoveTagAtLevel(level, name, commit, notify);
        });
        list->SetMayCreateTagHook([this, level] { return CanCreateTag(level); });
        list->SetMayDeleteTagsHook([this, level] { return CanDeleteTags(level); });
        list->SetMayMoveHook([this] { return IsDraggingFromTag(); });
        // A refused name is just reported, so the answer AskUser gives back is dropped on purpose.
        list->SetMessageHook([this](const BrowserQuestion& message) {
            if (controller != nullptr) (void)controller->AskUser(message);
        });
    }
}

// One hook is enough for the three lists because each list passes itself as the first argument. As
// in SetController, lists not yet found are skipped.
void TV4BrowserTagSubForm::SetContextMenuHook(const std::function<void(TV4BrowserTagList&, GP::Point)>& hook) {
    for (int level = 0; level < kLevelCount; ++level)
        if (TV4BrowserTagList* list = GetList(level)) list->SetContextMenuHook(hook);
}

// Measured on the root list's rows: a row height of 16 gives 3 * 16 = 48. Before the lists exist,
// the list control's default row height stands in.
std::int32_t TV4BrowserTagSubForm::GetMinimumHeight() const {
    const TV4TagListControl* list = rootLevelList != nullptr ? rootLevelList->GetTagList() : nullptr;
    return kMinimumRows *
           (list != nullptr ? list->GetDefaultRowHeight() : MGL::DETAIL::ListControlBase::kDefaultRowHeight);
}

// Only the height bottom - top matters here: 40 and 240 give 200, and a result below 1 changes
// nothing. The lists live in the embedded form's own coordinates, so they start at 0 rather than
// at top.
void TV4BrowserTagSubForm::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    const std::int32_t h = bottom - top;
    if (h < 1) return;
    SetPanelHeight(*this, h);
    for (int level = 0; level < kLevelCount; ++level) {
        TV4BrowserTagList* list = GetList(level);
        if (list == nullptr) continue;
        if (list->GetBounds().top != 0) {
            GP::Rect r = list->GetBounds();
            // Moves the list to the top without resizing it: a top of 10 and a bottom of 210
            // become 0 and 200. Height() is read from the old rectangle before the assignment
            // takes effect; the new height follows in the call below.
            r = {r.left, 0, r.right, r.Height()};
            list->SetBounds(r);
        }
        list->SetVerticalExtent(0, h);
    }
}

// Filling the levels.

void TV4BrowserTagSubForm::FillTagList(TV4BrowserTagList& list, const std::vector<std::u16string>& tags,
                                       std::int32_t parentRow, bool append) {
    // Appending keeps the present rows and writes after them: with 2 rows and 3 tags the list
    // grows to 5, and rows 2 to 4 are written. Without append, row stays 0 and the list is sized
    // to the new tags alone. All tags of one call share parentRow, so a caller with several
    // parents makes one call for each.
    const auto n = static_cast<std::int32_t>(tags.size());
    std::int32_t row = 0;
    if (append) {
        row = list.GetTagCount();
        list.SetTagCount(row + n, 1, true);
    } else {
        list.SetTagCount(n, 1, false);
    }
    for (const std::u16string& tag : tags)
        list.SetTagRow(row++, 0, tag, parentRow);
}

// Works in two phases. The names are gathered first, while the parent indices still match the old
// rows; then the levels are rebuilt from the top, each one selected again before the next is
// filled from that selection. A selected tag that no longer exists simply finds no match and drops
// out.
void TV4BrowserTagSubForm::ReloadTags(bool notify) {
    if (rootLevelList == nullptr || firstLevelList == nullptr || secondLevelList == nullptr) return;
    // Rows are rebuilt, and their parent indices with them: the selection is carried over by name.
    std::vector<std::u16string> roots;
    // The names of the levels above belong to the key, since the same name can occur under several
    // parents. If Warm was selected under Bass only, Warm under Lead must not come back selected.
    std::vector<std::pair<std::u16string, std::u16string>> firsts;
    std::vector<std::tuple<std::u16string, std::u16string, std::u16string>> seconds;
    for (std::int32_t row : SelectedRows(*rootLevelList))
        roots.push_back(rootLevelList->GetTagName(row));
    for (std::int32_t row : SelectedRows(*firstLevelList))
        firsts.emplace_back(rootLevelList->GetTagName(firstLevelList->GetParentRow(row)),
                            firstLevelList->GetTagName(row));
    for (std::int32_t row : SelectedRows(*secondLevelList)) {
        const std::int32_t parent = secondLevelList->GetParentRow(row);
        seconds.emplace_back(rootLevelList->GetTagName(firstLevelList->GetParentRow(parent)),
                             firstLevelList->GetTagName(parent), secondLevelList->GetTagName(row));
    }

    std::vector<std::u16string> tags;
    if (controller != nullptr) controller->CollectTags(kRackPresets, tags);
    FillTagList(*rootLevelList, tags, -1, false);
    // Selected without notifying: the selection hook would otherwise fill the lower levels and
    // emit the signal while the rebuild is half done.
    for (std::int32_t row = 0; row < rootLevelList->GetTagCount(); ++row)
        if (std::ranges::find(roots, rootLevelList->GetTagName(row)) != roots.end())
            rootLevelList->SetTagSelected(row, true, false);
    FillFirstLevel(-1, false);
    for (std::int32_t row = 0; row < firstLevelList->GetTagCount(); ++row) {
        const std::pair key{rootLevelList->GetTagName(firstLevelList->GetParentRow(row)),
                            firstLevelList->GetTagName(row)};
        if (std::ranges::find(firsts, key) != firsts.end()) firstLevelList->SetTagSelected(row, true, false);
    }
    // Needed although FillFirstLevel has already run the second level's fill: the first level had
    // no selected rows at that moment, so its children can only be collected now.
    FillSecondLevel(-1, false);
    for (std::int32_t row = 0; row < secondLevelList->GetTagCount(); ++row) {
        const std::int32_t parent = secondLevelList->GetParentRow(row);
        const std::tuple key{rootLevelList->GetTagName(firstLevelList->GetParentRow(parent)),
                             firstLevelList->GetTagName(parent), secondLevelList->GetTagName(row)};
        if (std::ranges::find(seconds, key) != seconds.end()) secondLevelList->SetTagSelected(row, true, false);
    }
    if (notify) tagSelectionChanged.Emit();
}

// With a row number it previews that one row's children for a drag, without touching the second
// level or notifying. With -1 it collects the children of every selected root row and passes
// notify on to FillSecondLevel.
void TV4BrowserTagSubForm::FillFirstLevel(std::int32_t row, bool notify) {
    if (rootLevelList == nullptr || firstLevelList == nullptr || controller == nullptr) return;
    firstLevelList->ClearTags();
    std::vector<std::u16string> tags;
    if (row != -1) {
        controller->CollectTags(rootLevelList->GetTagName(row), kRackPresets, tags);
        FillTagList(*firstLevelList, tags, row, true);
        return;
    }
    // An empty hierarchy leaves the second level as it is and tells nobody.
    if (rootLevelList->GetTagCount() == 0) return;
    // Each block of children carries its own root row as parent. If roots 0 and 2 are selected
    // with two children and one child, the first level gets rows 0 and 1 with parent 0 and row 2
    // with parent 2.
    for (std::int32_t parent : SelectedRows(*rootLevelList)) {
        tags.clear();
        controller->CollectTags(rootLevelList->GetTagName(parent), kRackPresets, tags);
        FillTagList(*firstLevelList, tags, parent, true);
    }
    FillSecondLevel(-1, notify);
}

// Follows the same two modes as FillFirstLevel: a row number previews one row silently, -1 uses
// the selection and may notify. Since the fill always appends, the list is cleared first.
void TV4BrowserTagSubForm::FillSecondLevel(std::int32_t row, bool notify) {
    if (rootLevelList == nullptr || firstLevelList == nullptr || secondLevelList == nullptr || controller == nullptr)
        return;
    secondLevelList->ClearTags();
    // The root name is needed to collect the tags, so a first-level row without a parent
    // contributes none. The rows added store firstRow, an index into the first-level list and not
    // into the root list.
    const auto fill = [&](std::int32_t firstRow) {
        const std::int32_t parent = firstLevelList->GetParentRow(firstRow);
        if (parent == -1) return;
        std::vector<std::u16string> tags;
        controller->CollectTags(rootLevelList->GetTagName(parent), firstLevelList->GetTagName(firstRow), kRackPresets,
                                tags);
        FillTagList(*secondLevelList, tags, firstRow, true);
    };
    if (row != -1) {
        fill(row);
        return;
    }
    for (std::int32_t selected : SelectedRows(*firstLevelList))
        fill(selected);
    if (notify) tagSelectionChanged.Emit();
}

// Depths outside 1 to 3 are ignored. While changingTags is set, the method making the change does
// the reload itself.
void TV4BrowserTagSubForm::OnTagHierarchyChanged(int depth) {
    // The rows of every level hang on the levels above them, so any level's change rebuilds from the root. A change
    // made here rebuilds once it is complete.
    if (depth >= 1 && depth <= 3 && !changingTags) ReloadTags(true);
}

// The selection must go before the reload, because ReloadTags would otherwise carry it over by
// name.
void TV4BrowserTagSubForm::ClearRootSelection(bool notify) {
    if (rootLevelList == nullptr) return;
    rootLevelList->DeselectAllTags();
    ReloadTags(notify);
    FillFirstLevel(-1, notify);
}

// Walks down level by level, because a name can be selected only after its list has been filled
// from the level above. The fills on the way pass false and just the last step asks for a
// notification, so listeners are not shown a partly selected path. A path without levels clears
// the selection.
void TV4BrowserTagSubForm::SelectTagPath(const MV::DB::TagPath& path) {
    if (rootLevelList == nullptr || firstLevelList == nullptr || secondLevelList == nullptr) return;
    rootLevelList->DeselectAllTags();
    firstLevelList->DeselectAllTags();
    secondLevelList->DeselectAllTags();
    if (path.GetDepth() == 0) {
        tagSelectionChanged.Emit();
        return;
    }
    rootLevelList->SelectTagsNamed(path.GetFirstLevel(), true);
    if (path.GetDepth() == 1) {
        FillFirstLevel(-1, true);
        return;
    }
    FillFirstLevel(-1, false);
    firstLevelList->SelectTagsNamed(path.GetSecondLevel(), true);
    if (path.GetDepth() == 2) {
        FillSecondLevel(-1, true);
        return;
    }
    FillSecondLevel(-1, false);
    secondLevelList->SelectTagsNamed(path.GetThirdLevel(), true);
    tagSelectionChanged.Emit();
}

// Paths.

std::u16string TV4BrowserTagSubForm::GetTagPathText(int level, std::int32_t row) const {
    if (rootLevelList == nullptr || firstLevelList == nullptr || secondLevelList == nullptr) return {};
    const std::u16string tab(MV::DB::kTagLevelSeparator);
    switch (level) {
    case 0:
        return rootLevelList->GetTagName(row);
    case 1: {
        const std::int32_t parent = firstLevelList->GetParentRow(row);
        if (parent == -1) return {};
        return rootLevelList->GetTagName(parent) + tab + firstLevelList->GetTagName(row);
    }
    case 2: {
        const std::int32_t parent = secondLevelList->GetParentRow(row);
        if (parent == -1) return {};
        const std::int32_t grandParent = firstLevelList->GetParentRow(parent);
        if (grandParent == -1) return {};
        return rootLevelList->GetTagName(grandParent) + tab + firstLevelList->GetTagName(parent) + tab +
               secondLevelList->GetTagName(row);
    }
    default:
        return {};
    }
}

// depth counts from 1 here, while list levels count from 0. It climbs from the deepest level,
// turning row into the parent's row each time: at depth 3, row 4 with parent 2, whose own parent
// is 0, takes the names from second-level row 4, first-level row 2 and root row 0. The path's root
// is left to the caller.
void TV4BrowserTagSubForm::FillTagPath(unsigned depth, std::int32_t row, MV::DB::TagPath& path) const {
    if (depth >= 3) {
        path.SetThirdLevel(secondLevelList->GetTagName(row));
        row = secondLevelList->GetParentRow(row);
    }
    if (depth >= 2) {
        path.SetSecondLevel(firstLevelList->GetTagName(row));
        row = firstLevelList->GetParentRow(row);
    }
    if (depth >= 1) path.SetFirstLevel(rootLevelList->GetTagName(row));
}

// Leaves path untouched when the root list gives no selected name, so a caller reusing a path must
// clear it first, as RememberTagSelection does. Otherwise the path ends at the last level that
// gives a name without a gap above it.
void TV4BrowserTagSubForm::GetActiveTagPath(MV::DB::TagPath& path) const {
    if (rootLevelList == nullptr || firstLevelList == nullptr || secondLevelList == nullptr) return;
    const std::optional<std::u16string> root = rootLevelList->GetSelectedTagName();
    if (!root) return;
    path = RackPath();
    path.SetFirstLevel(*root);
    const std::optional<std::u16string> first = firstLevelList->GetSelectedTagName();
    if (!first) return;
    path.SetSecondLevel(*first);
    if (const std::optional<std::u16string> second = secondLevelList->GetSelectedTagName()) path.SetThirdLevel(*second);
}

bool TV4BrowserTagSubForm::IsTagSelected() const {
    return rootLevelList != nullptr && rootLevelList->GetSelectedTagCount() == 1;
}

void TV4BrowserTagSubForm::CollectSelectedTagPaths(std::deque<MV::DB::TagPath>& paths,
                                                   const std::u16string& prefix) const {
    for (int level = 0; level < kLevelCount; ++level) {
        const TV4BrowserTagList* list = GetList(level);
        if (list == nullptr) continue;
        // Each selected row adds a path of its own, so selecting Bass and its child Warm gives
        // both Bass and Bass/Warm. Paths are appended to whatever the caller's deque already
        // holds.
        for (std::int32_t row : SelectedRows(*list)) {
            MV::DB::TagPath path;
            FillTagPath(static_cast<unsigned>(level + 1), row, path);
            path.SetRoot(prefix);
            paths.push_back(std::move(path));
        }
    }
}

// A drag of presets over the lists.

void TV4BrowserTagSubForm::RememberTagSelection() {
    for (int level = 0; level < kLevelCount; ++level) {
        savedSelection[static_cast<std::size_t>(level)].clear();
        if (const TV4BrowserTagList* list = GetList(level))
            for (std::int32_t row : SelectedRows(*list))
                savedSelection[static_cast<std::size_t>(level)].push_back(static_cast<std::uint32_t>(row));
    }
    dragSourcePath.Clear();
    GetActiveTagPath(dragSourcePath);
}

// Undoes the previews of a drag. Saved row numbers mean something only once a list holds the same
// rows as before, so each level is selected before the next is refilled from it. It also forgets
// the drag source, so a drop has to be handled before this runs.
void TV4BrowserTagSubForm::RestoreTagSelection() {
    if (rootLevelList == nullptr || firstLevelList == nullptr || secondLevelList == nullptr) return;
    const auto select = [this](int level) {
        for (std::uint32_t row : savedSelection[static_cast<std::size_t>(level)])
            GetList(level)->SetTagSelected(static_cast<std::int32_t>(row), true, false);
    };
    rootLevelList->DeselectAllTags();
    select(0);
    FillFirstLevel(-1, false);
    select(1);
    FillSecondLevel(-1, false);
    select(2);
    for (int level = 0; level < kLevelCount; ++level)
        GetList(level)->HideDropMarker();
    dragSourcePath.Clear();
    tagSelectionChanged.Emit();
}

void TV4BrowserTagSubForm::OnDropTargetRow(int level, std::int32_t row) {
    if (firstLevelList == nullptr || secondLevelList == nullptr) return;
    // The rows below now belong to the hovered tag, so markers there would point at rows that are
    // gone. Hovering a root row also empties the second level, whose parent indices refer to the
    // replaced first level. A row of -1 makes the fill methods go back to the selection.
    if (level == 0) {
        FillFirstLevel(row, true);
        firstLevelList->HideDropMarker();
        secondLevelList->ClearTags();
    } else if (level == 1) {
        FillSecondLevel(row, true);
    } else {
        return;
    }
    secondLevelList->HideDropMarker();
}

// During a drag the parents come from the hovered rows and not from the selection, so they are
// found through the marker's row. That row is -1 once the marker is hidden, so the list dropped on
// must still show its marker here. An unknown parent gives an empty path, which the depth test in
// AssignDroppedItems turns away.
MV::DB::TagPath TV4BrowserTagSubForm::DropTarget(int level, const std::u16string& name) const {
    MV::DB::TagPath target = RackPath();
    if (level == 0) {
        target.SetFirstLevel(name);
        return target;
    }
    if (level == 1) {
        const std::int32_t parent = firstLevelList->GetParentRow(firstLevelList->GetDropMarkerRow());
        rootLevelList->HideDropMarker();
        if (parent == -1) return {};
        target.SetFirstLevel(rootLevelList->GetTagName(parent));
        target.SetSecondLevel(name);
        return target;
    }
    const std::int32_t parent = secondLevelList->GetParentRow(secondLevelList->GetDropMarkerRow());
    const std::int32_t grandParent = firstLevelList->GetParentRow(parent);
    rootLevelList->HideDropMarker();
    firstLevelList->HideDropMarker();
    if (parent == -1 || grandParent == -1) return {};
    target.SetLevels(target.GetRoot(), rootLevelList->GetTagName(grandParent), firstLevelList->GetTagName(parent),
                     name);
    return target;
}

void TV4BrowserTagSubForm::AssignDroppedItem(int level, MV::DB::Item item, const std::u16string& name,
                                             AssignTagOperation operation) {
    // A list of one takes the single-preset branch, which reads just the item, so the 0 beside it
    // has no effect.
    AssignDroppedItems(level, {{item, 0u}}, name, operation);
}

void TV4BrowserTagSubForm::AssignDroppedItems(int level, const TV4BrowserTagList::Rows& items,
                                              const std::u16string& name, AssignTagOperation operation) {
    // The new tag is assigned before the source is taken away, and ReloadTags comes last so that
    // the lists show the result of both steps.
    const MV::DB::TagPath target = DropTarget(level, name);
    if (controller == nullptr || target.GetDepth() == 0 || items.empty()) return;
    const bool single = items.size() == 1;
    if (single)
        controller->AssignTag(items.front().first, target, true, true);
    else
        controller->AssignTagToItems(items, target, true, true);
    // Taking the source tag away would take the target with it when the target lies at or below the source, since a
    // tag leaves a preset with every tag below it: the preset then stays where it was dropped.
    if (operation == AssignTagOperation::Move && IsDraggingFromTag() && !IsAtOrBelow(target, dragSourcePath)) {
        if (single)
            controller->UnassignTag(items.front().first, dragSourcePath, true, true);
        else
            controller->UnassignTagFromItems(items, dragSourcePath, true, true);
    }
    ReloadTags(true);
}

// Tags.

std::optional<MV::DB::TagPath> TV4BrowserTagSubForm::PathBelowSelection(int level, const std::u16string& name,
                                                                        bool rootOfFirstLevelRow) const {
    // Builds the path of a tag called name below the selected tags, or nothing when a parent is
    // missing. Creating passes true and takes a second-level tag's root from the selected
    // first-level row; removing passes false and takes the root list's own selected name.
    MV::DB::TagPath path = RackPath();
    const std::optional<std::u16string> root = rootLevelList->GetSelectedTagName();
    switch (level) {
    case 0:
        path.SetFirstLevel(name);
        return path;
    case 1:
        if (!root) return std::nullopt;
        path.SetFirstLevel(*root);
        path.SetSecondLevel(name);
        return path;
    case 2: {
        const std::optional<std::u16string> first = firstLevelList->GetSelectedTagName();
        if (!first) return std::nullopt;
        // CanCreateTag asks for one selected first-level row but sets no limit on the roots. With
        // Bass and Lead both selected and Warm chosen under Lead, the row's parent index settles
        // that the new tag goes to Lead/Warm.
        const std::int32_t parent = firstLevelList->GetParentRow(firstLevelList->GetFirstSelectedRow());
        if (rootOfFirstLevelRow ? parent == -1 : !root) return std::nullopt;
        path.SetLevels(path.GetRoot(), rootOfFirstLevelRow ? rootLevelList->GetTagName(parent) : *root, *first, name);
        return path;
    }
    default:
        return std::nullopt;
    }
}

// False means nothing was created: there is no controller, the name was refused or no parent is
// selected. The guard's scope covers the controller call, so the hierarchy change it causes does
// not trigger a second rebuild beside the one below.
bool TV4BrowserTagSubForm::CreateTagAtLevel(int level, const std::u16string& name) {
    if (controller == nullptr || CheckPresetName(name) != PresetNameProblem::None) return false;
    const std::optional<MV::DB::TagPath> path = PathBelowSelection(level, name, true);
    if (!path) return false;
    {
        const ChangingTags changing(*this);
        controller->AddTag(*path, true);
    }
    ReloadTags(true);
    return true;
}

bool TV4BrowserTagSubForm::RemoveTagAtLevel(int level, const std::u16string& name, bool commit, bool notify) {
    if (controller == nullptr) return false;
    const std::optional<MV::DB::TagPath> path = PathBelowSelection(level, name, false);
    if (!path) return false;
    {
        const ChangingTags changing(*this);
        controller->RemoveTag(*path, true, commit, notify);
    }
    // DeleteSelectedTags calls this once for each selected tag and notifies only on the last.
    // Reloading earlier would rebuild the rows and selection while the list is still working
    // through them.
    if (notify) ReloadTags(true);
    return true;
}

bool TV4BrowserTagSubForm::CanCreateTag(int level) const {
    switch (level) {
    case 0:
        return true;
    // Exactly one selected parent is required, as a new tag needs one definite place; a root tag
    // has no parent and may be created at any time.
    case 1:
        return rootLevelList != nullptr && rootLevelList->GetSelectedTagCount() == 1;
    case 2:
        return firstLevelList != nullptr && firstLevelList->GetSelectedTagCount() == 1;
    default:
        return false;
    }
}

// Unlike creating, deleting accepts several selected rows, since the list asks for their removal
// one by one.
bool TV4BrowserTagSubForm::CanDeleteTags(int level) const {
    const TV4BrowserTagList* list = GetList(level);
    return list != nullptr && list->GetSelectedTagCount() > 0;
}

} // namespace MV::TAV::GUI
