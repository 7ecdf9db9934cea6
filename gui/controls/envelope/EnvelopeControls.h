#pragma once
// The envelope editor by the class name its form resources give it.

namespace MV::TAV::GUI {

// Adds "MultiStepEnvelope" to the widget library's control-class registry; called once while the library starts.
void RegisterEnvelopeControls();

} // namespace MV::TAV::GUI
