/*
 * Presents the header, the row list and the drop marker of an embedded form as one control. Events
 * of the list come out as this class's own signals, while calls from the owners go down to the
 * list and have no effect, or an empty answer, when there is none. A refill runs in a fixed order:
 * RememberSelection, SetResultCount, AppendResult for the items, RestoreSelection, Refresh. The
 * selection crosses a refill or a sort by item, because list positions change. During a drag,
 * lastDragRow carries the row last hovered over to the drop that follows.
 */
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"

#include "browser/controller/TV4BrowserController.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Forms/Form.h"
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/clipboard/Clipboard.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include <algorithm>

namespace MV::TAV::GUI {
namespace {

// Rows of room the list keeps at the smallest.
constexpr std::int32_t kMinimumRows = 3;
// Space between the header's bottom and the list, and below the list.
constexpr std::int32_t kListGap = 5;
// The marker line sits this far right of the point it is shown at.
constexpr std::int32_t kMarkerInset = 5;

} // namespace

void TV4BrowserResultsSubForm::SetForm(MGL::Form* form) {
    SubFormControl::SetForm(form);
    MGL::Form* embedded = GetEmbeddedForm();
    if (embedded == nullptr) return;
    header = dynamic_cast<TV4ListHeaderControl*>(embedded->GetControl(kHeader));
    resultList = dynamic_cast<TV4CustomListControl*>(embedded->GetControl(kResultList));
    dropMarker = embedded->GetControl(kDropMarker);
    if (header != nullptr)
        sortConnection = header->SortChanged.Connect(
            [this](ListHeaderItem column, std::uint32_t direction) { SortBy(column, direction); });
    if (resultList != nullptr) {
        resultList->AddListener(this);
        resultList->SetScrollToSelection(true);
        resultList->SetNameEditor(dynamic_cast<MGL::TextEditControl*>(embedded->GetControl(kNameEditor)));
        // The key value holds the key in the KeyMask bits and the modifiers in the rest; HandleKey
        // gets the two apart. The lambda captures this, which is why DetachFromForm resets the
        // handler.
        resultList->keyHandler = [this](std::uint32_t key) {
            return HandleKey(key & UIA::Key::KeyMask, key & ~UIA::Key::KeyMask);
        };
        activatedConnection = resultList->itemActivated.Connect(
            [this](MV::DB::Item item, std::uint32_t modifiers) { itemActivated.Emit(item, modifiers); });
        selectedConnection = resultList->itemSelected.Connect([this](MV::DB::Item item) { itemSelected.Emit(item); });
        ratedConnection = resultList->ratingChanged.Connect(
            [this](MV::DB::Item item, std::int32_t rating) { ratingChanged.Emit(item, rating); });
        renamedConnection = resultList->renameRequested.Connect(
            [this](MV::DB::Item item, const std::u16string& name) { itemRenamed.Emit(item, name); });
    }
    // Runs without any rows too, so that the header has its widths before the first results
    // arrive.
    UpdateColumnWidths();
    ShowDropMarker(false);
}

// Takes the forwarding off first, while the list pointer is still valid, so no event of the list
// reaches the owners during the teardown.
void TV4BrowserResultsSubForm::DetachFromForm() {
    sortConnection = {};
    activatedConnection = {};
    selectedConnection = {};
    ratedConnection = {};
    renamedConnection = {};
    if (resultList != nullptr) {
        resultList->RemoveListener(this);
        resultList->keyHandler = nullptr;
    }
    header = nullptr;
    resultList = nullptr;
    dropMarker = nullptr;
    SubFormControl::DetachFromForm();
    // The owners connect again after the next SetForm.
    for (auto* signal : {&dragStarted, &dragEnded, &selectionEmptied, &deleteRequested})
        signal->DisconnectAll();
    itemActivated.DisconnectAll();
    itemSelected.DisconnectAll();
    singleItemDragged.DisconnectAll();
    itemsDragged.DisconnectAll();
    dragOver.DisconnectAll();
    dropped.DisconnectAll();
    ratingChanged.DisconnectAll();
    contextMenuRequested.DisconnectAll();
    contextMenuCommand.DisconnectAll();
    itemRenamed.DisconnectAll();
}

std::int32_t TV4BrowserResultsSubForm::GetRowCount() const {
    return resultList != nullptr ? resultList->GetRowCount() : 0;
}

MV::DB::Item TV4BrowserResultsSubForm::GetItemAt(std::int32_t row) const {
    return resultList != nullptr ? resultList->GetItemAt(row) : MV::DB::Item{};
}

// The number is the one AppendResult gave the row, counted from 1 in fill order, and not its
// present position. The range check also covers a missing list, whose row count is 0.
std::int32_t TV4BrowserResultsSubForm::GetNumberAt(std::int32_t row) const {
    if (row < 0 || row >= GetRowCount()) return -1;
    return resultList->GetRow(row).number;
}

// Takes the n-th selected row, counted from 0, not list row n. An invalid item says that there are
// no more, which ends the loops that count n upwards.
MV::DB::Item TV4BrowserResultsSubForm::GetSelectedItem(std::int32_t n) const {
    return resultList != nullptr ? resultList->GetSelectedItem(n) : MV::DB::Item{};
}

std::int32_t TV4BrowserResultsSubForm::CountSelected() const {
    return resultList != nullptr ? resultList->CountSelected() : 0;
}

void TV4BrowserResultsSubForm::SetRowSelected(std::int32_t row, bool selected) {
    if (resultList != nullptr) resultList->SetRowSelected(row, selected);
}

void TV4BrowserResultsSubForm::ClearSelection() {
    if (resultList != nullptr) resultList->DeselectAll(false);
}

// The old selection is cleared before the search, so an item that is not in the list leaves
// nothing selected when clearFirst is set. With notify, the signal goes out for the given item
// whether or not a row was found.
void TV4BrowserResultsSubForm::SelectItem(MV::DB::Item item, bool select, bool notify, bool clearFirst, bool scroll) {
    if (resultList == nullptr) return;
    if (clearFirst) resultList->DeselectAll(false);
    const std::int32_t row = resultList->FindRowOfItem(item);
    if (row >= 0) {
        resultList->SetRowSelected(row, select);
        if (scroll) resultList->ScrollRowIntoView(row);
    }
    resultList->Invalidate(0);
    if (notify) itemSelected.Emit(item);
}

void TV4BrowserResultsSubForm::SetResultCount(std::int32_t count) {
    if (resultList == nullptr) return;
    // Puts blank rows in place for AppendResult to fill; a negative count is taken as 0.
    resultList->SetRows(std::deque<ResultRow>(static_cast<std::size_t>(std::max(count, 0))));
    fillIndex = 0;
}

void TV4BrowserResultsSubForm::AppendResult(MV::DB::Item item, std::u16string name, std::int32_t rating) {
    // Calls beyond the reserved count are ignored, so SetResultCount has to be given at least as
    // many rows as will be appended.
    if (resultList == nullptr || fillIndex < 0 || fillIndex >= resultList->GetRowCount()) return;
    ResultRow& row = resultList->Row(fillIndex);
    // The number is one above the position: the first result, at index 0, shows 1.
    row = {std::move(name), rating, fillIndex + 1, item};
    ++fillIndex;
}

// Adds to the remembered set without emptying it, so two calls before a RestoreSelection give the
// union of both selections. The key is the item's own Row(), not its position in the list.
void TV4BrowserResultsSubForm::RememberSelection() {
    for (std::int32_t n = 0;; ++n) {
        const MV::DB::Item item = GetSelectedItem(n);
        if (!item.IsValid()) break;
        rememberedItems.insert(item.Row());
    }
}

void TV4BrowserResultsSubForm::RestoreSelection() {
    if (resultList == nullptr) return;
    std::int32_t first = -1;
    std::size_t found = 0;
    // Stops as soon as all remembered items have turned up: with two of them in rows 3 and 5, the
    // rows from 6 on are not looked at.
    for (std::int32_t row = 0; row < GetRowCount() && found < rememberedItems.size(); ++row) {
        // Rows that do not match are left as they are; this loop selects but does not deselect.
        if (!rememberedItems.contains(resultList->GetItemAt(row).Row())) continue;
        resultList->SetRowSelected(row, true);
        if (first < 0) first = row;
        ++found;
    }
    // Scrolls to the topmost restored row, in the present order of the list.
    if (first >= 0) resultList->ScrollRowIntoView(first);
    // Items that did not turn up are forgotten here, so they do not become selected again by a
    // later refill.
    rememberedItems.clear();
}

// Applies the sort order already chosen to rows that arrived in query order, and keeps the
// selection across the reordering.
void TV4BrowserResultsSubForm::Refresh() {
    if (resultList == nullptr) return;
    RememberSelection();
    const auto [column, descending] = resultList->GetSort();
    resultList->SortBy(column, descending);
    RestoreSelection();
    // Checked only after the selection is restored, so owners do not hear of the moment in between
    // when rows are being moved.
    if (!HasSelection()) selectionEmptied.Emit();
    // The number column and the room for the scroll bar depend on the row count, which may have
    // changed with the refill.
    UpdateColumnWidths();
    resultList->Invalidate(0);
}

void TV4BrowserResultsSubForm::SortBy(ListHeaderItem column, std::uint32_t direction) {
    if (resultList == nullptr || column == ListHeaderItem::None) return;
    RememberSelection();
    resultList->SortBy(static_cast<std::int32_t>(column), direction == TV4ListHeaderControl::kDescending);
    // Clears whatever is marked after the sort, so that RestoreSelection leaves just the
    // remembered items selected.
    ClearSelection();
    RestoreSelection();
    resultList->Invalidate(0);
}

std::pair<std::int32_t, bool> TV4BrowserResultsSubForm::GetSort() const {
    return resultList != nullptr ? resultList->GetSort() : std::pair{0, false};
}

void TV4BrowserResultsSubForm::StartRename(std::int32_t row) {
    if (resultList == nullptr) return;
    // A negative row stands for the first selected one; with nothing selected no rename starts.
    if (row < 0) {
        const MV::DB::Item first = GetSelectedItem(0);
        if (!first.IsValid()) return;
        row = resultList->FindRowOfItem(first);
    }
    resultList->StartRename(row);
}

void TV4BrowserResultsSubForm::StartNewEntry(std::function<void(const std::u16string&)> nameCallback) {
    if (resultList != nullptr) resultList->AddNewPresetRow(std::move(nameCallback));
}

// The point is relative to the list's top left corner. Without a point the marker only changes its
// visibility and stays where it last was.
void TV4BrowserResultsSubForm::ShowDropMarker(bool show, std::optional<GP::Point> at) {
    if (dropMarker == nullptr) return;
    if (at && resultList != nullptr) {
        const GP::Rect r = dropMarker->GetBounds();
        const GP::Rect list = resultList->GetBounds();
        // Keeps the marker within the list: for a list from 40 to 240, a y of 300 gives 239. The
        // clamp needs a list at least one pixel high, which SetVerticalExtent keeps.
        const std::int32_t top = std::clamp(list.top + at->y, list.top, list.bottom - 1);
        const std::int32_t left = list.left + at->x + kMarkerInset;
        if (r.top != top || r.left != left) dropMarker->SetBounds({left, top, left + r.Width(), top + r.Height()});
    }
    if (dropMarker->IsVisible() != show) dropMarker->SetVisible(show);
    dropMarker->Invalidate();
}

bool TV4BrowserResultsSubForm::IsDropMarkerShown() const {
    return dropMarker != nullptr && dropMarker->IsVisible();
}

// The control stays at its own top; the arguments set only its height. From 20 to 271 the height
// is 251, and the list inside ends at 251 - 5 = 246.
void TV4BrowserResultsSubForm::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    topInset = top;
    const std::int32_t height = std::max(bottom - top, 0);
    const GP::Rect own = GetBounds();
    if (own.Height() != height) SetBounds({own.left, own.top, own.right, own.top + height});
    if (MGL::Form* embedded = GetEmbeddedForm(); embedded != nullptr && embedded->GetSize().height != height)
        embedded->SetSize({embedded->GetSize().width, height});
    if (resultList != nullptr) {
        const GP::Rect r = resultList->GetBounds();
        // However small the panel gets, the list keeps one pixel of height, so its rectangle does
        // not turn over.
        const std::int32_t listBottom = std::max(r.top + 1, height - kListGap);
        if (r.bottom != listBottom) resultList->SetBounds({r.left, r.top, r.right, listBottom});
    }
    UpdateColumnWidths();
}

