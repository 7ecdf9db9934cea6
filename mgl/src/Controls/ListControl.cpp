/*
 * Shows rows of text cells in columns under an optional header, with icons, selection, sorting,
 * column resizing, in-place renaming and drag and drop. HandleEvent routes input to Press, Move,
 * Release and DragOver, which find their target through HitTest or SeparatorAt and report to
 * listeners through Tell. Painting and hit testing share the same geometry helpers, so a change to
 * row height or column position has to hold for both. SetForm creates the rename editor and
 * acquires pictures and fonts; DetachFromForm undoes this. Rows are addressed by their current
 * index, which sorting changes.
 */
#include "mgl/src/Controls/ListControl.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Detail/Value.h"
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/dragdrop/DragDrop.h"

#include "gp/system/FatalError.h"

#include <algorithm>

namespace MV::MGL {

namespace {

// Both are in pixels: the depth of the band at the top and bottom of the row area where a drag
// scrolls, and the amount added to the scroll step so that it is not zero at the edge itself.
constexpr std::int32_t kDropZone = 16;
constexpr std::int32_t kDropLead = 20;

} // namespace

void RegisterListControlClass() {
    RegisterControlClass(ListControl::kClassName, &MakeControl<ListControl>);
}

ListControl::ListControl() {
    // A negative width marks a hidden column, so a new list shows no column until SetColumnWidth
    // gives it one of 0 or more.
    columnWidth_.fill(-1);
    // 1 sorts ascending and -1 descending. Press negates the entry before it sorts, so the first
    // header click on a column sorts it descending.
    sortDirection_.fill(1);
    (void)headerItem_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::Colour));
    (void)rowItem_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::None));
}

ListControl::~ListControl() {
    // The editor is not deleted here, so it must at least stop notifying a list that is going
    // away.
    if (rename_ != nullptr) rename_->RemoveListener(this);
    for (std::size_t i = 0; i < 2; ++i)
        icons_[i].Release(picturesFrom_);
    headerItem_.ReleaseResources();
    rowItem_.ReleaseResources();
}

std::int32_t ListControl::AddRow() {
    rows_.push_back(std::make_unique<Row>());
    Invalidate(0);
    return GetRowCount() - 1;
}

void ListControl::SetCellText(std::int32_t row, std::int32_t column, std::u16string text, const std::u16string* key) {
    if (!ValidRow(row) || !ValidColumn(column)) return;
    Row& r = *rows_[static_cast<std::size_t>(row)];
    r.texts[static_cast<std::size_t>(column)] = std::move(text);
    // A call without a key clears the old one, so SortByColumn does not go on ordering the cell by
    // a key that belonged to its former text.
    r.keys[static_cast<std::size_t>(column)] = key != nullptr ? std::optional<std::u16string>(*key) : std::nullopt;
    // An editor open on this very cell takes over the new text as well.
    if (rename_ != nullptr && row == renameRow_ && column == renameColumn_)
        rename_->UpdateText(r.texts[static_cast<std::size_t>(column)]);
    Invalidate(0);
}

std::u16string ListControl::GetCellText(std::int32_t row, std::int32_t column) const {
    if (!ValidRow(row) || !ValidColumn(column)) return {};
    return rows_[static_cast<std::size_t>(row)]->texts[static_cast<std::size_t>(column)];
}

void ListControl::SetColumnWidth(std::int32_t column, std::int32_t width) {
    if (!ValidColumn(column)) return;
    // Negative widths pass unchanged because they hide the column; others are raised to the
    // minimum. With a minimum of 30, a width of 10 becomes 30 and -1 stays -1.
    columnWidth_[static_cast<std::size_t>(column)] =
        width < 0 ? width : std::max(width, minimumWidth_[static_cast<std::size_t>(column)]);
    Invalidate(0);
}

std::int32_t ListControl::GetColumnWidth(std::int32_t column) const {
    return ValidColumn(column) ? columnWidth_[static_cast<std::size_t>(column)] : -1;
}

void ListControl::SetMinimumColumnWidth(std::int32_t column, std::int32_t width) {
    // The current width is left alone: the new minimum takes effect at the next SetColumnWidth or
    // when the user drags the separator.
    if (ValidColumn(column)) minimumWidth_[static_cast<std::size_t>(column)] = std::max(width, 0);
}

void ListControl::SetColumnTitle(std::int32_t column, std::u16string title) {
    if (!ValidColumn(column)) return;
    titles_[static_cast<std::size_t>(column)] = std::move(title);
    Invalidate(0);
}

void ListControl::SetCellEditable(std::int32_t column, bool on) {
    if (ValidColumn(column)) editable_[static_cast<std::size_t>(column)] = on;
}

std::int32_t ListControl::GetSortDirection(std::int32_t column) const {
    return ValidColumn(column) ? sortDirection_[static_cast<std::size_t>(column)] : 1;
}

void ListControl::SetFonts(std::int32_t header, std::int32_t row) {
    (void)SetItemFont(headerItem_, header);
    (void)SetItemFont(rowItem_, row);
    Invalidate(0);
}

void ListControl::SetBackgroundColours(std::uint32_t rows, std::uint32_t header) {
    (void)rowItem_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::Colour));
    (void)rowItem_.SetColour(rows);
    (void)headerItem_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::Colour));
    (void)headerItem_.SetColour(header);
    Invalidate(0);
}

