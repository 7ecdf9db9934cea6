/*
 * Places the rows and columns of a list, turns points into cells, and runs selection, editing,
 * sorting and drawing over data that derived classes supply. Only sizes that differ from the
 * defaults are stored, and Extent, Offset and IndexAt compute the geometry from them. Positions
 * live in three spaces: that of the bounds, that of the control's own corner, and the content,
 * which starts at the first cell. The scroll is added on the way from content to screen, so it is
 * negative once scrolled down. Selection and edit notifications go out through the virtual Notify,
 * where a derived list can act on them or stop them.
 */
#include "mgl/src/Lists/ListControlBase.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Lists/OriginForm.h"

#include "uia/events/Events.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

ListControlBase::ListControlBase()
    : ScrollablePane(GetBounds()) {
    SetBarPadding(0);
    SetCornerMode(0);
    SetFocusable(true);
}

ListControlBase::~ListControlBase() = default;

void ListControlBase::ReleaseCapture() {
    if (Control::HasCapture()) (void)ReleaseMouse();
}

bool ListControlBase::SetItemPicture(PanelItem& item, std::uint32_t id) {
    // Compared before the base call, which may overwrite the old id; the result tells whether the
    // id is new.
    const bool changed = item.GetPictureId() != id;
    (void)Control::SetItemPicture(item, id);
    return changed;
}

// Takes count items of default size d with spacing s, then corrects for each stored size. No gap
// follows the last item. With three items, d 20, s 2 and item 1 of size 30: 3 * 22 + 10 - 2 = 74.
// Stored sizes at or past count are ignored.
std::int32_t ListControlBase::Extent(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t count,
                                     std::int32_t d, std::int32_t s) {
    std::int32_t total = count * (d + s);
    for (const auto& [index, size] : sizes)
        if (index < count) total += size - d;
    return count > 0 ? total - s : total;
}

// Start of an item, spacing included. With the sizes of the example above, item 2 starts at 2 * 22
// + 10 = 54. The loop may stop at index because the map is in ascending order.
std::int32_t ListControlBase::Offset(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t index,
                                     std::int32_t d, std::int32_t s) {
    std::int32_t at = index * (d + s);
    for (const auto& [i, size] : sizes) {
        if (i >= index) break;
        at += size - d;
    }
    return at;
}

// Inverse of Offset: walks the stored sizes in order, with pos as the start of item n, and divides
// within runs of default items. With d 20, s 2 and item 1 of size 30, p 30 lies between 22 and 54
// and gives 1; p 60 passes that item, so pos is 54, n is 2, and 2 + 6 / 22 gives 2. The result is
// not limited to the number of items, so callers clamp it where they need an existing one.
std::int32_t ListControlBase::IndexAt(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t p, std::int32_t d,
                                      std::int32_t s) {
    std::int32_t pos = 0, n = 0;
    // At least 1, so that zero sizes and spacing cannot cause a division by zero.
    const std::int32_t pitch = std::max(d + s, 1);
    for (const auto& [k, h] : sizes) {
        const std::int32_t e = pos + (k - n) * pitch;
        if (e >= p) return n + (p - pos) / pitch;
        if (e + h + s >= p) return k;
        pos = e + h + s;
        n = k + 1;
    }
    return n + (p - pos) / pitch;
}

std::int32_t ListControlBase::GetContentWidth() const {
    return Extent(columnWidths_, GetColumnCount(), defaultColumnWidth_, GetColumnSpacing());
}

std::int32_t ListControlBase::GetContentHeight() const {
    return Extent(rowHeights_, GetRowCount(), defaultRowHeight_, GetRowSpacing());
}

void ListControlBase::GetContentSize(std::int32_t& width, std::int32_t& height) {
    width = GetContentWidth();
    height = GetContentHeight();
}

std::int32_t ListControlBase::GetColumnWidth(std::int32_t column) const {
    const auto it = columnWidths_.find(column);
    return it != columnWidths_.end() ? it->second : defaultColumnWidth_;
}

std::int32_t ListControlBase::GetRowHeight(std::int32_t row) const {
    const auto it = rowHeights_.find(row);
    return it != rowHeights_.end() ? it->second : defaultRowHeight_;
}

