#pragma once
// The layer lives inside the host's loop: the host's idle call (or the program's own loop) calls PumpUI. Menus,
// dialogs, message boxes and drags that block their caller run a nested loop over the same pump, so timers keep
// running and every window keeps painting while they are open.

#include <functional>

namespace MV::UIA {

// Delivers pending window-system events and paints, posted events and commands, and the timer tick when due.
void PumpUI();

// Pumps, waiting between rounds, until finished() is true. Returns false when it ended because the layer shut down
// or no window system is there to wait on; finished() is asked after every round.
bool RunNestedLoop(const std::function<bool()>& finished);
// Makes every running nested loop return (at layer shut-down).
void CancelNestedLoops();

} // namespace MV::UIA