void ListControl::SetIconPictures(std::uint32_t first, std::uint32_t second) {
    // Only the ids are kept here. SetForm copies them into icons_ and acquires the pictures, so
    // ids set afterwards show from the next SetForm on.
    iconIds_[0] = first;
    iconIds_[1] = second;
}

std::int32_t ListControl::IconHeight() const {
    std::int32_t h = 0;
    for (const PictureRef& icon : icons_)
        if (icon.resource != nullptr) h = std::max(h, icon.resource->GetFrameHeight());
    return h;
}

// Both icons are counted with a gap after each, whether or not a given row shows them, so that the
// texts of column 0 line up. Two icons 16 wide with a spacing of 2 take 36 pixels.
std::int32_t ListControl::IconWidth() const {
    std::int32_t w = 0;
    for (const PictureRef& icon : icons_)
        if (icon.resource != nullptr) w += icon.resource->GetFrameWidth() + iconSpacing_;
    return w;
}

// Distance from one row to the next, including the gap below the row. A font height of 12 with
// insets of 2 and 2 gives 16; an icon 20 high raises that to 20, and a spacing of 1 makes it 21.
// CellRect takes the gap off again.
std::int32_t ListControl::RowHeight() const {
    const Font* font = rowItem_.GetFont();
    const std::int32_t text = (font != nullptr ? font->GetHeight() : kFontlessLine) + rowItem_.GetTextInsetTop() +
                              rowItem_.GetTextInsetBottom();
    return std::max(text, IconHeight()) + rowSpacing_;
}

// Hidden columns take neither width nor spacing. For widths 50, -1 and 30 with a spacing of 2,
// columns 1 and 2 both start at 52. Passing kColumns gives the width of the whole row, including
// the gap after the last visible column.
std::int32_t ListControl::ColumnLeft(std::int32_t column) const {
    std::int32_t x = 0;
    for (std::int32_t c = 0; c < column && c < kColumns; ++c)
        if (columnWidth_[static_cast<std::size_t>(c)] >= 0)
            x += columnWidth_[static_cast<std::size_t>(c)] + columnSpacing_;
    return x;
}

std::int32_t ListControl::TotalColumnWidth() const {
    return ColumnLeft(kColumns);
}

void ListControl::GetContentSize(std::int32_t& width, std::int32_t& height) {
    width = TotalColumnWidth();
    height = GetRowCount() * RowHeight() + HeaderBand();
}

// A negative row means the header, which moves with horizontal scrolling but not with vertical.
// Scroll offsets are added, so they are negative once the view has moved down or right: with
// view.top 10, a header band of 20, scroll -40 and rows 20 high, row 3 starts at 10 + 20 - 40 + 60
// = 50.
GP::Rect ListControl::CellRect(std::int32_t row, std::int32_t column) const {
    const GP::Rect& view = GetViewRect();
    const std::int32_t x = view.left + GetScrollX() + ColumnLeft(column);
    const std::int32_t y = row < 0 ? view.top : view.top + HeaderBand() + GetScrollY() + row * RowHeight();
    return {x, y, x + std::max(GetColumnWidth(column), 0), y + RowHeight() - rowSpacing_};
}

void ListControl::HitTest(GP::Point p, std::int32_t& row, std::int32_t& column, bool& inHeader, bool& onIcon) const {
    // Row -2 means no row was hit and -1 means the header. Callers test for row >= 0 before they
    // use it as an index.
    row = -2;
    column = -1;
    inHeader = onIcon = false;
    const GP::Rect& view = GetViewRect();
    if (!view.ContainsPoint(p)) return;
    const std::int32_t x = p.x - view.left - GetScrollX();
    for (std::int32_t c = 0, left = 0; c < kColumns; ++c) {
        const std::int32_t w = columnWidth_[static_cast<std::size_t>(c)];
        if (w < 0) continue;
        // The gap after a column counts as part of it, so a point between two columns still finds
        // one.
        if (x >= left && x < left + w + columnSpacing_) {
            column = c;
            onIcon = x - left < IconWidth() && c == 0;
            break;
        }
        left += w + columnSpacing_;
    }
    // The header is tested before the rows because scrolled rows continue underneath it and would
    // otherwise take the hit.
    if (!hideHeader_ && p.y < view.top + RowHeight()) {
        row = -1;
        inHeader = true;
        onIcon = false;
        return;
    }
    const std::int32_t y = p.y - view.top - HeaderBand() - GetScrollY();
    const std::int32_t r = y / std::max(RowHeight(), 1);
    // The sign of y has to be tested too: integer division rounds toward zero, so with rows 20
    // high a y of -5 would give row 0.
    if (y >= 0 && r < GetRowCount()) row = r;
    if (row < 0) onIcon = false;
}

// Returns the column whose right edge can be dragged at this point, or -1. Zones of neighbouring
// columns can overlap when columns are narrow, and the leftmost wins. A column from 0 with width
// 50 and spacing 2 is caught from x 49 to 53.
std::int32_t ListControl::SeparatorAt(GP::Point p) const {
    if (hideHeader_) return -1;
    const GP::Rect& view = GetViewRect();
    if (!view.ContainsPoint(p) || p.y >= view.top + RowHeight()) return -1;
    const std::int32_t x = p.x - view.left - GetScrollX();
    for (std::int32_t c = 0, left = 0; c < kColumns; ++c) {
        const std::int32_t w = columnWidth_[static_cast<std::size_t>(c)];
        if (w < 0) continue;
        // From the column's last pixel through the gap to one pixel beyond it.
        if (x >= left + w - 1 && x <= left + w + columnSpacing_ + 1) return c;
        left += w + columnSpacing_;
    }
    return -1;
}

