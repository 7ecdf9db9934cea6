#pragma once
// A drag handle that moves a widget (its target, or else itself) inside the parent's content box, along one or
// both axes, keeping the "move-border" distances from the edges. It works from the Pane's pointer position, not
// the event's widget-relative one, so it keeps working while it moves itself. A Slider's thumb is a Grip.

#include "driver/mwl/controls/DragHandle.h"
#include "driver/mwl/paint/PanelDrawer.h"

#include <functional>

namespace MV::MWL {

namespace GripMode {
constexpr std::int32_t Horizontal = 1;
constexpr std::int32_t Vertical = 2;
} // namespace GripMode

class Grip : public DragHandle<Grip> {
public:
    Grip();
    ~Grip() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"Grip"; }
    // No style class keeps the current one.
    Grip& Init(std::int32_t moveMode, const char* styleClass);
    void SetMoveMode(std::int32_t moveMode) { moveMode_ = moveMode; }
    [[nodiscard]] std::int32_t GetMoveMode() const { return moveMode_; }
    void SetTarget(Widget* target) { target_ = target; }
    [[nodiscard]] Widget* GetTarget() const { return target_; }
    // left, top, right, bottom in pixels.
    [[nodiscard]] const GP::Rect& GetMoveBorders() const { return borders_; }

    // Where the moved widget may lie: the parent's content size less the borders, in the parent's content
    // coordinates (left, top, right, bottom). Empty without a parent.
    [[nodiscard]] GP::Rect GetMoveArea() const;

    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    void ApplyStyle() override;

    // onReleased: the left button released, over the grip or not.
    std::function<void()> onMoved;
    PanelDrawer drawer;

private:
    [[nodiscard]] Widget& Moved() { return target_ != nullptr ? *target_ : static_cast<Widget&>(*this); }
    [[nodiscard]] const Widget& Moved() const {
        return target_ != nullptr ? *target_ : static_cast<const Widget&>(*this);
    }

    std::int32_t moveMode_ = 0;
    GP::Rect borders_{};
    Widget* target_ = nullptr;
};

} // namespace MV::MWL