std::int32_t ListControlBase::GetPreferredColumnWidth(std::int32_t) const {
    return defaultColumnWidth_;
}

std::int32_t ListControlBase::GetMinimumColumnWidth(std::int32_t column) const {
    const auto it = minimumWidths_.find(column);
    return it != minimumWidths_.end() ? it->second : 0;
}

std::int32_t ListControlBase::ClampColumnWidth(std::int32_t column, std::int32_t width) const {
    return std::max(width, std::max(GetMinimumColumnWidth(column), kSmallestColumnWidth));
}

GP::Rect ListControlBase::ViewportInControl() const {
    GP::Rect view = GetViewRect();
    view.Offset(-GetBounds().left, -GetBounds().top);
    return view;
}

// The origin in the control's own coordinates, without the scroll; callers that compare it with
// the visible area have to allow for that. Row -1 is the header, which sits in the top margin that
// Layout reserves: with a base margin of 4, spacing 1 and header height 20, the margin is 25 and
// the header starts at 25 - 20 - 1 = 4.
GP::Point ListControlBase::GetCellOrigin(std::int32_t row, std::int32_t column) const {
    const std::int32_t x = Offset(columnWidths_, column, defaultColumnWidth_, GetColumnSpacing());
    if (HasHeader() && row == -1) return {x, GetMarginTop() - GetHeaderHeight() - GetRowSpacing()};
    const std::int32_t y = Offset(rowHeights_, row, defaultRowHeight_, GetRowSpacing());
    const GP::Rect view = ViewportInControl();
    return {view.left + x, view.top + y};
}

GP::Rect ListControlBase::GetCellRect(std::int32_t row, std::int32_t column) const {
    const GP::Point o = GetCellOrigin(row, column);
    const std::int32_t h = HasHeader() && row == -1 ? GetHeaderHeight() : GetRowHeight(row);
    return {o.x, o.y, o.x + GetColumnWidth(column), o.y + h};
}

// Expects y in control coordinates with the scroll already taken off. Below the last row it gives
// an index past the end.
std::int32_t ListControlBase::GetRowAt(std::int32_t y) const {
    return IndexAt(rowHeights_, y + GetBounds().top - GetViewRect().top, defaultRowHeight_, GetRowSpacing());
}

std::int32_t ListControlBase::GetColumnAt(std::int32_t x) const {
    if (GetColumnCount() <= 0) return -1;
    return IndexAt(columnWidths_, x + GetBounds().left - GetViewRect().left, defaultColumnWidth_, GetColumnSpacing());
}

GP::Rect ListControlBase::GetHeaderRect() const {
    const GP::Rect& view = GetViewRect();
    const std::int32_t top = GetBounds().top + GetMarginTop() - GetHeaderHeight() - GetRowSpacing();
    return {view.left, top, view.right, top + GetHeaderHeight()};
}

// The point is in the coordinates of the bounds. The scroll is subtracted here because drawing
// adds it, but the header test uses the raw point, as the header does not move vertically. Inside
// the view the row can lie past the last one; outside view and header both parts are -1.
Cell ListControlBase::GetCellAt(GP::Point point) const {
    const std::int32_t column = GetColumnAt(point.x - GetScrollX() - GetBounds().left);
    if (HasHeader() && GetHeaderRect().ContainsPoint(point)) return {-1, column};
    const GP::Rect& view = GetViewRect();
    if (!view.IsEmpty() && view.ContainsPoint(point))
        return {GetRowAt(point.y - GetScrollY() - GetBounds().top), column};
    return {-1, -1};
}

// Gives 0 for an empty list too, so the result does not prove that the row exists.
std::int32_t ListControlBase::ClampRow(std::int32_t row) const {
    const std::int32_t count = GetRowCount();
    return count <= 0 || row < 0 ? 0 : std::min(row, count - 1);
}

std::int32_t ListControlBase::ClampColumn(std::int32_t column) const {
    const std::int32_t count = GetColumnCount();
    return count <= 0 || column < 0 ? 0 : std::min(column, count - 1);
}

