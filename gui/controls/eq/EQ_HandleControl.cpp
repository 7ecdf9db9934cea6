/*
 * Maps two handles to pairs of frequency and gain, and turns mouse events into paired parameter
 * edits. HandleCentre places a handle from its parameters' normalized values, HandleAt tests a
 * point against those centres, and HandleMouse uses the hit and the capture to tell hovering,
 * dragging and resetting apart. activeHandle carries the choice from a press through the moves
 * that follow; it also decides which handle Paint fills and which text the tooltip shows. An edit
 * doesn't recompute the curve here: the timer event asks the source whether its response changed
 * and recomputes then.
 */
#include "gui/controls/eq/EQ_HandleControl.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

namespace {
// The side is twice kHalfSide plus the centre pixel, so a handle centred at x 50 covers columns 47
// to 53. Change both constants together or the square goes off centre.
constexpr std::int32_t kHandleSide = 7;
constexpr std::int32_t kHalfSide = 3;
// The highlight strips lie this far inside the control's edges and are this wide.
constexpr std::int32_t kStripInset = 5;
constexpr std::int32_t kStripWidth = 11;
} // namespace

// The order matters: Gain and Frequency find their parameter by position, at 2h and 2h + 1 for
// handle h, and the cases of HighlightStrip count the same way.
std::vector<std::u16string_view> EQ_HandleControl::BoundNames() const {
    const auto names = ParameterNames();
    return {names.begin(), names.end()};
}

void EQ_HandleControl::SetForm(MGL::Form* form) {
    EqCurveControl::SetForm(form);
    SetDrawMode(static_cast<std::int32_t>(MGL::ScopeMode::BarsAndLine));
    SetLineColour(kCurveColour);
    SetTraceColour(kFillColour);
}

// Frequency runs from the left edge, gain up from the bottom. With left 10, width 200 and
// frequency 0.25, x is 60; with bottom 110, height 100 and gain 0.75, y is 35. A missing parameter
// counts as the middle of its range.
GP::Point EQ_HandleControl::HandleCentre(int handle) const {
    const GP::Rect& b = GetBounds();
    const COMP::FloatParameter* f = Frequency(handle);
    const COMP::FloatParameter* g = Gain(handle);
    const float nf = f != nullptr ? f->GetNormalized() : kResetValue;
    const float ng = g != nullptr ? g->GetNormalized() : kResetValue;
    return {static_cast<std::int32_t>(std::rint(static_cast<float>(b.left) + static_cast<float>(b.Width()) * nf)),
            static_cast<std::int32_t>(std::rint(static_cast<float>(b.bottom) - static_cast<float>(b.Height()) * ng))};
}

int EQ_HandleControl::HandleAt(std::int32_t x, std::int32_t y) const {
    for (int h = 0; h < kHandles; ++h) {
        if (Gain(h) == nullptr || Frequency(h) == nullptr) continue;
        const GP::Point c = HandleCentre(h);
        // The square is half open: a centre at x 50 is grabbed from 34 up to and including 65.
        if (x >= c.x - kGrabReach && x < c.x + kGrabReach && y >= c.y - kGrabReach && y < c.y + kGrabReach) return h;
    }
    return -1;
}

std::int32_t EQ_HandleControl::GetParameterIndexAt(std::int32_t x, std::int32_t y) const {
    const int h = HandleAt(x, y);
    // The gain, at index h * 2, stands for the whole handle; the frequency isn't reported for a
    // point.
    return h < 0 ? -1 : GetParameterIndex(h * 2);
}

GP::Rect EQ_HandleControl::HighlightStrip(std::size_t n) const {
    const GP::Rect& b = GetBounds();
    // The strips run between 5 and 16 pixels from their edge, so with the left edge at 100 the
    // first one spans 105 to 116.
    const std::int32_t near = kStripInset, far = kStripInset + kStripWidth;
    switch (n) {
    case 0: // gain of handle 0: along the left edge
        return {b.left + near, b.top, b.left + far, b.bottom};
    case 1: // frequency of handle 0: along the top
        return {b.left, b.top + near, b.right, b.top + far};
    case 2: // gain of handle 1: along the right edge
        return {b.right - far, b.top, b.right - near, b.bottom};
    case 3: // frequency of handle 1: along the bottom
        return {b.left, b.bottom - far, b.right, b.bottom - near};
    default:
        return {};
    }
}

void EQ_HandleControl::Paint(UIA::Picture& picture) {
    // The base goes first so that the handles lie over the curve and the grid.
    EqCurveControl::Paint(picture);
    for (int h = 0; h < kHandles; ++h) {
        if (Gain(h) == nullptr || Frequency(h) == nullptr) continue;
        const GP::Point c = HandleCentre(h);
        if (h == activeHandle)
            picture.FillRect(c.x - kHalfSide, c.y - kHalfSide, kHandleSide, kHandleSide, kFillColour);
        picture.DrawRect(c.x - kHalfSide, c.y - kHalfSide, kHandleSide, kHandleSide, kCurveColour);
    }
}

std::u16string EQ_HandleControl::HandleText(int handle) const {
    const COMP::FloatParameter* f = Frequency(handle);
    const COMP::FloatParameter* g = Gain(handle);
    if (f == nullptr || g == nullptr) return {};
    return f->GetLongName() + u": " + f->GetValueText() + u" / " + g->GetLongName() + u": " + g->GetValueText();
}