std::int32_t TV4BrowserResultsSubForm::GetMinimumHeight() const {
    if (resultList == nullptr) return 0;
    return resultList->GetBounds().top + kMinimumRows * resultList->GetDefaultRowHeight();
}

// The number and name columns have fixed widths, in two sets chosen by the row count, and the
// rating column takes what is left, down to 0. The row count and the list's bounds both enter
// here, so a change of either calls for another run.
void TV4BrowserResultsSubForm::UpdateColumnWidths() {
    if (resultList == nullptr) return;
    const bool wide = resultList->GetRowCount() >= kWideNumberRows;
    const std::int32_t number = wide ? kWideNumberWidth : kNumberWidth;
    const std::int32_t name = wide ? kNarrowNameWidth : kNameWidth;
    const std::int32_t total = resultList->GetBounds().Width();
    const std::int32_t gaps = 2 * TV4ListHeaderControl::kButtonGap;
    const std::int32_t rating = std::max(total - number - name - gaps, 0);
    if (header != nullptr) {
        header->SetColumnWidth(ListHeaderItem::Number, number);
        header->SetColumnWidth(ListHeaderItem::Name, name);
        header->SetColumnWidth(ListHeaderItem::Rating, rating);
    }
    // The list's columns line up under the header's buttons, the gaps included.
    resultList->SetColumnWidths(
        number + TV4ListHeaderControl::kButtonGap, name + TV4ListHeaderControl::kButtonGap,
        rating - (resultList->GetRowCount() * resultList->GetDefaultRowHeight() > resultList->GetBounds().Height()
                      ? kScrollBarRoom
                      : 0));
}

