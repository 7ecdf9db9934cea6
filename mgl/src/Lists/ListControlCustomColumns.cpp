/*
 * Adds two layers to a list. The first keeps a map from display columns to data columns and lets
 * the user reorder columns by dragging a header, with a marker drawn at the drop place. The second
 * puts icons and small controls into cells: non-interactive painters are drawn again for each
 * cell, while one interactive control per id waits hidden on the embedded form and is moved under
 * the pointer when the mouse reaches its place. Both layers must agree on placement, so drawing
 * and hit testing share the same placing step and id order. Painters and interactive controls are
 * built on attaching to a form and dropped on detaching.
 */
#include "mgl/src/Lists/ListControlCustomColumns.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/Frame.h"

#include "uia/events/Events.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

namespace {

// Callers treat the data of these codes as starting with a GP::Point, so a code may fall in this
// range only if its record begins with the coordinates.
bool IsMouse(std::uint32_t code) {
    return code >= UIA::Event::MouseButton && code < 1100;
}

} // namespace

// The dragged column is a display index, valid only while the order stays as it was when the drag
// began.
ListControlCustomColumns::tDragFormat::tDragFormat(ListControlCustomColumns* list, std::int32_t dragged)
    : UIA::DragDropData(GetDragFormatId())
    , source(list)
    , column(dragged) {}

// The id is looked up once and shared by every list of this class, so the format alone does not
// tell which list a drag came from; OwnColumnDrag compares the source for that.
std::uint32_t ListControlCustomColumns::GetDragFormatId() {
    static const std::uint32_t id = UIA::GetInternalFormatId(kDragFormatName);
    return id;
}

// A negative count becomes 0. The order starts as the identity: order_[display column] is the data
// column, and table_ runs parallel to it, so both must change together.
ListControlCustomColumns::ListControlCustomColumns(std::int32_t dataColumns)
    : dataColumns_(std::max(dataColumns, 0)) {
    for (std::int32_t i = 0; i < dataColumns_; ++i) {
        order_.push_back(i);
        table_.emplace_back(i, 0);
    }
}

// Inverse of GetDataColumn by linear search. With order_ {1, 2, 0, 3}, data column 0 gives display
// column 2; a data column that is not in the order gives -1.
std::int32_t ListControlCustomColumns::GetDisplayColumn(std::int32_t dataColumn) const {
    const auto it = std::find(order_.begin(), order_.end(), dataColumn);
    return it != order_.end() ? static_cast<std::int32_t>(it - order_.begin()) : -1;
}

std::int32_t ListControlCustomColumns::GetDataColumn(std::int32_t column) const {
    return column >= 0 && column < GetColumnCount() ? order_[static_cast<std::size_t>(column)] : -1;
}

// Row -1 marks the header, so only header drags start a column move; all else goes to the base
// class.
bool ListControlCustomColumns::Notify(std::uint32_t code, ListNotification& record) {
    if (code != ListNotify::DragStart || record.row != -1) return ListControlDefImpl::Notify(code, record);
    Frame* frame = GetFrame();
    if (frame == nullptr) return false;
    // The payload lives on the stack and the drag gets its address, so it is valid only until this
    // call returns.
    tDragFormat payload(this, record.column);
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Move, frame->GetWindow());
    return true;
}

// A header cell can be dragged unless a resize is under way, since both gestures begin with a
// press in the header. Cells below it follow the base class's rule.
bool ListControlCustomColumns::CanStartDrag(const UIA::MouseEventData& record) {
    const Cell cell = GetCellAt({record.x, record.y});
    if (cell.row == -1 && cell.column >= 0 && cell.column < GetColumnCount() && HasHeader())
        return !IsResizing() && GetHeaderRect().ContainsPoint({record.x, record.y});
    return ListControlDefImpl::CanStartDrag(record);
}

// Null unless the drag carries a column of this very list. A column from another list has an index
// that means nothing here, so such a drag falls through to the base class.
const ListControlCustomColumns::tDragFormat*
ListControlCustomColumns::OwnColumnDrag(const UIA::DragDropRequestEventData& request) const {
    const auto* payload = dynamic_cast<const tDragFormat*>(request.GetInternalData(GetDragFormatId()));
    return payload != nullptr && payload->source == this ? payload : nullptr;
}

