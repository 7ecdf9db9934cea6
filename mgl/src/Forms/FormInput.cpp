// Form: event dispatch, hover, focus, capture, cursor, timer subscriptions and the resize layout.

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormContainer.h"

#include "uia/events/Events.h"

#include <algorithm>

namespace MV::MGL {

namespace {

// Events whose data begins with a point (mouse, drag and hint records).
GP::Point EventPoint(const void* data) {
    const auto* p = static_cast<const std::int32_t*>(data);
    return {p[0], p[1]};
}

} // namespace

template <class F>
void Form::WalkTopDown(F&& f) {
    // The walk visits the controls that were on the list when it began, top first, skipping those that left
    // meanwhile; the list is checked again only after a call changed it.
    std::vector<Control*> order(controls_.rbegin(), controls_.rend());
    // Taken once and not refreshed: after the first change every remaining control is looked up,
    // since any of them may be gone.
    const std::uint64_t generation = listGeneration_;
    for (Control* control : order) {
        if (generation != listGeneration_) {
            if (IndexOf(control) == static_cast<std::size_t>(-1)) continue;
        }
        if (f(control)) return;
    }
}

bool Form::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) {
        DispatchTimer(data);
        return true;
    }
    if (MglEvent::IsMouseCode(code)) return DispatchMouseEvent(code, data);
    // Keys go to visible, enabled controls from the top down and stop at the first that takes one.
    if (MglEvent::IsKeyCode(code)) return BroadcastEvent(code, data, true, false);
    if (code == UIA::Event::DragOver) return DispatchByHitTest(code, data, false);
    if (code == MglEvent::HintRequest) {
        // Disabled controls are asked as well, so they can still explain themselves. The form's
        // own hint serves only when no control under the point answers.
        if (DispatchByHitTest(code, data, true)) return true;
        if (hint_.empty()) return false;
        auto* request = static_cast<HintRequest*>(data);
        request->text = hint_;
        request->storedText = true;
        return true;
    }
    if (code == UIA::Event::Drop || code == UIA::Event::DragLeave) return false;
    if (code == MglEvent::CaptureLost) {
        if (capture_ != nullptr) {
            // The control hears of the loss while it is still recorded. It may release the capture
            // itself in response; ReleaseCapture then does nothing.
            capture_->ProcessEvent(MglEvent::CaptureLost, nullptr);
            ReleaseCapture();
        }
        return true;
    }
    if (code == MglEvent::FocusLost) {
        SetKeyboardCaptureDroppingFocus(this, false);
        return true;
    }
    return BroadcastEvent(code, data, false, true);
}

// Offers the event to the controls under the point, topmost first, until one takes it. One that
// declines lets the event through to those beneath.
bool Form::DispatchByHitTest(std::uint32_t code, void* data, bool includeDisabled) {
    const GP::Point point = EventPoint(data);
    bool taken = false;
    WalkTopDown([&](Control* c) {
        if (!c->IsVisible() || (!includeDisabled && !c->IsEnabled())) return false;
        if (!c->GetBounds().ContainsPoint(point)) return false;
        taken = c->ProcessEvent(code, data);
        return taken;
    });
    return taken;
}

// With stopAtFirst unset, every eligible control is called and the result tells whether at least
// one answered true.
bool Form::BroadcastEvent(std::uint32_t code, void* data, bool stopAtFirst, bool includeDisabled) {
    bool answer = false;
    WalkTopDown([&](Control* c) {
        if (!c->IsVisible() || (!includeDisabled && !c->IsEnabled())) return false;
        answer |= c->ProcessEvent(code, data);
        return stopAtFirst && answer;
    });
    return answer;
}