std::u16string ListControl::Fitted(const std::u16string& text, std::int32_t width) const {
    const Font* font = rowItem_.GetFont();
    if (font == nullptr) return text;
    std::u16string fitted = text;
    // Each pass drops the last character and overwrites the new last one with the mark, so
    // "Volume" becomes "Volu~", then "Vol~". It stops at one character even if that is still too
    // wide, which also keeps back() away from an empty string.
    while (fitted.size() > 1 && font->MeasureText(fitted) > width) {
        fitted.pop_back();
        fitted.back() = u'~';
    }
    return fitted;
}

bool ListControl::Tell(std::uint32_t code, std::int32_t cause, void* source, std::int32_t row, std::int32_t column,
                       bool inHeader, bool onIcon) {
    // The record lives on the stack, so listeners may use its address only during the call. The
    // result is what NotifyListeners returns, and the drag and drop code takes it as the
    // listeners' answer.
    ListEventData record{cause, source, row, column, inHeader, onIcon};
    return NotifyListeners(code, &record);
}

bool ListControl::IsRowSelected(std::int32_t row) const {
    return ValidRow(row) && rows_[static_cast<std::size_t>(row)]->selected;
}

void ListControl::SelectRow(std::int32_t row, bool selected, bool notify, std::int32_t cause, void* source) {
    // Leaving early on an unchanged state means that listeners hear of real changes only, even
    // when callers sweep over all rows.
    if (!ValidRow(row) || IsRowSelected(row) == selected) return;
    Row& r = *rows_[static_cast<std::size_t>(row)];
    r.selected = selected;
    // The counter is not lowered on deselection, so a higher order number marks a row that was
    // selected later.
    if (selected) r.order = ++selectedCount_;
    if (notify) (void)Tell(selected ? OldListNotify::Selected : OldListNotify::Deselected, cause, source, row, -1);
    Invalidate(0);
}

void ListControl::DeselectAll(bool notify) {
    for (std::int32_t i = 0; i < GetRowCount(); ++i)
        SelectRow(i, false, notify);
}

void ListControl::SortByColumn(std::int32_t column) {
    if (!ValidColumn(column)) return;
    const std::size_t c = static_cast<std::size_t>(column);
    const std::int32_t direction = sortDirection_[c];
    const auto compare = [&](const Row& a, const Row& b) {
        // The sort keys are used only when both rows have one; otherwise both sides fall back to
        // the visible text, so that a key is not compared with a text.
        const bool keys = a.keys[c].has_value() && b.keys[c].has_value();
        const AlphaNumericalValue x(keys ? *a.keys[c] : a.texts[c]), y(keys ? *b.keys[c] : b.texts[c]);
        return x.IsLess(y) ? -1 : (x.IsGreater(y) ? 1 : 0);
    };
    // A stable sort: rows that compare equal keep their order.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) {
        // Multiplying by -1 swaps smaller and greater but leaves 0 as it is, so equal rows keep
        // their order in both directions.
        return compare(*a, *b) * direction < 0;
    });
    Invalidate(0);
}

bool ListControl::BeginRename(std::int32_t row, std::int32_t column) {
    // The editor exists only while the list is on a form, so renaming is refused before SetForm
    // and after DetachFromForm.
    if (rename_ == nullptr || !ValidRow(row) || !ValidColumn(column)) return false;
    // One editor serves every cell, so a rename still open is closed and reported before its cell
    // numbers are overwritten.
    if (rename_->IsVisible()) EndRename(0, nullptr);
    GP::Rect r = CellRect(row, column);
    // In column 0 the editor starts after the icons, just as DrawCell places the text.
    if (column == 0) r.left += IconWidth();
    r.left += rowItem_.GetTextInsetLeft();
    r.right -= rowItem_.GetTextInsetRight();
    rename_->SetBounds(r);
    rename_->SetText(GetCellText(row, column));
    rename_->SetVisible(true);
    rename_->SetEnabled(true);
    rename_->SetFocusable(true);
    // The cell is recorded before editing starts because OnControlEvent ignores a commit while
    // renameRow_ is negative.
    renameRow_ = row;
    renameColumn_ = column;
    // The edit begins as if at the middle of the cell. If the editor refuses, it is hidden again
    // and the cell numbers are reset, so no rename appears to be open.
    if (!rename_->BeginEditAt({r.left + r.Width() / 2, r.top + r.Height() / 2})) {
        rename_->SetVisible(false);
        rename_->SetEnabled(false);
        renameRow_ = renameColumn_ = -1;
        return false;
    }
    return true;
}