// Gives -1 only for a missing or empty list. Otherwise a point off the rows goes to the nearest
// end: in a list of ten rows, -1 becomes 0 and 12 becomes 9.
std::int32_t TV4BrowserResultsSubForm::RowAt(GP::Point point) const {
    if (resultList == nullptr || resultList->GetRowCount() == 0) return -1;
    const std::int32_t row = resultList->GetCellAt(point).row;
    return std::clamp(row, 0, resultList->GetRowCount() - 1);
}

void TV4BrowserResultsSubForm::BeginDrag() {
    if (resultList == nullptr || !HasSelection()) return;
    dragStarted.Emit();
    // Each entry pairs the item with its position at the start of the drag, in list order, so
    // handlers need not ask the list again.
    DraggedRows rows;
    for (std::int32_t row = 0; row < GetRowCount(); ++row)
        if (resultList->IsRowSelected(row))
            rows.emplace_back(resultList->GetItemAt(row), static_cast<std::uint32_t>(row));
    // The handlers run the whole drag before they return.
    if (rows.size() == 1)
        singleItemDragged.Emit(static_cast<std::int32_t>(rows.front().second), rows.front().first);
    else
        itemsDragged.Emit(rows);
    dragEnded.Emit();
    // A drag can end elsewhere without a drop on this list, so the marker is hidden here too.
    ShowDropMarker(false);
}

