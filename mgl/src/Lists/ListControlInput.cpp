/*
 * Turns raw mouse, keyboard, drag and timer events into selection, sorting, resizing, scrolling
 * and owner notifications for the list. HandleEvent is the entry: it checks for a drag start,
 * refreshes leftButtonHeld_, offers the event to the scroll pane and the cell controls, and then
 * passes what is left to one handler per kind of event. The handlers work together through fields:
 * a move over the header sets cursorMode_ and resizeIndex_ for the next press and drag, a press
 * leaves selectedAtPress_ for the release, and a drag-over leaves scroll steps for the timer and
 * lastTargetRow_ for the end of the drag.
 */
#include "mgl/src/Lists/ListControlBase.h"

#include "mgl/src/Forms/Form.h"

#include "uia/events/Events.h"

#include "uia/app/Application.h"
#include "uia/keys/KeyCodes.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

namespace {

bool IsMouse(std::uint32_t code) {
    return code >= UIA::Event::MouseButton && code < 1100;
}

} // namespace

bool ListControlBase::HandleKey(const UIA::KeyEventData& key) {
    const std::uint32_t code = key.key & UIA::Key::KeyMask;
    const bool shift = (key.key & UIA::Modifier::Shift) != 0;
    const bool ctrl = (key.key & UIA::Modifier::Ctrl) != 0;
    const bool current = HasCurrentCell();
    // Without a current cell the keys start from row 0, and Up and Down skip their step, so the
    // first press of either lands on row 0 itself.
    std::int32_t row = current ? current_.row : 0;
    std::int32_t column = current ? current_.column : 0;
    switch (code) {
    case UIA::Key::Enter:
    case UIA::Key::F1 + 1:
        if (!current) return false;
        (void)SelectCell(current_.row, current_.column, false, false, false);
        return true;
    case UIA::Key::Home:
        row = 0;
        break;
    case UIA::Key::End:
        row = GetRowCount() - 1;
        break;
    case UIA::Key::Up:
        if (current) --row;
        break;
    case UIA::Key::Down:
        if (current) ++row;
        break;
    case UIA::Key::Left:
        --column;
        break;
    case UIA::Key::Right:
        ++column;
        break;
    case UIA::Key::PageUp:
    case UIA::Key::PageDown: {
        const bool down = code == UIA::Key::PageDown;
        // With no current cell, a page down starts at the first row and a page up at the last.
        if (!current) row = down ? 0 : GetRowCount() - 1;
        const std::int32_t view = GetViewRect().Height();
        // Row tops in content coordinates: a page up lands one viewport above the bottom of the starting row.
        const std::int32_t top = Offset(rowHeights_, row, defaultRowHeight_, GetRowSpacing());
        // With rows 20 high, spacing 2 and a view of 100, row 10 has its top at 220. Page down
        // looks at 320 and lands on row 14 (308 to 328); page up looks at 220 + 20 - 100 = 140 and
        // lands on row 6 (132 to 152). A position before the first row or past the last is left to
        // ClampRow.
        const std::int32_t y = down ? top + view : top + GetRowHeight(row) - view;
        row = ClampRow(IndexAt(rowHeights_, y, defaultRowHeight_, GetRowSpacing()));
        break;
    }
    default:
        return false;
    }
    (void)SelectCell(row, column, ctrl, shift, false);
    return true;
}

// Tests run in a fixed order: a double click on a column divider first, before the mask of
// accepted buttons, then presses, then releases. What HandleMove left in cursorMode_ decides
// whether a press goes to a cell or begins a resize.
bool ListControlBase::HandleButton(const UIA::MouseButtonEventData& mouse) {
    if (mouse.action == UIA::ButtonAction::DoubleClick && cursorMode_ == 1) {
        const std::int32_t w = GetPreferredColumnWidth(resizeIndex_);
        // A preferred width below the column's minimum is not applied; the double click then goes
        // on as an ordinary press.
        if (w >= GetMinimumColumnWidth(resizeIndex_)) {
            SetColumnWidth(resizeIndex_, w);
            return true;
        }
    }
    if ((static_cast<std::uint32_t>(mouse.button) & acceptedButtons_) == 0) return false;
    if (mouse.action == UIA::ButtonAction::Pressed || mouse.action == UIA::ButtonAction::DoubleClick) {
        if (cursorMode_ == 0) return HandlePress(mouse);
        // The press is on a divider, so an open editor is closed without committing before the
        // cells move. The resize itself happens in HandleMove while the button is held.
        EndEdit(false, 0, nullptr);
        if (resizeIndex_ == -1) SetCursorMode(0);
        return true;
    }
    ReleaseCapture();
    // Comes before the resize state is cleared, because HandleRelease asks IsResizing() to keep
    // the end of a divider drag from sorting the column.
    if (HandleRelease(mouse)) return true;
    SetCursorMode(0);
    resizeIndex_ = -1;
    return false;
}