bool Form::DispatchMouseEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseLeave) {
        if (hover_ != nullptr) hover_->ProcessEvent(UIA::Event::MouseLeave, data);
        hover_ = nullptr;
        pendingHover_ = nullptr;
        if (cursorOwner_ != nullptr) ResetCursor();
        return false;
    }
    // An enter from the container ends here; the form works out its controls' enter events itself
    // from the events that follow.
    if (code != UIA::Event::MouseButton && code != UIA::Event::MouseMove && code != UIA::Event::MouseWheel)
        return false;
    // During capture neither the hit test nor the hover update runs, so hover_ stays as it was
    // until an event arrives without capture.
    if (capture_ != nullptr) return capture_->ProcessEvent(code, data);

    const GP::Point point = EventPoint(data);
    pendingHover_ = nullptr;
    bool taken = false;
    // Only what the user can see takes the pointer: hidden controls are passed over like disabled ones.
    WalkTopDown([&](Control* c) {
        if (!c->IsEnabled() || !c->IsVisible() || !c->GetBounds().ContainsPoint(point)) return false;
        // The topmost control hit becomes the hovered one even if it declines the event and a
        // lower one takes it. The candidate is kept in a member, not a local, so that
        // ForgetControl can drop it if it is hidden or disabled during the walk.
        if (pendingHover_ == nullptr) pendingHover_ = c;
        taken = c->ProcessEvent(code, data);
        return taken;
    });
    if (pendingHover_ != hover_) {
        Control* old = hover_;
        Control* entered = pendingHover_;
        // Stored before the leave is sent, so a handler that asks already sees the new hover
        // control.
        hover_ = entered;
        pendingHover_ = nullptr;
        if (old != nullptr) {
            old->ProcessEvent(UIA::Event::MouseLeave, data);
            if (cursorOwner_ != nullptr) ResetCursor();
        }
        // The leave may have removed the control that was entered.
        if (entered != nullptr && IndexOf(entered) != static_cast<std::size_t>(-1))
            entered->ProcessEvent(UIA::Event::MouseEnter, data);
    } else {
        pendingHover_ = nullptr;
    }
    return taken;
}

// The countdown starts at the divider and the client is called on the tick that finds it at zero.
// With divider 2 the ticks see 2, 1, 0, so every third tick is delivered; divider 0 delivers every
// tick.
void Form::AddTimerClient(Control* control, std::int32_t timerId, std::int32_t divider) {
    timers_.push_back({control, timerId, divider, divider, ++timerSerial_});
}

void Form::RemoveTimerClient(Control* control, std::int32_t timerId) {
    auto found = std::find_if(timers_.begin(), timers_.end(),
                              [&](const TimerClient& t) { return t.control == control && t.timerId == timerId; });
    if (found == timers_.end()) return;
    // Adding needs no such mark, because new subscriptions go to the end and leave the indices
    // before them unchanged.
    timers_.erase(found);
    ++timerGeneration_;
}

void Form::DispatchTimer(void* data) {
    // Subscriptions are kept in the order they were made, with rising serials, so after a call that changed the
    // list the walk goes on at the first subscription made after the one just served.
    std::size_t i = 0;
    while (i < timers_.size()) {
        TimerClient& t = timers_[i];
        if (t.countdown != 0) {
            --t.countdown;
            ++i;
            continue;
        }
        t.countdown = t.divider;
        // Copied before the call, since the handler may add or remove subscriptions and leave t
        // dangling.
        const std::uint64_t serial = t.serial;
        const std::uint64_t generation = timerGeneration_;
        t.control->ProcessEvent(UIA::Event::Timer, data);
        if (generation == timerGeneration_ && i < timers_.size() && timers_[i].serial == serial) {
            ++i;
            continue;
        }
        // With serials 3, 5, 8 and 5 just served at index 1, removing 3 leaves 5, 8. The search
        // finds 8 at index 1, where simply stepping on to index 2 would skip it.
        i = static_cast<std::size_t>(
            std::find_if(timers_.begin(), timers_.end(), [&](const TimerClient& x) { return x.serial > serial; }) -
            timers_.begin());
    }
}

