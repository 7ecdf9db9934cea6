#pragma once
// A captioned drag handle that moves its target inside the target's parent, keeping a part of the target (the
// keep-inside rectangle, in the target's own coordinates) inside the parent's content box. It works from the
// Pane's pointer position, so it keeps working while it moves along with its target.

#include "driver/mwl/controls/DragHandle.h"
#include "driver/mwl/paint/PanelDrawer.h"

#include <functional>

namespace MV::MWL {

class Mover : public DragHandle<Mover> {
public:
    ~Mover() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"Mover"; }
    // Keeps the target's top-left 10 x 10 pixels inside the parent.
    Mover& Init(std::u16string_view caption, const char* styleClass);
    void SetText(std::u16string_view caption);
    [[nodiscard]] const std::u16string& GetText() const { return caption_; }
    // Not owned; it must outlive the Mover or be cleared.
    void SetTarget(Widget* target) { target_ = target; }
    [[nodiscard]] Widget* GetTarget() const { return target_; }

    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;

    // onReleased: the left button released away from the Mover.
    std::function<void()> onMoved;
    // left, top, right, bottom; an empty rectangle lets the target go anywhere.
    GP::Rect keepInside{};

private:
    Widget* target_ = nullptr;
    std::u16string caption_;
    PanelDrawer drawer_;
};

} // namespace MV::MWL