bool ListControlCustomColumns::DragColumnOver(UIA::DragDropRequestEventData& request) {
    (void)request.AcceptEffect(this, UIA::DropEffect::Move);
    const std::int32_t columns = GetColumnCount();
    // Form x becomes content x by taking off the control's left edge and the scroll offset, which
    // is negative once the content has moved left. With left 50, offset -120 and pointer 200, the
    // content x is 270.
    const std::int32_t target =
        columns > 0 ? ClampColumn(GetColumnAt(request.point.x - GetScrollX() - GetBounds().left)) : -1;
    // Repaints only when the marker moves to another column, not on every pointer move.
    if (target != dropTarget_) {
        dropTarget_ = target;
        Invalidate(0);
    }
    // The step is largest at the edge and its sign gives the direction. 5 pixels inside the left
    // edge it is -5 + 20 = 15, 5 pixels inside the right edge 5 - 20 = -15, and outside both zones
    // it stays 0.
    autoScrollX_ = 0;
    const GP::Rect& b = GetBounds();
    const GP::Point p = request.point;
    if (b.ContainsPoint(p)) {
        if (p.x < b.left + kAutoScrollZone) autoScrollX_ = b.left - p.x + kAutoScrollLead;
        if (p.x > b.right - kAutoScrollZone) autoScrollX_ = b.right - p.x - kAutoScrollLead;
    }
    request.effect |= kScrollEffectBit;
    request.acceptingTarget = this;
    return true;
}

bool ListControlCustomColumns::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::DragOver) {
        auto& request = *static_cast<UIA::DragDropRequestEventData*>(data);
        if (OwnColumnDrag(request) != nullptr) return DragColumnOver(request);
    } else if (code == UIA::Event::Drop) {
        auto& request = *static_cast<UIA::DragDropRequestEventData*>(data);
        if (const tDragFormat* payload = OwnColumnDrag(request)) {
            DropColumn(payload->column);
            return true;
        }
    } else if (code == UIA::Event::DragLeave) {
        // Leaving stops the auto-scroll for every kind of drag. The event is consumed only if a
        // column marker was showing; otherwise the base class still gets it to clear its own
        // state.
        autoScrollX_ = autoScrollY_ = 0;
        if (dropTarget_ >= 0) {
            dropTarget_ = -1;
            Invalidate(0);
            return true;
        }
    }
    return ListControlDefImpl::HandleEvent(code, data);
}

// The marker is painted after the base class so that it lies over header and cells. It is 3 pixels
// wide, starts 2 pixels left of the target column and spans the full height of the control.
bool ListControlCustomColumns::Draw(UIA::Picture& picture, const GP::Region& region) {
    const bool drawn = ListControlDefImpl::Draw(picture, region);
    if (dropTarget_ >= 0 && GetColumnCount() > 0) {
        const GP::Rect& b = GetBounds();
        const std::int32_t x = b.left + GetCellRect(0, dropTarget_).left + GetScrollX() - 2;
        picture.FillRect(x, b.top, 3, b.Height(), GetDropIndicatorColour());
    }
    return drawn;
}

