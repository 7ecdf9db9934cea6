#pragma once
// A captioned multi-state switch: an integer value inside a range (first value and count) that steps to the next
// value on a click or on Return and wraps around. Its picture shows the frame block of the current value: the
// style's "animations_for_range" frames are spread evenly over the range.

#include "driver/mwl/controls/TextPanel.h"

#include <functional>

namespace MV::MWL {

class Switcher : public TextPanel<Switcher> {
public:
    Switcher() = default;
    ~Switcher() override;

    static constexpr std::u16string_view kTypeName = u"Switcher";
    [[nodiscard]] std::u16string_view StyleName() const override { return kTypeName; }
    Switcher& Init(std::u16string_view caption, std::int32_t first, std::int32_t count, const char* styleClass);

    // No range check: a value set outside the range stays until a click wraps or a SetRange pulls it in.
    void SetValue(std::int32_t value, bool notify);
    void SetRange(std::int32_t first, std::int32_t count, bool notify);
    void Next();
    [[nodiscard]] std::int32_t GetValue() const { return value_; }
    [[nodiscard]] std::int32_t GetFirst() const { return first_; }
    [[nodiscard]] std::int32_t GetCount() const { return count_; }
    [[nodiscard]] std::int32_t GetFrames() const { return frames_; }

    void ApplyStyle() override;
    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    bool OnKey(std::uint32_t code, void* data) override;

    // Moves a frame index into the block of the current value.
    void AdjustFrameIndex(std::int32_t& frame) const;
    static void PaintDefault(PanelDrawer& drawer, const Switcher& switcher, PaintContext& context);

    std::function<void(std::int32_t)> onValueChanged;
    std::function<void(const UIA::MouseButtonEventData&)> onDoubleClick;
    std::function<void(const UIA::MouseButtonEventData&)> onRightClick;

private:
    void ChangeTo(std::int32_t value, bool notify);

    std::int32_t value_ = 0;
    std::int32_t first_ = 0;
    std::int32_t count_ = 2;
    std::int32_t frames_ = 0;
};

} // namespace MV::MWL