// Hiding gives up all that ties the user's input to the form: focus, capture, cursor and hover.
// Showing only sets the flag; hover returns with the next mouse event.
void Form::SetShown(bool shown) {
    shown_ = shown;
    if (shown) return;
    DropFocusIfOwned();
    ReleaseCapture();
    ResetCursor();
    if (hover_ != nullptr) {
        // There is no real pointer position here, so the hovered control gets a leave with a
        // zeroed record.
        UIA::MouseEventData nowhere{};
        hover_->ProcessEvent(UIA::Event::MouseLeave, &nowhere);
    }
    hover_ = nullptr;
    pendingHover_ = nullptr;
}

// Compares the focus object with the form's direct controls only, so focus held elsewhere is left
// alone.
void Form::DropFocusIfOwned() {
    if (host_ == nullptr) return;
    UIA::EventTarget* focus = host_->GetFocusObject();
    if (focus == nullptr) return;
    for (Control* control : controls_)
        if (control == focus) {
            host_->DropFocus();
            return;
        }
}

// Returns the form to an unloaded state but keeps its controls in the list. The host must still be
// set for the focus to be given up.
void Form::Reset() {
    DropFocusIfOwned();
    capture_ = nullptr;
    hover_ = nullptr;
    pendingHover_ = nullptr;
    cursorOwner_ = nullptr;
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i]->IsFocused()) SetFocus(controls_[i], false);
    background_.ReleasePicture();
    loaded_ = false;
}

void Form::SetCapture(Control* control) {
    if (capture_ == control) return;
    // Must come before capture_ is set: the host's ReleaseMouse calls back into ReleaseCapture,
    // which would wipe the new control.
    if (capture_ != nullptr && host_ != nullptr) host_->ReleaseMouse();
    capture_ = control;
    if (host_ != nullptr) host_->CaptureMouse(this);
}

void Form::ReleaseCapture() {
    if (capture_ == nullptr) return;
    // Cleared first, because the host calls ReleaseCapture again and the early return above then
    // ends the loop.
    capture_ = nullptr;
    if (host_ != nullptr) host_->ReleaseMouse();
}

void Form::SetCursor(Control* owner, UIA::CursorShape cursor) {
    cursorOwner_ = owner;
    if (host_ != nullptr) host_->SetCursor(this, cursor);
}

// Does nothing unless a control of this form set the cursor, so a cursor set by another form is
// not disturbed.
void Form::ResetCursor() {
    if (cursorOwner_ == nullptr) return;
    cursorOwner_ = nullptr;
    if (host_ != nullptr) host_->ResetCursor();
}

// Called after a state change: a control still visible and enabled keeps its roles, any other
// loses capture, hover and cursor. It gets no leave event here.
void Form::ForgetControl(Control* control) {
    if (control->IsVisible() && control->IsEnabled()) return;
    if (capture_ == control) ReleaseCapture();
    if (hover_ == control) hover_ = nullptr;
    if (pendingHover_ == control) pendingHover_ = nullptr;
    if (cursorOwner_ == control) ResetCursor();
}

void Form::OnControlEnabledChanged(Control* control) {
    ForgetControl(control);
    if (host_ != nullptr) host_->OnControlEnabledChanged(control);
}

void Form::OnControlVisibilityChanged(Control* control) {
    ForgetControl(control);
    // Hidden controls cover nothing, so the cover regions have to be worked out again; a change of
    // the enabled state does not call for that.
    MarkCoverStale();
    if (host_ != nullptr) host_->OnControlVisibilityChanged(control);
}

// Focus is decided by the host; without one the request is dropped silently.
void Form::SetFocus(Control* control, bool take) {
    if (host_ != nullptr) host_->SetFocus(control, this, take);
}

void Form::SetKeyboardCapture(UIA::EventTarget* target, bool on) {
    if (host_ != nullptr) host_->SetKeyboardCapture(target, on);
}

