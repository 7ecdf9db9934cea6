/*
 * Lays items out in one column or in several, and handles their selection, keys, dragging and
 * painting. Derived classes supply the items and their sizes through virtual methods. HandleEvent
 * routes the input: presses and keys lead to SetCurrent, which asks SelectItem for consent, while
 * a press that moves far enough becomes a drag reported to the owning form. On the receiving side
 * UpdateDropTarget turns the pointer's position into dropMode and dropTargetIndex, which
 * DrawDropMarker paints until ClearDropTarget resets them. Hit testing and drawing share the same
 * pitch and scroll arithmetic.
 */
#include "browser/bankpage/ExplorerControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace MV::TAV::GUI {

namespace {

constexpr std::uint32_t kModifierBits = UIA::Modifier::Shift | UIA::Modifier::Ctrl | UIA::Modifier::Alt;

// A steady clock keeps the type-ahead interval right when the system time is changed.
std::int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Dropping the keypad bit makes the keypad's digits count like those of the main row. On false,
// digit is left as it was.
bool IsDigitKey(std::uint32_t key, std::int32_t& digit) {
    const std::uint32_t plain = key & ~UIA::Key::KeypadBit;
    if (plain < '0' || plain > '9') return false;
    digit = static_cast<std::int32_t>(plain - '0');
    return true;
}

} // namespace

ExplorerControl::ExplorerControl()
    : now(&SteadyMilliseconds) {
    SetFocusable(true);
}

// Null when the control has no form or its form is no ExplorerOwner, so callers test the result.
ExplorerOwner* ExplorerControl::GetOwner() const {
    return dynamic_cast<ExplorerOwner*>(GetForm());
}

void ExplorerControl::SetForm(MGL::Form* form) {
    ScrollablePaneControl::SetForm(form);
    SetWheelMode(GetLayoutMode() == ExplorerLayout::OneColumn ? 1 : 2);
}

void ExplorerControl::GetContentSize(std::int32_t& width, std::int32_t& height) {
    width = PitchX() * ColumnCount();
    height = PitchY() * RowsPerColumn();
}

// ---- geometry ----

std::int32_t ExplorerControl::RowsPerColumn() const {
    // Columns takes the whole rows that fit the view: 205 pixels at a pitch of 20 give 10. The
    // one-column layout takes at least the item count, which keeps the items in column 0.
    const std::int32_t pitch = PitchY();
    if (pitch <= 0) return 0;
    const std::int32_t fit = GetViewRect().Height() / pitch;
    return GetLayoutMode() == ExplorerLayout::Columns ? fit : std::max(GetItemCount(), fit);
}

std::int32_t ExplorerControl::ColumnCount() const {
    if (GetLayoutMode() == ExplorerLayout::OneColumn) return 1;
    const std::int32_t rows = RowsPerColumn();
    // Rounds up, so that a partly filled last column counts: 23 items at 10 rows give 32 / 10 = 3
    // columns.
    return rows > 0 ? (GetItemCount() + rows - 1) / rows : 0;
}

std::int32_t ExplorerControl::VisibleRows() const {
    const std::int32_t pitch = PitchY();
    return pitch > 0 ? GetViewRect().Height() / pitch : 0;
}

std::int32_t ExplorerControl::ColumnAt(std::int32_t x) const {
    if (GetLayoutMode() == ExplorerLayout::OneColumn || PitchX() <= 0) return 0;
    // Scroll offsets become negative as the content moves left or up, hence the subtraction. With
    // view.left 10, an offset of -200 and a pitch of 100, x = 60 gives 250 / 100 = column 2. There
    // is no upper limit here; callers check the index.
    return std::max((x - GetViewRect().left - GetScrollX()) / PitchX(), 0);
}

std::int32_t ExplorerControl::RowAt(std::int32_t y) const {
    if (PitchY() <= 0) return 0;
    return std::max((y - GetViewRect().top - GetScrollY()) / PitchY(), 0);
}

std::int32_t ExplorerControl::IndexAtPoint(GP::Point point) const {
    if (!GetBounds().ContainsPoint(point)) return -1;
    const std::int32_t index = IndexAt(ColumnAt(point.x), RowAt(point.y));
    return index < GetItemCount() ? index : -1;
}

