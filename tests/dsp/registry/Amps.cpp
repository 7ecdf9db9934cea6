// The amplifier models.

#include "../support/EffectRegistry.h"
#include "dsp/amps/TavBassman.h"

namespace MV::DSP::Test {
namespace {

const bool bassman = RegisterEffect(EffectRow::Of<TavBassman>(
    "TavBassman",
    {&TavBassman::setParamVolNormal, &TavBassman::setParamVolBright, &TavBassman::setParamBass,
     &TavBassman::setParamMid, &TavBassman::setParamTreble, &TavBassman::setParamPresence, &TavBassman::setParamVariac,
     &TavBassman::setParamBias, &TavBassman::setParamSag, &TavBassman::setParamResponse},
    true));

} // namespace
} // namespace MV::DSP::Test
