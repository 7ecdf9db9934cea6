#pragma once
// The rack view's classes in the widget library's registries: the "Rack" and "RackFrame" form classes and the
// "ComponentUIControl" control class. Called once by the application's class registration, after the library
// started.

namespace MV::TAV::GUI {

void RegisterRackClasses();

} // namespace MV::TAV::GUI