// The index is not checked, which lets DrawDropMarker ask for the cell before the first or after
// the last. With 10 rows, index 23 lands in column 2, row 3.
GP::Rect ExplorerControl::GetItemRect(std::int32_t index) const {
    const std::int32_t rows = RowsPerColumn();
    const std::int32_t column = rows > 0 ? index / rows : 0;
    const std::int32_t row = index - column * rows;
    const GP::Rect& view = GetViewRect();
    const std::int32_t left = view.left + GetScrollX() + column * PitchX();
    const std::int32_t top = view.top + GetScrollY() + row * PitchY();
    return {left, top, left + GetItemWidth(), top + GetItemHeight()};
}

void ExplorerControl::EnsureVisible(std::int32_t index) {
    if (index < 0 || index >= GetItemCount()) return;
    const GP::Rect cell = GetItemRect(index);
    const GP::Rect& view = GetViewRect();
    std::int32_t x = GetScrollX(), y = GetScrollY();
    if (cell.left < view.left)
        x += view.left - cell.left;
    else if (cell.right > view.right)
        x -= std::min(cell.right - view.right, cell.left - view.left);
    // Moves the content just far enough to show the cell. The min covers a cell taller than the
    // view: the shift stops once its top reaches the view's top, so the start stays visible rather
    // than the end.
    if (cell.top < view.top)
        y += view.top - cell.top;
    else if (cell.bottom > view.bottom)
        y -= std::min(cell.bottom - view.bottom, cell.top - view.top);
    ScrollTo(x, y, false);
    Invalidate(0);
}

// ---- selection ----

bool ExplorerControl::IsSelected(std::int32_t index) const {
    // The current item counts as selected without being a member of the set. Code that needs the
    // members alone, such as ToggleSelection, has to look at the set itself.
    return index >= 0 && (index == GetCurrentIndex() || selection.count(index) != 0);
}

void ExplorerControl::AddToSelection(std::int32_t index) {
    if (!IsSelected(index) && CanSelect(index)) selection.insert(index);
}

void ExplorerControl::RemoveFromSelection(std::int32_t index) {
    if (selection.count(index) != 0 && CanDeselect(index)) selection.erase(index);
}

void ExplorerControl::ToggleSelection(std::int32_t index) {
    // Tests the set and not IsSelected: the current item, when it is no member, goes to
    // AddToSelection, which leaves it as it is.
    if (selection.count(index) != 0)
        RemoveFromSelection(index);
    else
        AddToSelection(index);
}

void ExplorerControl::SelectRange(std::int32_t a, std::int32_t b) {
    // The ends may come in either order. Going through AddToSelection lets CanSelect refuse single
    // items.
    for (std::int32_t i = std::min(a, b); i <= std::max(a, b); ++i)
        AddToSelection(i);
}

void ExplorerControl::SelectAll() {
    if (GetItemCount() == 0) return;
    SelectRange(0, GetItemCount() - 1);
    Invalidate(0);
}

// Moves the current item and adjusts the selection by the modifiers. Shift spans a range from the
// anchor and leaves the anchor in place, so with anchor 3, shift presses on 7 and then 1 call
// SelectRange(3, 7) and SelectRange(3, 1). Ctrl touches neither selection nor anchor; a plain call
// clears the one and moves the other.
bool ExplorerControl::SetCurrent(std::int32_t index, std::uint32_t modifiers) {
    const bool shift = (modifiers & UIA::Modifier::Shift) != 0;
    const bool ctrl = (modifiers & UIA::Modifier::Ctrl) != 0;
    if (shift) {
        ClearSelection();
        if (anchorIndex == -1) anchorIndex = GetCurrentIndex();
        SelectRange(anchorIndex, index);
    } else if (!ctrl) {
        ClearSelection();
        anchorIndex = index;
    }
    // An item that is already current is not selected again, except in a list of one, where no
    // other item could be picked first to make SelectItem run again.
    if (index == GetCurrentIndex() && GetItemCount() > 1) return true;
    const bool taken = SelectItem(index);
    // SelectItem may refuse, and then the stored index must stay on the old item.
    if (taken) currentIndex = index;
    Invalidate(0);
    return taken;
}

