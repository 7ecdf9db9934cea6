// The chorus, flangers, phasers, tremolo, rotary speaker and ring modulator.

#include "SetterRow.h"
#include "dsp/modulation/TavEnsemble.h"

namespace MV::DSP::Test {
namespace {

using E = TavEnsemble;
const bool ensemble = RegisterEffect(
    SetterRowOf<E>("TavEnsemble",
                   {Knob(&E::setParamChorusIntens), Knob(&E::setParamVibratoRate), Knob(&E::setParamVibratoDepth),
                    Knob(&E::setParamDelay), Knob(&E::setParamBass), Knob(&E::setParamMid), Knob(&E::setParamTreble),
                    Knob(&E::setParamVolume), Knob(&E::setParamMix), Toggle(&E::setParamMode),
                    Toggle(&E::setParamTempoSync), Knob(&E::setParamStereo)},
                   true));

} // namespace
} // namespace MV::DSP::Test
