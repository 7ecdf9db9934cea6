/*
 * Feeds window events to the Pane and turns its dirty region into window invalidation. An event
 * that the Pane handles, a resize and a timer tick each end in Service, so a change made by a
 * widget's handler is picked up right after it. Painting runs the update passes once more before
 * it draws, so the tree is laid out by the time Paint walks it.
 */
#include "driver/mwl/widgets/PaneWindow.h"

#include "uia/events/Events.h"
#include "uia/picture/Painter.h"
#include "uia/picture/Picture.h"
#include "uia/windows/DeviceContext.h"

namespace MV::MWL {

PaneWindow::~PaneWindow() {
    if (timer_ != nullptr) timer_ = Window::StopTimer(timer_);
}

bool PaneWindow::Open(UIA::WindowParams params) {
    params.options |= UIA::WindowParams::OptionDropTarget;
    if (!Create(params)) return false;
    const UIA::Size size = Window::GetSize(true);
    Pane::SetSize(size.width, size.height);
    timer_ = Window::StartTimer(kTickMilliseconds, 0);
    Service();
    return true;
}

void PaneWindow::Service() {
    GP::Region region;
    Update(region);
    region.ForEachRect([this](const GP::Rect& r) { Window::InvalidateRect(r); });
}

void PaneWindow::PaintInto(UIA::DeviceContext& dc) {
    UIA::Picture* target = dc.GetTarget();
    if (target == nullptr) return;
    GP::Region pending;
    Update(pending);
    GP::Rect area = dc.GetPaintRect();
    // An empty paint rectangle stands for the whole target.
    if (area.IsEmpty()) area = {0, 0, target->GetWidth(), target->GetHeight()};
    // What the pass found outside this paint comes in a later one.
    pending.ForEachRect([&](const GP::Rect& r) {
        // Containment is tested, not overlap: with an area ending at x = 100, a rectangle from 90
        // to 110 is invalidated whole, since its last 10 pixels are not painted now.
        if (!area.Contains(r)) Window::InvalidateRect(r);
    });
    UIA::Painter painter(*target);
    painter.FillRect(area, 0xFF000000u);
    Pane::Paint(painter, GP::Region(area));
    ++paints_;
}

bool PaneWindow::HandleEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::Paint:
        PaintInto(*static_cast<UIA::DeviceContext*>(data));
        return true;
    case UIA::Event::Sized: {
        const UIA::Size size = Window::GetSize(true);
        Pane::SetSize(size.width, size.height);
        Service();
        return true;
    }
    case UIA::Event::Timer:
        TickTimers();
        Service();
        return true;
    default:
        break;
    }
    if (code == UIA::Event::DragLeave || code == UIA::Event::Drop) return Window::HandleEvent(code, data);
    if (OnEvent(code, data)) {
        Service();
        return true;
    }
    return Window::HandleEvent(code, data);
}

} // namespace MV::MWL