// A right release opens the menu and ends there, without reaching the base class. Other events go
// to the base class first, and the selection is examined afterwards.
bool TV4BrowserResultsSubForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::DragLeave) ShowDropMarker(false);
    if (code == UIA::Event::MouseButton && data != nullptr) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.button == UIA::MouseButtonBit::Right && mouse.action == UIA::ButtonAction::Released &&
            contextMenuManager != nullptr) {
            // The list first puts the row under the pointer in the selection (on the press).
            GP::Point at{mouse.x, mouse.y};
            // Converts the point in place, since the menu is placed in window coordinates.
            Control::PointToWindow(at);
            (void)contextMenuManager->ShowMenu(*this, at);
            return true;
        }
    }
    const bool handled = SubFormControl::HandleEvent(code, data);
    if (code == UIA::Event::MouseButton && data != nullptr) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::Released)
            ShowDropMarker(false);
        // Looked at after the base class, when the click has taken effect. The signal repeats with
        // each mouse button event while nothing is selected, so its receivers must bear being
        // called again.
        if (!HasSelection()) selectionEmptied.Emit();
        if (mouse.button == UIA::MouseButtonBit::Right) return true;
    }
    return handled;
}

bool TV4BrowserResultsSubForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    // Without data there is no notification record to read, so such a call is refused before the
    // cast.
    if (resultList == nullptr || controlId != resultList->GetId() || data == nullptr) return false;
    auto& note = *static_cast<MGL::DETAIL::ListNotification*>(data);
    switch (code) {
    case MGL::DETAIL::ListNotify::DragStart:
        BeginDrag();
        return true;
    case MGL::DETAIL::ListNotify::DragOverCell: {
        auto* request = static_cast<UIA::DragDropRequestEventData*>(note.data);
        // The point arrives in the coordinates of the form the list sits on.
        lastDragRow = RowAt(request->point);
        GP::Point marker{0, 0};
        if (lastDragRow >= 0) {
            const GP::Rect cell = resultList->GetCellRect(lastDragRow, 0);
            // The top left corner of the row's first cell, with the scroll offset added; an empty
            // list leaves the marker at 0, 0.
            marker = {cell.left + resultList->GetScrollX(), cell.top + resultList->GetScrollY()};
        }
        dragOver.Emit(request, marker, lastDragRow);
        // The dragOver handlers write the effect into the request during Emit; if it is still zero
        // afterwards, the drop is refused at this place.
        return request->effect != 0;
    }
    case MGL::DETAIL::ListNotify::DropOnCell: {
        auto* request = static_cast<UIA::DragDropReceiveEventData*>(note.data);
        dropped.Emit(request, request->point, lastDragRow);
        ShowDropMarker(false);
        return true;
    }
    default:
        return false;
    }
}

