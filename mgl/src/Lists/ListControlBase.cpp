#include "mgl/src/Lists/ListControlBase.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"

#include "uia/events/Events.h"

#include "uia/app/Application.h"
#include "uia/keys/KeyCodes.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

namespace {

GP::Point& EventPoint(void* data) {
    return *static_cast<GP::Point*>(data);
}

bool IsMouse(std::uint32_t code) {
    return code >= UIA::Event::MouseButton && code < 1100;
}

} // namespace

// The embedded form of a list: as large as the list's viewport, its controls placed in content coordinates and
// moved with the list's scroll offset.
class OriginForm : public Form {
public:
    explicit OriginForm(ListControlBase& list)
        : list_(list) {}

    [[nodiscard]] Size GetSize() const override {
        const GP::Rect view = list_.ViewportInControl();
        return {view.Width(), view.Height()};
    }
    void SetSize(Size size) override {
        if (size.width == Form::GetSize().width && size.height == Form::GetSize().height) return;
        Form::SetSize(size);
        Form::SetDefaultSize(size);
        InvalidateAll();
    }
    void SetViewSize(Size size) override {
        Form::SetSize(size);
        Form::SetDefaultSize(size);
        InvalidateAll();
    }
    void SetDefaultSize(Size size) override {
        const Size old = GetDefaultSize();
        if (old.width == size.width && old.height == size.height) return;
        Form::SetDefaultSize(size);
        InvalidateAll();
    }
    bool GetUpdateRegion(GP::Region& out) override {
        const bool whole = IsAllInvalid();
        const bool any = Form::GetUpdateRegion(out);
        if (whole) return any;
        out.Offset(list_.GetScrollX(), list_.GetScrollY());
        out.IntersectRect(list_.ViewportInControl());
        return !out.IsEmpty();
    }
    bool GetOpaqueRegion(GP::Region& out) override {
        if (!IsTransparent()) {
            out = GP::Region(list_.ViewportInControl());
            return true;
        }
        (void)Form::GetOpaqueRegion(out);
        out.Offset(list_.GetScrollX(), list_.GetScrollY());
        out.IntersectRect(list_.ViewportInControl());
        return !out.IsEmpty();
    }
    bool Draw(UIA::Picture& picture, const GP::Region& region) override {
        PictureClipGuard guard(picture);
        guard.InitWithClip(list_.ViewportInControl());
        const std::int32_t dx = list_.GetScrollX(), dy = list_.GetScrollY();
        if (dx == 0 && dy == 0) return Form::Draw(picture, region);
        PictureClipGuard moved(picture);
        moved.InitWithOffset(dx, dy);
        GP::Region inner = region;
        inner.Offset(-dx, -dy);
        return Form::Draw(picture, inner);
    }
    void PointToScreen(GP::Point& point) override {
        Shift(point);
        Form::PointToScreen(point);
    }
    void PointToWindow(GP::Point& point) override {
        Shift(point);
        Form::PointToWindow(point);
    }
    void RectToScreen(GP::Rect& rect) override {
        rect.Offset(list_.GetScrollX(), list_.GetScrollY());
        Form::RectToScreen(rect);
    }
    void RectToWindow(GP::Rect& rect) override {
        rect.Offset(list_.GetScrollX(), list_.GetScrollY());
        Form::RectToWindow(rect);
    }
    Control* FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) override {
        return Form::FindParameterControlAt(x - list_.GetScrollX(), y - list_.GetScrollY(), index);
    }
    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code == MglEvent::CaptureLost) {
            if (GetCaptureControl() != nullptr) Form::ReleaseCapture();
            return Form::HandleEvent(code, data);
        }
        const GP::Rect view = list_.ViewportInControl();
        if (IsMouse(code)) {
            GP::Point& point = EventPoint(data);
            if (view.ContainsPoint(point) || GetCaptureControl() != nullptr) return Unshifted(code, data);
            if (code == UIA::Event::MouseButton || code == UIA::Event::MouseMove)
                return Form::HandleEvent(UIA::Event::MouseLeave, data);
            return Form::HandleEvent(code, data);
        }
        if (code == UIA::Event::DragOver) {
            auto* record = static_cast<UIA::DragDropRequestEventData*>(data);
            if (!view.ContainsPoint(record->point)) return false;
            const GP::Point saved = record->point;
            record->point.x -= list_.GetScrollX();
            record->point.y -= list_.GetScrollY();
            const bool answer = Form::HandleEvent(code, data);
            record->point = saved;
            return answer;
        }
        if (code == UIA::Event::Drop) return false;
        if (code == MglEvent::HintRequest) {
            if (view.ContainsPoint(EventPoint(data))) return Unshifted(code, data);
            return Form::HandleEvent(code, data);
        }
        return Form::HandleEvent(code, data);
    }