void ListControl::EndRename(std::int32_t cause, void* source) {
    if (rename_ == nullptr || !rename_->IsVisible()) return;
    // The cell is copied because the fields are cleared before listeners are told; a listener can
    // then start another rename without having its cell numbers wiped afterwards.
    const std::int32_t row = renameRow_, column = renameColumn_;
    if (rename_->GetEditState() != TextEditControl::EditState::Idle) {
        // Ends the edit without taking its text: a commit arrives as its own notification first.
        rename_->RemoveListener(this);
        rename_->EndEditNow();
        // The same editor is used for the next rename, so the list has to listen again.
        rename_->AddListener(this);
    }
    rename_->SetVisible(false);
    rename_->SetEnabled(false);
    renameRow_ = renameColumn_ = -1;
    (void)Tell(OldListNotify::RenameEnded, cause, source, row, column);
}

// Receives the editor's notifications. An action carries the committed text into the cell, and the
// end of the gesture closes the editor through EndRename.
bool ListControl::OnControlEvent(std::int32_t, std::uint32_t code, void* data) {
    if (code == Notify::Action && renameRow_ >= 0) {
        const auto* edit = static_cast<const TextEditEventData*>(data);
        // The row is checked again because the rows may have changed while the editor was open.
        if (ValidRow(renameRow_) && ValidColumn(renameColumn_) && edit != nullptr && edit->text != nullptr) {
            Row& r = *rows_[static_cast<std::size_t>(renameRow_)];
            r.texts[static_cast<std::size_t>(renameColumn_)] = edit->text;
            // The old key described the old text; without it the cell sorts by what the user
            // typed.
            r.keys[static_cast<std::size_t>(renameColumn_)].reset();
            Invalidate(0);
        }
        return true;
    }
    if (code == Notify::GestureEnd) {
        const auto* gesture = static_cast<const GestureNotification*>(data);
        EndRename(gesture != nullptr ? gesture->cause : 0, gesture != nullptr ? gesture->data : nullptr);
        return true;
    }
    return false;
}

bool ListControl::Press(const UIA::MouseButtonEventData& mouse) {
    const GP::Point p{mouse.x, mouse.y};
    // Selection mode 0 selects nothing by mouse and 2 allows several rows. In other modes Shift
    // and Ctrl count as not pressed, so a press picks a single row.
    const bool multiple = selectionMode_ == 2;
    const bool shift = multiple && (mouse.modifiers & UIA::Modifier::Shift) != 0;
    const bool ctrl = multiple && (mouse.modifiers & UIA::Modifier::Ctrl) != 0;
    // Separators come before the header test because their zones lie inside the header, where the
    // same press would sort the column.
    if (const std::int32_t separator = SeparatorAt(p); separator >= 0) {
        resizeColumn_ = separator;
        resizeStartWidth_ = GetColumnWidth(separator);
        resizeStartX_ = p.x;
        SetCapture();
        return true;
    }
    std::int32_t row = -2, column = -1;
    bool inHeader = false, onIcon = false;
    HitTest(p, row, column, inHeader, onIcon);
    if (inHeader) {
        if (!sortable_ || column < 0) return true;
        sortDirection_[static_cast<std::size_t>(column)] = -sortDirection_[static_cast<std::size_t>(column)];
        SortByColumn(column);
        (void)Tell(OldListNotify::Sorted, static_cast<std::int32_t>(UIA::Event::MouseButton),
                   const_cast<UIA::MouseButtonEventData*>(&mouse), -1, column, true);
        return true;
    }
    auto* source = const_cast<UIA::MouseButtonEventData*>(&mouse);
    const auto cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
    if (row >= 0) {
        if (selectionMode_ == 0) return true;
        const bool doubleClick = mouse.action == UIA::ButtonAction::DoubleClick;
        if (shift) {
            // The range runs from the last plainly or Ctrl-pressed row to this one, in either
            // direction: anchor 5 and row 2 select rows 2 to 5. Rows outside it keep their state,
            // and the anchor stays for the next Shift press.
            const std::int32_t from = anchor_ >= 0 ? anchor_ : row;
            for (std::int32_t i = std::min(from, row); i <= std::max(from, row); ++i)
                SelectRow(i, true, true, cause, source);
            if (ctrl) SelectRow(row, !IsRowSelected(row), true, cause, source);
        } else if (ctrl) {
            SelectRow(row, !IsRowSelected(row), true, cause, source);
            anchor_ = row;
        } else if (!IsRowSelected(row)) {
            // A plain press on an unselected row makes it the only selection. If the row is
            // already selected, the others stay until Release, so that a drag can start with the
            // whole group.
            for (std::int32_t i = 0; i < GetRowCount(); ++i)
                if (i != row) SelectRow(i, false, true, cause, source);
            SelectRow(row, true, true, cause, source);
            anchor_ = row;
        } else if (!onIcon && (!dragSource_ || doubleClick)) {
            (void)Tell(OldListNotify::Activated, cause, source, row, column);
            // Reached only when the row was already selected and the press missed the icons, so
            // the first press selects and a later one edits. On a drag source it takes a double
            // click, because a single press may begin a drag.
            if (column >= 0 && editable_[static_cast<std::size_t>(column)]) (void)BeginRename(row, column);
        }
        // Move sends DragStart at its next call and clears the flag.
        if (dragSource_) dragArmed_ = true;
        return true;
    }
    if (multiple) {
        if (!shift) {
            // The flags are cleared directly instead of through SelectRow, so listeners get a
            // single notification with row -1 for the whole list rather than one per row.
            for (auto& r : rows_)
                r->selected = false;
            (void)Tell(OldListNotify::Deselected, cause, source, -1, -1);
        }
        rubberBand_ = true;
        bandStart_ = p;
        band_ = {p.x, p.y, p.x, p.y};
        SetCapture();
        Invalidate(0);
        return true;
    }
    return false;
}