// Moves a display column so that it lands before display column "to"; "to" equal to the column
// count means the end. Indexes out of range and from == to change nothing, which also covers a
// drop without a target (-1).
void ListControlCustomColumns::MoveColumn(std::int32_t from, std::int32_t to) {
    const std::int32_t n = GetColumnCount();
    if (from < 0 || to < 0 || from == to || to > n || from >= n) return;
    // The sort follows its data columns to their new places.
    std::vector<std::pair<std::int32_t, SortDirection>> saved;
    // The specification is keyed by display column, so it is translated to data columns while
    // order_ still holds the old arrangement.
    for (const auto& [column, direction] : GetSortSpecification())
        saved.emplace_back(GetDataColumn(column), direction);
    // Ends only because setting None takes the entry out of the specification.
    while (!GetSortSpecification().empty())
        SetSortDirection(GetSortSpecification().front().first, SortDirection::None);

    const std::int32_t moved = order_[static_cast<std::size_t>(from)];
    const auto entry = table_[static_cast<std::size_t>(from)];
    const std::int32_t width = GetColumnWidth(from);
    // Taking the column out shifts those after it one place left. Moving 0 to 3 in {0, 1, 2, 3}
    // makes "to" 2 and gives {1, 2, 0, 3}.
    if (from < to) --to;
    const std::int32_t step = from < to ? 1 : -1;
    // Each step copies from a neighbour that has not been overwritten yet; the moved column's own
    // entries and width were saved above because its slot is the first to go.
    for (std::int32_t i = from; i != to; i += step) {
        order_[static_cast<std::size_t>(i)] = order_[static_cast<std::size_t>(i + step)];
        table_[static_cast<std::size_t>(i)] = table_[static_cast<std::size_t>(i + step)];
        SetColumnWidth(i, GetColumnWidth(i + step));
    }
    order_[static_cast<std::size_t>(to)] = moved;
    table_[static_cast<std::size_t>(to)] = entry;
    SetColumnWidth(to, width);

    if (saved.empty()) return;
    SortSpecification rebuilt;
    for (const auto& [dataColumn, direction] : saved)
        rebuilt.emplace_back(GetDisplayColumn(dataColumn), direction);
    // Set back oldest first, so that the most significant ends in front.
    for (auto it = rebuilt.rbegin(); it != rebuilt.rend(); ++it)
        SetSortDirection(it->first, it->second);
}

// The target must still be set when MoveColumn reads it, so it is cleared afterwards.
void ListControlCustomColumns::DropColumn(std::int32_t from) {
    MoveColumn(from, dropTarget_);
    dropTarget_ = -1;
    Invalidate(0);
}

ListControlCustomControls::~ListControlCustomControls() = default;

// The column table is indexed from the start of the id range, so it needs an entry for each id:
// with a range from 10, id 12 reads entry 2. The result is a data column, unaffected by
// reordering; -1 means no table or a foreign id.
std::int32_t ListControlCustomControls::ColumnOf(std::int32_t id) const {
    const std::int32_t* columns = GetCellControlColumns();
    const auto [first, end] = GetCellControlIdRange();
    return columns != nullptr && id >= first && id < end ? columns[id - first] : -1;
}

// Finds the interactive control, not the painter. Null until the embedded form exists.
Control* ListControlCustomControls::GetCellControl(std::int32_t id) const {
    Form* origin = GetEmbeddedForm();
    return origin != nullptr ? origin->GetControl(id) : nullptr;
}

// Adds up the width that controls and icons take from the text, and the part of it on the left.
// Row -1 asks for the header's icons. Before attaching there are no painters, so only icons count.
ListControlCustomControls::Extras ListControlCustomControls::ExtrasOf(std::int32_t row, std::int32_t dataColumn) const {
    Extras extras;
    const auto [first, end] = GetCellControlIdRange();
    for (std::int32_t id = first; id < end; ++id) {
        if (ColumnOf(id) != dataColumn) continue;
        const std::size_t index = static_cast<std::size_t>(id - first);
        if (index >= painters_.size() || !painters_[index].control) continue;
        const std::int32_t w = painters_[index].control->GetBounds().Width();
        extras.total += w;
        if (painters_[index].alignment == kAlignLeft) extras.left += w;
    }
    std::vector<CellIcon> icons;
    GetCellIcons(row, dataColumn, icons);
    for (const CellIcon& icon : icons) {
        const std::int32_t w = icon.picture != nullptr ? icon.picture->GetFrameWidth() : 0;
        extras.total += w;
        if (icon.alignment != kAlignRight) extras.left += w;
    }
    return extras;
}

// Centres the control vertically and narrows the caller's cell for the next one. Right-aligned
// controls of widths 20 and 30 in a cell ending at 200 get 180 to 200 and then 150 to 180.
GP::Rect ListControlCustomControls::Place(const Control& control, std::int32_t alignment, GP::Rect& cell) {
    const std::int32_t w = control.GetBounds().Width(), h = control.GetBounds().Height();
    const std::int32_t top = cell.top + (cell.Height() - h) / 2;
    const GP::Rect placed = alignment == kAlignLeft ? GP::Rect{cell.left, top, cell.left + w, top + h}
                                                    : GP::Rect{cell.right - w, top, cell.right, top + h};
    cell.right = placed.left;
    return placed;
}