// Keeps the top margin at the base margin plus the header band, so the rows begin below the
// header. This waits for a form because SetForm records the base margin. The embedded form is then
// fitted to the visible area.
void ListControlBase::Layout() {
    if (GetForm() != nullptr) {
        const std::int32_t band = HasHeader() ? GetRowSpacing() + GetHeaderHeight() : 0;
        const std::int32_t top = band + baseTopMargin_;
        if (top >= 0 && top != GetMarginTop()) SetMarginTop(top);
    }
    ScrollablePane::Layout();
    if (Form* origin = GetEmbeddedForm()) {
        const GP::Rect view = ViewportInControl();
        origin->SetViewSize({view.Width(), view.Height()});
        origin->InvalidateAll();
    }
}

// Cell rectangles ignore the scroll, so the view is moved into their space instead. With a view
// from 0 to 100, no scroll and a row from 110 to 130, y becomes 100 - 130 = -30, which brings the
// row's bottom to the view's bottom.
void ListControlBase::ScrollRowIntoView(std::int32_t row) {
    const GP::Rect r = GetCellRect(row, 0);
    const GP::Rect view = ViewportInControl();
    const std::int32_t top = view.top - GetScrollY(), bottom = view.bottom - GetScrollY();
    std::int32_t y = GetScrollY();
    if (r.bottom > bottom) y += bottom - r.bottom;
    if (r.top < top) y += top - r.top;
    ScrollTo(GetScrollX(), y, false);
}

void ListControlBase::ScrollCellIntoView(std::int32_t row, std::int32_t column) {
    ScrollRowIntoView(row);
    const GP::Rect r = GetCellRect(row, column);
    const GP::Rect view = ViewportInControl();
    if (r.right > view.right - GetScrollX())
        ScrollTo(GetScrollX() + (view.right - GetScrollX() - r.right), GetScrollY(), false);
    // Reads the scroll again after the step above, so for a cell wider than the view the left edge
    // has the last word.
    if (r.left < view.left - GetScrollX())
        ScrollTo(GetScrollX() + (view.left - GetScrollX() - r.left), GetScrollY(), false);
}

bool ListControlBase::Notify(std::uint32_t code, ListNotification& record) {
    return NotifyListeners(code, &record, false);
}

bool ListControlBase::ChangeRow(std::int32_t row, bool selected) {
    if (IsRowSelected(row) == selected) return false;
    // The state changes before the notification, so listeners already see the new selection. A row
    // that already has the state sends nothing.
    SetRowSelected(row, selected);
    ListNotification n;
    n.row = row;
    (void)Notify(selected ? ListNotify::RowSelected : ListNotify::RowDeselected, n);
    return true;
}

// Returns the state asked for, not whether anything changed.
bool ListControlBase::SetRowSelection(std::int32_t row, bool selected, bool notify) {
    if (IsRowSelected(row) == selected) return selected;
    if (notify) return ChangeRow(row, selected), selected;
    SetRowSelected(row, selected);
    return selected;
}

void ListControlBase::DeselectAll(bool notify) {
    for (std::int32_t i = 0, n = GetRowCount(); i < n; ++i)
        if (IsRowSelected(i)) (void)SetRowSelection(i, false, notify);
}

std::int32_t ListControlBase::CountSelectedRows() const {
    std::int32_t count = 0;
    for (std::int32_t i = 0, n = GetRowCount(); i < n; ++i)
        count += IsRowSelected(i) ? 1 : 0;
    return count;
}

bool ListControlBase::HasMultipleSelectedRows() const {
    std::int32_t count = 0;
    for (std::int32_t i = 0, n = GetRowCount(); i < n && count < 2; ++i)
        count += IsRowSelected(i) ? 1 : 0;
    return count >= 2;
}

std::int32_t ListControlBase::GetSelectedRow() const {
    return CountSelectedRows() == 1 ? anchor_.row : -1;
}

