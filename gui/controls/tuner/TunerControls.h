#pragma once
// The tuner displays by the class names their form resources give them.

namespace MV::TAV::GUI {

// Adds "TavTunerStrobe" and "TavTunerNote" to the widget library's control-class registry; called once while the
// library starts.
void RegisterTunerControls();

} // namespace MV::TAV::GUI
