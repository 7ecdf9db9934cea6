/*
 * Fills the control-class registry with the rack's small controls, pairing each class name with a
 * function that makes the control. Forms that name these classes depend on the registration having
 * run before they are built.
 */
#include "gui/controls/rack/RackControls.h"

#include "gui/controls/rack/CombinatorDragDropConnectionSwitch.h"
#include "gui/controls/rack/DragDropConnectionSwitch.h"
#include "gui/controls/rack/LoopFocusManagerControl.h"
#include "gui/controls/rack/ModConnectionTargetMenu.h"
#include "gui/controls/rack/ModulationMeters.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

// The names come from the classes' own kClassName constants, so changing such a constant also
// changes the name that has to be used to look the class up.
void RegisterRackControlClasses() {
    MGL::RegisterControlClass(DragDropConnectionSwitch::kClassName, &MGL::MakeControl<DragDropConnectionSwitch>);
    (void)DragDropConnectionSwitch::GetFormatId();
    MGL::RegisterControlClass(COMP::CombinatorDragDropConnectionSwitch::kClassName,
                              &MGL::MakeControl<COMP::CombinatorDragDropConnectionSwitch>);
    MGL::RegisterControlClass(ModConnectionTargetMenu::kClassName, &MGL::MakeControl<ModConnectionTargetMenu>);
    MGL::RegisterControlClass(ModulationLevelMeter::kClassName, &MGL::MakeControl<ModulationLevelMeter>);
    MGL::RegisterControlClass(PedalCompressorMeter::kClassName, &MGL::MakeControl<PedalCompressorMeter>);
    MGL::RegisterControlClass(COMP::LoopFocusManagerControl::kClassName,
                              &MGL::MakeControl<COMP::LoopFocusManagerControl>);
}

} // namespace MV::TAV::GUI
