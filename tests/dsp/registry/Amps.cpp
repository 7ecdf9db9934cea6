// The amplifier models.

#include "../support/EffectRegistry.h"
#include "dsp/amps/TavBassman.h"
#include "dsp/amps/TavJCM.h"
#include "dsp/amps/TavPlexi.h"

namespace MV::DSP::Test {
namespace {

const bool bassman = RegisterEffect(EffectRow::Of<TavBassman>(
    "TavBassman",
    {&TavBassman::setParamVolNormal, &TavBassman::setParamVolBright, &TavBassman::setParamBass,
     &TavBassman::setParamMid, &TavBassman::setParamTreble, &TavBassman::setParamPresence, &TavBassman::setParamVariac,
     &TavBassman::setParamBias, &TavBassman::setParamSag, &TavBassman::setParamResponse},
    true));

const bool jcm = RegisterEffect(EffectRow::Of<TavJCM>(
    "TavJCM",
    {&TavJCM::setParamPreVolume, &TavJCM::setParamBass, &TavJCM::setParamMid, &TavJCM::setParamTreble,
     &TavJCM::setParamMaster, &TavJCM::setParamPresence, &TavJCM::setParamVariac, &TavJCM::setParamBias,
     &TavJCM::setParamSag, &TavJCM::setParamResponse},
    true));

const bool plexi = RegisterEffect(EffectRow::Of<TavPlexi>(
    "TavPlexi",
    {&TavPlexi::setParamVolume1, &TavPlexi::setParamVolume2, &TavPlexi::setParamBass, &TavPlexi::setParamMid,
     &TavPlexi::setParamTreble, &TavPlexi::setParamPresence, &TavPlexi::setParamVariac, &TavPlexi::setParamBias,
     &TavPlexi::setParamSag, &TavPlexi::setParamResponse},
    true));

} // namespace
} // namespace MV::DSP::Test