void ListControl::BandSelect(GP::Point to, bool add) {
    // The corners are sorted so that the band can be drawn in any direction, and 1 is added
    // because right and bottom are exclusive. From (10, 40) to (5, 20) the band is 5, 20, 11, 41.
    band_ = {std::min(bandStart_.x, to.x), std::min(bandStart_.y, to.y), std::max(bandStart_.x, to.x) + 1,
             std::max(bandStart_.y, to.y) + 1};
    for (std::int32_t i = 0; i < GetRowCount(); ++i) {
        const GP::Rect r = CellRect(i, 0);
        // Only the vertical extent counts, so a band beside the text still selects. The full row
        // height is used, which makes the gap below a row belong to it.
        const bool crossed = r.top < band_.bottom && r.top + RowHeight() > band_.top;
        // With add set, rows outside the band keep their state; without it they are deselected as
        // the band shrinks.
        if (crossed || !add) SelectRow(i, crossed, true);
    }
    // The view follows the pointer out of it.
    const GP::Rect& view = GetViewRect();
    // A larger scroll offset moves the content down, so adding a row height reveals earlier rows
    // and subtracting one reveals later rows.
    if (to.y < view.top + HeaderBand()) ScrollTo(GetScrollX(), GetScrollY() + RowHeight(), false);
    if (to.y > view.bottom) ScrollTo(GetScrollX(), GetScrollY() - RowHeight(), false);
    Invalidate(0);
}

void ListControl::Release(const UIA::MouseButtonEventData& mouse) {
    // The end of a band or a resize must not reach the selection code below, which would reduce a
    // fresh selection to the row under the pointer.
    if (rubberBand_ || resizeColumn_ >= 0) {
        rubberBand_ = false;
        resizeColumn_ = -1;
        (void)Control::ReleaseCapture();
        Invalidate(0);
        return;
    }
    std::int32_t row = -2, column = -1;
    bool inHeader = false, onIcon = false;
    HitTest({mouse.x, mouse.y}, row, column, inHeader, onIcon);
    // Completes the plain press on an already selected row: the other rows, kept until now for a
    // possible drag, are deselected. Outside the rows HitTest gives a negative row, for which
    // IsRowSelected is false.
    if ((mouse.modifiers & (UIA::Modifier::Shift | UIA::Modifier::Ctrl)) == 0 && IsRowSelected(row))
        for (std::int32_t i = 0; i < GetRowCount(); ++i)
            if (i != row)
                SelectRow(i, false, true, static_cast<std::int32_t>(UIA::Event::MouseButton),
                          const_cast<UIA::MouseButtonEventData*>(&mouse));
}

void ListControl::Move(const UIA::MouseEventData& mouse) {
    const GP::Point p{mouse.x, mouse.y};
    if (resizeColumn_ >= 0) {
        // The width is computed from the values at the press, not from the previous move, so the
        // separator returns to the pointer after being held at the minimum. Starting at width 100
        // and x 200, x 180 gives 80, or 90 if that is the minimum.
        const std::int32_t width =
            std::max(resizeStartWidth_ + p.x - resizeStartX_, minimumWidth_[static_cast<std::size_t>(resizeColumn_)]);
        columnWidth_[static_cast<std::size_t>(resizeColumn_)] = width;
        (void)Tell(OldListNotify::ColumnResized, static_cast<std::int32_t>(UIA::Event::MouseMove),
                   const_cast<UIA::MouseEventData*>(&mouse), -1, resizeColumn_, true);
        Invalidate(0);
        return;
    }
    if (rubberBand_) {
        BandSelect(p, (mouse.modifiers & UIA::Modifier::Shift) != 0);
        return;
    }
    // Cleared before listeners are told, so one press starts at most one drag.
    if (dragArmed_) {
        dragArmed_ = false;
        (void)Tell(OldListNotify::DragStart, static_cast<std::int32_t>(UIA::Event::MouseMove),
                   const_cast<UIA::MouseEventData*>(&mouse), -1, -1);
    }
    if (SeparatorAt(p) >= 0)
        SetCursor(UIA::CursorShape::SizeWE);
    else
        ResetCursor();
}

bool ListControl::DragOver(UIA::DragDropRequestEventData& request) {
    std::int32_t row = -2, column = -1;
    bool inHeader = false, onIcon = false;
    HitTest(request.point, row, column, inHeader, onIcon);
    // Listeners are asked only over a real row, and their answer decides whether the drop is
    // accepted.
    const bool accepted = row >= 0 && Tell(OldListNotify::DragOver, static_cast<std::int32_t>(UIA::Event::DragOver),
                                           &request, row, column);
    if (accepted) (void)request.AcceptEffect(this, request.allowedEffects);
    const std::int32_t hovered = accepted ? row : -1;
    // Drag events arrive repeatedly, so a repaint is requested only when the drop bar moves to
    // another row or disappears.
    if (hovered != hoverDropRow_) {
        hoverDropRow_ = hovered;
        Invalidate(0);
    }
    const GP::Rect& view = GetViewRect();
    const std::int32_t top = view.top + HeaderBand(), y = request.point.y;
    // The step grows with the distance past the edge; positive scrolls toward the first row. With
    // top 40 and bottom 200, y 50 gives 10 and y 30 gives 30, while y 190 gives -10 and y 210
    // gives -30. Between the two bands it is 0.
    autoScrollStep_ =
        y < top + kDropZone ? top - y + kDropLead : (y > view.bottom - kDropZone ? view.bottom - y - kDropLead : 0);
    // Scrolling is claimed even where no row accepts the drop, while the return value still speaks
    // for the drop alone.
    if (autoScrollStep_ != 0) {
        request.effect |= UIA::DropEffect::Scroll;
        request.acceptingTarget = this;
    }
    return accepted;
}

