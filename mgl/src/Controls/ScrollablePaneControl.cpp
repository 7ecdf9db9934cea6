/*
 * Joins the control base to the scrollable pane, offering events to the pane first and keeping its
 * layout and pictures in step with the control's bounds and form.
 */
#include "mgl/src/Controls/ScrollablePaneControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"

#include "uia/events/Events.h"

namespace MV::MGL {

ScrollablePaneControl::ScrollablePaneControl()
    : ScrollablePane(GetBounds()) {}

bool ScrollablePaneControl::HandleEvent(std::uint32_t code, void* data) {
    // A timer event goes on to Control even when the pane has used it; other events that the pane
    // handles stop here.
    if (ScrollablePane::HandleEvent(code, data) && code != UIA::Event::Timer) return true;
    return Control::HandleEvent(code, data);
}

void ScrollablePaneControl::SetBounds(const GP::Rect& rect) {
    if (rect == GetBounds()) return;
    Control::SetBounds(rect);
    Layout();
}

void ScrollablePaneControl::SetForm(Form* form) {
    Control::SetForm(form);
    AcquirePictures(GetResourceManager());
}

void ScrollablePaneControl::DetachFromForm() {
    ReleasePictures();
    Control::DetachFromForm();
}

void ScrollablePaneControl::Paint(UIA::Picture& picture) {
    Layout();
    PictureClipGuard guard(picture);
    guard.InitWithClip(GetBounds());
    DrawScrollBars(picture, GP::Region(GetBounds()));
}

bool ScrollablePaneControl::SetItemPicture(DETAIL::PanelItem& item, std::uint32_t id) {
    // Compared before the base call, which may change the item's id.
    const bool changed = item.GetPictureId() != id;
    (void)Control::SetItemPicture(item, id);
    return changed;
}

} // namespace MV::MGL
