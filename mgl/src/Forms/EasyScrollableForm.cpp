/*
 * Routes window events to the hooks of a scrollable form. Drag, key and wheel events go to a hook
 * first and fall back to the base form, while button and move events go to the base form first
 * unless a gesture holds the capture. The held buttons are kept in buttons_ from a taken press to
 * its release or to the loss of the capture, and they decide which drag hook a move reaches.
 */
#include "mgl/src/Forms/EasyScrollableForm.h"

namespace MV::MGL {

bool EasyScrollableForm::HandleButton(const UIA::MouseButtonEventData& m) {
    const GP::Point p = ToContent(m);
    const bool left = m.button == UIA::MouseButtonBit::Left;
    const bool right = m.button == UIA::MouseButtonBit::Right;
    if (!left && !right) return false;
    const std::uint32_t bit = left ? MouseState::Left : MouseState::Right;
    if (m.action == UIA::ButtonAction::Released) {
        // Without a captured gesture the press was not taken by a hook, so its release is not
        // offered to one either.
        if (!IsGestureCaptured()) return false;
        // The state word is built before the bit goes, so a left release still sees
        // MouseState::Left.
        const std::uint32_t state = StateWord(m.modifiers);
        buttons_ &= ~bit;
        const bool taken = left ? OnLeftRelease(p, state) : OnRightRelease(p, state);
        // With both buttons down, releasing the left leaves 2 in buttons_ and the capture stays
        // until the right is up. As buttons_ is 0 by the time the capture goes, a CaptureLost
        // arriving then does not count as a broken gesture.
        if (buttons_ == 0) ReleaseCapture();
        return taken;
    }
    lastPress_ = p;
    // Set ahead of the hook so that its state word includes the button just pressed.
    buttons_ |= bit;
    bool taken = false;
    // A double click of the right button arrives as an ordinary right press.
    if (m.action == UIA::ButtonAction::DoubleClick && left)
        taken = OnDoubleClick(p, StateWord(m.modifiers));
    else
        taken = left ? OnLeftPress(p, StateWord(m.modifiers)) : OnRightPress(p, StateWord(m.modifiers));
    // A refused press forgets its button, unless another button's gesture is already captured:
    // then the bit stays until that button is released.
    if (taken && !HasCapture())
        SetCapture();
    else if (!taken && !IsGestureCaptured())
        buttons_ &= ~bit;
    return taken;
}

bool EasyScrollableForm::HandleMove(const UIA::MouseEventData& m) {
    const GP::Point p = ToContent(m);
    const std::uint32_t state = StateWord(m.modifiers);
    if (IsGestureCaptured()) {
        // With both buttons held, the move is a left drag.
        if ((buttons_ & MouseState::Left) != 0) return OnLeftDrag(p, state);
        if ((buttons_ & MouseState::Right) != 0) return OnRightDrag(p, state);
    }
    return OnMouseMove(p, state);
}

bool EasyScrollableForm::HandleEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::DragOver:
        return OnDragOver(*static_cast<UIA::DragDropRequestEventData*>(data)) ||
               ScrollableForm::HandleEvent(code, data);
    case UIA::Event::Drop:
        return OnDrop(*static_cast<UIA::DragDropRequestEventData*>(data)) || ScrollableForm::HandleEvent(code, data);
    case UIA::Event::DragGroup:
        return OnDragGroup(data) || ScrollableForm::HandleEvent(code, data);
    case UIA::Event::DragLeave:
        return OnDragLeave(data) || ScrollableForm::HandleEvent(code, data);
    case UIA::Event::KeyDown:
        return OnKeyDown(*static_cast<const UIA::KeyEventData*>(data)) || ScrollableForm::HandleEvent(code, data);
    case UIA::Event::KeyUp:
        return OnKeyUp(*static_cast<const UIA::KeyEventData*>(data)) || ScrollableForm::HandleEvent(code, data);
    case UIA::Event::Character:
        return OnCharacters(*static_cast<const UIA::TextInputEventData*>(data)) ||
               ScrollableForm::HandleEvent(code, data);
    case UIA::Event::MouseWheel: {
        const auto* w = static_cast<const UIA::WheelEventData*>(data);
        if (OnWheel(ToContent(*w), w->delta * kWheelScale)) return true;
        return ScrollableForm::HandleEvent(code, data);
    }
    case UIA::Event::Timer: {
        const bool handled = ScrollableForm::HandleEvent(code, data);
        OnTimer(0);
        return handled;
    }
    case MglEvent::CaptureLost: {
        // Read before the base form handles the event, because the capture may be gone afterwards
        // and the test would then fail.
        const bool gesture = IsGestureCaptured() && buttons_ != 0;
        const bool handled = ScrollableForm::HandleEvent(code, data);
        if (gesture) {
            OnDragEnd();
            ResetDragState();
        }
        return handled;
    }
    case UIA::Event::MouseButton: {
        const auto& m = *static_cast<const UIA::MouseButtonEventData*>(data);
        // A captured gesture belongs to the hooks; otherwise the bars and the controls have the event first.
        if (IsGestureCaptured()) return HandleButton(m);
        // The scroll form answers true for the bars and for points outside the view.
        if (ScrollableForm::HandleEvent(code, data)) return true;
        return HandleButton(m);
    }
    case UIA::Event::MouseMove: {
        const auto& m = *static_cast<const UIA::MouseEventData*>(data);
        if (IsGestureCaptured()) return HandleMove(m);
        const bool taken = ScrollableForm::HandleEvent(code, data);
        // During a press that belongs to the scroll form itself, a move it did not take is still
        // kept from the hooks.
        if (taken || GetPressState() != DETAIL::PanePress::None) return taken;
        return HandleMove(m);
    }
    default:
        return ScrollableForm::HandleEvent(code, data);
    }
}

} // namespace MV::MGL