std::int32_t ListControlCustomControls::GetPreferredColumnWidth(std::int32_t column) const {
    const std::int32_t dataColumn = GetDataColumn(column);
    std::int32_t left = 0, right = 0;
    // Icons are summed within a row and the widest row counts: right-hand icons of 16 in one row
    // and 32 in another reserve 32. This asks for the icons of every row, so the cost grows with
    // the list.
    for (std::int32_t row = 0, rows = GetRowCount(); row < rows; ++row) {
        std::vector<CellIcon> icons;
        GetCellIcons(row, dataColumn, icons);
        std::int32_t l = 0, r = 0;
        for (const CellIcon& icon : icons)
            (icon.alignment == kAlignRight ? r : l) += icon.picture != nullptr ? icon.picture->GetFrameWidth() : 0;
        left = std::max(left, l);
        right = std::max(right, r);
    }
    std::int32_t controls = 0;
    const auto [first, end] = GetCellControlIdRange();
    for (std::int32_t id = first; id < end; ++id) {
        const std::size_t index = static_cast<std::size_t>(id - first);
        if (ColumnOf(id) == dataColumn && index < painters_.size() && painters_[index].control)
            controls += painters_[index].control->GetBounds().Width();
    }
    return std::max(ListControlCustomColumns::GetPreferredColumnWidth(column), left) + right + controls;
}

// Icons stack inward from both edges, the first of each side outermost. Null pictures take no
// room, matching the sums in ExtrasOf.
void ListControlCustomControls::DrawIcons(UIA::Picture& picture, std::int32_t row, std::int32_t dataColumn,
                                          const GP::Rect& rect) {
    std::vector<CellIcon> icons;
    GetCellIcons(row, dataColumn, icons);
    std::int32_t left = rect.left, right = rect.right;
    for (const CellIcon& icon : icons) {
        if (icon.picture == nullptr) continue;
        const std::int32_t w = icon.picture->GetFrameWidth(), h = icon.picture->GetFrameHeight();
        const std::int32_t top = rect.top + (rect.Height() - h) / 2;
        if (icon.alignment == kAlignRight) {
            right -= w;
            picture.DrawFrame(right, top, *icon.picture, icon.frame);
        } else {
            picture.DrawFrame(left, top, *icon.picture, icon.frame);
            left += w;
        }
    }
}

void ListControlCustomControls::DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column,
                                         const GP::Rect& rect) {
    const std::int32_t dataColumn = GetDataColumn(column);
    const Extras extras = ExtrasOf(row, dataColumn);
    GP::Rect text = rect;
    text.left += extras.left;
    // In a cell 100 wide with a 16-pixel left icon and a 40-pixel right control, the text runs
    // from 16 to 60. The width stops at 0 when the extras do not fit.
    text.right = text.left + std::max(rect.Width() - extras.total, 0);
    DrawDefaultCell(picture, row, column, rect, text);
    // Rows drawn past the last real one get no controls.
    if (row < GetRowCount()) {
        GP::Rect cell = rect;
        const auto [first, end] = GetCellControlIdRange();
        for (std::int32_t id = first; id < end; ++id) {
            const std::size_t index = static_cast<std::size_t>(id - first);
            if (ColumnOf(id) != dataColumn || index >= painters_.size() || !painters_[index].control) continue;
            Control& painter = *painters_[index].control;
            // One painter serves all rows, so its bounds are set anew right before each paint and
            // mean nothing afterwards.
            painter.SetBounds(Place(painter, painters_[index].alignment, cell));
            painter.Paint(picture);
        }
    }
    DrawIcons(picture, row, dataColumn, rect);
}

void ListControlCustomControls::DrawHeaderCell(UIA::Picture& picture, std::int32_t column, const GP::Rect& rect) {
    const std::int32_t dataColumn = GetDataColumn(column);
    const Extras extras = ExtrasOf(-1, dataColumn);
    GP::Rect text = rect;
    text.left += extras.left;
    text.right = text.left + std::max(rect.Width() - extras.total, 0);
    DrawDefaultHeaderCell(picture, column, rect, text);
    DrawIcons(picture, -1, dataColumn, rect);
}

