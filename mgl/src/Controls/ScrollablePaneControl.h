#pragma once
// A control with a scrollable pane inside its own rectangle: the base of the text edit, list and tree controls,
// which supply the content size and draw the content; this part keeps the bars, their input and their pictures.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/ScrollablePane.h"

namespace MV::MGL {

class ScrollablePaneControl : public Control, public DETAIL::ScrollablePane {
public:
    ScrollablePaneControl();
    ~ScrollablePaneControl() override = default;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetBounds(const GP::Rect& rect) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    // Lays the pane out and draws its bars; derived controls draw their content and then call this.
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override { return Control::ReadFromStream(stream); }
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override { return Control::WriteToStream(stream); }

    void SetCapture() override { Control::SetCapture(); }
    [[nodiscard]] bool HasCapture() const override { return Control::HasCapture(); }
    void ReleaseCapture() override { (void)Control::ReleaseCapture(); }
    void StartTimer(std::int32_t id, std::int32_t period) override { Control::StartTimer(id, period); }
    void StopTimer(std::int32_t id) override { Control::StopTimer(id); }
    void Redraw() override { Invalidate(0); }
    bool SetItemPicture(DETAIL::PanelItem& item, std::uint32_t id) override;
};

} // namespace MV::MGL
