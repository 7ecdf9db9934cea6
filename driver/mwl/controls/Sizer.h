#pragma once
// A drag handle that resizes its target by the pointer's travel since the press, within the target's own limits.
// It works from the Pane's pointer position, so the handle may move with the target's edge.

#include "driver/mwl/controls/DragHandle.h"
#include "driver/mwl/paint/PanelDrawer.h"

#include <functional>

namespace MV::MWL {

class Sizer : public DragHandle<Sizer> {
public:
    ~Sizer() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"Sizer"; }
    Sizer& Init(const char* styleClass);
    // Without a target, or with a root as target, the sizer does nothing.
    void SetTarget(Widget* target) { target_ = target; }
    [[nodiscard]] Widget* GetTarget() const { return target_; }

    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;

    // onReleased: the left button released away from the sizer (a release over it calls nothing).
    std::function<void()> onResized;
    PanelDrawer drawer;

private:
    Widget* target_ = nullptr;
};

} // namespace MV::MWL
