#pragma once
// The level meters by the class names their form resources give them.

namespace MV::TAV::GUI {

// Adds "LevelMeter", "PedalLevelMeter", "HorizPedalLevelMeter" and "LiveHorizPedalLevelMeter" to the widget
// library's control-class registry; called once while the library starts.
void RegisterMeterControls();

} // namespace MV::TAV::GUI
