// The delays and echoes.

#include "Rows.h"
#include "dsp/delays/DualDelay.h"
#include "dsp/delays/GrainDelay.h"
#include "dsp/delays/MemoryMan.h"
#include "dsp/delays/PsycheDelayic.h"
#include "dsp/delays/QuadDelay.h"
#include "dsp/delays/SpaceTape.h"

namespace MV::DSP::Test {
namespace {

// FunctionRow takes callables that receive the effect and a float; Knob and Switch wrap member
// pointers into that form. Left and right have separate setters for time, pre-delay, feedback and
// level, so both of each pair must be listed for the two sides to be driven apart. The main delay
// and the pre-delay likewise have a sync switch each.
const bool dual = RegisterEffect(FunctionRow<DualDelay>(
    "DualDelay",
    {Knob<DualDelay>(&DualDelay::setParamTimeLeft), Knob<DualDelay>(&DualDelay::setParamTimeRight),
     Knob<DualDelay>(&DualDelay::setParamPreDelayLeft), Knob<DualDelay>(&DualDelay::setParamPreDelayRight),
     Knob<DualDelay>(&DualDelay::setParamFeedbackLeft), Knob<DualDelay>(&DualDelay::setParamFeedbackRight),
     Knob<DualDelay>(&DualDelay::setParamCrossFeedback), Knob<DualDelay>(&DualDelay::setParamLevelLeft),
     Knob<DualDelay>(&DualDelay::setParamLevelRight), Knob<DualDelay>(&DualDelay::setParamWidth),
     Knob<DualDelay>(&DualDelay::setParamMix), Switch<DualDelay>(&DualDelay::setParamSync),
     Switch<DualDelay>(&DualDelay::setParamPreSync), Switch<DualDelay>(&DualDelay::setParamInputMute)},
    true));

// Eight knobs come first and four switches after them. setParamTempoSync and setParamDelaySync are
// two different setters despite their similar names, so neither entry is a duplicate that could be
// dropped.
const bool quad = RegisterEffect(FunctionRow<QuadDelay>(
    "QuadDelay",
    {Knob<QuadDelay>(&QuadDelay::setParamDelayTime), Knob<QuadDelay>(&QuadDelay::setParamDiffusion),
     Knob<QuadDelay>(&QuadDelay::setParamModRate), Knob<QuadDelay>(&QuadDelay::setParamModDepth),
     Knob<QuadDelay>(&QuadDelay::setParamLpf), Knob<QuadDelay>(&QuadDelay::setParamBass),
     Knob<QuadDelay>(&QuadDelay::setParamFeedback), Knob<QuadDelay>(&QuadDelay::setParamWet),
     Switch<QuadDelay>(&QuadDelay::setParamTempoSync), Switch<QuadDelay>(&QuadDelay::setParamDelaySync),
     Switch<QuadDelay>(&QuadDelay::setParamInvert), Switch<QuadDelay>(&QuadDelay::setParamInputMute)},
    true));

using Psyche = PsycheDelayic;
// The alias only shortens the entries; the registered name stays the full class name. Detune and
// reverse each have a stereo switch beside the main control, and the stereo delay is a knob of its
// own, so the row can set the two channels apart in time, pitch and direction.
const bool psyche = RegisterEffect(
    FunctionRow<Psyche>("PsycheDelayic",
                        {Knob<Psyche>(&Psyche::setParamDelay), Knob<Psyche>(&Psyche::setParamStereoDelay),
                         Knob<Psyche>(&Psyche::setParamPitch), Knob<Psyche>(&Psyche::setParamDetune),
                         Knob<Psyche>(&Psyche::setParamWet), Knob<Psyche>(&Psyche::setParamFeedback),
                         Knob<Psyche>(&Psyche::setParamCross), Switch<Psyche>(&Psyche::setParamTempoSync),
                         Switch<Psyche>(&Psyche::setParamStereoDetune), Switch<Psyche>(&Psyche::setParamReverse),
                         Switch<Psyche>(&Psyche::setParamStereoReverse), Switch<Psyche>(&Psyche::setParamInputMute)},
                        true));

// The two head selectors take an int, so they get lambdas in place of Knob or Switch. The cast
// truncates: 0.25 gives 1, 0.99 gives 3, and 4 is reached only at exactly 1, so a sweep that stops
// short of 1 misses the last position. The lambdas capture nothing and are handed the effect on
// each call, so they are not tied to one instance.
const bool tape =
    RegisterEffect(FunctionRow<SpaceTape>("SpaceTape",
                                          {Knob<SpaceTape>(&SpaceTape::setParamSpeed),
                                           Knob<SpaceTape>(&SpaceTape::setParamNoise),
                                           Knob<SpaceTape>(&SpaceTape::setParamWarble),
                                           Knob<SpaceTape>(&SpaceTape::setParamAcceleration),
                                           Knob<SpaceTape>(&SpaceTape::setParamTapeTreble),
                                           Knob<SpaceTape>(&SpaceTape::setParamTapeBass),
                                           Knob<SpaceTape>(&SpaceTape::setParamDropouts),
                                           Knob<SpaceTape>(&SpaceTape::setParamRevTime),
                                           Knob<SpaceTape>(&SpaceTape::setParamSprLen),
                                           Knob<SpaceTape>(&SpaceTape::setParamFeedback),
                                           Knob<SpaceTape>(&SpaceTape::setParamEcho),
                                           Knob<SpaceTape>(&SpaceTape::setParamReverb),
                                           Knob<SpaceTape>(&SpaceTape::setParamHeadroom),
                                           Knob<SpaceTape>(&SpaceTape::setParamHeadMix),
                                           Knob<SpaceTape>(&SpaceTape::setParamStereo),
                                           Knob<SpaceTape>(&SpaceTape::setParamTreble),
                                           Knob<SpaceTape>(&SpaceTape::setParamBass),
                                           Switch<SpaceTape>(&SpaceTape::setParamSync),
                                           Switch<SpaceTape>(&SpaceTape::setParamInMute),
                                           Switch<SpaceTape>(&SpaceTape::setParamDryMute),
                                           [](SpaceTape& t, float x) { t.setParamHead1(static_cast<int>(x * 4.0f)); },
                                           [](SpaceTape& t, float x) { t.setParamHead2(static_cast<int>(x * 4.0f)); }},
                                          true));

// Chorus and vibrato have a rate each but share one intensity, and setParamChorVib is a switch.
// Both rates are listed so that the row has a rate to move in either position of that switch. The
// delay and the modulation also have separate sync switches.
const bool memory = RegisterEffect(FunctionRow<MemoryMan>(
    "MemoryMan",
    {Knob<MemoryMan>(&MemoryMan::setParamDelayTime), Knob<MemoryMan>(&MemoryMan::setParamChorusRate),
     Knob<MemoryMan>(&MemoryMan::setParamVibratoRate), Knob<MemoryMan>(&MemoryMan::setParamChorVibIntens),
     Knob<MemoryMan>(&MemoryMan::setParamLevel), Knob<MemoryMan>(&MemoryMan::setParamDryWet),
     Knob<MemoryMan>(&MemoryMan::setParamFeedback), Knob<MemoryMan>(&MemoryMan::setParamBandwidth),
     Knob<MemoryMan>(&MemoryMan::setParamBass), Knob<MemoryMan>(&MemoryMan::setParamAcceleration),
     Switch<MemoryMan>(&MemoryMan::setParamSyncDelay), Switch<MemoryMan>(&MemoryMan::setParamSyncLfo),
     Switch<MemoryMan>(&MemoryMan::setParamChorVib), Switch<MemoryMan>(&MemoryMan::setParamInMute)},
    true));

// Twelve knobs, then four switches. Pitch has a coarse and a fine control, listed separately so
// that each can be moved alone. Freeze and input mute are both ordinary entries here, so whatever
// sets the parameters of this row can turn them on together with any setting of the mix; keep that
// in mind when judging a quiet or unchanging output.
const bool grain = RegisterEffect(FunctionRow<GrainDelay>(
    "GrainDelay",
    {Knob<GrainDelay>(&GrainDelay::setParamPitch), Knob<GrainDelay>(&GrainDelay::setParamFineTune),
     Knob<GrainDelay>(&GrainDelay::setParamSize), Knob<GrainDelay>(&GrainDelay::setParamJitter),
     Knob<GrainDelay>(&GrainDelay::setParamSpace), Knob<GrainDelay>(&GrainDelay::setParamDensity),
     Knob<GrainDelay>(&GrainDelay::setParamModulation), Knob<GrainDelay>(&GrainDelay::setParamStereo),
     Knob<GrainDelay>(&GrainDelay::setParamMix), Knob<GrainDelay>(&GrainDelay::setParamLoCut),
     Knob<GrainDelay>(&GrainDelay::setParamHiCut), Knob<GrainDelay>(&GrainDelay::setParamDrive),
     Switch<GrainDelay>(&GrainDelay::setParamSync), Switch<GrainDelay>(&GrainDelay::setParamReverse),
     Switch<GrainDelay>(&GrainDelay::setParamFreeze), Switch<GrainDelay>(&GrainDelay::setParamInputMute)},
    true));

} // namespace
} // namespace MV::DSP::Test
