/*
 * Registers five control classes by name, each with a MakeControl factory, so that a control can
 * be created from its class name.
 */
#include "gui/controls/faders/FaderControls.h"

#include "gui/controls/faders/AELMinMaxSlider.h"
#include "gui/controls/faders/MinMaxFader.h"
#include "gui/controls/faders/ResizableSelectorControl.h"
#include "gui/controls/faders/TavResizeBar2.h"
#include "gui/controls/faders/TavZone.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterFaderControls() {
    // Name and factory must come from the same class: a mixed pair still compiles but builds the
    // wrong control.
    MGL::RegisterControlClass(TavResizeBar2::kClassName, &MGL::MakeControl<TavResizeBar2>);
    MGL::RegisterControlClass(AELMinMaxSlider::kClassName, &MGL::MakeControl<AELMinMaxSlider>);
    MGL::RegisterControlClass(ResizableSelectorControl::kClassName, &MGL::MakeControl<ResizableSelectorControl>);
    MGL::RegisterControlClass(MinMaxFader::kClassName, &MGL::MakeControl<MinMaxFader>);
    MGL::RegisterControlClass(TavZone::kClassName, &MGL::MakeControl<TavZone>);
}

} // namespace MV::TAV::GUI
