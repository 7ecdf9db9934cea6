#pragma once
// The editor's panels and their meters, registered by the names form resources and the form manager use.

namespace MV::TAV::GUI {

void RegisterPanelClasses();

} // namespace MV::TAV::GUI
