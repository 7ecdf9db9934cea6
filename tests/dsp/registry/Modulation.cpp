// The chorus, flangers, phasers, tremolo, rotary speaker and ring modulator.

#include "SetterRow.h"
#include "dsp/modulation/FlangerTC.h"
#include "dsp/modulation/PhaserMXR.h"
#include "dsp/modulation/RididoRurodiza.h"
#include "dsp/modulation/RingModulator.h"
#include "dsp/modulation/Rotator.h"
#include "dsp/modulation/TavEnsemble.h"
#include "dsp/modulation/TavPhaserBT.h"
#include "dsp/modulation/TavTremolo.h"

namespace MV::DSP::Test {
namespace {

using E = TavEnsemble;
// The helpers deduce the effect type from the setter pointer, and Toggle also deduces the setter's
// argument type, so it serves bool and int setters alike. The place in the list is the index that
// SetParameter takes: the two toggles are 9 and 10. The constant is there so that its initialiser
// registers the row.
const bool ensemble = RegisterEffect(
    SetterRowOf<E>("TavEnsemble",
                   {Knob(&E::setParamChorusIntens), Knob(&E::setParamVibratoRate), Knob(&E::setParamVibratoDepth),
                    Knob(&E::setParamDelay), Knob(&E::setParamBass), Knob(&E::setParamMid), Knob(&E::setParamTreble),
                    Knob(&E::setParamVolume), Knob(&E::setParamMix), Toggle(&E::setParamMode),
                    Toggle(&E::setParamTempoSync), Knob(&E::setParamStereo)},
                   true));

using F = FlangerTC;
// Choice rounds to the nearest step, so setMode gets 0 below x = 0.25, 1 from 0.25 and 2 from
// 0.75.
const bool flanger =
    RegisterEffect(SetterRowOf<F>("FlangerTC",
                                  {Knob(&F::setLFORate), Choice(&F::setSync, 0, 1), Knob(&F::setWidth),
                                   Knob(&F::setIntensity), Choice(&F::setMode, 0, 2), Choice(&F::setStereo, 0, 1)},
                                  true));

using R = RididoRurodiza;
// The switches part ways at exactly one half: Choice(0, 1) computes int(0.5 + 0.5) = 1, so sync is
// on there, while Toggle needs more than 0.5 and leaves static and invert off.
const bool stereoFlanger = RegisterEffect(SetterRowOf<R>(
    "RididoRurodiza",
    {Knob(&R::setParamRate), Choice(&R::setParamSync, 0, 1), Knob(&R::setParamRotate), Knob(&R::setParamDepth),
     Toggle(&R::setParamStatic), Knob(&R::setParamColor), Toggle(&R::setParamInvert), Knob(&R::setParamDryWet)},
    true));

using P = PhaserMXR;
// The stage limits come from the class, so the row follows them if they change: x = 0 gives
// kMinStages and x = 1 gives kMaxStages.
const bool jfetPhaser = RegisterEffect(
    SetterRowOf<P>("PhaserMXR",
                   {Knob(&P::setParamRate), Toggle(&P::setParamSync), Knob(&P::setParamRotate), Knob(&P::setParamDepth),
                    Knob(&P::setParamFrequency), Knob(&P::setParamColor), Knob(&P::setParamDryWet),
                    Toggle(&P::setParamInvert), Choice(&P::setParamStages, P::kMinStages, P::kMaxStages)},
                   true));

using B = TavPhaserBT;
// The notch count is 1 + int(4x + 0.5): x = 0 gives 1, x = 0.5 gives 3 and x = 1 gives 5.
const bool notchPhaser = RegisterEffect(
    SetterRowOf<B>("TavPhaserBT",
                   {Knob(&B::setParamRate), Knob(&B::setParamFreq1), Knob(&B::setParamFreq2), Toggle(&B::setParamColor),
                    Toggle(&B::setParamInvert), Knob(&B::setParamDryWet), Knob(&B::setColorStrength),
                    Knob(&B::setRotate), Choice(&B::setParamNotches, 1, 5), Choice(&B::setSync, 0, 1)},
                   true));

using T = TavTremolo;
// Rate and tempo sync are separate parameters, 0 and 1, so a test can move the rate with sync on
// or off.
const bool tremolo = RegisterEffect(
    SetterRowOf<T>("TavTremolo",
                   {Knob(&T::setParamRate), Toggle(&T::setParamTempoSync), Knob(&T::setParamWidth),
                    Knob(&T::setParamUp), Knob(&T::setParamDown), Knob(&T::setParamIntens), Toggle(&T::setParamStereo)},
                   true));

using O = Rotator;
// The slow and fast speeds have parameters of their own, 1 to 4, beside the slow/fast switch at 0.
// The alias O also occurs in Pitch.cpp for another effect; both are local to their files.
const bool rotary = RegisterEffect(SetterRowOf<O>(
    "Rotator",
    {Toggle(&O::setParamSlowFast), Knob(&O::setParamTrblSlow), Knob(&O::setParamTrblFast), Knob(&O::setParamBassSlow),
     Knob(&O::setParamBassFast), Knob(&O::setParamTrblAccel), Knob(&O::setParamBassAccel), Knob(&O::setParamTrblSpread),
     Knob(&O::setParamBassSpread), Knob(&O::setParamBalance), Knob(&O::setParamPan), Knob(&O::setParamDistance),
     Knob(&O::setParamWet), Toggle(&O::setParamCabinetTone)},
    true));

using G = RingModulator;
// The toggles sit at 1, 3 and 6, between the knobs. Inserting a setter shifts the index of those
// after it.
const bool ring =
    RegisterEffect(SetterRowOf<G>("RingModulator",
                                  {Knob(&G::setParamFreq), Toggle(&G::setParamMode), Knob(&G::setParamLFOAmount),
                                   Toggle(&G::setParamWaveform), Knob(&G::setParamEdge), Knob(&G::setParamLFORate),
                                   Toggle(&G::setParamTempoSync), Knob(&G::setParamMix), Knob(&G::setParamFM)},
                                  true));

} // namespace
} // namespace MV::DSP::Test