private:
    void Shift(GP::Point& point) const {
        point.x += list_.GetScrollX();
        point.y += list_.GetScrollY();
    }
    bool Unshifted(std::uint32_t code, void* data) {
        GP::Point& point = EventPoint(data);
        const GP::Point saved = point;
        point.x -= list_.GetScrollX();
        point.y -= list_.GetScrollY();
        const bool answer = Form::HandleEvent(code, data);
        point = saved;
        return answer;
    }

    ListControlBase& list_;
};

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
    const bool changed = item.GetPictureId() != id;
    (void)Control::SetItemPicture(item, id);
    return changed;
}

std::int32_t ListControlBase::Extent(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t count,
                                     std::int32_t d, std::int32_t s) {
    std::int32_t total = count * (d + s);
    for (const auto& [index, size] : sizes)
        if (index < count) total += size - d;
    return count > 0 ? total - s : total;
}

std::int32_t ListControlBase::Offset(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t index,
                                     std::int32_t d, std::int32_t s) {
    std::int32_t at = index * (d + s);
    for (const auto& [i, size] : sizes) {
        if (i >= index) break;
        at += size - d;
    }
    return at;
}

std::int32_t ListControlBase::IndexAt(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t p, std::int32_t d,
                                      std::int32_t s) {
    std::int32_t pos = 0, n = 0;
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

Cell ListControlBase::GetCellAt(GP::Point point) const {
    const std::int32_t column = GetColumnAt(point.x - GetScrollX() - GetBounds().left);
    if (HasHeader() && GetHeaderRect().ContainsPoint(point)) return {-1, column};
    const GP::Rect& view = GetViewRect();
    if (!view.IsEmpty() && view.ContainsPoint(point))
        return {GetRowAt(point.y - GetScrollY() - GetBounds().top), column};
    return {-1, -1};
}

std::int32_t ListControlBase::ClampRow(std::int32_t row) const {
    const std::int32_t count = GetRowCount();
    return count <= 0 || row < 0 ? 0 : std::min(row, count - 1);
}

std::int32_t ListControlBase::ClampColumn(std::int32_t column) const {
    const std::int32_t count = GetColumnCount();
    return count <= 0 || column < 0 ? 0 : std::min(column, count - 1);
}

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
    if (r.left < view.left - GetScrollX())
        ScrollTo(GetScrollX() + (view.left - GetScrollX() - r.left), GetScrollY(), false);
}

bool ListControlBase::Notify(std::uint32_t code, ListNotification& record) {
    return NotifyListeners(code, &record, false);
}

bool ListControlBase::ChangeRow(std::int32_t row, bool selected) {
    if (IsRowSelected(row) == selected) return false;
    SetRowSelected(row, selected);
    ListNotification n;
    n.row = row;
    (void)Notify(selected ? ListNotify::RowSelected : ListNotify::RowDeselected, n);
    return true;
}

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