// A plain call selects this row alone, toggle flips it, and extend selects from the anchor to it.
// The anchor stays put while extending, so with anchor 2, extending to 5 selects 2 to 5 and then
// extending to 1 leaves 1 to 2. With toggle and extend together, rows outside the range keep their
// state. Any open edit is dropped first without a commit, and a cell out of range is refused
// before anything changes.
bool ListControlBase::SelectCell(std::int32_t row, std::int32_t column, bool toggle, bool extend, bool edit) {
    if (!IsSelectionEnabled() || row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount())
        return false;
    EndEdit(false, 0, nullptr);
    if (scrollToSelection_) ScrollRowIntoView(row);
    if (!extend) anchor_ = {row, column};
    edit = edit && !toggle && !extend;
    const std::int32_t count = GetRowCount();
    // Without multiple selection, toggle and extend act like a plain selection. The other rows are
    // deselected first, so two rows are not selected at once on the way.
    if ((!toggle && !extend) || !AllowsMultipleSelection()) {
        for (std::int32_t i = 0; i < count; ++i)
            if (i != row) (void)ChangeRow(i, false);
        (void)ChangeRow(row, true);
    } else if (!extend) {
        (void)ChangeRow(row, !IsRowSelected(row));
    } else {
        // Both ends are fixed before the loop because SetRowSelected in a derived list may move
        // the anchor.
        const std::int32_t lo = std::min(anchor_.row, row), hi = std::max(anchor_.row, row);
        for (std::int32_t i = 0; i < count; ++i) {
            const bool inside = i >= lo && i <= hi;
            if (toggle && !inside) continue;
            (void)ChangeRow(i, inside);
        }
    }
    if (current_ != Cell{row, column}) {
        current_ = {row, column};
        ListNotification n;
        n.row = row;
        n.column = column;
        (void)Notify(ListNotify::CurrentCellChanged, n);
    }
    // Asks again whether the row is selected, since listeners have run by now and may have changed
    // it. BeginEdit refuses when several rows are selected, so the others are cleared first.
    if (IsRowSelected(row) && edit) {
        if (HasMultipleSelectedRows())
            for (std::int32_t i = 0; i < count; ++i)
                if (i != row) (void)ChangeRow(i, false);
        (void)BeginEdit(row, column);
    }
    Invalidate(0);
    return true;
}

// Listeners get EditRequested even for a cell that cannot be edited, and may open the edit
// themselves; that case returns false, like a refusal. True means that this call opened the edit.
bool ListControlBase::BeginEdit(std::int32_t row, std::int32_t column) {
    if (editing_) EndEdit(false, 0, nullptr);
    ListNotification n;
    n.row = row;
    n.column = column;
    (void)Notify(ListNotify::EditRequested, n);
    if (editing_ && editCell_ == Cell{row, column}) return false;
    if (!CanEditCell(row, column) || HasMultipleSelectedRows() || GetRowCount() <= 0 || GetColumnCount() <= 0)
        return false;
    editCell_ = {row, column};
    if (scrollToEditCell_) ScrollCellIntoView(row, column);
    Invalidate(0);
    editing_ = true;
    return true;
}

void ListControlBase::EndEdit(bool commit, std::int32_t value, void* data) {
    if (!editing_) return;
    // Cleared before the notification, so a listener that calls EndEdit again finds nothing to
    // end. The cell stays in editCell_ for the record.
    editing_ = false;
    if (!commit) return;
    ListNotification n{value, data, editCell_.row, editCell_.column, nullptr};
    (void)Notify(ListNotify::EditCommitted, n);
}

void ListControlBase::CancelEdit(bool notify) {
    if (!editing_) return;
    if (notify) {
        // Sent while the edit still counts as open. If a listener ends it, the EndEdit below does
        // nothing.
        ListNotification n{0, nullptr, editCell_.row, editCell_.column, nullptr};
        (void)Notify(ListNotify::EditCancelled, n);
    }
    EndEdit(false, 0, nullptr);
}

void ListControlBase::SetColumnWidth(std::int32_t column, std::int32_t width) {
    width = ClampColumnWidth(column, width);
    // A default width is not stored, so the column goes on following defaultColumnWidth_. The
    // clamp comes first, as a narrow request may end up as the default.
    if (width == defaultColumnWidth_)
        columnWidths_.erase(column);
    else
        columnWidths_[column] = width;
    ListNotification n;
    n.row = -1;
    n.column = column;
    (void)Notify(ListNotify::ColumnWidthChanged, n);
    Layout();
    Invalidate(0);
}

void ListControlBase::SetRowHeight(std::int32_t row, std::int32_t height) {
    height = ClampRowHeight(row, height);
    if (height == defaultRowHeight_)
        rowHeights_.erase(row);
    else
        rowHeights_[row] = height;
    Layout();
    Invalidate(0);
}

