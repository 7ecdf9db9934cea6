#pragma once
// The component box's classes by the names its form descriptions give them.

namespace MV::TAV::GUI {

// Adds the form classes "ComponentBoxForm", "ComponentBox" and "ComponentBoxReiter" and the control classes
// "ComponentBoxInfo", "ComponentPresetBankComboBox" and "ComponentBoxComponentPresets" to the widget library's
// registries; the application's class registration calls it once, before any form is loaded.
void RegisterComponentBoxClasses();
// The presets list's classes: the bank selector first, then the list.
void RegisterComponentBoxComponentPresetsControl();

} // namespace MV::TAV::GUI
