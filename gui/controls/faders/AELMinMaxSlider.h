#pragma once
// The range of a controller assignment: a minimum and a maximum handle on one line, each 0..1, joined by a white
// bar. A press grabs the handle within reach; the owner learns each move and the end of the drag through the
// notification 100001 and sets the values back through the setters.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"

#include <cstdint>

namespace MV::TAV::GUI {

// Notification 100001 of the slider.
struct AELMinMaxSliderEventData {
    enum Which : std::int32_t { kMinimumMoved = 0, kMaximumMoved = 1, kDragEnded = 2 };
    std::int32_t cause = 100001;
    void* source = nullptr;
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::int32_t which = kMinimumMoved;
};

class AELMinMaxSlider : public MGL::Control {
public:
    static constexpr const char* kClassName = "AELMinMaxSlider";
    // A press grabs a handle whose value lies this close to the pointer's.
    static constexpr float kGrabDistance = 0.15f;
    static constexpr std::uint32_t kBarColour = 0xFFFFFFFF;

    ~AELMinMaxSlider() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;

    [[nodiscard]] virtual std::uint32_t GetMinHandlePictureId() const { return 627; }
    [[nodiscard]] virtual std::uint32_t GetMaxHandlePictureId() const { return 626; }

    // Limited to 0..1.
    void SetMinValue(float value);
    void SetMaxValue(float value);
    [[nodiscard]] float GetMinValue() const { return minValue; }
    [[nodiscard]] float GetMaxValue() const { return maxValue; }
    [[nodiscard]] bool IsDraggingMin() const { return draggingMin; }
    [[nodiscard]] bool IsDraggingMax() const { return draggingMax; }
    // The value under a pointer x, not limited.
    [[nodiscard]] float PositionAt(std::int32_t x) const;

private:
    void ReleasePictures();
    void Notify(std::int32_t which);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool draggingMin = false;
    bool draggingMax = false;
    UIA::Picture* minHandle = nullptr;
    UIA::Picture* maxHandle = nullptr;
};

} // namespace MV::TAV::GUI