void ExplorerControl::DeleteSelection() {
    // The current index is read again after the deletion, since Delete may have moved it.
    if (!Delete(GetCurrentIndex())) return;
    EnsureVisible(GetCurrentIndex());
    Invalidate(0);
}

// ---- input ----

bool ExplorerControl::HandleEvent(std::uint32_t code, void* data) {
    // The base class sees events first and may consume them, for example for scrolling. Timer goes
    // on regardless, or AutoScroll would stop whenever the base reports a timer event as handled.
    if (ScrollablePaneControl::HandleEvent(code, data) && code != UIA::Event::Timer) return true;
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        const GP::Point point{mouse.x, mouse.y};
        if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::Pressed) {
            Press(point);
            pressed = true;
            pressPoint = point;
            return OnLeftButtonDown(point, mouse.modifiers) || GetBounds().ContainsPoint(point);
        }
        if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::Released) {
            // A release counts as a click only after a press seen here. The release that follows a
            // double click finds pressed false and leaves the selection alone.
            const bool wasPressed = pressed;
            pressed = false;
            if (dragging) {
                // The owner is told before EndDrag, because EndDrag clears the drop target and a
                // drop within this same view still has it set at this point.
                if (ExplorerOwner* owner = GetOwner()) owner->OnExplorerDragReleased(*this, point, mouse.modifiers);
                EndDrag();
            } else if (wasPressed) {
                OnLeftButtonUp(point, mouse.modifiers);
            }
            (void)ReleaseCapture();
            return wasPressed;
        }
        if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::DoubleClick) {
            OnDoubleClick(point);
            return true;
        }
        // The capture taken by Press is given back at once, as no drag starts with the right
        // button.
        if (mouse.button == UIA::MouseButtonBit::Right && mouse.action == UIA::ButtonAction::Pressed) {
            Press(point);
            OnRightButtonDown(point, mouse.modifiers);
            (void)ReleaseCapture();
            return true;
        }
        return false;
    }
    case UIA::Event::MouseMove:
    case UIA::Event::MouseDrag: {
        const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
        const GP::Point point{mouse.x, mouse.y};
        if (!pressed) return false;
        if (dragging) {
            if (ExplorerOwner* owner = GetOwner()) owner->OnExplorerDragMoved(*this, point);
            return true;
        }
        const double dx = point.x - pressPoint.x, dy = point.y - pressPoint.y;
        // Small movements are swallowed, so that an unsteady click does not turn into a drag.
        if (std::sqrt(dx * dx + dy * dy) <= kDragThreshold) return true;
        // Starts from the pressed point, not the present one: by now the pointer may be over a
        // neighbouring item. If StartDrag refuses, the next move past the threshold asks again.
        dragging = StartDrag(pressPoint);
        if (dragging) {
            if (ExplorerOwner* owner = GetOwner()) owner->OnExplorerDragMoved(*this, point);
        }
        return true;
    }
    case UIA::Event::KeyDown: {
        const auto& key = *static_cast<const UIA::KeyEventData*>(data);
        // Keys reach every view of the page: a space or a digit typed into a name is text, not a view's rename or
        // type-ahead.
        if (const ExplorerOwner* owner = GetOwner(); owner != nullptr && owner->IsTypingName())
            return keyDownHandled = false;
        // The derived class gets the key first and can take it away from the navigation.
        keyDownHandled = OnKeyDown(key.key);
        if (!keyDownHandled) keyDownHandled = OnNavigationKey(key.key);
        return keyDownHandled;
    }
    case UIA::Event::Timer:
        AutoScroll();
        return false;
    case UIA::Event::KeyUp: {
        // The key-up gets the same answer as the key-down before it, so both halves of a keystroke
        // are consumed or passed on together.
        const bool handled = keyDownHandled;
        keyDownHandled = false;
        return handled;
    }
    default:
        return false;
    }
}

void ExplorerControl::Press(GP::Point point) {
    // A press on empty space leaves the active view, the capture and the focus as they were.
    if (IndexAtPoint(point) < 0) return;
    if (ExplorerOwner* owner = GetOwner()) owner->SetActiveExplorer(this);
    SetCapture();
    if (MGL::Form* form = GetForm()) form->SetFocus(this, true);
}

