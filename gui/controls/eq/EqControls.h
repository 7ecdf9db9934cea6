#pragma once
// The equaliser curve controls by the class names their form resources give them.

namespace MV::TAV::GUI {

// Adds "GraphicEQ", "ShelfEQ" and "ParamEQ" to the widget library's control-class registry; called once while the
// library starts.
void RegisterEqControls();

} // namespace MV::TAV::GUI
