#pragma once
// Two handles on one track, the minimum and the maximum of a range in 0..1, kept at least one handle's width
// apart. Dragging moves a handle (pushing the other ahead of it), a double click opens the range to 0..1. The owner
// learns every change through the notification 100001 and sets the range back through SetRange.
//
// Threads: GUI thread only.

#include "components/framework/ui/CapsulePoller.h"
#include "mgl/src/Controls/Control.h"

#include <cstdint>

namespace MV::TAV::GUI {

// Notification 100001 of the fader.
struct MinMaxFaderEventData {
    std::int32_t cause = 0; // 1000: the mouse
    void* source = nullptr; // the mouse event
    float minimum = 0.0f;
    float maximum = 1.0f;
};

class MinMaxFader : public MGL::Control, public CapsulePoller {
public:
    static constexpr const char* kClassName = "TavMinMaxFader";
    static constexpr std::int32_t kPollTimer = 13088;
    static constexpr std::uint32_t kMinHandlePicture = 322;
    static constexpr std::uint32_t kMaxHandlePicture = 320;

    ~MinMaxFader() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetBounds(const GP::Rect& rect) override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] MGL::Control* GetControl() override { return this; }

    // Each handle takes its picture from the form's picture manager; once both are there the fader lays itself out.
    void SetHandlePictures(std::uint32_t minimumId, std::uint32_t maximumId);
    // Both limited to 0..1, the maximum kept at least the gap above the minimum; no notification.
    void SetRange(float minimum, float maximum);
    // False: the fader draws nothing and takes no event.
    void SetHandlesShown(bool shown);
    void SetDragSensitivity(float sensitivity) { dragSensitivity = sensitivity; }

    [[nodiscard]] float GetMinimum() const { return minPosition; }
    [[nodiscard]] float GetMaximum() const { return maxPosition; }
    [[nodiscard]] float GetMinGap() const { return minGap; }
    [[nodiscard]] int GetDraggedHandle() const { return draggedHandle; }
    // The left edge of a handle's picture for a position.
    [[nodiscard]] std::int32_t HandleX(float position, std::int32_t pictureWidth) const;
    [[nodiscard]] const UIA::Picture* GetMinHandlePicture() const { return minHandle; }
    [[nodiscard]] const UIA::Picture* GetMaxHandlePicture() const { return maxHandle; }

private:
    enum Handle : int { kNone = 0, kMin = 1, kMax = 2 };

    void ReleasePictures();
    void Layout();
    [[nodiscard]] bool Hits(float position, const UIA::Picture* handle, GP::Point p) const;
    bool HandleButton(const UIA::MouseButtonEventData& mouse);
    bool HandleMove(const UIA::MouseEventData& mouse);
    void Notify(void* source);

    bool handlesShown = true;
    int draggedHandle = kNone;
    std::int32_t minLastX = 0;
    std::int32_t maxLastX = 0;
    float minPosition = 0.0f;
    float maxPosition = 1.0f;
    float minDragBase = 0.0f;
    float maxDragBase = 1.0f;
    float dragSensitivity = 1.0f;
    float minGap = 0.0f;
    std::uint32_t minHandleId = 0;
    std::uint32_t maxHandleId = 0;
    UIA::Picture* minHandle = nullptr;
    UIA::Picture* maxHandle = nullptr;
};

} // namespace MV::TAV::GUI
