#include "gui/controls/faders/MinMaxFader.h"

#include "uia/events/Events.h"

#include <algorithm>

namespace MV::TAV::GUI {

MinMaxFader::~MinMaxFader() {
    ReleasePictures();
}

void MinMaxFader::SetForm(MGL::Form* form) {
    Control::SetForm(form);
    // The subscription keeps the fader on the form's tick like every poller; its firings change nothing.
    StartTimer(kPollTimer, 1);
    SetHandlePictures(kMinHandlePicture, kMaxHandlePicture);
    SetLayer(MGL::kDefaultLayer);
}

void MinMaxFader::DetachFromForm() {
    StopTimer(kPollTimer);
    ReleasePictures();
    Control::DetachFromForm();
}

void MinMaxFader::ReleasePictures() {
    if (minHandle != nullptr) ReleasePicture(minHandleId);
    if (maxHandle != nullptr) ReleasePicture(maxHandleId);
    minHandle = maxHandle = nullptr;
}

void MinMaxFader::SetHandlePictures(std::uint32_t minimumId, std::uint32_t maximumId) {
    ReleasePictures();
    minHandleId = minimumId;
    maxHandleId = maximumId;
    minHandle = minimumId != 0 ? AcquirePicture(minimumId) : nullptr;
    maxHandle = maximumId != 0 ? AcquirePicture(maximumId) : nullptr;
    if (minHandle != nullptr || maxHandle != nullptr) {
        Layout();
        Invalidate();
    }
}

void MinMaxFader::Layout() {
    if (minHandle == nullptr || maxHandle == nullptr) return;
    GP::Rect b = GetBounds();
    const std::int32_t h = minHandle->GetFrameHeight();
    if (b.Height() != h) {
        b.bottom = b.top + h;
        Control::SetBounds(b);
    }
    // A track narrower than a handle keeps no gap: the handles may then lie on each other.
    minGap = b.Width() > 0
                 ? std::min(static_cast<float>(minHandle->GetFrameWidth()) / static_cast<float>(b.Width()), 1.0f)
                 : 0.0f;
}

void MinMaxFader::SetBounds(const GP::Rect& rect) {
    Control::SetBounds(rect);
    // The gap is a handle's share of the track: it follows the width.
    Layout();
    Invalidate();
}

void MinMaxFader::SetRange(float minimum, float maximum) {
    minPosition = std::clamp(minimum, 0.0f, 1.0f - minGap);
    maxPosition = std::clamp(std::max(maximum, minPosition + minGap), 0.0f, 1.0f);
    Invalidate();
}

void MinMaxFader::SetHandlesShown(bool shown) {
    if (shown == handlesShown) return;
    handlesShown = shown;
    if (!shown && draggedHandle != kNone) {
        draggedHandle = kNone;
        ReleaseCapture();
    }
    Invalidate();
}

std::int32_t MinMaxFader::HandleX(float position, std::int32_t pictureWidth) const {
    const GP::Rect& b = GetBounds();
    return b.left + static_cast<std::int32_t>(static_cast<float>(b.Width() - pictureWidth - 1) * position);
}

bool MinMaxFader::Hits(float position, const UIA::Picture* handle, GP::Point p) const {
    if (handle == nullptr) return false;
    const GP::Rect& b = GetBounds();
    const std::int32_t w = handle->GetFrameWidth();
    const std::int32_t x = HandleX(position, w);
    return p.x >= x && p.x < x + w && p.y >= b.top && p.y < b.bottom;
}

void MinMaxFader::Notify(void* source) {
    MinMaxFaderEventData record{static_cast<std::int32_t>(UIA::Event::MouseButton), source, minPosition, maxPosition};
    NotifyListeners(MGL::Notify::Action, &record);
}

bool MinMaxFader::HandleButton(const UIA::MouseButtonEventData& mouse) {
    if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::DoubleClick) {
        minPosition = 0.0f;
        maxPosition = 1.0f;
        Invalidate();
        Notify(const_cast<UIA::MouseButtonEventData*>(&mouse));
        return true;
    }
    if (mouse.action == UIA::ButtonAction::Pressed) {
        const GP::Point p{mouse.x, mouse.y};
        if (Hits(minPosition, minHandle, p)) {
            draggedHandle = kMin;
            minDragBase = minPosition;
            minLastX = mouse.x;
        } else if (Hits(maxPosition, maxHandle, p)) {
            draggedHandle = kMax;
            maxDragBase = maxPosition;
            maxLastX = mouse.x;
        } else {
            return false;
        }
        SetCapture();
        return true;
    }
    const bool dragging = draggedHandle != kNone;
    draggedHandle = kNone;
    ReleaseCapture();
    return dragging;
}

bool MinMaxFader::HandleMove(const UIA::MouseEventData& mouse) {
    if (!HasCapture() || draggedHandle == kNone) return false;
    const std::int32_t travel = GetBounds().Width() - 1;
    if (travel <= 0) return true;
    const bool moveMin = draggedHandle == kMin;
    const std::int32_t lastX = moveMin ? minLastX : maxLastX;
    const float base = moveMin ? minDragBase : maxDragBase;
    float p = static_cast<float>(mouse.x - lastX) * dragSensitivity / static_cast<float>(travel) + base;
    bool limited = true;
    if (moveMin) {
        if (p + minGap > 1.0f)
            p = 1.0f - minGap;
        else if (p < 0.0f)
            p = 0.0f;
        else
            limited = false;
    } else {
        if (p > 1.0f)
            p = 1.0f;
        else if (p - minGap < 0.0f)
            p = minGap;
        else
            limited = false;
    }
    // A drag held at a limit resumes from where it stopped, not from where the pointer went meanwhile.
    if (!limited) {
        (moveMin ? minLastX : maxLastX) = mouse.x;
        (moveMin ? minDragBase : maxDragBase) = p;
    }
    if (p == (moveMin ? minPosition : maxPosition)) return true;
    if (moveMin) {
        maxPosition = std::max(maxPosition, p + minGap);
        minPosition = p;
    } else {
        minPosition = std::min(minPosition, p - minGap);
        maxPosition = p;
    }
    Notify(const_cast<UIA::MouseEventData*>(&mouse));
    Invalidate();
    return true;
}

bool MinMaxFader::HandleEvent(std::uint32_t code, void* data) {
    if (!handlesShown) return false;
    if (code == MGL::MglEvent::CaptureLost) {
        draggedHandle = kNone;
        ReleaseCapture();
        return true;
    }
    const bool base = Control::HandleEvent(code, data);
    switch (code) {
    case UIA::Event::MouseButton:
        return HandleButton(*static_cast<const UIA::MouseButtonEventData*>(data)) || base;
    case UIA::Event::MouseMove:
    case UIA::Event::MouseDrag:
        if (HandleMove(*static_cast<const UIA::MouseEventData*>(data))) return true;
        break;
    default:
        break;
    }
    return HandleAssignmentEvent(code, data) || base;
}

void MinMaxFader::Paint(UIA::Picture& picture) {
    if (!handlesShown) return;
    const GP::Rect& b = GetBounds();
    if (minHandle != nullptr) picture.DrawFrame(HandleX(minPosition, minHandle->GetFrameWidth()), b.top, *minHandle, 0);
    if (maxHandle != nullptr) picture.DrawFrame(HandleX(maxPosition, maxHandle->GetFrameWidth()), b.top, *maxHandle, 0);
}

} // namespace MV::TAV::GUI
