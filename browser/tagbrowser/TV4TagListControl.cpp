/*
 * Stands in front of the base list's event handling to settle some mouse events itself and to
 * report scrolling. HandleEvent compares the offset before and after the base class and emits
 * scrollChanged only on a difference, whereas ScrollToPoint and EnsureRowVisible emit on every
 * call, moved or not.
 */
#include "browser/tagbrowser/TV4TagListControl.h"

#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {

bool TV4TagListControl::HandleEvent(std::uint32_t code, void* data) {
    const GP::Point before = GetScrollOffset();
    if (code == UIA::Event::MouseButton && data != nullptr) {
        if (newTagPending) return true;
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse->button == UIA::MouseButtonBit::Left && mouse->action != UIA::ButtonAction::Released) {
            const MGL::DETAIL::Cell cell = GetCellAt({mouse->x, mouse->y});
            // The hit test may name a cell outside the table, so both indices are checked before
            // the row is asked for its selection.
            if (cell.row >= 0 && cell.row < GetRowCount() && cell.column >= 0 && cell.column < GetColumnCount() &&
                IsRowSelected(cell.row)) {
                (void)SetRowSelection(cell.row, false, true);
                Invalidate(0);
                clickDeselected.Emit();
                // The base class does not get this press, so its own click handling cannot act on
                // the row just deselected.
                return true;
            }
        }
    }
    const bool handled = MGL::ListControl2::HandleEvent(code, data);
    if (const GP::Point after = GetScrollOffset(); after.x != before.x || after.y != before.y)
        scrollChanged.Emit(after);
    return handled;
}

void TV4TagListControl::DetachFromForm() {
    MGL::ListControl2::DetachFromForm();
    clickDeselected.DisconnectAll();
    scrollChanged.DisconnectAll();
}

void TV4TagListControl::ScrollToPoint(GP::Point point) {
    ScrollTo(point.x, point.y, true);
    scrollChanged.Emit(GetScrollOffset());
}

void TV4TagListControl::EnsureRowVisible(std::int32_t row) {
    ScrollRowIntoView(row);
    scrollChanged.Emit(GetScrollOffset());
}

} // namespace MV::TAV::GUI
