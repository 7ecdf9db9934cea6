#include "mgl/src/Forms/ScrollableForm.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/FormContainer.h"

#include "uia/events/Events.h"

#include <algorithm>

namespace MV::MGL {

ScrollableForm::ScrollableForm()
    : ScrollablePane(visibleRect_) {
    SetBarPadding(0);
    SetButtonGap(0);
    SetScrollBarLayout(DETAIL::PaneButtons::Scroll);
    for (DETAIL::PanePart part :
         {DETAIL::PanePart::HorizontalTrack, DETAIL::PanePart::VerticalTrack, DETAIL::PanePart::Corner}) {
        SetPartKind(part, static_cast<std::uint32_t>(DETAIL::PanelKind::Colour));
        SetPartColour(part, kDefaultTrackColour);
    }
}

void ScrollableForm::GetContentSize(std::int32_t& width, std::int32_t& height) {
    const Size size = GetDefaultSize();
    width = size.width;
    height = size.height;
}

void ScrollableForm::SetCapture() {
    if (GetCaptureControl() != nullptr) Form::ReleaseCapture();
    captured_ = true;
    if (FormContainer* host = GetHost()) (void)host->CaptureMouse(this);
}

void ScrollableForm::ReleaseCapture() {
    captured_ = false;
    if (FormContainer* host = GetHost()) (void)host->ReleaseMouse();
}

void ScrollableForm::StartTimer(std::int32_t id, std::int32_t period) {
    (void)id;
    timerPeriod_ = timerCountdown_ = period;
}

void ScrollableForm::StopTimer(std::int32_t id) {
    (void)id;
    timerPeriod_ = timerCountdown_ = -1;
}

void ScrollableForm::SetSize(Size size) {
    if (size == Form::GetSize()) return;
    SetDefaultSize(size);
    Form::SetSize(size);
    Layout();
    InvalidateAll();
}

void ScrollableForm::SetViewSize(Size size) {
    if (size == GetSize()) return;
    visibleRect_ = {0, 0, size.width, size.height};
    if (IsSizeLimited()) {
        const Size form = Form::GetSize();
        if (form.width < size.width || form.height < size.height) Form::SetSize(size);
        const Size grown = Form::GetSize();
        const Size defaults = GetDefaultSize();
        if (defaults.width < grown.width || defaults.height < grown.height)
            Form::SetSize({std::min(grown.width, size.width), std::min(grown.height, size.height)});
    }
    Layout();
    InvalidateAll();
}

void ScrollableForm::SetDefaultSize(Size size) {
    if (size == GetDefaultSize()) return;
    Form::SetDefaultSize(size);
    Layout();
    InvalidateAll();
}

bool ScrollableForm::GetOpaqueRegion(GP::Region& out) {
    if (!IsTransparent()) {
        out.SetRect(visibleRect_);
        return true;
    }
    if (!Form::GetOpaqueRegion(out)) out.Clear();
    // The form's region is in content coordinates; the host wants it where it shows.
    out.Offset(GetScrollX(), GetScrollY());
    out.IntersectRect(GetViewRect());
    return !out.IsEmpty();
}

void ScrollableForm::OnLoaded() {
    Form::OnLoaded();
    AcquirePictures(GetResourceManager());
}

void ScrollableForm::Reset() {
    ReleasePictures();
    Form::Reset();
}

bool ScrollableForm::GetUpdateRegion(GP::Region& out) {
    const bool whole = IsAllInvalid();
    if (!Form::GetUpdateRegion(out)) return false;
    if (!whole) {
        out.Offset(GetScrollX(), GetScrollY());
        out.IntersectRect(GetViewRect());
    }
    return true;
}

bool ScrollableForm::Draw(UIA::Picture& picture, const GP::Region& region) {
    bool drawn = false;
    {
        PictureClipGuard guard(picture);
        guard.InitWithClip(GetViewRect());
        const std::int32_t sx = GetScrollX(), sy = GetScrollY();
        if (sx != 0 || sy != 0) {
            guard.InitWithOffset(sx, sy);
            GP::Region content(region);
            content.Offset(-sx, -sy);
            drawn = Form::Draw(picture, content);
        } else {
            drawn = Form::Draw(picture, region);
        }
    }
    PictureClipGuard guard(picture);
    guard.InitWithClip(visibleRect_);
    DrawScrollBars(picture, region);
    return drawn;
}

void ScrollableForm::PointToScreen(GP::Point& point) {
    point.x += GetScrollX();
    point.y += GetScrollY();
    Form::PointToScreen(point);
}

void ScrollableForm::PointToWindow(GP::Point& point) {
    point.x += GetScrollX();
    point.y += GetScrollY();
    Form::PointToWindow(point);
}

void ScrollableForm::RectToScreen(GP::Rect& rect) {
    rect.Offset(GetScrollX(), GetScrollY());
    Form::RectToScreen(rect);
}

void ScrollableForm::RectToWindow(GP::Rect& rect) {
    rect.Offset(GetScrollX(), GetScrollY());
    Form::RectToWindow(rect);
}

Control* ScrollableForm::FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) {
    return Form::FindParameterControlAt(x - GetScrollX(), y - GetScrollY(), index);
}

void ScrollableForm::SendPointerLeft(void* data) {
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
    UIA::MouseEventData left{mouse->x - GetScrollX(), mouse->y - GetScrollY(), mouse->modifiers};
    (void)Form::HandleEvent(UIA::Event::MouseLeave, &left);
}

bool ScrollableForm::HandleInContent(std::uint32_t code, void* data) {
    // Every event record with a position starts with its x and y.
    auto* point = static_cast<std::int32_t*>(data);
    const std::int32_t dx = GetScrollX(), dy = GetScrollY();
    point[0] -= dx;
    point[1] -= dy;
    const bool handled = Form::HandleEvent(code, data);
    point[0] += dx;
    point[1] += dy;
    return handled;
}

bool ScrollableForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == MglEvent::CaptureLost && captured_) ReleaseCapture();
    // The pointer has left the form, and lies outside its view by then: the pane and the content both hear it.
    if (code == UIA::Event::MouseLeave) {
        (void)ScrollablePane::HandleEvent(code, data);
        SendPointerLeft(data);
        return false;
    }
    if (ScrollablePane::HandleEvent(code, data)) {
        if (code == UIA::Event::MouseButton || code == UIA::Event::MouseMove) {
            SendPointerLeft(data);
            return true;
        }
        if (code != UIA::Event::Timer && code != MglEvent::CaptureLost && code != MglEvent::FocusLost) return true;
    }
    if (MglEvent::IsMouseCode(code)) {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        if (GetViewRect().ContainsPoint({mouse->x, mouse->y}) || GetCaptureControl() != nullptr)
            return HandleInContent(code, data);
        if (code == UIA::Event::MouseButton || code == UIA::Event::MouseMove) SendPointerLeft(data);
        return true;
    }
    if (code == UIA::Event::DragOver || code == MglEvent::HintRequest) {
        const auto* point = static_cast<const std::int32_t*>(data);
        if (!GetViewRect().ContainsPoint({point[0], point[1]})) return false;
        return HandleInContent(code, data);
    }
    if (code == UIA::Event::Drop) return false;
    return Form::HandleEvent(code, data);
}

} // namespace MV::MGL
