#pragma once
// A track with a draggable thumb over an integer scroll model: a range of positions, a page (how many are in view)
// and a value, the first position in view, always in 0 .. max(range - page, 0). The thumb is a Grip whose length is
// page / range of the track. A held press on the track pages toward the pointer with auto-repeat; the wheel steps
// by one. A slider with nothing to scroll is disabled. It is the "value" part of every Scrollbar.

#include "driver/mwl/controls/Grip.h"
#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/widgets/Widget.h"

#include <functional>

namespace MV::MWL {

class Slider : public WidgetTemplate<Slider> {
public:
    Slider();
    ~Slider() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"Slider"; }
    Slider& Init(bool horizontal, std::int32_t range, std::int32_t page, const char* styleClass);

    void SetValue(std::int32_t value, bool notify);
    // SetValue without laying the thumb out; true when the value changed.
    bool ChangeValue(std::int32_t value, bool notify);
    // Clamped; a change is always reported.
    void ScrollBy(std::int32_t delta);
    // A range below 0 counts as 0, a page below 1 as 1.
    void SetRange(std::int32_t range, std::int32_t page);
    // Positions 0, step, 2 step, ... up to maximum, one in view; a step of 0 or NaN counts as 1.
    void SetStepRange(float maximum, float step);
    void SetHorizontal(bool horizontal);

    [[nodiscard]] std::int32_t GetRange() const { return range_; }
    [[nodiscard]] std::int32_t GetPage() const { return page_; }
    [[nodiscard]] std::int32_t GetValue() const { return value_; }
    [[nodiscard]] std::int32_t GetMaxValue() const;
    [[nodiscard]] bool IsHorizontal() const { return horizontal_; }
    [[nodiscard]] std::optional<bool> GetOrientationAttribute() const override { return horizontal_; }
    [[nodiscard]] Grip* GetThumb() const { return thumb_; }

    // Along the axis, in the slider's content coordinates.
    [[nodiscard]] std::int32_t GetThumbPosition() const;
    [[nodiscard]] std::int32_t GetThumbLength() const;
    [[nodiscard]] std::int32_t GetTrackStart() const;
    [[nodiscard]] std::int32_t GetTrackLength() const;
    [[nodiscard]] std::int32_t GetValueAtThumb() const;

    // Sizes the thumb to the page and puts it at the value.
    void LayoutThumb();
    void Layout() override { LayoutThumb(); }
    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    void OnWheel(const WheelData& data) override;
    void OnTimer() override;
    void ApplyStyle() override;

    // The value and its fraction of the range, value / (range - 1); 0 when the range has one position or none.
    std::function<void(std::int32_t value, float fraction)> onValueChanged;
    // The left button released after a press on the track.
    std::function<void(const UIA::MouseEventData*)> onReleased;
    std::function<void()> onThumbMoved;
    PanelDrawer drawer;

private:
    enum class Repeat { Idle, FirstDelay, Repeating };

    [[nodiscard]] std::int32_t Clamp(std::int32_t value) const;
    void Report(std::int32_t value);
    // Takes a clamped value: stores it, reports it, repaints and lays out the thumb.
    void MoveTo(std::int32_t value);
    void OnThumbDragged();
    void PageTowardPointer();
    void UpdateSizeLimits();
    [[nodiscard]] std::int32_t Along(GP::Point p) const { return horizontal_ ? p.x : p.y; }

    std::int32_t range_ = 0;
    std::int32_t page_ = 1;
    std::int32_t value_ = 0;
    bool horizontal_ = false;
    Grip* thumb_ = nullptr;
    Repeat repeat_ = Repeat::Idle;
    std::int32_t pointer_ = 0;
};

} // namespace MV::MWL
