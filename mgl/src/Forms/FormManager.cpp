/*
 * Stacks the forms of one window, routes its events and paints it. Events enter at ProcessEvent,
 * which offers mouse and key input to a shown overlay before HandleEvent passes it to the keyboard
 * holder and the forms. Form changes go through Relayout, which restacks, resizes the back buffer
 * and overlay, and then adjusts the frame. Painting ends in PaintInto, which does nothing while
 * paintSuppression_ is above zero. sizeSync_ is lowered while one side sets the size, so that
 * window and forms do not keep resizing each other.
 */
#include "mgl/src/Forms/FormManager.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Frame.h"

#include "uia/app/Application.h"
#include "uia/events/Events.h"

#include <algorithm>

namespace MV::MGL {

namespace {

// A rectangle through a point conversion, corner by corner.
template <class Convert>
void MapCorners(GP::Rect& rect, Convert convert) {
    // Both corners are copied out first because the conversion changes points in place. With a
    // shift of (10, 20), {0, 0, 5, 5} becomes {10, 20, 15, 25}.
    GP::Point bottomRight{rect.right, rect.bottom};
    GP::Point topLeft{rect.left, rect.top};
    convert(bottomRight);
    convert(topLeft);
    rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void SetApplicationKeyboardFlag(bool on) {
    if (UIA::Application* app = UIA::Application::GetInstance()) app->keyboardInput = on;
}

} // namespace

FormManager::FormManager()
    : backBuffer_(std::make_unique<UIA::Picture>()) {
    overlay_.SetShown(false);
    overlay_.SetBackgroundKind(static_cast<std::uint32_t>(DETAIL::PanelKind::None));
    overlay_.SetDrawingMode(DrawingMode::BackgroundEverywhere);
}

// The overlay is a member and outlives this body, so it gives up its control and its host pointer
// before it is destroyed itself.
FormManager::~FormManager() {
    HideOverlay();
    overlay_.SetHost(nullptr);
}

Form* FormManager::SingleForm() const {
    return entries_.size() == 1 ? entries_.front().form : nullptr;
}

// Only in this case are form size and window size tied together: size queries and OnFrameResized
// do nothing for several forms or an unlimited one.
Form* FormManager::SingleLimitedForm() const {
    Form* form = SingleForm();
    return form != nullptr && form->IsSizeLimited() ? form : nullptr;
}

// The furthest right and bottom edges, measured from the origin; hidden forms do not count. Forms
// of 300x100 and 200x50 stacked give 300x150, and no shown form gives 0x0.
Size FormManager::GetFormsExtent() const {
    Size extent{};
    for (const Entry& e : entries_)
        if (e.form->IsShown()) {
            extent.width = std::max(extent.width, e.rect.right);
            extent.height = std::max(extent.height, e.rect.bottom);
        }
    return extent;
}

Form* FormManager::GetFormAt(std::uint32_t index) const {
    return index < entries_.size() ? entries_[index].form : nullptr;
}

void FormManager::RemoveAllForms() {
    FormContainer::RemoveAllForms();
    HideOverlay();
}

void FormManager::ForgetForm(Form* form) {
    FormContainer::ForgetForm(form);
    if (focusedForm_ == form) {
        focusedForm_ = nullptr;
        focusedControl_ = nullptr;
    }
}

// Forms above the given one keep their place and only add their height to top; null restacks all.
// With heights 100, 50 and 30 and the second form given, the second lands at 100 to 150 and the
// third at 150 to 180.
void FormManager::OnFormsChanged(Form* form) {
    std::int32_t top = 0;
    bool moving = form == nullptr;
    for (Entry& e : entries_) {
        // Tested before the visibility check, so that hiding a form still moves up those below it.
        if (e.form == form) moving = true;
        if (!e.form->IsShown()) continue;
        if (moving) {
            const std::int32_t w = e.rect.Width();
            const std::int32_t h = e.rect.Height();
            e.rect = {0, top, w, top + h};
            e.form->InvalidateAll();
        }
        top += e.form->GetSize().height;
    }
}

void FormManager::Relayout(Form* form) {
    if (relayoutRunning_) return;
    relayoutRunning_ = true;
    // Nothing may paint while the rectangles, the back buffer and the overlay disagree about the
    // size.
    ++paintSuppression_;
    OnFormsChanged(form);
    if (form != nullptr && form == focusedForm_ && !form->IsShown()) ClearFocus();
    const Size extent = GetFormsExtent();
    (void)backBuffer_->SetSize(extent.width, extent.height, true);
    overlay_.SetSize(extent);
    --paintSuppression_;
    // The flag is lowered on every way out, so that a closed window does not keep the manager from ever laying
    // out again.
    if (frame_ != nullptr && !frame_->IsClosed()) {
        // Lowered so that a Sized event caused by SetClientSize is not taken for a resize from
        // outside. If it is already down, a resize from the window is being handled, and the frame
        // is only repainted, not resized again.
        if (sizeSync_) {
            sizeSync_ = false;
            Size client{};
            frame_->GetClientSize(client);
            if (client != extent) {
                // Painted before the window changes size, so the back buffer already holds the new
                // layout when the window copies it.
                Paint(true);
                frame_->SetClientSize(extent);
            }
            sizeSync_ = true;
        } else {
            frame_->InvalidateAll();
        }
    }
    relayoutRunning_ = false;
}

void FormManager::OnControlStateChanged(Control* control) {
    if (control == focusedControl_ && (!control->IsVisible() || !control->IsEnabled())) ClearFocus();
}

// Callers send this before they reset the focus fields, so handlers still see the old control as
// focused.
void FormManager::SendFocusMovedToNobody() {
    FocusMovedData nobody{};
    ProcessEvent(MglEvent::FocusMoved, &nobody);
}

// Taking the focus announces the move, drops the old holder, takes the window's keyboard focus and
// only then records the new control. Taking it again for the same control just renews its focus
// state. With take false, whichever control has the focus loses it, whatever is passed in.
void FormManager::SetFocus(Control* control, Form* form, bool take) {
    if (take) {
        if (control != focusedControl_) {
            if (control == nullptr && focusedControl_ == nullptr) return;
            SendFocusMovedToNobody();
            DropFocus();
            if (frame_ != nullptr) frame_->TakeKeyboardFocus();
            focusedControl_ = control;
            focusedForm_ = form;
        }
        if (control != nullptr) control->SetFocusState(true);
        return;
    }
    if (focusedControl_ != nullptr) {
        SendFocusMovedToNobody();
        DropFocus();
        focusedControl_ = nullptr;
        focusedForm_ = nullptr;
    }
}

void FormManager::ClearFocus() {
    if (focusedControl_ != nullptr) {
        SendFocusMovedToNobody();
        DropFocus();
    }
    // Reset even without a focused control, since SetFocus with a null control can leave a form
    // recorded on its own.
    focusedControl_ = nullptr;
    focusedForm_ = nullptr;
}

void FormManager::SetKeyboardCapture(UIA::EventTarget* target, bool on) {
    if (on) {
        focusObject_ = target;
        if (frame_ != nullptr) frame_->TakeKeyboardFocus();
        SetApplicationKeyboardFlag(true);
    } else {
        focusObject_ = nullptr;
        if (frame_ != nullptr) frame_->ReleaseKeyboardFocus();
        SetApplicationKeyboardFlag(false);
    }
}

void FormManager::SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on) {
    // Must come first: clearing the focus can reach DropFocus, which empties focusObject_ and
    // would throw out a target stored earlier.
    ClearFocus();
    SetKeyboardCapture(target, on);
}

bool FormManager::CaptureMouse(Form* form) {
    const bool captured = FormContainer::CaptureMouse(form);
    if (captured && frame_ != nullptr) frame_->CaptureMouse();
    return captured;
}

bool FormManager::ReleaseMouse() {
    const bool released = FormContainer::ReleaseMouse();
    if (released && frame_ != nullptr) frame_->ReleaseMouse();
    return released;
}

void FormManager::SetCursor(Form* form, UIA::CursorShape cursor) {
    cursorForm_ = form;
    if (frame_ != nullptr) frame_->SetCursor(cursor);
}

void FormManager::ResetCursor() {
    cursorForm_ = nullptr;
    if (frame_ != nullptr) frame_->ResetCursor();
}

void FormManager::DropFocus() {
    FormContainer::DropFocus();
    if (UIA::EventTarget* focus = focusObject_) {
        // Emptied before the event goes out, so a handler that drops the focus again finds
        // nothing, and one that sets a new holder keeps it.
        focusObject_ = nullptr;
        focus->ProcessEvent(MglEvent::FocusLost, nullptr);
    }
}

void FormManager::OnControlLeaving(Control* control) {
    // The keyboard holder first: it is told that it lost the focus while it still exists.
    if (auto* holder = dynamic_cast<Control*>(focusObject_); holder != nullptr && IsSameOrInside(holder, control))
        DropFocus();
    // DropFocus leaves focusedControl_ alone, so this is checked separately. A leaving parent also
    // takes the focus from the controls inside it.
    if (focusedControl_ != nullptr && IsSameOrInside(focusedControl_, control)) ClearFocus();
}

// The overlay lies at the container's origin, so its coordinates are already container
// coordinates; this holds for all three conversions.
void FormManager::FormRectToContainer(const Form* form, GP::Rect& rect) const {
    if (form != &overlay_) FormContainer::FormRectToContainer(form, rect);
}

void FormManager::FormPointToContainer(const Form* form, GP::Point& point) const {
    if (form != &overlay_) FormContainer::FormPointToContainer(form, point);
}

void FormManager::ContainerPointToForm(const Form* form, GP::Point& point) const {
    if (form != &overlay_) FormContainer::ContainerPointToForm(form, point);
}

// Goes from form to container to screen. Without a frame the rectangle stays in container
// coordinates and the result is still true.
bool FormManager::RectToScreen(const Form* form, GP::Rect& rect) {
    FormRectToContainer(form, rect);
    if (frame_ != nullptr) MapCorners(rect, [&](GP::Point& p) { frame_->ClientToScreen(p); });
    return true;
}

bool FormManager::RectToWindow(const Form* form, GP::Rect& rect) {
    FormRectToContainer(form, rect);
    if (frame_ != nullptr) MapCorners(rect, [&](GP::Point& p) { frame_->ClientToWindow(p); });
    return true;
}

bool FormManager::PointToScreen(const Form* form, GP::Point& point) {
    FormPointToContainer(form, point);
    if (frame_ != nullptr) frame_->ClientToScreen(point);
    return true;
}

bool FormManager::PointToWindow(const Form* form, GP::Point& point) {
    FormPointToContainer(form, point);
    if (frame_ != nullptr) frame_->ClientToWindow(point);
    return true;
}

bool FormManager::ShowOverlay(Control* control) {
    // The former control has to go first, because it is found by overlayControlId_, which is
    // overwritten below.
    HideOverlay();
    if (frame_ != nullptr) overlay_.SetResourceManager(frame_->GetResourceManager());
    overlay_.SetSize(GetFormsExtent());
    overlay_.SetHost(this);
    if (!overlay_.IsLoaded()) overlay_.OnLoaded();
    overlay_.SetShown(true);
    overlay_.AddControl(control);
    overlayControlId_ = control != nullptr ? control->GetId() : 0;
    return true;
}

bool FormManager::HideOverlay() {
    if (overlay_.IsShown()) {
        overlay_.RemoveControl(overlayControlId_);
        overlay_.SetShown(false);
    }
    return true;
}

void FormManager::OnFrameResized(Size size) {
    Form* form = SingleLimitedForm();
    if (form != nullptr && form->GetSize() != size) ResizeForm(form, size.width, size.height);
}

void FormManager::BroadcastTimer(void* data) {
    if (timerDepth_ < 1) {
        if (overlay_.IsShown()) overlay_.ProcessEvent(UIA::Event::Timer, data);
        FormContainer::BroadcastTimer(data);
    }
    // The depth is raised while painting, so a timer that arrives during the paint is neither
    // delivered nor painted again. Otherwise each tick brings to the window whatever became dirty
    // since the last one.
    if (timerDepth_ < 1) {
        ++timerDepth_;
        Paint(true);
        --timerDepth_;
    }
}

bool FormManager::ProcessEvent(std::uint32_t code, void* data) {
    if (overlay_.IsShown()) {
        if (MglEvent::IsMouseCode(code) || MglEvent::IsKeyCode(code)) {
            // Input the overlay refuses goes on to the forms below.
            if (overlay_.ProcessEvent(code, data)) return true;
        } else if (code == UIA::Event::CaptureLost) {
            if (overlay_.ProcessEvent(MglEvent::CaptureLost, nullptr)) return true;
        }
    }
    return HandleEvent(code, data);
}

bool FormManager::HandleEvent(std::uint32_t code, void* data) {
    if (focusObject_ != nullptr && MglEvent::IsKeyCode(code) && focusObject_->ProcessEvent(code, data)) return true;

    // Informs the form but reports the event as not handled, whatever the form answers. With no
    // form or several, nobody is told.
    auto toSingleForm = [&] {
        if (Form* form = SingleForm()) form->ProcessEvent(code, data);
        return false;
    };
    switch (code) {
    case UIA::Event::Created:
        Paint(false);
        return toSingleForm();
    case UIA::Event::Sized: {
        if (sizeSync_ && frame_ != nullptr) {
            Size client{};
            frame_->GetClientSize(client);
            // A client area of 0x0 is treated as 1x1, so the form is not given an empty size.
            client.width = std::max(client.width, 1);
            client.height = std::max(client.height, 1);
            if (client != GetFormsExtent()) {
                // While this is down, a Relayout started by the resize only invalidates the frame
                // instead of setting the client size back.
                sizeSync_ = false;
                OnFrameResized(client);
                Paint(false);
                sizeSync_ = true;
            }
        }
        return toSingleForm();
    }
    case UIA::Event::CaptureLost:
        FormContainer::HandleEvent(MglEvent::CaptureLost, nullptr);
        return true;
    case UIA::Event::FocusLost:
        DropFocus();
        return true;
    case UIA::Event::QuerySizeLimits: {
        Form* form = SingleLimitedForm();
        if (form == nullptr) return false;
        auto* query = static_cast<UIA::SizeLimitsData*>(data);
        query->flags |= UIA::SizeLimitsData::MinimumGiven;
        query->minWidth = form->GetMinimumSize().width;
        query->minHeight = form->GetMinimumSize().height;
        return true;
    }
    case UIA::Event::QueryDefaultSize: {
        Form* form = SingleLimitedForm();
        if (form == nullptr) return false;
        auto* query = static_cast<UIA::DefaultSizeData*>(data);
        query->width = form->GetDefaultSize().width;
        query->height = form->GetDefaultSize().height;
        return true;
    }
    default:
        break;
    }
    // The codes with a case above have already returned; the rest of this range, both ends
    // included, only informs a single form.
    if (code >= UIA::Event::Destroyed && code <= 1000999) return toSingleForm();

    if (overlay_.IsShown()) {
        // The wheel goes straight to the overlay's control, and if refused, on to the forms. A
        // hint request ends at the overlay whatever it answers.
        if (code == UIA::Event::MouseWheel) {
            if (Control* control = overlay_.GetControl(overlayControlId_))
                if (control->ProcessEvent(code, data)) return true;
        }
        if (code == MglEvent::HintRequest) return overlay_.ProcessEvent(code, data);
    }
    const bool taken = FormContainer::HandleEvent(code, data);
    // The code test must precede the cast, which is valid only for mouse button data. A release
    // does not count, so letting go of the button leaves the capture in place.
    if (!taken && focusObject_ != nullptr && code == UIA::Event::MouseButton &&
        static_cast<const UIA::MouseButtonEventData*>(data)->action != UIA::ButtonAction::Released) {
        // A click anywhere outside the keyboard holder ends its capture.
        DropFocus();
        return false;
    }
    return taken;
}

bool FormManager::Paint(bool onlyDirty) {
    return PaintInto(*backBuffer_, onlyDirty);
}

bool FormManager::PaintTo(UIA::Picture& picture, bool onlyDirty) {
    return PaintInto(picture, onlyDirty);
}

// Forms are drawn first and the overlay on top. Dirty overlay areas are therefore added to each
// form's region, and whatever the forms redraw is collected in repainted for the overlay to
// redraw.
bool FormManager::PaintInto(UIA::Picture& picture, bool onlyDirty) {
    if (paintSuppression_ > 0) return false;
    // Keeps a Paint call made by a drawing form from starting a nested pass.
    ++paintSuppression_;
    GP::Region overlayArea;
    (void)overlay_.GetUpdateRegion(overlayArea);
    GP::Region repainted(overlayArea);
    GP::Region region;
    GP::Region moved;
    for (const Entry& e : entries_) {
        Form* form = e.form;
        if (!form->IsShown()) continue;
        if (form->GetDrawingMode() == DrawingMode::SkipCovered && form->AreCoverRegionsStale())
            form->RecomputeCoverRegions();
        GP::Point at{0, 0};
        FormPointToContainer(form, at);
        const GP::Rect area{0, 0, e.rect.Width(), e.rect.Height()};
        PictureClipGuard guard(picture);
        guard.InitWithOffset(at.x, at.y);
        if (onlyDirty) {
            (void)form->GetUpdateRegion(region);
            // The overlay's dirt is moved into form coordinates and clipped. For a form at y 100
            // and 50 high, {0, 90, 50, 130} becomes {0, -10, 50, 30} and then {0, 0, 50, 30}.
            overlayArea.CopyTo(moved);
            moved.Offset(-at.x, -at.y);
            RegionUnion(region, region, moved);
            region.IntersectRect(area);
            // Above the limit, 200 by default, the bounding rectangle replaces the pieces: more
            // area is drawn, but in one rectangle.
            if (region.RectCount() > mostRectangles_) region.SetRect(region.bounds());
        } else {
            // Pending dirt is dropped because everything is drawn now. The region is shared by all
            // passes of the loop, so an empty form must clear what the previous form left in it.
            form->ValidateAll();
            if (area.IsEmpty())
                region.Clear();
            else
                region.SetRect(area);
        }
        if (region.IsEmpty()) continue;
        region.IntersectRect(area);
        form->Draw(picture, region);
        // Back to container coordinates, which the frame and the overlay use.
        region.Offset(at.x, at.y);
        if (frame_ != nullptr) region.ForEachRect([&](const GP::Rect& r) { frame_->InvalidateRect(r); });
        RegionUnion(repainted, repainted, region);
    }
    const Size overlaySize = overlay_.GetSize();
    repainted.IntersectRect({0, 0, overlaySize.width, overlaySize.height});
    if (overlay_.IsShown() && !repainted.IsEmpty()) {
        overlay_.Draw(picture, repainted);
        // Areas dirtied by the overlay outside every form reach the window only through this call.
        if (frame_ != nullptr) repainted.ForEachRect([&](const GP::Rect& r) { frame_->InvalidateRect(r); });
    }
    --paintSuppression_;
    return true;
}

} // namespace MV::MGL
