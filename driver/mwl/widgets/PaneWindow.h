#pragma once
// The window of the UI layer that shows a widget tree: a Pane in a window. It forwards the window's pointer, key
// and drag events to the Pane, ticks the Pane's timers every 100 ms, runs the update pass on every tick and turns
// the area it collects into window invalidation, and paints the tree into the window's back buffer.

#include "driver/mwl/widgets/Pane.h"

#include "uia/windows/WindowBase.h"

namespace MV::UIA {
class TimerNode;
}

namespace MV::MWL {

class PaneWindow : public UIA::Window, public Pane {
public:
    // The Pane's tick: widget timers count in these.
    static constexpr std::int32_t kTickMilliseconds = 100;

    PaneWindow() = default;
    ~PaneWindow() override;

    // Creates the window (a drop target) and starts the tick; the Pane takes the client size.
    bool Open(UIA::WindowParams params);
    UIA::WindowBase* GetWindow() override { return this; }
    bool HandleEvent(std::uint32_t code, void* data) override;

    // The update pass with the repaint it asks for; run by the tick and after every event.
    void Service();
    [[nodiscard]] int GetPaintCount() const { return paints_; }

private:
    void PaintInto(UIA::DeviceContext& dc);

    UIA::TimerNode* timer_ = nullptr;
    int paints_ = 0;
};

} // namespace MV::MWL