// The enabled flag is what marks a control as active. Activation happens only when none is active,
// so the first match is the only one.
Control* ListControlCustomControls::ActiveControl() const {
    const auto [first, end] = GetCellControlIdRange();
    for (std::int32_t id = first; id < end; ++id)
        if (Control* control = GetCellControl(id); control != nullptr && control->IsEnabled()) return control;
    return nullptr;
}

// The size is kept because Place reads it at the next activation; only the position is reset.
void ListControlCustomControls::Deactivate(Control& control) {
    const GP::Rect b = control.GetBounds();
    control.SetBounds({0, 0, b.Width(), b.Height()});
    control.SetVisible(false);
    control.SetEnabled(false);
}

// Interactive controls live in content coordinates, so the point in the event record is shifted in
// place for the call. It is restored afterwards because the caller and the base class go on using
// the same record.
bool ListControlCustomControls::Forward(Control& control, std::uint32_t code, void* data) {
    if (!IsMouse(code)) return control.ProcessEvent(code, data);
    auto& point = *static_cast<GP::Point*>(data);
    const GP::Point saved = point;
    point.x -= GetScrollX() + GetBounds().left;
    point.y -= GetScrollY() + GetBounds().top;
    const bool answer = control.ProcessEvent(code, data);
    point = saved;
    return answer;
}

bool ListControlCustomControls::HandleEvent(std::uint32_t code, void* data) {
    const bool mouse = IsMouse(code);
    if (!mouse && code != UIA::Event::KeyDown && code != MglEvent::CaptureLost)
        return ListControlCustomColumns::HandleEvent(code, data);
    Control* active = ActiveControl();
    Form* form = GetForm();
    const bool free = form == nullptr || form->GetCaptureControl() == nullptr;
    // If some other control holds the capture, the active one gets nothing and the event goes to
    // the base class.
    if (active != nullptr && (free || active->HasCapture() || HasCapture())) {
        const bool answer = Forward(*active, code, data);
        // The control may have been deactivated while handling the event, or may be in the middle
        // of a captured drag; in both cases its state is left alone.
        if (!active->IsEnabled() || active->HasCapture()) return answer;
        if (code != MglEvent::CaptureLost && mouse) {
            const auto& point = *static_cast<const GP::Point*>(data);
            const Cell cell = GetCellAt(point);
            GP::Rect b = active->GetBounds();
            // Content bounds are brought into form coordinates to compare them with the pointer.
            // The control stays active only while the pointer is over it, inside the view and on
            // an existing row.
            b.Offset(GetBounds().left + GetScrollX(), GetBounds().top + GetScrollY());
            if (GetViewRect().ContainsPoint(point) && cell.row >= 0 && cell.row < GetRowCount() &&
                b.ContainsPoint(point))
                return answer;
        }
        Deactivate(*active);
        activeRow_ = -1;
        Invalidate(0);
        return answer;
    }
    if (active == nullptr && !IsEditing() && mouse) {
        const auto& point = *static_cast<const GP::Point*>(data);
        const Cell cell = GetCellAt(point);
        if (cell.row >= 0 && cell.row < GetRowCount() && cell.column >= 0 && cell.column < GetColumnCount() &&
            GetViewRect().ContainsPoint(point)) {
            const std::int32_t dataColumn = GetDataColumn(cell.column);
            GP::Rect rect = GetCellRect(cell.row, cell.column);
            const GP::Point content{point.x - GetBounds().left - GetScrollX(),
                                    point.y - GetBounds().top - GetScrollY()};
            const auto [first, end] = GetCellControlIdRange();
            // Walks the ids in the order DrawCell uses and lets Place narrow the same rectangle,
            // so that hit areas match what was painted. A control that is passed over still takes
            // up its room.
            for (std::int32_t id = first; id < end; ++id) {
                Control* control = GetCellControl(id);
                if (control == nullptr || ColumnOf(id) != dataColumn) continue;
                const std::size_t index = static_cast<std::size_t>(id - first);
                const std::int32_t alignment = index < painters_.size() ? painters_[index].alignment : kAlignRight;
                const GP::Rect placed = Place(*control, alignment, rect);
                if (!placed.ContainsPoint(content)) continue;
                control->SetBounds(placed);
                // Asked after the bounds are set, so the control is already in place when the
                // subclass decides.
                if (!CanShowCellControl(*control, cell.row, dataColumn)) continue;
                activeRow_ = cell.row;
                control->SetVisible(true);
                control->SetEnabled(true);
                Invalidate(0);
                // The event that woke the control is passed on to it at once, so a first press is
                // not lost.
                return Forward(*control, code, data);
            }
        }
    }
    return ListControlCustomColumns::HandleEvent(code, data);
}

