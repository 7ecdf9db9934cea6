#pragma once
// The program's own control and form classes, registered with the widget library by the names form resources use.
// Once per process, after InitMGL and before any editor opens.

namespace MV::TAV::GUI {

void RegisterCustomControls();

} // namespace MV::TAV::GUI
