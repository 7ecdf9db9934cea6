#include "gui/controls/faders/TavResizeBar2.h"

#include "mgl/src/Forms/Form.h"
#include "uia/app/Application.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI {

bool TavResizeBar2::HandleEvent(std::uint32_t code, void* data) {
    // The grip's own form sees every event first; the bar decides what is taken.
    const bool embedded = SubFormControl::HandleEvent(code, data);
    const GP::Rect& b = GetBounds();
    if (code == UIA::Event::MouseButton) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.action == UIA::ButtonAction::Pressed) {
            if (mouse.button != UIA::MouseButtonBit::Left) return false;
            grabX = mouse.x - b.left;
            grabY = mouse.y - b.top;
            SetCapture();
            dragging = true;
            return true;
        }
        ReleaseCapture();
        dragging = false;
        return true;
    }
    if (code == UIA::Event::MouseMove || code == UIA::Event::MouseDrag) {
        const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
        const bool leftDown = (UIA::GetMouseButtons() & static_cast<std::uint32_t>(UIA::MouseButtonBit::Left)) != 0;
        if (leftDown) {
            if (!dragging) return false;
            SetCursor(UIA::CursorShape::SizeNS);
            if (auto* owner = dynamic_cast<SplitOwner*>(GetForm())) owner->SetSplit(mouse.y - grabY);
            return true;
        }
        SetCursor(b.ContainsPoint({mouse.x, mouse.y}) ? UIA::CursorShape::SizeNS : UIA::CursorShape::Arrow);
        return true;
    }
    if (code == MGL::MglEvent::CaptureLost) dragging = false;
    return embedded;
}

} // namespace MV::TAV::GUI
