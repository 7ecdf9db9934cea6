/*
 * Turns mouse, wheel, timer and capture events into scroll offsets, with press_ as the state that
 * links them. HandleEvent sends a left press to PressBar, which records what was hit and takes the
 * capture; moves then go to ThumbDrag, timer ticks repeat the stored step, and a release or lost
 * capture goes to EndPress. Offsets grow toward the left and top, so moving right or down
 * subtracts.
 */
#include "mgl/src/Detail/ScrollablePane.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>

namespace MV::MGL::DETAIL {

// Returns true when the press landed on this bar. The track is tested before the buttons, and a
// point inside it ends up as either a thumb drag or a page step.
bool ScrollablePane::PressBar(bool vertical, GP::Point p, std::uint32_t modifiers) {
    const GP::Rect& track = rects_[Index(vertical ? PanePart::VerticalTrack : PanePart::HorizontalTrack)];
    if (track.ContainsPoint(p)) {
        GP::Rect hit = rects_[Index(vertical ? PanePart::VerticalThumb : PanePart::HorizontalThumb)];
        const std::int32_t length = vertical ? hit.Height() : hit.Width();
        if (length < kMinThumbHitLength) {
            // Only the local copy is widened, not the drawn thumb. A thumb from 50 to 54 has its
            // centre at 52 and is hit from 44 to 60, so a press at 46 grabs it instead of paging.
            const std::int32_t centre = vertical ? (hit.top + hit.bottom) / 2 : (hit.left + hit.right) / 2;
            if (vertical) {
                hit.top = centre - kMinThumbHitLength / 2;
                hit.bottom = hit.top + kMinThumbHitLength;
            } else {
                hit.left = centre - kMinThumbHitLength / 2;
                hit.right = hit.left + kMinThumbHitLength;
            }
        }
        if (hit.ContainsPoint(p)) {
            press_ = vertical ? PanePress::VerticalThumb : PanePress::HorizontalThumb;
            dragAnchorX_ = p.x;
            dragAnchorY_ = p.y;
            dragStartScrollX_ = scrollX_;
            dragStartScrollY_ = scrollY_;
            SetCapture();
            // Ctrl is sampled only here, so a drag keeps its kind until it ends even if the key
            // changes. Shift is followed during the drag.
            hookDrag_ = (modifiers & UIA::Modifier::Ctrl) != 0;
            shiftHeld_ = (modifiers & UIA::Modifier::Shift) != 0;
            return true;
        }
        // Kept for PageReachedThumb, which stops paging at the place of the press, wherever the
        // pointer goes later.
        pressX_ = p.x;
        pressY_ = p.y;
        if (vertical)
            press_ = p.y >= hit.bottom ? PanePress::PageDown : PanePress::PageUp;
        else
            press_ = p.x >= hit.right ? PanePress::PageRight : PanePress::PageLeft;
        StartRepeat();
        return true;
    }
    if (!ButtonsOn()) return false;
    struct Button {
        PanePart part;
        PanePress scroll;
        PanePress hook;
    };
    const Button buttons[2] = {
        vertical ? Button{PanePart::DownButton, PanePress::DownButton, PanePress::DownHook}
                 : Button{PanePart::RightButton, PanePress::RightButton, PanePress::RightHook},
        vertical ? Button{PanePart::UpButton, PanePress::UpButton, PanePress::UpHook}
                 : Button{PanePart::LeftButton, PanePress::LeftButton, PanePress::LeftHook},
    };
    for (const Button& b : buttons) {
        if (!rects_[Index(b.part)].ContainsPoint(p)) continue;
        // Scroll buttons act at once and repeat. In the other modes the button only takes the
        // capture, and its hook runs from EndPress.
        if (buttonMode_ == PaneButtons::Scroll) {
            press_ = b.scroll;
            StartRepeat();
        } else {
            press_ = b.hook;
            SetCapture();
        }
        Redraw();
        return true;
    }
    return false;
}

// Needs press_ set beforehand, since it picks the step. The step is computed once and reused by
// each repeat, so a view resized during the hold does not alter it. A page is the full view: with
// a height of 200, PageDown stores -200.
void ScrollablePane::StartRepeat() {
    const std::int32_t lx = GetLineStepX(), ly = GetLineStepY();
    const std::int32_t vw = viewRect_.Width(), vh = viewRect_.Height();
    repeatDX_ = repeatDY_ = 0;
    switch (press_) {
    case PanePress::LeftButton:
        repeatDX_ = lx;
        break;
    case PanePress::RightButton:
        repeatDX_ = -lx;
        break;
    case PanePress::UpButton:
        repeatDY_ = ly;
        break;
    case PanePress::DownButton:
        repeatDY_ = -ly;
        break;
    case PanePress::PageLeft:
        repeatDX_ = vw;
        break;
    case PanePress::PageRight:
        repeatDX_ = -vw;
        break;
    case PanePress::PageUp:
        repeatDY_ = vh;
        break;
    case PanePress::PageDown:
        repeatDY_ = -vh;
        break;
    default:
        break;
    }
    ScrollTo(scrollX_ + repeatDX_, scrollY_ + repeatDY_, false);
    SetCapture();
    repeatCountdown_ = kRepeatDelayTicks;
    StartTimer(kRepeatTimer, 1);
}

// Compares the thumb's real rectangle, not the widened one, with the press point. After a press at
// y 40 above a thumb whose top is 100, paging goes on until the top is at 40 or less. Scroll
// buttons give false and so never stop here.
bool ScrollablePane::PageReachedThumb() const {
    const GP::Rect& h = rects_[Index(PanePart::HorizontalThumb)];
    const GP::Rect& v = rects_[Index(PanePart::VerticalThumb)];
    switch (press_) {
    case PanePress::PageLeft:
        return h.left <= pressX_;
    case PanePress::PageRight:
        return h.right >= pressX_;
    case PanePress::PageUp:
        return v.top <= pressY_;
    case PanePress::PageDown:
        return v.bottom >= pressY_;
    default:
        return false;
    }
}

void ScrollablePane::ThumbDrag(GP::Point p, std::uint32_t modifiers) {
    const bool vertical = press_ == PanePress::VerticalThumb;
    const bool shift = (modifiers & UIA::Modifier::Shift) != 0;
    // Ctrl drags are left out: their fraction is measured from the original press point
    // throughout.
    if (shift != shiftHeld_ && !hookDrag_) {
        // Restart from here so that the content does not jump when the fine factor comes or goes.
        dragAnchorX_ = p.x;
        dragAnchorY_ = p.y;
        dragStartScrollX_ = scrollX_;
        dragStartScrollY_ = scrollY_;
    }
    shiftHeld_ = shift;
    const float factor = shift ? (vertical ? thumbFineFactorY_ : thumbFineFactorX_) : 1.0f;
    // Start minus current, so dragging down or right gives a negative delta and lowers the offset.
    const std::int32_t delta = vertical ? dragAnchorY_ - p.y : dragAnchorX_ - p.x;
    if (!hookDrag_) {
        // The pointer's travel over the view ratio: the content moves as far as the thumb did, scaled up.
        std::int32_t cw = 0, ch = 0;
        GetContentSize(cw, ch);
        const std::int32_t view = vertical ? viewRect_.Height() : viewRect_.Width();
        const std::int32_t content = vertical ? ch : cw;
        const double inverseRatio = content > view && view > 0 ? static_cast<double>(content) / view : 1.0;
        // With a view of 200 and content of 1000 the ratio is 5, so dragging down 10 gives -50, or
        // -5 with Shift at a factor of 0.1. The step is added to the offset at the drag's start,
        // so rounding does not build up over many moves.
        const std::int32_t step = TruncToInt(delta * inverseRatio * factor);
        if (vertical)
            ScrollTo(dragStartScrollX_, dragStartScrollY_ + step, false);
        else
            ScrollTo(dragStartScrollX_ + step, dragStartScrollY_, false);
        return;
    }
    const std::int32_t view = vertical ? viewRect_.Height() : viewRect_.Width();
    // Guards the division below. In a view of 200, dragging up 50 reports 0.25, or 0.0125 with
    // Shift.
    if (view <= 0) return;
    const float fraction = static_cast<float>(delta) / static_cast<float>(view) * (shift ? 0.05f : 1.0f);
    if (vertical ? OnVerticalThumbFraction(fraction) : OnHorizontalThumbFraction(fraction)) Redraw();
}

void ScrollablePane::EndPress() {
    if (HasCapture()) ReleaseCapture();
    const PanePress press = press_;
    // Cleared before the hooks run, so they see no press in progress and may start something new.
    press_ = PanePress::None;
    switch (press) {
    case PanePress::HorizontalThumb:
    case PanePress::VerticalThumb:
        // A thumb drag started no timer, so it returns before the shared tail; only a Ctrl drag
        // has an end to report.
        if (hookDrag_) {
            hookDrag_ = false;
            OnHookDragEnd();
        }
        return;
    case PanePress::LeftHook:
        (void)OnLeftButton();
        break;
    case PanePress::RightHook:
        (void)OnRightButton();
        break;
    case PanePress::UpHook:
        (void)OnUpButton();
        break;
    case PanePress::DownHook:
        (void)OnDownButton();
        break;
    // What remains are the scroll buttons and page presses, the ones for which StartRepeat started
    // the timer.
    default:
        StopTimer(kRepeatTimer);
        break;
    }
    UpdateThumbs();
    Redraw();
}

bool ScrollablePane::HandleEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto* m = static_cast<const UIA::MouseButtonEventData*>(data);
        if (m->button != UIA::MouseButtonBit::Left) return false;
        // Any action other than a release is handled as a press below. A release without a press
        // of ours is left to the owner.
        if (m->action == UIA::ButtonAction::Released) {
            if (press_ == PanePress::None) return false;
            EndPress();
            return true;
        }
        const GP::Point p{m->x, m->y};
        if (verticalShown_ && PressBar(true, p, m->modifiers)) return true;
        if (horizontalShown_ && PressBar(false, p, m->modifiers)) return true;
        // The corner does nothing, but a press on it is consumed so that it does not reach the
        // content.
        return verticalShown_ && horizontalShown_ && rects_[Index(PanePart::Corner)].ContainsPoint(p);
    }
    case UIA::Event::Timer:
        if (repeatCountdown_ > 0 && --repeatCountdown_ == 0) {
            const auto state = static_cast<std::int32_t>(press_);
            // Relies on the order of PanePress: 3 to 10 are the repeating presses, with thumbs
            // below and hooks above. A page that has reached the press point skips its step but
            // stays armed, so it resumes if the thumb moves away.
            if (state >= static_cast<std::int32_t>(PanePress::LeftButton) &&
                state <= static_cast<std::int32_t>(PanePress::PageDown)) {
                if (!PageReachedThumb()) ScrollTo(scrollX_ + repeatDX_, scrollY_ + repeatDY_, false);
                repeatCountdown_ = 1;
            }
        }
        return true;
    case UIA::Event::MouseMove: {
        if (press_ == PanePress::None) return false;
        if (press_ == PanePress::HorizontalThumb || press_ == PanePress::VerticalThumb) {
            const auto* m = static_cast<const UIA::MouseEventData*>(data);
            ThumbDrag({m->x, m->y}, m->modifiers);
        }
        return true;
    }
    case UIA::Event::MouseWheel: {
        if (wheelMode_ == 0) return false;
        const auto* w = static_cast<const UIA::WheelEventData*>(data);
        const bool shift = (w->modifiers & UIA::Modifier::Shift) != 0;
        const bool ctrl = (w->modifiers & UIA::Modifier::Ctrl) != 0;
        // Mode 1 scrolls vertically and mode 2 horizontally, with Shift exchanging the axes; mode
        // 0 ignores the wheel.
        const bool vertical = (wheelMode_ == 1 && !shift) || (wheelMode_ == 2 && shift);
        const std::int64_t unit =
            ctrl ? (vertical ? viewRect_.Height() : viewRect_.Width()) : (vertical ? GetLineStepY() : GetLineStepX());
        // The unit is 64-bit so the product is not cut short before the division. With a line step
        // of 10, a delta of 120 gives 10 and one of 60 gives 5; fractions are dropped.
        const auto step = static_cast<std::int32_t>(unit * w->delta / kWheelNotch);
        if (vertical)
            ScrollTo(scrollX_, scrollY_ + step, false);
        else
            ScrollTo(scrollX_ + step, scrollY_, false);
        return true;
    }
    case 100001: // capture lost
        if (press_ == PanePress::None) return false;
        EndPress();
        return true;
    default:
        return false;
    }
}

} // namespace MV::MGL::DETAIL