void ListControlBase::SetDropIndicator(std::int32_t row, DropIndicator kind) {
    if (row == dropRow_ && kind == dropKind_) return;
    dropRow_ = row;
    dropKind_ = kind;
    Invalidate(0);
}

void ListControlBase::SetSortDirection(std::int32_t column, SortDirection direction) {
    EndEdit(false, 0, nullptr);
    // Each column appears once, the latest in front as the first key. Sorting by column 2 and then
    // 0 gives the order 0, 2; choosing 2 again moves it back to the front. None only removes the
    // column, and keys beyond the number of columns fall off the end.
    std::erase_if(sort_, [&](const auto& entry) { return entry.first == column; });
    if (direction != SortDirection::None) sort_.insert(sort_.begin(), {column, direction});
    while (static_cast<std::int32_t>(sort_.size()) > std::max(GetColumnCount(), 0))
        sort_.pop_back();
    OnSortChanged(sort_);
}

SortDirection ListControlBase::GetSortDirection(std::int32_t column) const {
    for (const auto& [c, direction] : sort_)
        if (c == column) return direction;
    return SortDirection::None;
}

void ListControlBase::TrimColumnWidths() {
    const std::int32_t count = GetColumnCount();
    std::erase_if(columnWidths_, [&](const auto& entry) { return entry.first >= count; });
}

void ListControlBase::TrimRowHeights() {
    const std::int32_t count = GetRowCount();
    std::erase_if(rowHeights_, [&](const auto& entry) { return entry.first >= count; });
}

void ListControlBase::FitToContent(Size maximum) {
    for (std::int32_t c = 0, n = GetColumnCount(); c < n; ++c)
        SetColumnWidth(c, GetPreferredColumnWidth(c));
    std::int32_t height = GetContentHeight() + GetMarginTop() + GetMarginBottom();
    if (HasHeader()) height += GetRowSpacing() + GetHeaderHeight();
    std::int32_t width = GetContentWidth() + GetMarginLeft() + GetMarginRight();
    width = std::min(width, maximum.width);
    height = std::min(height, maximum.height);
    const auto apply = [&] {
        GP::Rect b = GetBounds();
        if (b.right != b.left + width) {
            b.right = b.left + width;
            SetBounds(b);
        }
        b = GetBounds();
        if (b.bottom != b.top + height) {
            b.bottom = b.top + height;
            SetBounds(b);
        }
    };
    // The size is applied before the bars are looked at, because SetBounds runs the layout. A bar
    // that is shown takes room from the content, so the other dimension grows by its thickness, up
    // to the maximum.
    apply();
    if (IsVerticalBarShown()) {
        width = std::min(width + GetThickness(), maximum.width);
        apply();
    }
    if (IsHorizontalBarShown()) {
        height = std::min(height + GetThickness(), maximum.height);
        apply();
    }
    if (IsVerticalBarShown()) {
        width = std::min(width + GetThickness(), maximum.width);
        apply();
    }
}

// Mode 0 is the normal cursor, 1 resizes columns and any other value resizes rows. The mouse stays
// captured outside mode 0, so a drag that leaves the control is still followed.
void ListControlBase::SetCursorMode(std::int32_t mode) {
    if (mode == cursorMode_) return;
    cursorMode_ = mode;
    if (mode == 0) {
        SetCursor(GetNormalCursor());
        ReleaseCapture();
    } else {
        SetCursor(mode == 1 ? GetColumnResizeCursor() : GetRowResizeCursor());
        SetCapture();
    }
}

void ListControlBase::SetBounds(const GP::Rect& rect) {
    // Besides saving work, this keeps an open edit alive when the rectangle does not change.
    if (rect == GetBounds()) return;
    EndEdit(false, 0, nullptr);
    Control::SetBounds(rect);
    Layout();
    Invalidate(0);
}

void ListControlBase::SetForm(Form* form) {
    // Has to be read before Layout adds the header band; afterwards the band would be counted in
    // the base margin too.
    baseTopMargin_ = GetMarginTop();
    SubFormControl::SetForm(form);
    AcquirePictures(GetResourceManager());
    Layout();
    if (Form* origin = GetEmbeddedForm()) {
        origin->SetBackgroundKind(0);
        origin->SetMinimumSize(false, {0, 0});
    }
}