bool ListControl::HandleEvent(std::uint32_t code, void* data) {
    // A visible editor that no longer edits ends the renaming at the next event but a tick.
    if (rename_ != nullptr && rename_->IsVisible() && rename_->GetEditState() == TextEditControl::EditState::Idle &&
        code != UIA::Event::Timer)
        EndRename(static_cast<std::int32_t>(code), data);
    // The wheel is swallowed during a rename, since scrolling would move the cell away from under
    // its editor.
    if (code == UIA::Event::MouseWheel && rename_ != nullptr && rename_->IsVisible()) return true;
    if (code == UIA::Event::MouseButton && rename_ != nullptr && rename_->IsVisible()) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        // A press outside the editor ends the rename and is then handled as usual. Releases are
        // left out, so letting go of the button does not close the editor.
        if (mouse.action != UIA::ButtonAction::Released && !rename_->GetBounds().ContainsPoint({mouse.x, mouse.y}))
            EndRename(static_cast<std::int32_t>(code), data);
    }
    // The pane goes first so that its own parts can take the event. During a resize or a band it
    // is bypassed, because those own the mouse until release. Timer events go on even when the
    // pane has handled them, as auto-scroll below depends on them.
    if (resizeColumn_ < 0 && !rubberBand_ && ScrollablePane::HandleEvent(code, data) && code != UIA::Event::Timer)
        return true;
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        // Listeners hear of the raw button event, for any button, before Press or Release changes
        // the selection or the row order.
        if (resizeColumn_ < 0 && !rubberBand_) {
            std::int32_t row = -2, column = -1;
            bool inHeader = false, onIcon = false;
            HitTest({mouse.x, mouse.y}, row, column, inHeader, onIcon);
            (void)Tell(OldListNotify::Button, static_cast<std::int32_t>(code), data, row, column, inHeader, onIcon);
        }
        (void)Control::HandleEvent(code, data);
        if (mouse.button != UIA::MouseButtonBit::Left) return false;
        if (mouse.action == UIA::ButtonAction::Released) {
            Release(mouse);
            return true;
        }
        return Press(mouse);
    }
    case UIA::Event::MouseMove:
        Move(*static_cast<const UIA::MouseEventData*>(data));
        return resizeColumn_ >= 0 || rubberBand_;
    case UIA::Event::MouseLeave:
        if (hoverDropRow_ >= 0) Invalidate(0);
        hoverDropRow_ = -1;
        autoScrollStep_ = 0;
        return false;
    // Capture can end without a button release, so the band and the resize are dropped here as in
    // Release.
    case MglEvent::CaptureLost:
        rubberBand_ = false;
        resizeColumn_ = -1;
        Invalidate(0);
        return Control::HandleEvent(code, data);
    case UIA::Event::DragOver:
        return dropTarget_ && DragOver(*static_cast<UIA::DragDropRequestEventData*>(data));
    case UIA::Event::Drop:
        // The target is the row accepted by the latest DragOver; without one the drop is refused.
        if (!dropTarget_ || hoverDropRow_ < 0) return false;
        return Tell(OldListNotify::Drop, static_cast<std::int32_t>(code), data, hoverDropRow_, -1);
    case UIA::Event::DragGroup:
        if (!dropTarget_) return false;
        return Tell(OldListNotify::DragGroup, static_cast<std::int32_t>(code), data, dragHitRow_, -1);
    case UIA::Event::DragLeave:
        if (hoverDropRow_ >= 0) Invalidate(0);
        hoverDropRow_ = -1;
        autoScrollStep_ = 0;
        return dropTarget_;
    case UIA::Event::Timer:
        // The step set by DragOver is repeated at each tick, so the list keeps scrolling while the
        // pointer rests near an edge.
        if (autoScrollStep_ != 0) {
            ScrollTo(GetScrollX(), GetScrollY() + autoScrollStep_, false);
            Invalidate(0);
        }
        return false;
    default:
        return Control::HandleEvent(code, data);
    }
}

