// The limiter, Air, the noise gate, the volume pedal and the noise reduction.

#include "../support/EffectRegistry.h"
#include "dsp/dynamics/Air.h"
#include "dsp/dynamics/NoiseGate.h"
#include "dsp/dynamics/NoiseReduction.h"
#include "dsp/dynamics/SmoothVolume.h"
#include "dsp/dynamics/TavLimiter.h"

namespace MV::DSP::Test {
namespace {

// The array exists for its initialisers: they run during static initialisation, normally before
// main, and enter the rows in the order written. Nothing outside names the array, so a linker that
// takes this file from a static library may leave it out, and its rows with it. The unnamed
// namespace lets the other registry files use the name `registered` too. An effect added here
// needs its header above and one more RegisterEffect call.
const bool registered[] = {
    RegisterEffect(EffectRow::Of<TavLimiter>("TavLimiter",
                                             {&TavLimiter::setParamLimit, &TavLimiter::setParamRelease,
                                              &TavLimiter::setParamHold, &TavLimiter::setParamVolume},
                                             true)),
    RegisterEffect(EffectRow::Of<Air>("Air", {&Air::SetAmount}, true)),
    RegisterEffect(EffectRow::Of<NoiseGate>(
        "NoiseGate",
        {&NoiseGate::SetThreshold, &NoiseGate::setParamAttack, &NoiseGate::setParamHold, &NoiseGate::setParamRelease},
        true)),
    RegisterEffect(EffectRow::Of<SmoothVolume>("SmoothVolume",
                                               {&SmoothVolume::setParamPedal, &SmoothVolume::setParamVolume,
                                                &SmoothVolume::setParamMin, &SmoothVolume::setParamMid},
                                               true)),
    RegisterEffect(EffectRow::Of<NoiseReduction>(
        "NoiseReduction",
        {&NoiseReduction::setParamThreshold, &NoiseReduction::setParamRelease, &NoiseReduction::setParamHissFilter},
        true)),
};

} // namespace
} // namespace MV::DSP::Test