void Form::SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) {
    if (host_ != nullptr) host_->SetKeyboardCaptureDroppingFocus(target, on);
}

Control* Form::FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) {
    Control* found = nullptr;
    WalkTopDown([&](Control* c) {
        if (!c->IsEnabled() || !c->GetBounds().ContainsPoint({x, y})) return false;
        if (c->IsBoundToParameter()) {
            // A negative index means the point hits no parameter of this control, and the search
            // goes on beneath it. The caller's index is written only on a hit.
            const std::int32_t at = c->GetParameterIndexAt(x, y);
            if (at >= 0) {
                index = at;
                found = c;
            }
        } else if (FormContainer* container = c->GetFormContainer()) {
            // A control that hosts forms passes the search into its container, so parameters
            // inside nested forms are found too.
            found = container->FindParameterControlAt(x, y, index);
        }
        return found != nullptr;
    });
    return found;
}

Control* Form::FindControlByParameter(std::int32_t parameter) {
    // -1 matches nothing, so it can't pick out a control.
    if (parameter == -1) return nullptr;
    Control* found = nullptr;
    WalkTopDown([&](Control* c) {
        if (c->IsBoundToParameter()) {
            if (c->IsBoundTo(parameter)) found = c;
        } else if (FormContainer* container = c->GetFormContainer()) {
            found = container->FindControlByParameter(parameter);
        }
        return found != nullptr;
    });
    return found;
}

void Form::SetSize(Size size) {
    const Size old{width_, height_};
    if (size == old) return;
    if (limited_) {
        size.width = std::max(size.width, minWidth_);
        size.height = std::max(size.height, minHeight_);
        // Raising to the minimum may lead back to the present size: with minimum and width both
        // 200, a request for 150 with the height unchanged ends here, with no layout or repaint.
        if (size == old) return;
        width_ = size.width;
        height_ = size.height;
        // The new size must be stored by now, because the layout reads it from width_ and height_
        // and gets only the old one passed in.
        LayoutControlsForResize(old);
    } else {
        width_ = size.width;
        height_ = size.height;
    }
    InvalidateAll();
    MarkCoverStale();
}

void Form::LayoutControlsForResize(Size oldSize) {
    const std::int32_t dw = width_ - oldSize.width;
    const std::int32_t dh = height_ - oldSize.height;
    // Each width is halved before subtracting, so small steps add up without drift. From 300 to
    // 301 the shift is 0 and from 301 to 302 it is 1, the same total as from 300 straight to 302;
    // half of each difference would give 0 twice.
    const std::int32_t cx = width_ / 2 - oldSize.width / 2;
    const std::int32_t cy = height_ / 2 - oldSize.height / 2;
    // By index over a copy: SetBounds reaches the form again.
    const std::vector<Control*> controls = controls_;
    for (Control* control : controls) {
        GP::Rect r = control->GetBounds();
        // The low four bits rule the horizontal axis, the next four the vertical: 1 stretches, 2
        // follows the right or bottom edge, 3 keeps the offset from the centre, and other values
        // leave the axis alone. With 0x21 a control grows by dw in width and moves down by dh.
        const std::uint32_t flags = control->GetResizeFlags();
        bool changed = true;
        switch (flags & 0xF) {
        case 1:
            r.right += dw;
            break;
        case 2:
            r.Offset(dw, 0);
            break;
        case 3:
            r.Offset(cx, 0);
            break;
        default:
            changed = false;
            break;
        }
        bool changedV = true;
        switch ((flags >> 4) & 0xF) {
        case 1:
            r.bottom += dh;
            break;
        case 2:
            r.Offset(0, dh);
            break;
        case 3:
            r.Offset(0, cy);
            break;
        default:
            changedV = false;
            break;
        }
        // Controls with neither axis anchored are skipped, which spares them a SetBounds call.
        if (changed || changedV) control->SetBounds(r);
    }
}

} // namespace MV::MGL
