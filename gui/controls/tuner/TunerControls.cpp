/*
 * Registers the strobe display and the note label under their class names, so that forms can
 * create them by name.
 */
#include "gui/controls/tuner/TunerControls.h"

#include "gui/controls/tuner/TavTunerNote.h"
#include "gui/controls/tuner/TunerStrobe.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterTunerControls() {
    MGL::RegisterControlClass(TunerStrobe::kClassName, &MGL::MakeControl<TunerStrobe>);
    MGL::RegisterControlClass(TavTunerNote::kClassName, &MGL::MakeControl<TavTunerNote>);
}

} // namespace MV::TAV::GUI
