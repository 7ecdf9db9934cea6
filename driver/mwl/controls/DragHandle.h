#pragma once
// The base of the drag handles (Grip, Sizer, Mover): the functions they report presses, releases, double clicks and
// right clicks through, and the Pane's pointer position they work from, so that a handle keeps working while it
// moves along with what it drags.

#include "driver/mwl/widgets/Pane.h"
#include "driver/mwl/widgets/Widget.h"

#include "uia/events/Events.h"

#include <functional>

namespace MV::MWL {

template <class W>
class DragHandle : public WidgetTemplate<W> {
public:
    using EventFunction = std::function<void(const UIA::MouseEventData*)>;

    ~DragHandle() override {
        onRightClicked = nullptr;
        onDoubleClicked = nullptr;
        onReleased = nullptr;
        onPressed = nullptr;
    }

    EventFunction onPressed;
    EventFunction onReleased;
    EventFunction onDoubleClicked;
    EventFunction onRightClicked;

protected:
    [[nodiscard]] GP::Point PanePointer() const {
        return this->GetPane() != nullptr ? this->GetPane()->GetLastPointerPosition() : GP::Point{};
    }
    // The reports of a release (away from the handle, and over it when releaseOver is set), a right click and a
    // double click; true when the code was one of them.
    bool ReportButtons(std::uint32_t code, const UIA::MouseButtonEventData* data, bool releaseOver) {
        constexpr std::uint32_t left = UIA::MouseButtonBit::Left;
        if (code == WidgetEvent::ReleaseOutside + left || (releaseOver && code == WidgetEvent::Click + left)) {
            if (onReleased) onReleased(data);
        } else if (code == WidgetEvent::Click + UIA::MouseButtonBit::Right) {
            if (onRightClicked) onRightClicked(data);
        } else if (code == WidgetEvent::DoubleClick + left) {
            if (onDoubleClicked) onDoubleClicked(data);
        } else {
            return false;
        }
        return true;
    }
};

} // namespace MV::MWL
