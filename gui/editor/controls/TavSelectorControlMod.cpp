/*
 * Runs the view's own action on a left double-click and consumes that event; each other event, and
 * every one while no action is set, goes to the base knob.
 */
#include "gui/editor/controls/TavSelectorControlMod.h"

#include "uia/events/Events.h"

namespace MV::TAV::GUI {

bool TavSelectorControlMod::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton && data != nullptr && doubleClick) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::DoubleClick) {
            doubleClick();
            return true;
        }
    }
    return TavSelectorControl::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
