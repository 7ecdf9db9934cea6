#pragma once
// The small controls of the rack's component views in the control-class registry, and the drag format of the
// modulation sources. Called once by the application's class registration, after the library started.

namespace MV::TAV::GUI {

void RegisterRackControlClasses();

} // namespace MV::TAV::GUI