void ExplorerControl::EndDrag() {
    dragging = false;
    ClearDropTarget();
}

bool ExplorerControl::OnLeftButtonDown(GP::Point point, std::uint32_t modifiers) {
    const std::int32_t index = IndexAtPoint(point);
    // Ctrl is left to OnLeftButtonUp, which toggles the item. Toggling here too would undo itself
    // on release.
    if (index < 0 || (modifiers & UIA::Modifier::Ctrl) != 0) return false;
    // A press on a member of a selection leaves it alone, so that the selection can be dragged.
    if (!IsSelected(index) || GetItemCount() == 1 || selection.empty()) (void)SetCurrent(index, modifiers);
    return true;
}

// Finishes what the press put off. If a selected item was pressed and no drag followed, a plain
// release makes it current, and SetCurrent clears the rest of the selection.
void ExplorerControl::OnLeftButtonUp(GP::Point point, std::uint32_t modifiers) {
    const std::int32_t index = IndexAtPoint(point);
    if (index < 0) return;
    if ((modifiers & UIA::Modifier::Ctrl) != 0) {
        ToggleSelection(index);
        Invalidate(0);
    } else if ((modifiers & UIA::Modifier::Shift) == 0 && IsSelected(index) && !selection.empty()) {
        (void)SetCurrent(index, modifiers);
    }
}

void ExplorerControl::OnRightButtonDown(GP::Point point, std::uint32_t modifiers) {
    const std::int32_t index = IndexAtPoint(point);
    // The modifiers are removed so that Shift does not extend a range. A right click on a selected
    // item keeps the selection, and the menu can act on it.
    if (index >= 0 && !IsSelected(index)) (void)SetCurrent(index, modifiers & ~kModifierBits);
    if (!HasContextMenuAt(point)) return;
    ExplorerMenu menu;
    FillContextMenu(menu, point);
    ExplorerOwner* owner = GetOwner();
    if (menu.empty() || owner == nullptr) return;
    // The callback holds a bare this, so the control must outlive the menu.
    owner->ShowExplorerMenu(menu, point, [this](std::int32_t value) { OnMenuCommand(value); });
}

void ExplorerControl::OnDoubleClick(GP::Point point) {
    if (IndexAtPoint(point) >= 0) (void)Activate();
}

bool ExplorerControl::OnKeyDown(std::uint32_t key) {
    if ((key & UIA::Key::KeyMask) == UIA::Key::Enter && (key & kModifierBits) == 0) {
        (void)Activate();
        return true;
    }
    return false;
}

bool ExplorerControl::OnNavigationKey(std::uint32_t key) {
    if ((key & kModifierBits) != 0) return false;
    // The keypad bit is passed on because Navigate hands the key to IsDigitKey, which expects it.
    return Navigate(key & (UIA::Key::KeyMask | UIA::Key::KeypadBit));
}

bool ExplorerControl::Navigate(std::uint32_t key) {
    const std::int32_t count = GetItemCount();
    const std::int32_t current = GetCurrentIndex();
    std::int32_t target = current;
    std::int32_t digit = 0;
    switch (key & UIA::Key::KeyMask) {
    case UIA::Key::Home:
        (void)SetCurrent(0);
        EnsureVisible(0);
        return true;
    case UIA::Key::End:
        (void)SetCurrent(count - 1);
        EnsureVisible(count - 1);
        return true;
    case UIA::Key::PageUp:
    case UIA::Key::Left:
        // In the Columns layout VisibleRows equals the rows per column, so Left and Right reach
        // the same row of the neighbouring column: with 10 rows, Right goes from 4 to 14.
        target = current - VisibleRows();
        break;
    case UIA::Key::PageDown:
    case UIA::Key::Right:
        target = current + VisibleRows();
        break;
    case UIA::Key::Up:
        target = current - 1;
        break;
    case UIA::Key::Down:
        target = current + 1;
        break;
    case UIA::Key::Space:
    case UIA::Key::F1 + 1: // F2
        (void)Rename(current);
        return true;
    default:
        if (!IsDigitKey(key, digit)) return false;
        {
            const std::int64_t t = now();
            // Digits typed within kTypeAheadMs form one number counted from 1: "1" then "2"
            // selects item 12, index 11. After a longer pause, or for the first digit, a new
            // number begins.
            typedNumber = (lastDigitTime != 0 && t - lastDigitTime <= kTypeAheadMs) ? typedNumber * 10 : 0;
            typedNumber += digit;
            // Limiting the number after each digit also keeps it from overflowing during long
            // typing. The inner max keeps the upper bound at 1 for an empty list, as std::clamp
            // needs bounds in order.
            typedNumber = std::clamp(typedNumber, 1, std::max(count, 1));
            lastDigitTime = t;
            (void)SetCurrent(typedNumber - 1);
            EnsureVisible(typedNumber - 1);
            return true;
        }
    }
    target = count > 0 ? std::clamp(target, 0, count - 1) : 0;
    // At the end of the list the key is reported as not handled, unlike Home and End.
    if (target == current) return false;
    (void)SetCurrent(target);
    EnsureVisible(target);
    return true;
}