bool ListControlBase::SelectCell(std::int32_t row, std::int32_t column, bool toggle, bool extend, bool edit) {
    if (!IsSelectionEnabled() || row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount())
        return false;
    EndEdit(false, 0, nullptr);
    if (scrollToSelection_) ScrollRowIntoView(row);
    if (!extend) anchor_ = {row, column};
    edit = edit && !toggle && !extend;
    const std::int32_t count = GetRowCount();
    if ((!toggle && !extend) || !AllowsMultipleSelection()) {
        for (std::int32_t i = 0; i < count; ++i)
            if (i != row) (void)ChangeRow(i, false);
        (void)ChangeRow(row, true);
    } else if (!extend) {
        (void)ChangeRow(row, !IsRowSelected(row));
    } else {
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
    if (IsRowSelected(row) && edit) {
        if (HasMultipleSelectedRows())
            for (std::int32_t i = 0; i < count; ++i)
                if (i != row) (void)ChangeRow(i, false);
        (void)BeginEdit(row, column);
    }
    Invalidate(0);
    return true;
}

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
    editing_ = false;
    if (!commit) return;
    ListNotification n{value, data, editCell_.row, editCell_.column, nullptr};
    (void)Notify(ListNotify::EditCommitted, n);
}

void ListControlBase::CancelEdit(bool notify) {
    if (!editing_) return;
    if (notify) {
        ListNotification n{0, nullptr, editCell_.row, editCell_.column, nullptr};
        (void)Notify(ListNotify::EditCancelled, n);
    }
    EndEdit(false, 0, nullptr);
}