void ListControl::SetForm(Form* form) {
    ScrollablePaneControl::SetForm(form);
    ResourceManager* resources = GetResourceManager();
    if (resources != nullptr) {
        (void)headerItem_.AcquireResources(*resources);
        (void)rowItem_.AcquireResources(*resources);
        picturesFrom_ = resources->GetPictureManager();
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // The ids are copied on every call, so this is the point where a change made by
        // SetIconPictures or by reading a record takes hold.
        icons_[i].id = static_cast<std::int32_t>(iconIds_[i]);
        (void)icons_[i].Acquire(picturesFrom_);
    }
    if (form != nullptr && rename_ == nullptr) {
        rename_ = new TextEditControl();
        // The id is derived from the list's own with one extra bit, and DetachFromForm uses it to
        // have the form delete the editor.
        rename_->SetId(static_cast<std::int32_t>(static_cast<std::uint32_t>(GetId()) | kRenameIdBit));
        rename_->SetFont(rowItem_.GetFontId());
        // One layer above the list, so that the editor covers the cell, but not beyond the top
        // layer.
        rename_->SetLayer(std::min(GetLayer() + 1, kTopResourceLayer));
        form->AddControl(rename_);
        rename_->SetVisible(false);
        rename_->SetEnabled(false);
        // The list starts to listen after the setup, so it gets no notifications from it.
        rename_->AddListener(this);
    }
    StartTimer(kScrollTimer, 0);
}

void ListControl::DetachFromForm() {
    StopTimer(kScrollTimer);
    if (rename_ != nullptr) {
        // Listening stops before the editor is deleted, so nothing sent during its removal comes
        // back to the list.
        rename_->RemoveListener(this);
        if (Form* form = GetForm()) form->DeleteControl(rename_->GetId());
        rename_ = nullptr;
    }
    // The icons need the picture manager for their release, so the pointer to it is cleared
    // afterwards. The base class detaches last because GetForm is still used above.
    for (PictureRef& icon : icons_)
        icon.Release(picturesFrom_);
    picturesFrom_ = nullptr;
    headerItem_.ReleaseResources();
    rowItem_.ReleaseResources();
    ScrollablePaneControl::DetachFromForm();
}

void ListControl::DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) {
    const Row& r = *rows_[static_cast<std::size_t>(row)];
    const bool selected = r.selected;
    // With the selection drawn behind the cells, the cell panel would paint over the fill that
    // DrawRow has just made, so a selected cell leaves it out.
    if (!(selected && drawSelectionBehindCells_)) rowItem_.PanelItem::Draw(picture, rect, 0, rect);
    GP::Rect text = rect;
    if (column == 0) text.left += IconWidth();
    const std::u16string fitted = Fitted(r.texts[static_cast<std::size_t>(column)],
                                         text.Width() - rowItem_.GetTextInsetLeft() - rowItem_.GetTextInsetRight());
    rowItem_.DrawText(picture, text, &fitted, selected);
}

void ListControl::DrawRow(UIA::Picture& picture, std::int32_t row, const GP::Rect& rect) {
    const Row& r = *rows_[static_cast<std::size_t>(row)];
    // The mark goes first and the selection over it. DrawRow runs this either before or after the
    // cells, depending on drawSelectionBehindCells_.
    const auto fills = [&] {
        if (r.marked) picture.FillRectangle(rect, markColour_);
        if (r.selected) picture.FillRectangle(rect, selectionColour_);
    };
    if (drawSelectionBehindCells_) fills();
    for (std::int32_t c = 0; c < kColumns; ++c) {
        if (columnWidth_[static_cast<std::size_t>(c)] < 0) continue;
        const GP::Rect cell = CellRect(row, c);
        DrawCell(picture, row, c, cell);
        // The vertical line fills the gap to the right of the cell and spans the full row height,
        // so the lines of successive rows join up.
        if (gridLines_) picture.FillRect(cell.right, cell.top, columnSpacing_, RowHeight(), gridColour_);
    }
    if (!drawSelectionBehindCells_) fills();
    if (gridLines_) picture.FillRect(rect.left, rect.bottom, rect.Width(), rowSpacing_, gridColour_);
    std::int32_t x = rect.left;
    if (icons_[0].resource != nullptr) {
        if (r.icon1 >= 0) picture.DrawFrame(x, rect.top, *icons_[0].resource, r.icon1);
        // Advances even when the row has no first icon, which keeps the second icons in one
        // column.
        x += icons_[0].resource->GetFrameWidth() + iconSpacing_;
    }
    if (icons_[1].resource != nullptr && r.icon2 >= 0) picture.DrawFrame(x, rect.top, *icons_[1].resource, r.icon2);
    if (row == hoverDropRow_) picture.FillRect(rect.left, rect.top, rect.Width(), 3, kDropBarColour);
}

