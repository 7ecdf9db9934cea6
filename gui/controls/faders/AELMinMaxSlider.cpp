/*
 * Keeps a minimum and a maximum in 0..1 and lets the mouse drag either. A press picks a handle and
 * takes the capture, moves write the pointer's position into that value and notify the listeners,
 * and a release or a lost capture ends the drag. PositionAt and Paint must share one scale: the
 * travel is the control's width less one minimum handle's width at each end. The handle pictures
 * are held from SetForm until ReleasePictures gives them back.
 */
#include "gui/controls/faders/AELMinMaxSlider.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

AELMinMaxSlider::~AELMinMaxSlider() {
    ReleasePictures();
}

void AELMinMaxSlider::SetForm(MGL::Form* form) {
    Control::SetForm(form);
    // Gives back the pictures of an earlier form first, so that each acquire keeps exactly one
    // matching release.
    ReleasePictures();
    minHandle = AcquirePicture(GetMinHandlePictureId());
    maxHandle = AcquirePicture(GetMaxHandlePictureId());
}

void AELMinMaxSlider::DetachFromForm() {
    ReleasePictures();
    Control::DetachFromForm();
}

void AELMinMaxSlider::ReleasePictures() {
    if (minHandle != nullptr) ReleasePicture(GetMinHandlePictureId());
    if (maxHandle != nullptr) ReleasePicture(GetMaxHandlePictureId());
    // Clearing the pointers lets the destructor run after DetachFromForm without releasing twice.
    minHandle = maxHandle = nullptr;
}

void AELMinMaxSlider::SetMinValue(float value) {
    // std::clamp would pass NaN through, so a value that isn't finite becomes the start of the
    // range, and in SetMaxValue the end.
    minValue = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    Invalidate();
}

void AELMinMaxSlider::SetMaxValue(float value) {
    maxValue = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
    Invalidate();
}

float AELMinMaxSlider::PositionAt(std::int32_t x) const {
    const GP::Rect& b = GetBounds();
    const std::int32_t w = minHandle != nullptr ? minHandle->GetFrameWidth() : 0;
    const std::int32_t span = b.Width() - 2 * w;
    // A slider no wider than its handles has no travel: every point is its start.
    if (span <= 0) return 0.0f;
    // With left 0, width 220 and handles 10 wide, the span is 200 and x 60 gives 0.25. Points
    // beyond the travel fall outside 0..1, which is why the callers clamp.
    return static_cast<float>(x - b.left - w) / static_cast<float>(span);
}

void AELMinMaxSlider::Notify(std::int32_t which) {
    AELMinMaxSliderEventData record;
    record.minimum = minValue;
    record.maximum = maxValue;
    record.which = which;
    NotifyListeners(MGL::Notify::Action, &record);
}

bool AELMinMaxSlider::HandleEvent(std::uint32_t code, void* data) {
    (void)Control::HandleEvent(code, data);
    if (code == UIA::Event::MouseButton) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.button != UIA::MouseButtonBit::Left) return false;
        if (mouse.action == UIA::ButtonAction::Released) {
            draggingMin = draggingMax = false;
            ReleaseCapture();
            // Sent for every left release, even if the press grabbed no handle.
            Notify(AELMinMaxSliderEventData::kDragEnded);
            return true;
        }
        const float p = std::clamp(PositionAt(mouse.x), 0.0f, 1.0f);
        // The minimum wins when both are in reach: with values 0.4 and 0.5, a press at 0.48 takes
        // the minimum although the maximum is nearer.
        draggingMin = std::fabs(p - minValue) <= kGrabDistance;
        draggingMax = !draggingMin && std::fabs(p - maxValue) <= kGrabDistance;
        SetCapture();
        return true;
    }
    if (code == UIA::Event::MouseMove || code == UIA::Event::MouseDrag) {
        const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
        if (!draggingMin && !draggingMax) return false;
        const float p = std::clamp(PositionAt(mouse.x), 0.0f, 1.0f);
        if (draggingMin) {
            minValue = p;
            Invalidate();
            Notify(AELMinMaxSliderEventData::kMinimumMoved);
        } else {
            maxValue = p;
            Invalidate();
            Notify(AELMinMaxSliderEventData::kMaximumMoved);
        }
        return true;
    }
    if (code == MGL::MglEvent::CaptureLost) {
        // Unlike a release, a lost capture ends the drag without a notification.
        draggingMin = draggingMax = false;
        return true;
    }
    return false;
}

void AELMinMaxSlider::Paint(UIA::Picture& picture) {
    const GP::Rect& b = GetBounds();
    const std::int32_t w = minHandle != nullptr ? minHandle->GetFrameWidth() : 0;
    const std::int32_t half = maxHandle != nullptr ? maxHandle->GetFrameWidth() / 2 : 0;
    const float span = static_cast<float>(b.Width() - 2 * w);
    const std::int32_t atMin = static_cast<std::int32_t>(span * minValue);
    const std::int32_t atMax = static_cast<std::int32_t>(span * maxValue);
    if (minHandle != nullptr) picture.DrawFrame(b.left + w + atMin - half, b.top, *minHandle, 0);
    if (maxHandle != nullptr) picture.DrawFrame(b.left + w + atMax - half, b.top, *maxHandle, 0);
    // The bar joins the inner edges of the handles. With left 0, w 10, half 5, span 200 and values
    // 0.25 and 0.75, it runs from 64 to 156.
    const std::int32_t from = b.left + w + half + atMin - 1;
    const std::int32_t to = b.left + w - half + atMax + 1;
    // Handles that touch or have crossed leave no gap, so there is no bar to draw.
    if (to < from) return;
    picture.DrawHorizontalLine(from, b.bottom - 1, to - from + 1, kBarColour);
    picture.DrawHorizontalLine(from, b.bottom - 2, to - from + 1, kBarColour);
}

} // namespace MV::TAV::GUI
