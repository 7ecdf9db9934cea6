/*
 * Passes a press on the shared strip to whichever of two selectors has its value closer to the
 * pointer, and restacks them to match. Both selectors must be set first; without them, and for
 * releases, the event takes the ordinary control path.
 */
#include "gui/controls/rack/LoopFocusManagerControl.h"

#include "mgl/src/Controls/SelectorControl.h"

#include "uia/events/Events.h"

#include <cmath>

namespace MV::TAV::COMP {

bool LoopFocusManagerControl::HandleEvent(std::uint32_t code, void* data) {
    if (code != UIA::Event::MouseButton || first == nullptr || second == nullptr)
        return Control::HandleEvent(code, data);
    const auto* m = static_cast<const UIA::MouseButtonEventData*>(data);
    if (m->action == UIA::ButtonAction::Released) return Control::HandleEvent(code, data);
    (void)first->ReleaseCapture();
    (void)second->ReleaseCapture();
    const GP::Rect& b = GetBounds();
    // The pointer becomes a fraction of the width, comparable with the selector values; zero width
    // counts as 0.
    const float g = b.Width() > 0 ? static_cast<float>(m->x - b.left) / static_cast<float>(b.Width()) : 0.0f;
    const float a = first->GetValue(), s = second->GetValue();
    // Layers: the nearer marker goes just below this control, the other below it.
    const std::uint32_t layer = GetLayer();
    const std::uint32_t above = layer > 0 ? layer - 1 : 0, below = layer > 1 ? layer - 2 : 0;
    MGL::SelectorControl* target = nullptr;
    // A pointer at 0.3 with markers at 0.2 and 0.6 picks first; a tie picks second.
    if (std::fabs(s - g) > std::fabs(a - g)) {
        first->SetLayer(above);
        second->SetLayer(below);
        target = first;
    } else {
        first->SetLayer(below);
        second->SetLayer(above);
        target = second;
    }
    return target->ProcessEvent(code, data);
}

} // namespace MV::TAV::COMP
