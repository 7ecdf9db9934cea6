/*
 * Opens file dialogs over the window the editor supplies, and reads the editor's stored settings
 * afresh on each call, so a changed value shows at the next query.
 */
#include "rack/databases/UIDatabaseBase.h"

#include "gp/settings/Registry.h"
#include "uia/dialogs/FileDialog.h"

namespace MV::TAV::GUI {

bool UIDatabaseBase::RunFileDialog(UIA::FileDialog& dialog, int mode) const {
    return dialog.Run(mode, GetDialogParent());
}

bool UIDatabaseBase::AreTooltipsOn() {
    bool on = true;
    GP::ReadRegistryBool("ShowTooltips", true, on);
    return on;
}

bool UIDatabaseBase::IsModulationVisualizationOn() {
    bool on = true;
    GP::ReadRegistryBool("ModulationVisualization", true, on);
    return on;
}

// Zero is both the starting value and the default passed to the read.
std::uint32_t UIDatabaseBase::GetVirtualStompelStyle() {
    std::uint32_t style = 0;
    GP::ReadRegistryUInt32("VirtualSKStyle", 0, style);
    return style;
}

} // namespace MV::TAV::GUI
