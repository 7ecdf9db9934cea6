#pragma once
// The event codes the Pane sends to its widgets, and the records that go with them. Positions are relative to the
// receiving widget's top-left corner. The button codes are the UI layer's: 1 left, 2 right, 4 middle; a button
// event's code is its base plus the button (a click of the left button is 100014).

#include "uia/events/Events.h"

#include "gp/geometry/Point.h"

#include <cstdint>

namespace MV::MWL {

namespace WidgetEvent {
constexpr std::uint32_t Move = 1002; // only to widgets that want pointer moves
constexpr std::uint32_t Enter = 1004;
constexpr std::uint32_t Leave = 1005;
constexpr std::uint32_t Press = 100001;
constexpr std::uint32_t ReleaseOutside = 100007;
constexpr std::uint32_t Click = 100013; // released over the widget that took the press
constexpr std::uint32_t DoubleClick = 100019;
constexpr std::uint32_t DragMove = 100025; // moved while the button is held, to the down widget
} // namespace WidgetEvent

struct WheelData {
    GP::Point position;
    std::uint32_t modifiers = 0;
    std::int32_t kind = 0;
    std::int32_t notches = 0; // positive toward the user
};

} // namespace MV::MWL