void ListControlBase::DetachFromForm() {
    // The pictures are given back while the control still has its form.
    ReleasePictures();
    SubFormControl::DetachFromForm();
}

std::unique_ptr<Form> ListControlBase::CreateForm() {
    return std::make_unique<OriginForm>(*this);
}

void ListControlBase::Invalidate(std::uint32_t flags) {
    // Laying out here lets setters and data changes call Invalidate alone and still get the right
    // margin and embedded form size.
    if (GetForm() != nullptr) Layout();
    Control::Invalidate(flags);
}

bool ListControlBase::GetUpdateRegion(GP::Region& region, std::uint32_t flags) const {
    const bool any = SubFormControl::GetUpdateRegion(region, flags);
    region.IntersectRect(GetBounds());
    return any && !region.IsEmpty();
}

// Events of the embedded editor. Action is passed on as a list notification for the edited cell,
// which is where a derived list can store the value. GestureEnd commits the edit, with the cause
// as the notification's value. Other codes are left unhandled.
bool ListControlBase::OnControlEvent(std::int32_t, std::uint32_t code, void* data) {
    if (code == Notify::Action) {
        ListNotification n{static_cast<std::int32_t>(Notify::Action), data, editCell_.row, editCell_.column, nullptr};
        return Notify(Notify::Action, n);
    }
    if (code != Notify::GestureEnd) return false;
    const auto* gesture = static_cast<const GestureNotification*>(data);
    EndEdit(true, gesture != nullptr ? gesture->cause : 0, gesture != nullptr ? gesture->data : nullptr);
    bool byUser = false;
    if (gesture != nullptr && gesture->cause == static_cast<std::int32_t>(UIA::Event::MouseButton) &&
        gesture->data != nullptr) {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(gesture->data);
        byUser = mouse->button == UIA::MouseButtonBit::Left && mouse->action == UIA::ButtonAction::Released;
    } else if (gesture != nullptr && gesture->cause == static_cast<std::int32_t>(UIA::Event::KeyDown)) {
        byUser = true;
    }
    // The list takes the focus back only when a left button release or a key ended the edit; with
    // another cause the focus may belong elsewhere. The form is checked because listeners of the
    // commit have already run.
    if (byUser && IsEnabled() && IsVisible() && GetForm() != nullptr) GetForm()->SetFocus(this, true);
    return true;
}

void ListControlBase::DrawRow(UIA::Picture& picture, std::int32_t row, std::int32_t firstColumn,
                              std::int32_t lastColumn) {
    const GP::Rect view = ViewportInControl();
    for (std::int32_t c = firstColumn; c <= lastColumn; ++c) {
        // The editor shows this cell, so the row leaves it out.
        if (editing_ && editCell_ == Cell{row, c}) continue;
        GP::Rect cell = GetCellRect(row, c);
        cell.Offset(-view.left, -view.top);
        PictureClipGuard guard(picture);
        // The clip is given in content coordinates and so comes before the offset, after which
        // DrawCell can draw from 0, 0.
        guard.InitWithClip(cell);
        guard.InitWithOffset(cell.left, cell.top);
        DrawCell(picture, row, c, {0, 0, cell.Width(), cell.Height()});
    }
}

