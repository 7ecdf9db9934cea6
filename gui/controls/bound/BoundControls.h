#pragma once
// Registers the parameter-bound controls by the class names that component view forms use: "TavSelectorControl",
// "TavSwitchControl", "TavValueEdit" and "TavButtonMenu". The application's class registration calls it once,
// before any form is loaded.

namespace MV::TAV::GUI {

void RegisterBoundControls();

} // namespace MV::TAV::GUI