// ---- dropping ----

void ExplorerControl::UpdateDropTarget(GP::Point point, const ExplorerControl& source) {
    dropTargetIndex = 0;
    dropMode = 0;
    const bool wasHovering = dropFeedback;
    dropFeedback = CanAcceptDrag(source);
    hoverPoint = point;
    // The timer starts on the change to hovering, not on each move. It keeps the list scrolling
    // while the pointer rests near an edge.
    if (dropFeedback && !wasHovering) StartTimer(kAutoScrollTimer, 1);
    if (!dropFeedback) {
        if (wasHovering) StopTimer(kAutoScrollTimer);
        Invalidate(0);
        return;
    }
    const std::int32_t s = GetDropBand();
    const std::int32_t b = UsesDropOntoBand() ? s : 0;
    const std::int32_t count = GetItemCount();
    std::int32_t i = IndexAt(ColumnAt(point.x), RowAt(point.y));
    // The max comes last, so an empty list gives 0 and not -1.
    i = std::max(std::min(i, count - 1), 0);
    const GP::Rect cell = GetItemRect(i);
    const std::int32_t mid = (cell.top + cell.bottom) / 2;
    const std::int32_t y = point.y;
    const GP::Rect& view = GetViewRect();
    const bool insert = CanInsertAt(source, i);
    const bool onto = CanDropOnto(source, i);
    // Mode 1 drops onto cell i, 2 inserts before it, 3 after it, 0 does nothing. For a cell from
    // 100 to 140 with s = b = 4, y up to 116 gives 2, 128 to 140 gives 3, and between them 1 if
    // CanDropOnto allows it. With b = 0 the halves meet at 120 and leave no room for dropping
    // onto. A target that takes drops but no insertions gets mode 1 at any height.
    std::int32_t mode = 0;
    if (!insert && onto)
        mode = 1;
    else if (y < view.top && insert)
        mode = 2;
    else if (y > view.bottom && insert)
        mode = 3;
    else if (y <= mid - b && insert)
        mode = 2;
    else if (y >= mid + 2 * b && y <= mid + 5 * s && insert)
        mode = 3;
    else if (std::abs(y - mid) > 2 * s)
        mode = 0;
    else if (onto)
        mode = 1;
    else
        i = -1;
    // An index of -1 marks a pointer near the middle of a cell that takes no drop there; the other
    // cases without a target give 0.
    dropTargetIndex = mode != 0 ? i : (i == -1 ? -1 : 0);
    dropMode = mode;
    Invalidate(0);
}

void ExplorerControl::ClearDropTarget() {
    // Returns early when nothing is shown, which spares a repaint.
    if (!dropFeedback && dropMode == 0) return;
    if (dropFeedback) StopTimer(kAutoScrollTimer);
    dropFeedback = false;
    dropMode = 0;
    dropTargetIndex = 0;
    Invalidate(0);
}