// The area is in content coordinates. GetColumnAt and GetRowAt expect control coordinates, hence
// the added view corner. Right and bottom edges are exclusive, hence the - 1.
void ListControlBase::DrawRows(UIA::Picture& picture, const GP::Rect& area) {
    const std::int32_t rows = GetRowCount();
    if ((rows <= 0 && !drawEmptyRows_) || GetColumnCount() <= 0) return;
    const GP::Rect view = ViewportInControl();
    const std::int32_t firstColumn = ClampColumn(GetColumnAt(area.left + view.left));
    const std::int32_t lastColumn = ClampColumn(GetColumnAt(area.right - 1 + view.left));
    const std::int32_t firstRow = ClampRow(GetRowAt(area.top + view.top));
    // Not clamped by ClampRow, because with drawEmptyRows_ the rows past the end are drawn as
    // well.
    std::int32_t lastRow = std::max(GetRowAt(area.bottom - 1 + view.top), 0);
    if (!drawEmptyRows_) lastRow = std::min(lastRow, rows - 1);
    for (std::int32_t r = firstRow; r <= lastRow; ++r)
        DrawRow(picture, r, firstColumn, lastColumn);
    if (dropKind_ == DropIndicator::None) return;
    const std::int32_t left = Offset(columnWidths_, firstColumn, defaultColumnWidth_, GetColumnSpacing());
    const std::int32_t right =
        Offset(columnWidths_, lastColumn, defaultColumnWidth_, GetColumnSpacing()) + GetColumnWidth(lastColumn);
    const auto rowTop = [&](std::int32_t r) { return Offset(rowHeights_, r, defaultRowHeight_, GetRowSpacing()); };
    // A drop row equal to the row count means behind the last row, drawn as a line at its bottom
    // for either kind of indicator. Elsewhere the line is 3 high and starts 2 above the row: for a
    // row at 22 it covers 20 to 22, and for row 0 it is held at 0.
    if (rows > 0 && dropRow_ == rows) {
        const std::int32_t bottom = rowTop(rows - 1) + GetRowHeight(rows - 1);
        picture.FillRect(left, bottom - 2, right - left, 3, dropColour_);
    } else if (dropKind_ == DropIndicator::Line) {
        picture.FillRect(left, std::max(rowTop(dropRow_) - 2, 0), right - left, 3, dropColour_);
    } else {
        picture.FillRect(left, rowTop(dropRow_), right - left, GetRowHeight(dropRow_), dropColour_);
    }
}

void ListControlBase::DrawHeader(UIA::Picture& picture, const GP::Rect& area) {
    if (area.top >= GetMarginTop() || GetColumnCount() <= 0) return;
    const std::int32_t first = ClampColumn(GetColumnAt(area.left - GetScrollX()));
    const std::int32_t last = ClampColumn(GetColumnAt(area.right - GetScrollX()));
    const std::int32_t top = GetMarginTop() - GetHeaderHeight() - GetRowSpacing();
    for (std::int32_t c = first; c <= last; ++c) {
        // Only left and right are taken from the cell. The horizontal scroll is added so that
        // titles follow their columns, while top stays fixed.
        GP::Rect cell = GetCellRect(0, c);
        cell = {cell.left + GetScrollX(), top, cell.right + GetScrollX(), top + GetHeaderHeight()};
        DrawHeaderCell(picture, c, cell);
    }
}

// Paints each rectangle in layers: rows, then the embedded form with the editor, then the header,
// and the scroll bars over everything at the end. Layout comes first so that all of them use
// current positions. The inner block ends the rows' guard before the embedded form draws with its
// own coordinates.
bool ListControlBase::Draw(UIA::Picture& picture, const GP::Region& region) {
    const GP::Rect b = GetBounds();
    Layout();
    region.ForEachRect([&](const GP::Rect& rect) {
        {
            PictureClipGuard guard(picture);
            guard.InitWithClip(rect.Intersection(GetViewRect()));
            guard.InitWithOffset(GetViewRect().left + GetScrollX(), GetViewRect().top + GetScrollY());
            GP::Rect area = rect;
            // Turns the rectangle into content coordinates: with the view at 100 and a scroll of
            // -40, a top of 110 becomes 110 - 100 + 40 = 50.
            area.Offset(-GetViewRect().left - GetScrollX(), -GetViewRect().top - GetScrollY());
            DrawRows(picture, area);
        }
        (void)SubFormControl::Draw(picture, GP::Region(rect));
        if (HasHeader()) {
            const GP::Rect band{b.left + GetMarginLeft(), b.top + GetMarginTop() - GetHeaderHeight() - GetRowSpacing(),
                                b.right - GetMarginRight(), b.top + GetMarginTop()};
            PictureClipGuard guard(picture);
            guard.InitWithClip(band.Intersection(rect));
            guard.InitWithOffset(b.left, b.top);
            GP::Rect area = rect;
            area.Offset(-b.left, -b.top);
            DrawHeader(picture, area);
        }
    });
    PictureClipGuard guard(picture);
    DrawScrollBars(picture, region);
    return true;
}

} // namespace MV::MGL::DETAIL
