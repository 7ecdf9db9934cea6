/*
 * Converts between the list's scrolled content coordinates, in which the form's controls are
 * placed, and the coordinates of the list control itself. Regions, points and rectangles going out
 * have the scroll offset added, while drawing regions, hit tests and pointer events coming in have
 * it subtracted. With an offset of (0, -30), content point (10, 50) lies at (10, 20) in the
 * control. The viewport is fetched from the list on each call and bounds what is drawn and which
 * pointer positions reach the controls.
 */
#include "mgl/src/Lists/OriginForm.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Lists/ListControlBase.h"

#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"

namespace MV::MGL::DETAIL {

namespace {

// The event record must begin with its x and y laid out as a point. The result refers into the
// sender's record, so writing to it changes the event.
GP::Point& EventPoint(void* data) {
    return *static_cast<GP::Point*>(data);
}

bool IsMouse(std::uint32_t code) {
    return code >= UIA::Event::MouseButton && code < 1100;
}

} // namespace

Size OriginForm::GetSize() const {
    const GP::Rect view = list_.ViewportInControl();
    return {view.Width(), view.Height()};
}

void OriginForm::SetSize(Size size) {
    // Compares with the stored size through the base class, because this class's own GetSize
    // answers with the viewport.
    if (size.width == Form::GetSize().width && size.height == Form::GetSize().height) return;
    Form::SetSize(size);
    Form::SetDefaultSize(size);
    InvalidateAll();
}

void OriginForm::SetViewSize(Size size) {
    Form::SetSize(size);
    Form::SetDefaultSize(size);
    InvalidateAll();
}

void OriginForm::SetDefaultSize(Size size) {
    const Size old = GetDefaultSize();
    if (old.width == size.width && old.height == size.height) return;
    Form::SetDefaultSize(size);
    InvalidateAll();
}

bool OriginForm::GetUpdateRegion(GP::Region& out) {
    // Read before the base call, so the choice below goes by the state on entry. A wholly invalid
    // form returns the base region unshifted and unclipped.
    const bool whole = IsAllInvalid();
    const bool any = Form::GetUpdateRegion(out);
    if (whole) return any;
    // The viewport is in control coordinates, so the region has to be shifted before it is
    // clipped.
    out.Offset(list_.GetScrollX(), list_.GetScrollY());
    out.IntersectRect(list_.ViewportInControl());
    return !out.IsEmpty();
}

bool OriginForm::GetOpaqueRegion(GP::Region& out) {
    if (!IsTransparent()) {
        out = GP::Region(list_.ViewportInControl());
        return true;
    }
    (void)Form::GetOpaqueRegion(out);
    out.Offset(list_.GetScrollX(), list_.GetScrollY());
    out.IntersectRect(list_.ViewportInControl());
    return !out.IsEmpty();
}

bool OriginForm::Draw(UIA::Picture& picture, const GP::Region& region) {
    PictureClipGuard guard(picture);
    // The clip is set before the offset, while the picture still works in control coordinates; set
    // afterwards, it would scroll with the content.
    guard.InitWithClip(list_.ViewportInControl());
    const std::int32_t dx = list_.GetScrollX(), dy = list_.GetScrollY();
    if (dx == 0 && dy == 0) return Form::Draw(picture, region);
    PictureClipGuard moved(picture);
    moved.InitWithOffset(dx, dy);
    // The region moves against the picture: with dy = -30, a region top of 0 becomes 30 in
    // content, which the moved picture paints at 0 again.
    GP::Region inner = region;
    inner.Offset(-dx, -dy);
    return Form::Draw(picture, inner);
}

void OriginForm::PointToScreen(GP::Point& point) {
    Shift(point);
    Form::PointToScreen(point);
}

void OriginForm::PointToWindow(GP::Point& point) {
    Shift(point);
    Form::PointToWindow(point);
}

void OriginForm::RectToScreen(GP::Rect& rect) {
    rect.Offset(list_.GetScrollX(), list_.GetScrollY());
    Form::RectToScreen(rect);
}

void OriginForm::RectToWindow(GP::Rect& rect) {
    rect.Offset(list_.GetScrollX(), list_.GetScrollY());
    Form::RectToWindow(rect);
}

Control* OriginForm::FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) {
    return Form::FindParameterControlAt(x - list_.GetScrollX(), y - list_.GetScrollY(), index);
}

bool OriginForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == MglEvent::CaptureLost) {
        if (GetCaptureControl() != nullptr) Form::ReleaseCapture();
        return Form::HandleEvent(code, data);
    }
    const GP::Rect view = list_.ViewportInControl();
    if (IsMouse(code)) {
        GP::Point& point = EventPoint(data);
        // A captured control keeps receiving the pointer outside the viewport, so a drag can go on
        // past its edge.
        if (view.ContainsPoint(point) || GetCaptureControl() != nullptr) return Unshifted(code, data);
        // Controls may extend beyond the viewport. Turning the event into a leave keeps those
        // hidden parts from being hovered or clicked.
        if (code == UIA::Event::MouseButton || code == UIA::Event::MouseMove)
            return Form::HandleEvent(UIA::Event::MouseLeave, data);
        return Form::HandleEvent(code, data);
    }
    if (code == UIA::Event::DragOver) {
        auto* record = static_cast<UIA::DragDropRequestEventData*>(data);
        if (!view.ContainsPoint(record->point)) return false;
        const GP::Point saved = record->point;
        record->point.x -= list_.GetScrollX();
        record->point.y -= list_.GetScrollY();
        const bool answer = Form::HandleEvent(code, data);
        record->point = saved;
        return answer;
    }
    if (code == UIA::Event::Drop) return false;
    if (code == MglEvent::HintRequest) {
        if (view.ContainsPoint(EventPoint(data))) return Unshifted(code, data);
        return Form::HandleEvent(code, data);
    }
    return Form::HandleEvent(code, data);
}

void OriginForm::Shift(GP::Point& point) const {
    point.x += list_.GetScrollX();
    point.y += list_.GetScrollY();
}

// Lends the sender's record to the base class in content coordinates, then restores it, so the
// sender finds its own point again and a change a handler makes to the point is dropped.
bool OriginForm::Unshifted(std::uint32_t code, void* data) {
    GP::Point& point = EventPoint(data);
    const GP::Point saved = point;
    point.x -= list_.GetScrollX();
    point.y -= list_.GetScrollY();
    const bool answer = Form::HandleEvent(code, data);
    point = saved;
    return answer;
}

} // namespace MV::MGL::DETAIL