bool EQ_HandleControl::GetHintText(std::u16string& text) const {
    if (activeHandle >= 0)
        text = HandleText(activeHandle);
    else
        text = HandleText(0) + u"\n" + HandleText(1);
    return !text.empty();
}

// Both values travel in one record, so a single undo restores them together. SubmitPair refuses a
// handle with a missing parameter, which then stays as it is.
void EQ_HandleControl::ResetHandle(int handle) {
    (void)SubmitPair(Frequency(handle), kResetValue, Gain(handle), kResetValue);
}

bool EQ_HandleControl::HandleMouse(std::uint32_t code, void* data) {
    if (code == MGL::MglEvent::CaptureLost) {
        // Read before the release, which would clear the answer: the event counts as consumed only
        // if a drag was under way.
        const bool held = HasCapture();
        ReleaseCapture();
        return held;
    }
    if (code == UIA::Event::MouseButton) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.button != UIA::MouseButtonBit::Left) return false;
        if (mouse.action == UIA::ButtonAction::DoubleClick) {
            // Ctrl resets both handles wherever the pointer is and leaves activeHandle alone;
            // without it only a handle under the pointer is reset.
            if ((mouse.modifiers & UIA::Modifier::Ctrl) != 0) {
                for (int h = 0; h < kHandles; ++h)
                    ResetHandle(h);
            } else {
                activeHandle = HandleAt(mouse.x, mouse.y);
                if (activeHandle >= 0) ResetHandle(activeHandle);
            }
            Invalidate();
            return true;
        }
        if (mouse.action == UIA::ButtonAction::Pressed) {
            pressX = mouse.x;
            pressY = mouse.y;
            activeHandle = HandleAt(mouse.x, mouse.y);
            // Only a press on a handle takes the capture, and the capture is what later marks a
            // move as a drag. A press elsewhere is still consumed.
            if (activeHandle >= 0) {
                SetCapture();
                Invalidate();
            }
            return true;
        }
        // What is left is neither a press nor a double click; it matters only as the end of a
        // drag.
        if (!HasCapture()) return false;
        ReleaseCapture();
        return true;
    }
    if (code == UIA::Event::MouseMove || code == UIA::Event::MouseDrag) {
        const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
        const GP::Rect& b = GetBounds();
        if (HasCapture()) {
            // An empty control would divide by zero below, so the move is consumed without an
            // edit.
            if (activeHandle < 0 || b.Width() <= 0 || b.Height() <= 0) return true;
            // Captured moves can lie outside the control, and clamping holds the handle at its
            // edge. With left 100 and width 200, x 150 gives 0.25; a pointer a quarter of the way
            // down gives fy 0.25 and so a gain of 0.75.
            const float fx =
                std::clamp(static_cast<float>(mouse.x - b.left) / static_cast<float>(b.Width()), 0.0f, 1.0f);
            const float fy =
                std::clamp(static_cast<float>(mouse.y - b.top) / static_cast<float>(b.Height()), 0.0f, 1.0f);
            (void)SubmitPair(Frequency(activeHandle), fx, Gain(activeHandle), 1.0f - fy);
            Invalidate();
            return true;
        }
        const int h = HandleAt(mouse.x, mouse.y);
        // Hovering redraws only when the pointer enters or leaves a handle, not on each move.
        if (h == activeHandle) return false;
        activeHandle = h;
        Invalidate();
        return true;
    }
    return false;
}

bool EQ_ParamControl::HandleEvent(std::uint32_t code, void* data) {
    // The base has first claim here: an event it consumes, the timer included, reaches neither the
    // curve check nor the handles.
    if (EqCurveControl::HandleEvent(code, data)) return true;
    if (code == UIA::Event::Timer) {
        if (Source() == nullptr || !Source()->HasResponseChanged()) return false;
        RecomputeCurve();
        return true;
    }
    // A hover may change the active handle and redraw, yet it is reported as unhandled; only the
    // moves of a drag count as handled.
    const bool moveWithoutCapture = (code == UIA::Event::MouseMove || code == UIA::Event::MouseDrag) && !HasCapture();
    return HandleMouse(code, data) && !moveWithoutCapture;
}

bool EQ_ShelfControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) {
        // The curve is checked before the base sees the timer, so the base's handling of the event
        // can't hold back a recompute.
        if (Source() != nullptr && Source()->HasResponseChanged()) RecomputeCurve();
        return EqCurveControl::HandleEvent(code, data);
    }
    const bool leftPress = code == UIA::Event::MouseButton &&
                           static_cast<const UIA::MouseButtonEventData*>(data)->button == UIA::MouseButtonBit::Left &&
                           static_cast<const UIA::MouseButtonEventData*>(data)->action == UIA::ButtonAction::Pressed;
    // A capture loss goes on to the base even when it ended a drag here, so that both can drop
    // their state.
    if (HandleMouse(code, data) && code != MGL::MglEvent::CaptureLost) return true;
    // A left press not on a handle is the shelf's own too: it never starts a tooltip.
    if (leftPress) return false;
    return EqCurveControl::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
