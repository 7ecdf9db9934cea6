#pragma once
// The range faders, the zone bar, the resize bar and the resizable knob by the class names their form resources
// give them.

namespace MV::TAV::GUI {

// Adds "TavMinMaxFader", "AELMinMaxSlider", "TavZone", "TavResizeBar2" and "ResizableSelectorControl" to the
// widget library's control-class registry; called once while the library starts.
void RegisterFaderControls();

} // namespace MV::TAV::GUI