// Selects at the press or leaves that to HandleRelease; selectedAtPress_ records which, so one
// click does not select twice.
bool ListControlBase::HandlePress(const UIA::MouseButtonEventData& mouse) {
    const Cell cell = GetCellAt({mouse.x, mouse.y});
    // Row -1 with a valid column is a header cell. Nothing is selected, and the cleared flag lets
    // HandleRelease go on to the sorting.
    if (cell.row == -1) {
        selectedAtPress_ = false;
        return true;
    }
    if (cell.row < 0 || cell.row >= GetRowCount() || cell.column < 0 || cell.column >= GetColumnCount()) return false;
    ListNotification n{static_cast<std::int32_t>(UIA::Event::MouseButton),
                       const_cast<UIA::MouseButtonEventData*>(&mouse), cell.row, cell.column, nullptr};
    (void)Notify(ListNotify::CellPressed, n);
    // Read after the owner has heard of the press, which may have changed the selection, and
    // before SelectCell, which would make the answer useless.
    const bool wasSelected = IsRowSelected(cell.row);
    if (wasSelected && CanDragCell(cell.row, cell.column)) {
        // A drag may start from here; the release selects.
        selectedAtPress_ = false;
        return true;
    }
    selectedAtPress_ = true;
    (void)SelectCell(cell.row, cell.column, (mouse.modifiers & UIA::Modifier::Ctrl) != 0,
                     (mouse.modifiers & UIA::Modifier::Shift) != 0,
                     wasSelected || mouse.action == UIA::ButtonAction::DoubleClick);
    return true;
}

bool ListControlBase::HandleRelease(const UIA::MouseButtonEventData& mouse) {
    // The cell is looked up again at the release point, so a delayed selection or a header click
    // goes to the cell under the pointer now, not the one that was pressed.
    const Cell cell = GetCellAt({mouse.x, mouse.y});
    if (selectedAtPress_) return true;
    const bool columnValid = cell.column >= 0 && cell.column < GetColumnCount();
    if (cell.row >= 0 && cell.row < GetRowCount() && columnValid) {
        (void)SelectCell(cell.row, cell.column, (mouse.modifiers & UIA::Modifier::Ctrl) != 0,
                         (mouse.modifiers & UIA::Modifier::Shift) != 0, IsRowSelected(cell.row));
        return true;
    }
    if (cell.row != -1 || !columnValid) return false;
    if (!IsColumnSortable(cell.column) || IsResizing()) return true;
    SortDirection direction = SortDirection::Ascending;
    // Only the leading sort key toggles. With column 2 leading and ascending, a click on column 2
    // gives descending, while a click on column 0 starts at ascending.
    if (!sort_.empty() && sort_.front().first == cell.column)
        direction =
            sort_.front().second == SortDirection::Ascending ? SortDirection::Descending : SortDirection::Ascending;
    // The new direction is set before HeaderClicked goes out, so the owner is told after the
    // change.
    SetSortDirection(cell.column, direction);
    ListNotification n{static_cast<std::int32_t>(UIA::Event::MouseButton),
                       const_cast<UIA::MouseButtonEventData*>(&mouse), 0, cell.column, nullptr};
    (void)Notify(ListNotify::HeaderClicked, n);
    Invalidate(0);
    return true;
}

bool ListControlBase::HandleMove(const UIA::MouseEventData& mouse) {
    const GP::Rect& b = GetBounds();
    // While a resize is held, the new size is the pointer in content coordinates less the cell's
    // near edge. With bounds starting at 50, a scroll of -30 and the pointer at 200, the content x
    // is 200 - 50 + 30 = 180; a column starting at 100 becomes 80 wide.
    if (leftButtonHeld_ && (cursorMode_ == 1 || cursorMode_ == 2)) {
        if (cursorMode_ == 2)
            SetRowHeight(resizeIndex_, (mouse.y - b.top - GetScrollY()) - GetCellRect(resizeIndex_, 0).top);
        else
            SetColumnWidth(resizeIndex_, (mouse.x - b.left - GetScrollX()) - GetCellRect(0, resizeIndex_).left);
        return true;
    }
    if (!leftButtonHeld_ && HasHeader() && GetHeaderRect().ContainsPoint({mouse.x, mouse.y})) {
        const std::int32_t x = mouse.x - b.left;
        const std::int32_t c = ClampColumn(GetColumnAt(x - GetScrollX()));
        GP::Rect r = GetCellRect(0, c);
        r.Offset(GetScrollX(), 0);
        std::int32_t divider = -1;
        // Both tests describe the same band, reached from either side of the gap: two pixels
        // beyond each edge plus the spacing. If a column ends at 100 and the spacing is 2, x from
        // 98 to 104 takes hold of that column, even when the pointer is already over its right
        // neighbour.
        if (IsColumnResizable(c) && x >= r.right - 2 && x <= r.right + GetColumnSpacing() + 2)
            divider = c;
        else if (c > 0 && IsColumnResizable(c - 1) && x >= r.left - GetColumnSpacing() - 2 && x <= r.left + 2)
            divider = c - 1;
        if (divider >= 0 && GetColumnCount() > 0) {
            SetCursorMode(1);
            resizeIndex_ = divider;
            return true;
        }
    }
    if (cursorMode_ != 0) SetCursorMode(0);
    return false;
}

