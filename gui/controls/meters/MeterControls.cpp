/*
 * Ties each meter's class name to a factory for that type.
 */
#include "gui/controls/meters/MeterControls.h"

#include "gui/controls/meters/PedalLevelMeter.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

// Each subclass needs a kClassName of its own, or the inherited constant would register it under
// its base's name.
void RegisterMeterControls() {
    MGL::RegisterControlClass(LevelMeter::kClassName, &MGL::MakeControl<LevelMeter>);
    MGL::RegisterControlClass(PedalLevelMeter::kClassName, &MGL::MakeControl<PedalLevelMeter>);
    MGL::RegisterControlClass(HorizPedalLevelMeter::kClassName, &MGL::MakeControl<HorizPedalLevelMeter>);
    MGL::RegisterControlClass(LiveHorizPedalLevelMeter::kClassName, &MGL::MakeControl<LiveHorizPedalLevelMeter>);
}

} // namespace MV::TAV::GUI
