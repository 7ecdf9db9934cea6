#include "uia/x11/X11EventTranslator.h"

#include "uia/events/Events.h"
#include "uia/x11/X11Keys.h"
#include "uia/x11/X11System.h"
#include "uia/x11/X11Window.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace MV::UIA::X11 {

namespace {
constexpr int kDoubleClickMilliseconds = 400;
constexpr int kDoubleClickDistance = 4;
constexpr int kWheelNotch = 120;

// A focus event that moves the focus into or out of the window itself: not one about its children, the pointer
// or a grab beginning or ending.
bool IsFocusChange(const XFocusChangeEvent& f) {
    return (f.mode == NotifyNormal || f.mode == NotifyWhileGrabbed) && f.detail != NotifyInferior &&
           f.detail != NotifyPointer && f.detail != NotifyPointerRoot && f.detail != NotifyDetailNone;
}
} // namespace

// A press or release of a button; buttons 4 to 7 are the wheel's notches, vertical and horizontal.
void X11EventTranslator::DispatchButton(X11Window& w, const XButtonEvent& b) {
    const std::uint32_t modifiers = ModifiersFromState(b.state);
    if (b.button >= 4 && b.button <= 7) {
        if (b.type != ButtonPress) return;
        WheelEventData wheel;
        wheel.x = b.x;
        wheel.y = b.y;
        wheel.modifiers = modifiers;
        wheel.delta = (b.button == 4 || b.button == 7) ? kWheelNotch : -kWheelNotch;
        wheel.vertical = (b.button <= 5 && (modifiers & Modifier::Shift) == 0) ? 1 : 0;
        w.client_->OnNativeEvent(Event::MouseWheel, &wheel);
        return;
    }
    MouseButtonEventData m;
    m.x = b.x;
    m.y = b.y;
    m.modifiers = modifiers;
    m.button = b.button == 1 ? MouseButtonBit::Left : b.button == 3 ? MouseButtonBit::Right : MouseButtonBit::Middle;
    if (b.type == ButtonPress) {
        const bool dbl = b.button == w.lastPressButton_ && b.time - w.lastPressTime_ <= kDoubleClickMilliseconds &&
                         std::abs(b.x - w.lastPressX_) <= kDoubleClickDistance &&
                         std::abs(b.y - w.lastPressY_) <= kDoubleClickDistance;
        m.action = dbl ? ButtonAction::DoubleClick : ButtonAction::Pressed;
        // A third press starts afresh instead of making another double click.
        w.lastPressButton_ = dbl ? 0 : b.button;
        w.lastPressTime_ = b.time;
        w.lastPressX_ = b.x;
        w.lastPressY_ = b.y;
    } else {
        m.action = ButtonAction::Released;
    }
    w.client_->OnNativeEvent(Event::MouseButton, &m);
}

// A key going down, then the characters it types.
void X11EventTranslator::DispatchKeyPress(X11Window& w, XKeyEvent& k) {
    NativeWindowClient& client = *w.client_;
    const TranslatedKey t = TranslateKey(system_.display(), k.keycode, k.state);
    KeyEventData data;
    data.key = t.key | ModifiersFromState(k.state);
    data.physicalKey = t.physical;
    data.firstPress = w.keysDown_.insert(k.keycode).second ? 1 : 0;
    const Window self = w.window_;
    client.OnNativeEvent(Event::KeyDown, &data);
    if (!system_.IsRegistered(self)) return; // the key closed the window
    char text[32];
    KeySym sym = 0;
    const int n = XLookupString(&k, text, sizeof text, &sym, nullptr);
    std::u16string chars;
    if (const char32_t u = KeysymToUnicode(sym); u != 0 && (k.state & ControlMask) == 0) {
        if (u <= 0xFFFF) chars.push_back(static_cast<char16_t>(u));
    } else if (n == 1) {
        // Control characters (Enter, Backspace, Tab, Escape, Ctrl+letter) as the keyboard gives them.
        chars.push_back(static_cast<unsigned char>(text[0]));
    }
    for (char16_t c : chars) {
        TextInputEventData one(1, c);
        client.OnNativeEvent(Event::Character, &one);
        if (!system_.IsRegistered(self)) return;
    }
}

// The pointer moved: only the latest of a burst of motion events counts, and the first after an entry announces it.
void X11EventTranslator::DispatchMotion(X11Window& w, XEvent& e) {
    while (XCheckTypedWindowEvent(system_.display(), w.window_, MotionNotify, &e)) {
    }
    NativeWindowClient& client = *w.client_;
    const Window self = w.window_; // w is gone if the client closes its window
    MouseEventData m{e.xmotion.x, e.xmotion.y, ModifiersFromState(e.xmotion.state)};
    if (w.enterPending_ || !w.pointerInside_) {
        w.enterPending_ = false;
        w.pointerInside_ = true;
        client.OnNativeEvent(Event::MouseEnter, &m);
        if (!system_.IsRegistered(self)) return;
    }
    client.OnNativeEvent(Event::MouseMove, &m);
}