// Finds where a drop would go, or nothing when the place refuses it. A row equal to the row count
// is a valid answer and stands for the place after the last row; column -1 is returned when the
// list has no columns.
std::optional<Cell> ListControlBase::GetDropTarget(GP::Point point) const {
    Cell target = GetCellAt(point);
    const std::int32_t rows = GetRowCount(), columns = GetColumnCount();
    if (target.row < 0 || (target.column < 0 && columns > 0)) return std::nullopt;
    if (target.row < rows && GetDropKind(target) == DropIndicator::Line) {
        const GP::Rect r = GetCellRect(target.row, std::max(target.column, 0));
        const std::int32_t y = point.y - GetBounds().top - GetScrollY();
        const Cell next{target.row + 1, target.column};
        // With line indicators, the lower half of a row means "before the next one". For a row at
        // 44 that is 20 high, a y above 54 moves the target down, provided the next row also shows
        // a line.
        if (y > r.top + r.Height() / 2 && GetDropKind(next) == DropIndicator::Line) target = next;
    }
    target.row = std::clamp(target.row, 0, std::max(rows, 0));
    target.column = columns > 0 ? std::clamp(target.column, 0, columns - 1) : -1;
    // Just existing cells are asked; the place after the last row has no cell to refuse the drop.
    if (target.row < rows && target.column >= 0 && !CanDropOnCell(target.row, target.column)) return std::nullopt;
    return target;
}

bool ListControlBase::HandleDragOver(UIA::DragDropRequestEventData& request) {
    // Cleared on each drag-over, so the timer stops scrolling once the pointer leaves the edge
    // zones or has no target.
    autoScrollX_ = autoScrollY_ = 0;
    const std::optional<Cell> target = GetDropTarget(request.point);
    if (!target) return false;
    lastTargetRow_ = target->row;
    ListNotification n{static_cast<std::int32_t>(UIA::Event::DragOver), &request, target->row, target->column, nullptr};
    const bool accepted = Notify(ListNotify::DragOverCell, n);
    if (accepted && request.effect != 0) {
        // The cell rectangle is in content coordinates; scroll and bounds are added before it is
        // turned into window coordinates for the feedback.
        GP::Rect cell = GetCellRect(target->row, std::max(target->column, 0));
        cell.Offset(GetBounds().left + GetScrollX(), GetBounds().top + GetScrollY());
        Control::RectToWindow(cell);
        request.feedback = cell;
        SetDropIndicator(target->row, GetDropKind(*target));
    }
    GP::Rect visible = GetBounds();
    if (HasHeader()) visible.top += GetHeaderHeight();
    const GP::Point p = request.point;
    if (visible.ContainsPoint(p)) {
        // At a distance d from the top the step is kAutoScrollLead - d, and from the bottom d -
        // kAutoScrollLead, so the push is strongest at the edge. In a list so small that the zones
        // overlap, the later test wins.
        if (p.y < visible.top + kAutoScrollZone) autoScrollY_ = visible.top - p.y + kAutoScrollLead;
        if (p.y > visible.bottom - kAutoScrollZone) autoScrollY_ = visible.bottom - p.y - kAutoScrollLead;
        if (p.x < visible.left + kAutoScrollZone) autoScrollX_ = visible.left - p.x + kAutoScrollLead;
        if (p.x > visible.right - kAutoScrollZone) autoScrollX_ = visible.right - p.x - kAutoScrollLead;
    }
    if (autoScrollX_ != 0 || autoScrollY_ != 0) {
        // Done even if the owner refused the cell, so a drag can scroll on to rows that would
        // accept it; the return value still carries the refusal.
        request.effect |= kScrollEffectBit;
        request.acceptingTarget = this;
    }
    return accepted;
}

bool ListControlBase::HandleDrop(UIA::DragDropRequestEventData& request) {
    GP::Point point = request.point;
    Control::WindowPointToForm(point);
    const std::optional<Cell> target = GetDropTarget(point);
    if (!target) return false;
    // Stored before the notification because the DragEnded notice, sent on DragGroup, reports this
    // row.
    lastTargetRow_ = target->row;
    ListNotification n{static_cast<std::int32_t>(UIA::Event::Drop), &request, target->row, target->column, nullptr};
    return Notify(ListNotify::DropOnCell, n);
}