void ListControlBase::SetColumnWidth(std::int32_t column, std::int32_t width) {
    width = ClampColumnWidth(column, width);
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

bool ListControlBase::HandleKey(const UIA::KeyEventData& key) {
    const std::uint32_t code = key.key & UIA::Key::KeyMask;
    const bool shift = (key.key & UIA::Modifier::Shift) != 0;
    const bool ctrl = (key.key & UIA::Modifier::Ctrl) != 0;
    const bool current = HasCurrentCell();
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
        if (!current) row = down ? 0 : GetRowCount() - 1;
        const std::int32_t view = GetViewRect().Height();
        // Row tops in content coordinates: a page up lands one viewport above the bottom of the starting row.
        const std::int32_t top = Offset(rowHeights_, row, defaultRowHeight_, GetRowSpacing());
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

bool ListControlBase::HandleButton(const UIA::MouseButtonEventData& mouse) {
    if (mouse.action == UIA::ButtonAction::DoubleClick && cursorMode_ == 1) {
        const std::int32_t w = GetPreferredColumnWidth(resizeIndex_);
        if (w >= GetMinimumColumnWidth(resizeIndex_)) {
            SetColumnWidth(resizeIndex_, w);
            return true;
        }
    }
    if ((static_cast<std::uint32_t>(mouse.button) & acceptedButtons_) == 0) return false;
    if (mouse.action == UIA::ButtonAction::Pressed || mouse.action == UIA::ButtonAction::DoubleClick) {
        if (cursorMode_ == 0) return HandlePress(mouse);
        EndEdit(false, 0, nullptr);
        if (resizeIndex_ == -1) SetCursorMode(0);
        return true;
    }
    ReleaseCapture();
    if (HandleRelease(mouse)) return true;
    SetCursorMode(0);
    resizeIndex_ = -1;
    return false;
}

bool ListControlBase::HandlePress(const UIA::MouseButtonEventData& mouse) {
    const Cell cell = GetCellAt({mouse.x, mouse.y});
    if (cell.row == -1) {
        selectedAtPress_ = false;
        return true;
    }
    if (cell.row < 0 || cell.row >= GetRowCount() || cell.column < 0 || cell.column >= GetColumnCount()) return false;
    ListNotification n{static_cast<std::int32_t>(UIA::Event::MouseButton),
                       const_cast<UIA::MouseButtonEventData*>(&mouse), cell.row, cell.column, nullptr};
    (void)Notify(ListNotify::CellPressed, n);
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
    if (!sort_.empty() && sort_.front().first == cell.column)
        direction =
            sort_.front().second == SortDirection::Ascending ? SortDirection::Descending : SortDirection::Ascending;
    SetSortDirection(cell.column, direction);
    ListNotification n{static_cast<std::int32_t>(UIA::Event::MouseButton),
                       const_cast<UIA::MouseButtonEventData*>(&mouse), 0, cell.column, nullptr};
    (void)Notify(ListNotify::HeaderClicked, n);
    Invalidate(0);
    return true;
}

bool ListControlBase::HandleMove(const UIA::MouseEventData& mouse) {
    const GP::Rect& b = GetBounds();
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

std::optional<Cell> ListControlBase::GetDropTarget(GP::Point point) const {
    Cell target = GetCellAt(point);
    const std::int32_t rows = GetRowCount(), columns = GetColumnCount();
    if (target.row < 0 || (target.column < 0 && columns > 0)) return std::nullopt;
    if (target.row < rows && GetDropKind(target) == DropIndicator::Line) {
        const GP::Rect r = GetCellRect(target.row, std::max(target.column, 0));
        const std::int32_t y = point.y - GetBounds().top - GetScrollY();
        const Cell next{target.row + 1, target.column};
        if (y > r.top + r.Height() / 2 && GetDropKind(next) == DropIndicator::Line) target = next;
    }
    target.row = std::clamp(target.row, 0, std::max(rows, 0));
    target.column = columns > 0 ? std::clamp(target.column, 0, columns - 1) : -1;
    if (target.row < rows && target.column >= 0 && !CanDropOnCell(target.row, target.column)) return std::nullopt;
    return target;
}

bool ListControlBase::HandleDragOver(UIA::DragDropRequestEventData& request) {
    autoScrollX_ = autoScrollY_ = 0;
    const std::optional<Cell> target = GetDropTarget(request.point);
    if (!target) return false;
    lastTargetRow_ = target->row;
    ListNotification n{static_cast<std::int32_t>(UIA::Event::DragOver), &request, target->row, target->column, nullptr};
    const bool accepted = Notify(ListNotify::DragOverCell, n);
    if (accepted && request.effect != 0) {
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
        if (p.y < visible.top + kAutoScrollZone) autoScrollY_ = visible.top - p.y + kAutoScrollLead;
        if (p.y > visible.bottom - kAutoScrollZone) autoScrollY_ = visible.bottom - p.y - kAutoScrollLead;
        if (p.x < visible.left + kAutoScrollZone) autoScrollX_ = visible.left - p.x + kAutoScrollLead;
        if (p.x > visible.right - kAutoScrollZone) autoScrollX_ = visible.right - p.x - kAutoScrollLead;
    }
    if (autoScrollX_ != 0 || autoScrollY_ != 0) {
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
        const Cell cell = GetCellAt(GetPressPoint());
        if (CanDragCell(cell.row, cell.column)) {
            ListNotification n{0, nullptr, cell.row, cell.column, nullptr};
            if (Notify(ListNotify::DragStart, n)) return true;
        }
    }
    if (UIA::PeekWindowSystem() != nullptr)
        leftButtonHeld_ = (UIA::GetMouseButtons() & static_cast<std::uint32_t>(UIA::MouseButtonBit::Left)) != 0;
    else if (code == UIA::Event::MouseButton) {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse->button == UIA::MouseButtonBit::Left) leftButtonHeld_ = mouse->action != UIA::ButtonAction::Released;
    }
    switch (code) {
    case UIA::Event::MouseWheel:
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
    bool handled = ScrollablePane::HandleEvent(code, data) && code != UIA::Event::Timer;
    bool cells = false;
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
        if (dropKind_ != DropIndicator::None) {
            SetDropIndicator(dropRow_, DropIndicator::None);
            return true;
        }
        return cells;
    case UIA::Event::KeyDown:
        if (IsFocused() && HandleKey(*static_cast<const UIA::KeyEventData*>(data))) return true;
        return cells;
    default:
        return handled;
    }
}

void ListControlBase::SetBounds(const GP::Rect& rect) {
    if (rect == GetBounds()) return;
    EndEdit(false, 0, nullptr);
    Control::SetBounds(rect);
    Layout();
    Invalidate(0);
}

void ListControlBase::SetForm(Form* form) {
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
    ReleasePictures();
    SubFormControl::DetachFromForm();
}

std::unique_ptr<Form> ListControlBase::CreateForm() {
    return std::make_unique<OriginForm>(*this);
}

void ListControlBase::Invalidate(std::uint32_t flags) {
    if (GetForm() != nullptr) Layout();
    Control::Invalidate(flags);
}

bool ListControlBase::GetUpdateRegion(GP::Region& region, std::uint32_t flags) const {
    const bool any = SubFormControl::GetUpdateRegion(region, flags);
    region.IntersectRect(GetBounds());
    return any && !region.IsEmpty();
}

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
    if (byUser && IsEnabled() && IsVisible() && GetForm() != nullptr) GetForm()->SetFocus(this, true);
    return true;
}

bool ListControlBase::CanStartDrag(const UIA::MouseEventData& record) {
    if (IsResizing()) return false;
    const Cell cell = GetCellAt({record.x, record.y});
    return cell.row >= 0 && cell.column >= 0 && cell.row < GetRowCount() && cell.column < GetColumnCount();
}

void ListControlBase::DrawRow(UIA::Picture& picture, std::int32_t row, std::int32_t firstColumn,
                              std::int32_t lastColumn) {
    const GP::Rect view = ViewportInControl();
    for (std::int32_t c = firstColumn; c <= lastColumn; ++c) {
        if (editing_ && editCell_ == Cell{row, c}) continue;
        GP::Rect cell = GetCellRect(row, c);
        cell.Offset(-view.left, -view.top);
        PictureClipGuard guard(picture);
        guard.InitWithClip(cell);
        guard.InitWithOffset(cell.left, cell.top);
        DrawCell(picture, row, c, {0, 0, cell.Width(), cell.Height()});
    }
}

void ListControlBase::DrawRows(UIA::Picture& picture, const GP::Rect& area) {
    const std::int32_t rows = GetRowCount();
    if ((rows <= 0 && !drawEmptyRows_) || GetColumnCount() <= 0) return;
    const GP::Rect view = ViewportInControl();
    const std::int32_t firstColumn = ClampColumn(GetColumnAt(area.left + view.left));
    const std::int32_t lastColumn = ClampColumn(GetColumnAt(area.right - 1 + view.left));
    const std::int32_t firstRow = ClampRow(GetRowAt(area.top + view.top));
    std::int32_t lastRow = std::max(GetRowAt(area.bottom - 1 + view.top), 0);
    if (!drawEmptyRows_) lastRow = std::min(lastRow, rows - 1);
    for (std::int32_t r = firstRow; r <= lastRow; ++r)
        DrawRow(picture, r, firstColumn, lastColumn);
    if (dropKind_ == DropIndicator::None) return;
    const std::int32_t left = Offset(columnWidths_, firstColumn, defaultColumnWidth_, GetColumnSpacing());
    const std::int32_t right =
        Offset(columnWidths_, lastColumn, defaultColumnWidth_, GetColumnSpacing()) + GetColumnWidth(lastColumn);
    const auto rowTop = [&](std::int32_t r) { return Offset(rowHeights_, r, defaultRowHeight_, GetRowSpacing()); };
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
        GP::Rect cell = GetCellRect(0, c);
        cell = {cell.left + GetScrollX(), top, cell.right + GetScrollX(), top + GetHeaderHeight()};
        DrawHeaderCell(picture, c, cell);
    }
}

bool ListControlBase::Draw(UIA::Picture& picture, const GP::Region& region) {
    const GP::Rect b = GetBounds();
    Layout();
    region.ForEachRect([&](const GP::Rect& rect) {
        {
            PictureClipGuard guard(picture);
            guard.InitWithClip(rect.Intersection(GetViewRect()));
            guard.InitWithOffset(GetViewRect().left + GetScrollX(), GetViewRect().top + GetScrollY());
            GP::Rect area = rect;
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
