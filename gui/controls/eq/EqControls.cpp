/*
 * Registers the three equaliser curve classes, pairing each class name with its MakeControl
 * factory so that a control can be created from the name alone.
 */
#include "gui/controls/eq/EqControls.h"

#include "gui/controls/eq/EQ_GraphicControl.h"
#include "gui/controls/eq/EQ_HandleControl.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterEqControls() {
    MGL::RegisterControlClass(EQ_GraphicControl::kClassName, &MGL::MakeControl<EQ_GraphicControl>);
    MGL::RegisterControlClass(EQ_ShelfControl::kClassName, &MGL::MakeControl<EQ_ShelfControl>);
    MGL::RegisterControlClass(EQ_ParamControl::kClassName, &MGL::MakeControl<EQ_ParamControl>);
}

} // namespace MV::TAV::GUI