// True means that the key was used up. A letter without Ctrl returns false, so plain typing stays
// available to the list; both cases are listed because the key value may hold either.
bool TV4BrowserResultsSubForm::HandleKey(std::uint32_t key, std::uint32_t modifiers) {
    const bool ctrl = (modifiers & UIA::Modifier::Ctrl) != 0;
    switch (key) {
    case UIA::Key::Backspace:
    case UIA::Key::Delete:
        // Only a request: what is removed, and from where, is decided by the receiver.
        deleteRequested.Emit();
        return true;
    case 'A':
    case 'a':
        if (!ctrl || resultList == nullptr) return false;
        for (std::int32_t row = 0; row < GetRowCount(); ++row)
            resultList->SetRowSelected(row, true);
        resultList->Invalidate(0);
        return true;
    case 'C':
    case 'c':
        if (!ctrl) return false;
        CopySelectionAsFiles();
        return true;
    case 'I':
    case 'i':
        if (!ctrl || resultList == nullptr) return false;
        resultList->InvertSelection();
        return true;
    default:
        return false;
    }
}

// A selected preset without a file of its own is passed over, so the result can be shorter than
// the selection. Without a controller there is no library to ask, and it is empty.
std::vector<GP::FilePath> TV4BrowserResultsSubForm::CollectSelectedFiles() const {
    std::vector<GP::FilePath> files;
    if (controller == nullptr) return files;
    for (std::int32_t n = 0;; ++n) {
        const MV::DB::Item item = GetSelectedItem(n);
        if (!item.IsValid()) break;
        if (std::optional<std::u16string> path = controller->GetLibrary().GetOwnPresetFilePath(item))
            files.emplace_back(*path);
    }
    return files;
}

void TV4BrowserResultsSubForm::CopySelectionAsFiles() {
    UIA::FileListClipBoardFormat files;
    files.paths = CollectSelectedFiles();
    (void)UIA::PutOnClipboard(files);
}

// The receivers add their entries during Emit, so the menu can be checked right after it; a menu
// nobody filled gives false.
bool TV4BrowserResultsSubForm::FillContextMenu(ContextMenu& menu) {
    ContextMenu* shown = &menu;
    contextMenuRequested.Emit(shown);
    return !menu.GetEntries().empty();
}

bool TV4BrowserResultsSubForm::OnContextMenuCommand(std::int32_t command) {
    contextMenuCommand.Emit(command);
    return false;
}

} // namespace MV::TAV::GUI
