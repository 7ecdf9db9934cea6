#pragma once
// The container of the widget library: places its children one after another in a row or a column with a fixed
// spacing, can give one child all the length the others leave, and can size itself from its children. The size
// policy runs before the children are placed; the layout hook after they were updated in the same pass.

#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/widgets/Widget.h"

#include <functional>

namespace MV::MWL {

namespace BarDirection {
constexpr std::int32_t LeftToRight = 1;
constexpr std::int32_t TopToBottom = 16;
constexpr std::int32_t BottomToTop = 256;
constexpr std::int32_t RightToLeft = 4096;
} // namespace BarDirection

class Bar : public WidgetTemplate<Bar> {
public:
    using SizePolicy = std::function<void(Bar&)>;

    Bar() = default;
    ~Bar() override { sizePolicy_ = nullptr; }

    [[nodiscard]] std::u16string_view StyleName() const override { return u"Bar"; }
    // Sets the direction, the panel paint function and the style class.
    void Init(std::int32_t direction, const char* styleClass);

    void SetDirection(std::int32_t direction);
    // A negative spacing is taken as 0 (a stylesheet's "spacing" is stored as it is).
    void SetSpacing(std::int32_t spacing);
    void SetStretchChild(std::int32_t index);
    [[nodiscard]] std::int32_t GetDirection() const { return direction_; }
    [[nodiscard]] std::int32_t GetSpacing() const { return spacing_; }
    [[nodiscard]] std::int32_t GetStretchChild() const { return stretch_; }
    [[nodiscard]] bool IsHorizontal() const {
        return direction_ == BarDirection::LeftToRight || direction_ == BarDirection::RightToLeft;
    }
    [[nodiscard]] std::optional<bool> GetOrientationAttribute() const override { return IsHorizontal(); }
    [[nodiscard]] bool IsVertical() const {
        return direction_ == BarDirection::TopToBottom || direction_ == BarDirection::BottomToTop;
    }
    [[nodiscard]] std::int32_t GetLength() const;
    void SetLength(std::int32_t length);

    void Layout() override;
    void ApplyStyle() override;
    void SetWidth(std::int32_t width) override;
    void SetHeight(std::int32_t height) override;

    // Measurements along the direction.
    [[nodiscard]] std::int32_t GetContentLength(bool withMargins) const;
    [[nodiscard]] std::int32_t GetFixedLength() const;

    // Size routines.
    void FitLengthToContent();
    void FitCrossToLargestChild();
    void AdoptChildLimits();
    void FitCrossToChild(std::int32_t index);
    void EqualizeChildren();
    void FitCrossAndLength();
    void AdoptLimitsAndFitLength();

    // Size modes: which routine runs before placing and which after.
    void UseChildLimits();
    void UseLargestChildCross();
    void UseContentLength();
    void UseLargestChildCrossAndContentLength();
    void UseChildLimitsAndContentLength();

    void ArrangeChildren(std::int32_t direction, std::int32_t spacing);

    PanelDrawer panel;

private:
    [[nodiscard]] bool Participates(const Widget& child) const {
        return child.IsShownWithAncestors() && !child.HasFlag(WidgetFlag::SkippedByBar);
    }
    void SetMode(SizePolicy policy, LayoutHook hook, bool followsContent);

    std::int32_t direction_ = BarDirection::TopToBottom;
    std::int32_t spacing_ = 0;
    std::int32_t stretch_ = -1;
    SizePolicy sizePolicy_;
    bool lengthFollowsContent_ = false;
};

} // namespace MV::MWL