void ListControlCustomControls::SetEnabled(bool enabled) {
    if (Control* active = ActiveControl()) Deactivate(*active);
    Control::SetEnabled(enabled);
}

void ListControlCustomControls::SetVisible(bool visible) {
    if (Control* active = ActiveControl()) Deactivate(*active);
    Control::SetVisible(visible);
}

bool ListControlCustomControls::Draw(UIA::Picture& picture, const GP::Region& region) {
    // Rows can be removed while a control is shown. One whose row is gone is put away before
    // anything is painted.
    if (Control* active = ActiveControl(); active != nullptr && (activeRow_ < 0 || activeRow_ >= GetRowCount())) {
        Deactivate(*active);
        activeRow_ = -1;
    }
    return ListControlCustomColumns::Draw(picture, region);
}

void ListControlCustomControls::SetForm(Form* form) {
    ListControlCustomColumns::SetForm(form);
    Form* origin = GetEmbeddedForm();
    const auto [first, end] = GetCellControlIdRange();
    // Filled painters mean the controls were already built, so a repeated call does not create
    // them twice.
    if (origin == nullptr || !painters_.empty()) return;
    for (std::int32_t id = first; id < end; ++id) {
        Painter painter{CreateCellControl(id, true), GetCellControlAlignment(id)};
        if (painter.control) {
            // Attached for its resources only; it is drawn by the list into the cells.
            painter.control->SetForm(form);
            painter.control->SetEnabled(true);
            painter.control->SetVisible(true);
        }
        // Stored even when there is no control, so that the position in painters_ stays id minus
        // the first id.
        painters_.push_back(std::move(painter));
        std::unique_ptr<Control> interactive = CreateCellControl(id, false);
        if (!interactive) continue;
        interactive->SetId(id);
        // The embedded form takes over ownership; DetachFromForm removes the control through
        // DeleteControl. The id is set beforehand because lookups go by id.
        Control* control = interactive.release();
        origin->AddControl(control);
        control->SetVisible(false);
        // Starts disabled, or ActiveControl would take it for the active one.
        control->SetEnabled(false);
        control->AddListener(this);
    }
}

void ListControlCustomControls::DetachFromForm() {
    for (Painter& painter : painters_)
        if (painter.control) painter.control->DetachFromForm();
    // Emptying the vector is also what allows SetForm to build everything again.
    painters_.clear();
    // The interactive controls are made again at the next attach.
    if (Form* origin = GetEmbeddedForm()) {
        const auto [first, end] = GetCellControlIdRange();
        for (std::int32_t id = first; id < end; ++id)
            origin->DeleteControl(id);
    }
    activeRow_ = -1;
    // Comes last, because the controls above are deleted through the embedded form.
    ListControlCustomColumns::DetachFromForm();
}

// Actions of cell controls are reported with the row where the control was activated and its data
// column, as one control serves all rows. Other codes and ids go to the base class.
bool ListControlCustomControls::OnControlEvent(std::int32_t id, std::uint32_t code, void* data) {
    const auto [first, end] = GetCellControlIdRange();
    if (code == MGL::Notify::Action && id >= first && id < end) {
        OnCellControlEvent(id, data, activeRow_, ColumnOf(id));
        return true;
    }
    return ListControlCustomColumns::OnControlEvent(id, code, data);
}

} // namespace MV::MGL::DETAIL