void ExplorerControl::AutoScroll() {
    if (!dropFeedback) return;
    // -50..-1 within the band inside or beyond the low edge, 1..50 near the high edge, else 0.
    const auto amount = [](std::int32_t c, std::int32_t lo, std::int32_t hi) {
        // The pull grows towards the edge and is equal on both sides of it: with a band of 50, a
        // distance of 20 gives -30 at the low edge and 30 at the high one.
        if (std::abs(c - lo) < kAutoScrollBand) return std::abs(c - lo) - kAutoScrollBand;
        if (std::abs(hi - c) < kAutoScrollBand) return kAutoScrollBand - std::abs(hi - c);
        return 0;
    };
    const GP::Rect& view = GetViewRect();
    const std::int32_t ax =
        GetLayoutMode() == ExplorerLayout::Columns ? amount(hoverPoint.x, view.left, view.right) : 0;
    const std::int32_t ay = amount(hoverPoint.y, view.top, view.bottom);
    const auto step = [](std::int32_t a, std::int32_t cell) {
        // Scaled by the cell size, so larger items scroll faster. The cast cuts small products to
        // 0, which means no scrolling.
        return static_cast<std::int32_t>(a * cell * kAutoScrollRate);
    };
    const std::int32_t dx = step(ax, GetItemWidth());
    const std::int32_t dy = step(ay, GetItemHeight());
    // Subtracted because scrolling towards the end makes the offsets more negative.
    if (dx != 0 || dy != 0) ScrollTo(GetScrollX() - dx, GetScrollY() - dy, false);
}

// ---- drawing ----

void ExplorerControl::DrawItemBackground(std::int32_t index, UIA::Picture& picture) {
    const GP::Rect cell = GetItemRect(index);
    picture.FillRectangle(cell, IsSelected(index) ? GetSelectedColour() : GetItemColour());
    if (index == GetCurrentIndex())
        picture.DrawRect(cell.left, cell.top, cell.Width(), cell.Height(), GetCurrentFrameColour());
}

void ExplorerControl::Paint(UIA::Picture& picture) {
    ScrollablePaneControl::Paint(picture);
    const GP::Rect& view = GetViewRect();
    MGL::PictureClipGuard guard(picture);
    // Keeps half-scrolled cells and the drop marker inside the view.
    guard.InitWithClip(view);
    const std::int32_t rows = RowsPerColumn();
    const std::int32_t columns = ColumnCount();
    const std::int32_t count = GetItemCount();
    const std::int32_t firstColumn = ColumnAt(view.left), lastColumn = ColumnAt(view.right);
    const std::int32_t firstRow = RowAt(view.top), lastRow = RowAt(view.bottom);
    for (std::int32_t column = firstColumn; column <= lastColumn && column < columns; ++column)
        for (std::int32_t row = firstRow; row <= lastRow && row < rows; ++row) {
            const std::int32_t index = IndexAt(column, row);
            // The last column may be short: with 23 items in 10 rows, rows 3 to 9 of column 2 have
            // no item.
            if (index >= count) continue;
            DrawItemBackground(index, picture);
            DrawItem(index, picture);
        }
    if (dropFeedback) DrawDropMarker(picture);
}

void ExplorerControl::DrawDropMarker(UIA::Picture& picture) {
    if (dropMode == 1) {
        picture.FillRectangle(GetItemRect(dropTargetIndex), GetDropOntoColour());
        return;
    }
    if (dropMode != 2 && dropMode != 3) return;
    // A bar across the gap between cell k and the next, the insertion point.
    const std::int32_t k = dropMode == 2 ? dropTargetIndex - 1 : dropTargetIndex;
    // Inserting after cell 4 and before cell 5 both give k = 4 and so the same bar. Behind the
    // last item there is no cell below, and the bar hangs from the bottom of the one above.
    const GP::Rect below = GetItemRect(k + 1);
    const GP::Rect above = GetItemRect(k);
    const std::int32_t gap = std::max(GetVerticalSpacing(), 2);
    const std::int32_t top = k + 1 < GetItemCount() ? below.top - gap : above.bottom;
    const GP::Rect& cell = k + 1 < GetItemCount() ? below : above;
    picture.FillRect(cell.left, top, cell.Width(), gap, GetInsertMarkerColour());
    // Upright ends, 2 pixels wide and reaching 3 pixels past the bar above and below, keep a thin
    // bar noticeable.
    picture.FillRect(cell.left, top - 3, 2, gap + 6, GetInsertMarkerColour());
    picture.FillRect(cell.right - 2, top - 3, 2, gap + 6, GetInsertMarkerColour());
}

} // namespace MV::TAV::GUI
