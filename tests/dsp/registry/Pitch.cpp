// The octave divider, the pitch shifter and the guitar synthesizer.

#include "SetterRow.h"
#include "dsp/pitch/MicroSynth.h"
#include "dsp/pitch/TavOctaver.h"
#include "dsp/pitch/Whammy2.h"

namespace MV::DSP::Test {
namespace {

using O = TavOctaver;
// Knob passes the test's value through unchanged, so each of these setters receives 0..1.
const bool octaver = RegisterEffect(SetterRowOf<O>(
    "TavOctaver",
    {Knob(&O::setParamCutoff1), Knob(&O::setParamReso1), Knob(&O::setParamCutoff2), Knob(&O::setParamReso2),
     Knob(&O::setParamOct1Amp), Knob(&O::setParamOct2Amp), Knob(&O::setParamDirect)},
    true));

using W = Whammy2;
// The minimum and maximum knobs are independent parameters. Nothing in the row orders them, so a
// test that moves one at a time can set a minimum knob above its maximum.
const bool shifter =
    RegisterEffect(SetterRowOf<W>("Whammy2",
                                  {Knob(&W::setParamMinPitchShift), Knob(&W::setParamMaxPitchShift),
                                   Knob(&W::setParamMinDetune), Knob(&W::setParamMaxDetune), Knob(&W::setParamPedal),
                                   Knob(&W::setParamWhammyDelay), Knob(&W::setParamWet), Knob(&W::setParamFeedback)},
                                  true));

using S = MicroSynth;
// Eleven knobs and, as parameter 11, one switch, which is on above 0.5 and off at 0.5 itself. The
// start and stop frequencies are likewise free to cross.
const bool synth = RegisterEffect(SetterRowOf<S>(
    "MicroSynth",
    {Knob(&S::setParamSub), Knob(&S::setParamDry), Knob(&S::setParamOctave), Knob(&S::setParamSquare),
     Knob(&S::setParamTrig), Knob(&S::setParamThreshold), Knob(&S::setParamStartFreq), Knob(&S::setParamStopFreq),
     Knob(&S::setParamResonance), Knob(&S::setParamDelay), Knob(&S::setParamRate), Toggle(&S::setParamBass)},
    true));

} // namespace
} // namespace MV::DSP::Test
