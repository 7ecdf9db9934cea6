#pragma once
// The component box's classes by the names its form descriptions give them.

namespace MV::TAV::GUI {

// Adds the form classes "ComponentBoxForm", "ComponentBox" and "ComponentBoxReiter" and the control class
// "ComponentBoxInfo" to the widget library's registries; the application's class registration calls it once, before any
// form is loaded.
void RegisterComponentBoxClasses();

} // namespace MV::TAV::GUI
