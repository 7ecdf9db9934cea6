/*
 * Turns a left-button drag on the bar into calls of the page form's LayoutPanels. A press stores
 * the grab offset, takes the mouse capture and sets the dragging flag; moves act only on that
 * state, and a release or a lost capture ends it.
 */
#include "browser/tagbrowser/TavResizeBar.h"

#include "browser/tagbrowser/TV4BrowserForm.h"
#include "uia/app/Application.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI {

void TavResizeBar::UpdateCursor(std::int32_t x, std::int32_t y) {
    SetCursor(GetBounds().ContainsPoint({x, y}) ? UIA::CursorShape::SizeNS : UIA::CursorShape::Arrow);
}

bool TavResizeBar::HandleEvent(std::uint32_t code, void* data) {
    // The grip sees every event first; what the bar takes is decided here.
    (void)SubFormControl::HandleEvent(code, data);
    if (code == UIA::Event::MouseButton && data != nullptr) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.action == UIA::ButtonAction::Pressed) {
            if (mouse.button != UIA::MouseButtonBit::Left) return false;
            // The offset inside the bar: a press at y 205 on a bar whose top is 200 gives 5, and
            // the drag below then lays out only for pointer positions above 5.
            grabY = mouse.y - GetBounds().top;
            SetCapture();
            dragging = true;
            return true;
        }
        // Any button action other than a press ends the drag, whichever button it came from.
        ReleaseCapture();
        dragging = false;
        return true;
    }
    if ((code == UIA::Event::MouseMove || code == UIA::Event::MouseDrag) && data != nullptr) {
        const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
        const bool leftDown = (UIA::GetMouseButtons() & static_cast<std::uint32_t>(UIA::MouseButtonBit::Left)) != 0;
        if (leftDown) {
            // The left button is down but was not pressed on this bar, so the move is left to
            // others.
            if (!dragging) return false;
            UpdateCursor(mouse.x, mouse.y);
            // The split follows the pointer once it is below where the bar was taken.
            if (mouse.y - grabY > 0 && browserForm != nullptr) browserForm->LayoutPanels(mouse.y);
            return true;
        }
        UpdateCursor(mouse.x, mouse.y);
        return true;
    }
    // Without this, a capture taken away mid-drag would leave the flag set, and a later move with
    // the left button down would shift the split.
    if (code == MGL::MglEvent::CaptureLost) dragging = false;
    return false;
}

} // namespace MV::TAV::GUI
