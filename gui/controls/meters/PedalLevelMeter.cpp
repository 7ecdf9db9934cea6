/*
 * Moves the warn and clip levels of both horizontal meters past the end of the bar during
 * construction.
 */
#include "gui/controls/meters/PedalLevelMeter.h"

namespace MV::TAV::GUI {

HorizPedalLevelMeter::HorizPedalLevelMeter() {
    SetWarnLevel(kUnreachedLevel);
    SetClipLevel(kUnreachedLevel);
}

LiveHorizPedalLevelMeter::LiveHorizPedalLevelMeter() {
    SetWarnLevel(HorizPedalLevelMeter::kUnreachedLevel);
    SetClipLevel(HorizPedalLevelMeter::kUnreachedLevel);
}

} // namespace MV::TAV::GUI