void X11EventTranslator::Dispatch(X11Window& w, XEvent& e) {
    Display* display = system_.display();
    NativeWindowClient& client = *w.client_;
    switch (e.type) {
    case Expose:
        w.damage_.AddRect(
            GP::Rect{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height});
        system_.MarkDirty(w.window_);
        break;
    case ConfigureNotify: {
        const GP::Rect before = w.rect_;
        int x = e.xconfigure.x, y = e.xconfigure.y;
        if (w.kind_ != NativeWindowKind::Child && !e.xconfigure.send_event) {
            Window child;
            XTranslateCoordinates(display, w.window_, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        }
        w.rect_ = GP::Rect{x, y, x + e.xconfigure.width, y + e.xconfigure.height};
        if (before.Width() != w.rect_.Width() || before.Height() != w.rect_.Height()) {
            SizeEventData s{static_cast<std::int32_t>(w.state_)};
            client.OnNativeEvent(Event::Sized, &s);
        }
        break;
    }
    case PropertyNotify:
        if (e.xproperty.atom == system_.netWmState) {
            const NativeWindowState state = w.ReadState();
            if (state == w.state_) break;
            w.state_ = state;
            SizeEventData s{static_cast<std::int32_t>(state)};
            client.OnNativeEvent(Event::Sized, &s);
        }
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == w.window_) {
            w.gone_ = true;
            system_.Unregister(w.window_);
            client.OnNativeDestroyed();
        }
        break;
    case ButtonPress:
    case ButtonRelease:
        DispatchButton(w, e.xbutton);
        break;
    case MotionNotify:
        DispatchMotion(w, e);
        break;
    case EnterNotify:
        if (e.xcrossing.mode == NotifyNormal) w.enterPending_ = true;
        break;
    case LeaveNotify:
        if (e.xcrossing.mode == NotifyGrab && w.captured_) {
            // Someone else took the pointer.
            w.captured_ = false;
            client.OnNativeEvent(Event::CaptureLost, nullptr);
            break;
        }
        if (e.xcrossing.mode == NotifyNormal && w.pointerInside_ && e.xcrossing.detail != NotifyInferior) {
            w.pointerInside_ = false;
            w.enterPending_ = false;
            MouseEventData m{0, 0, ModifiersFromState(e.xcrossing.state)};
            client.OnNativeEvent(Event::MouseLeave, &m);
        }
        break;
    case FocusIn:
        // A window of its own (not a child inside another) that takes the focus is the active one.
        if (IsFocusChange(e.xfocus) && w.kind_ != NativeWindowKind::Child) {
            const Window self = w.window_;
            client.OnNativeEvent(Event::Activated, nullptr);
            if (!system_.IsRegistered(self)) break;
        }
        if (IsFocusChange(e.xfocus)) system_.NoteFocus(w.window_, true);
        break;
    case FocusOut: {
        const Window self = w.window_;
        // NotifyPointer only tells the window under the pointer that the focus left the pointer root, which is
        // what happens when the window itself takes the focus: the field that just took the keyboard keeps it.
        if ((e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) && e.xfocus.detail != NotifyPointer)
            client.OnNativeEvent(Event::FocusLost, nullptr);
        if (!system_.IsRegistered(self)) break;
        w.keysDown_.clear();
        if (IsFocusChange(e.xfocus) && w.kind_ != NativeWindowKind::Child) {
            client.OnNativeEvent(Event::Deactivated, nullptr);
            if (!system_.IsRegistered(self)) break;
        }
        if (IsFocusChange(e.xfocus)) system_.NoteFocus(self, false);
        break;
    }
    case KeyPress:
        DispatchKeyPress(w, e.xkey);
        break;
    case KeyRelease: {
        const auto& k = e.xkey;
        w.keysDown_.erase(k.keycode);
        const TranslatedKey t = TranslateKey(display, k.keycode, k.state);
        KeyEventData data;
        data.key = t.key | ModifiersFromState(k.state);
        data.physicalKey = t.physical;
        client.OnNativeEvent(Event::KeyUp, &data);
        break;
    }
    case ClientMessage: {
        const auto& m = e.xclient;
        if (m.message_type == system_.wmProtocols && static_cast<Atom>(m.data.l[0]) == system_.wmDelete) {
            Permission p;
            client.OnNativeEvent(Event::QueryClose, &p);
        } else if (w.acceptsDrops_) {
            system_.dropTarget().HandleMessage(w, m);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace MV::UIA::X11