void ListControl::Paint(UIA::Picture& picture) {
    const GP::Rect& b = GetBounds();
    // The top byte of the colour is its alpha; a fully transparent colour or kind 0 leaves the
    // background unfilled.
    if ((rowItem_.GetColour() >> 24) != 0 && rowItem_.GetKind() != 0) picture.FillRectangle(b, rowItem_.GetColour());
    ScrollablePaneControl::Paint(picture);
    const GP::Rect& view = GetViewRect();
    {
        PictureClipGuard guard(picture);
        // The clip starts below the header, so a row scrolled halfway out does not show through
        // it.
        guard.InitWithClip({view.left, view.top + HeaderBand(), view.right, view.bottom});
        // Skips the rows above the view: a scroll of -50 with rows 20 high starts at row 2, which
        // is partly visible. The divisor is kept at 1 or more to rule out a division by zero.
        const std::int32_t first = std::max((-GetScrollY()) / std::max(RowHeight(), 1), 0);
        for (std::int32_t row = first; row < GetRowCount(); ++row) {
            const GP::Rect cell = CellRect(row, 0);
            if (cell.top >= view.bottom) break;
            DrawRow(picture, row,
                    {view.left + GetScrollX(), cell.top, view.left + GetScrollX() + TotalColumnWidth(), cell.bottom});
        }
    }
    if (!hideHeader_) {
        PictureClipGuard guard(picture);
        guard.InitWithClip({view.left, view.top, view.right, view.top + RowHeight()});
        for (std::int32_t c = 0; c < kColumns; ++c) {
            if (columnWidth_[static_cast<std::size_t>(c)] < 0) continue;
            const GP::Rect cell = CellRect(-1, c);
            headerItem_.PanelItem::Draw(picture, cell, 0, cell);
            const std::u16string title =
                Fitted(titles_[static_cast<std::size_t>(c)],
                       cell.Width() - headerItem_.GetTextInsetLeft() - headerItem_.GetTextInsetRight());
            headerItem_.DrawText(picture, cell, &title, false);
        }
    }
    if (rubberBand_) picture.DrawRect(band_.left, band_.top, band_.Width(), band_.Height(), rubberBandColour_);
}

// One description serves both reading and writing, so the field order cannot drift apart between
// them. The version only decides whether an extra word is present.
template <class Io>
void ListControl::DescribeColours(Io& io, std::int32_t version) {
    // The colours live in the pane's parts, so they pass through locals: a writer sends the
    // current values, and a reader overwrites them and hands them back at the end.
    std::uint32_t track = GetPartItem(DETAIL::PanePart::VerticalTrack).GetColour();
    std::uint32_t parts = GetPartItem(DETAIL::PanePart::VerticalThumb).GetColour();
    io.UInt32(track);
    io.UInt32(parts);
    io.UInt32(selectionColour_);
    io.UInt32(markColour_);
    if (version <= 7) io.SkipUInt32();
    io.UInt32(rubberBandColour_);
    io.Flag8(gridLines_);
    io.UInt32(gridColour_);
    if constexpr (Io::kReading) {
        SetTrackColours(track);
        SetPartColours(parts);
    }
}

bool ListControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    // Version 0 is refused as a failed read, while a version above the newest is a fatal error.
    // Version 1 has no fields of its own.
    if (!stream.IsGood() || version == 0) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid List control resource version!");
    if (version == 1) return DETAIL::StreamTest(stream);
    DETAIL::RecordReader io(stream);
    // Records up to version 5 hold plain text settings for the rows instead of a full panel item,
    // so only font and alignment are carried over.
    const auto copyText = [&](const DETAIL::TextItem& from) {
        (void)rowItem_.SetFontId(from.GetFontId());
        (void)rowItem_.SetAlignment(from.GetHorizontalAlign(), from.GetVerticalAlign());
    };
    if (version <= 5) {
        // Up to version 4 the header was stored as a panel without text, so the base class reader
        // is picked by the cast. Reading the full item would consume bytes of the fields that
        // follow.
        if (version <= 4 ? !static_cast<DETAIL::PanelItem&>(headerItem_).ReadFromStream(stream)
                         : !headerItem_.ReadFromStream(stream))
            return false;
        DETAIL::TextItem text;
        if (!text.ReadFromStream(stream)) return false;
        copyText(text);
        // Fields that an older record lacks keep the values the control already has.
        if (version >= 3) selectionMode_ = stream.ReadInt32();
        if (version >= 4) {
            columnSpacing_ = stream.ReadInt32();
            rowSpacing_ = stream.ReadInt32();
        }
        // Any number up to 7 selects the layout with the extra word, which version 5 shares.
        if (version == 5) DescribeColours(io, 6);
        return DETAIL::StreamTest(stream);
    }
    if (!headerItem_.ReadFromStream(stream) || !rowItem_.ReadFromStream(stream)) return false;
    selectionMode_ = stream.ReadInt32();
    columnSpacing_ = stream.ReadInt32();
    rowSpacing_ = stream.ReadInt32();
    if (version >= 7) iconSpacing_ = stream.ReadInt32();
    DescribeColours(io, version);
    if (version >= 7) {
        iconIds_[0] = stream.ReadUInt32();
        iconIds_[1] = stream.ReadUInt32();
    }
    if (version >= 8) sortable_ = stream.ReadUInt8() != 0;
    if (version >= 9) drawSelectionBehindCells_ = stream.ReadUInt8() != 0;
    return DETAIL::StreamTest(stream);
}

bool ListControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    // The newest version is written whatever version was read, so every field below is present and
    // must stay in the order ReadFromStream uses.
    stream.WriteInt32(kNewestVersion);
    if (!headerItem_.WriteToStream(stream) || !rowItem_.WriteToStream(stream)) return false;
    stream.WriteInt32(selectionMode_);
    stream.WriteInt32(columnSpacing_);
    stream.WriteInt32(rowSpacing_);
    stream.WriteInt32(iconSpacing_);
    DETAIL::RecordWriter io(stream);
    DescribeColours(io, kNewestVersion);
    stream.WriteUInt32(iconIds_[0]);
    stream.WriteUInt32(iconIds_[1]);
    stream.WriteBool(sortable_);
    stream.WriteBool(drawSelectionBehindCells_);
    return DETAIL::StreamTest(stream);
}

} // namespace MV::MGL
