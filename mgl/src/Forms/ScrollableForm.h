#pragma once
// A form whose designed size may exceed the area its host shows: the pane scrolls the form's content inside the
// visible rectangle and draws scroll bars over it. The form's default size is the content size; content
// coordinates map to window coordinates by adding the scroll offsets (both never positive).

#include "mgl/src/Detail/ScrollablePane.h"
#include "mgl/src/Forms/Form.h"

namespace MV::MGL {

class ScrollableForm : public Form, public DETAIL::ScrollablePane {
public:
    ScrollableForm();
    ~ScrollableForm() override = default;

    using Form::ReadFromStream;
    using Form::SetCapture;
    using Form::WriteToStream;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetSize(Size size) override;
    // The visible size, not the content size.
    [[nodiscard]] Size GetSize() const override { return {visibleRect_.right, visibleRect_.bottom}; }
    void SetViewSize(Size size) override;
    void SetDefaultSize(Size size) override;
    bool GetOpaqueRegion(GP::Region& out) override;
    void OnLoaded() override;
    void Reset() override;
    bool GetUpdateRegion(GP::Region& out) override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    void PointToScreen(GP::Point& point) override;
    void PointToWindow(GP::Point& point) override;
    void RectToScreen(GP::Rect& rect) override;
    void RectToWindow(GP::Rect& rect) override;
    Control* FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) override;

    void SetCapture() override;
    [[nodiscard]] bool HasCapture() const override { return captured_; }
    void ReleaseCapture() override;
    void StartTimer(std::int32_t id, std::int32_t period) override;
    void StopTimer(std::int32_t id) override;
    void GetContentSize(std::int32_t& width, std::int32_t& height) override;
    void Redraw() override { InvalidateAll(); }

    // The form's own (content) size.
    [[nodiscard]] Size GetContentExtent() const { return Form::GetSize(); }
    [[nodiscard]] const GP::Rect& GetVisibleRect() const { return visibleRect_; }
    [[nodiscard]] std::int32_t GetTimerPeriod() const { return timerPeriod_; }

private:
    // Sends the form a pointer-left event at the event's position, so the control under the pointer lets go.
    void SendPointerLeft(void* data);
    // Runs Form::HandleEvent with the event's point moved into content coordinates.
    bool HandleInContent(std::uint32_t code, void* data);

    GP::Rect visibleRect_{0, 0, 200, 150};
    bool captured_ = false;
    std::int32_t timerPeriod_ = -1;
    std::int32_t timerCountdown_ = -1;
};

} // namespace MV::MGL
