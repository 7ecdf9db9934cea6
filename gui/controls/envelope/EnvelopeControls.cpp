/*
 * Pairs the editor's class name with a factory function in the widget library's registry of
 * control classes.
 */
#include "gui/controls/envelope/EnvelopeControls.h"

#include "gui/controls/envelope/MultiStepEnvelope.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterEnvelopeControls() {
    MGL::RegisterControlClass(MultiStepEnvelope::kClassName, &MGL::MakeControl<MultiStepEnvelope>);
}

} // namespace MV::TAV::GUI