void ListControlBase::AutoScroll() {
    if (autoScrollY_ != 0) ScrollTo(GetScrollX(), GetScrollY() + autoScrollY_, false);
    if (autoScrollX_ != 0) ScrollTo(GetScrollX() + autoScrollX_, GetScrollY(), false);
}

bool ListControlBase::HandleEvent(std::uint32_t code, void* data) {
    if (IsMouse(code) && TrackDragStart(code, data) == UIA::DropSource::StartNow) {
        // The drag belongs to the cell where the button went down, not to the one the pointer has
        // reached since.
        const Cell cell = GetCellAt(GetPressPoint());
        if (CanDragCell(cell.row, cell.column)) {
            ListNotification n{0, nullptr, cell.row, cell.column, nullptr};
            if (Notify(ListNotify::DragStart, n)) return true;
        }
    }
    // Only the mouse events read the button (a move resizes a column while it is held), and asking the display for it
    // is a round trip: the timer and the keys leave it alone.
    if (IsMouse(code)) {
        if (UIA::PeekWindowSystem() != nullptr)
            leftButtonHeld_ = (UIA::GetMouseButtons() & static_cast<std::uint32_t>(UIA::MouseButtonBit::Left)) != 0;
        else if (code == UIA::Event::MouseButton) {
            const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
            if (mouse->button == UIA::MouseButtonBit::Left)
                leftButtonHeld_ = mouse->action != UIA::ButtonAction::Released;
        }
    }
    switch (code) {
    case UIA::Event::MouseWheel:
        // The wheel is swallowed during an edit, so the rows do not scroll away under the open
        // editor.
        if (editing_) return true;
        break;
    case UIA::Event::MouseLeave:
        autoScrollX_ = autoScrollY_ = 0;
        break;
    case UIA::Event::Timer:
        AutoScroll();
        break;
    case MglEvent::CaptureLost:
        if (Control::HasCapture()) ReleaseCapture();
        break;
    default:
        break;
    }
    // A timer tick is passed to the pane, but its answer is dropped, so a tick taken there does
    // not count as handled.
    bool handled = ScrollablePane::HandleEvent(code, data) && code != UIA::Event::Timer;
    bool cells = false;
    // Cell controls are offered the event even if the pane took it. Their answer is kept apart in
    // cells, since the handlers below combine it with their own result.
    if (PassEventToCells(code, data)) cells = SubFormControl::HandleEvent(code, data);
    handled = handled || cells;
    if (handled && StopAfterCells(code, data)) return true;
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::Pressed &&
            GetForm() != nullptr && IsFocusable())
            GetForm()->SetFocus(this, true);
        // A press that opened an editor counts as taken: the form manager drops the keyboard holder on a press
        // nobody took, and that would end the new edit at once.
        return HandleButton(mouse) || cells;
    }
    case UIA::Event::MouseMove:
        return HandleMove(*static_cast<const UIA::MouseEventData*>(data)) || cells;
    case UIA::Event::DragOver:
        return HandleDragOver(*static_cast<UIA::DragDropRequestEventData*>(data)) || cells;
    case UIA::Event::Drop:
        return HandleDrop(*static_cast<UIA::DragDropRequestEventData*>(data)) || cells;
    case UIA::Event::DragGroup: {
        ListNotification n{static_cast<std::int32_t>(UIA::Event::DragGroup), data, lastTargetRow_, -1, nullptr};
        return Notify(ListNotify::DragEnded, n) || cells;
    }
    case UIA::Event::DragLeave:
        autoScrollX_ = autoScrollY_ = 0;
        // Leaving counts as handled when an indicator was showing and had to be removed.
        if (dropKind_ != DropIndicator::None) {
            SetDropIndicator(dropRow_, DropIndicator::None);
            return true;
        }
        return cells;
    case UIA::Event::KeyDown:
        // Keys move the selection just while the list itself has the focus; otherwise the answer
        // of the cell controls stands.
        if (IsFocused() && HandleKey(*static_cast<const UIA::KeyEventData*>(data))) return true;
        return cells;
    default:
        return handled;
    }
}

// The header gives row -1 and is turned down here, as is a press that is resizing a column or row.
bool ListControlBase::CanStartDrag(const UIA::MouseEventData& record) {
    if (IsResizing()) return false;
    const Cell cell = GetCellAt({record.x, record.y});
    return cell.row >= 0 && cell.column >= 0 && cell.row < GetRowCount() && cell.column < GetColumnCount();
}

} // namespace MV::MGL::DETAIL
