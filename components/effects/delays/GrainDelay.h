#pragma once
// The granular delay as a rack component: a plain unit with grain pitch, size, jitter, reverse, freeze, space,
// density, modulation, stereo spread, drive, cut filters, mix and a mute. The grain size reads back from the
// effect.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/delays/DelayTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/delays/GrainDelay.h"

namespace MV::TAV::COMP {

// A granular box: the grain's pitch, size, space, density and the mix on top, its fine tune, modulation, drive and
// cut filters below, freeze, reverse and mute beside them. The big view adds jitter, stereo spread and sync.
inline constexpr ViewBinding kGrainDelayMidBindings[] = {
    {8, u"Pitch"},
    {10, u"Size"},
    {13, u"Space"},
    {15, u"Density"},
    {21, u"Mix"},
    {14, u"FineTune"},
    {16, u"Modulation"},
    {17, u"Drive"},
    {18, u"LoCut"},
    {19, u"HiCut"},
    {3, u"Reverse", Binding::Switch},
    {5, u"Freeze", Binding::Switch},
    {7, u"Mute", Binding::Switch},
};
inline constexpr ViewBinding kGrainDelayBigBindings[] = {
    {8, u"Pitch"},
    {10, u"Size"},
    {13, u"Space"},
    {15, u"Density"},
    {21, u"Mix"},
    {14, u"FineTune"},
    {23, u"Stereo"},
    {12, u"Jitter"},
    {16, u"Modulation"},
    {17, u"Drive"},
    {18, u"LoCut"},
    {19, u"HiCut"},
    {3, u"Reverse", Binding::Switch},
    {5, u"Freeze", Binding::Switch},
    {6, u"Sync", Binding::Switch},
    {7, u"Mute", Binding::Switch},
};
inline constexpr ViewRow kGrainDelayMidView{kGrainDelayMidBindings, 40, 20};
inline constexpr ViewRow kGrainDelayBigView{kGrainDelayBigBindings, 40, 20};
using GrainDelaySmallUI = BareView;
using GrainDelayMidUI = TableView<kGrainDelayMidView>;
using GrainDelayBigUI = TableView<kGrainDelayBigView>;
inline constexpr ComponentViews kGrainDelayViews{
    .small = &MakeView<GrainDelaySmallUI>, .mid = &MakeView<GrainDelayMidUI>, .big = &MakeView<GrainDelayBigUI>};

inline constexpr ComponentTypeRow kGrainDelayType{.typeId = 94000,
                                                  .displayName = u"Grain Delay",
                                                  .category = u"Reverb & Delay",
                                                  .cidFileName = u"Grain Delay.cid",
                                                  .pictureId = 1511,
                                                  .largePictureId = 1513,
                                                  .smallForm = 576,
                                                  .midForm = 575,
                                                  .bigForm = 570,
                                                  .views = &kGrainDelayViews};

inline constexpr char16_t kGrainPitchFormat[] = u"%2.0f";
inline constexpr char16_t kFineTuneFormat[] = u"%3.0f ct";
inline constexpr char16_t kSpaceFormat[] = u"%3.0f %%";
inline constexpr char16_t kLowCutFormat[] = u"%3.0f Hz";
inline constexpr char16_t kHighCutFormat[] = u"%5.0f Hz";

// Pitch -48 .. +48 semitones, fine tune -100 .. +100 cents, space 0 .. 200 %, low cut 0 .. 500 Hz, high cut
// 500 .. 20000 Hz. "Sync", "Freeze" and "Mute" are plain switches: a controller moves them as it moves a knob.
inline constexpr ParameterRow<DSP::GrainDelay> kGrainDelayParameters[] = {
    toggle(u"Sync", u"Y", &DSP::GrainDelay::setParamSync),
    knob(u"Pitch", u"P", &DSP::GrainDelay::setParamPitch, LinearText<kGrainPitchFormat, 96.0f, -48.0f>),
    knob(u"FineTune", u"N", &DSP::GrainDelay::setParamFineTune, LinearText<kFineTuneFormat, 200.0f, -100.0f>),
    knob(u"Size", u"S", &DSP::GrainDelay::setParamSize, GrainDelaySizeText).ReadBack(&DSP::GrainDelay::getParamSize),
    knob(u"Jitter", u"J", &DSP::GrainDelay::setParamJitter, PercentText),
    toggle(u"Reverse", u"R", &DSP::GrainDelay::setParamReverse).TwoState(),
    toggle(u"Freeze", u"F", &DSP::GrainDelay::setParamFreeze),
    knob(u"Space", u"A", &DSP::GrainDelay::setParamSpace, LinearText<kSpaceFormat, 200.0f, 0.0f>),
    knob(u"Density", u"D", &DSP::GrainDelay::setParamDensity, PercentText),
    knob(u"Modulation", u"M", &DSP::GrainDelay::setParamModulation, PercentText),
    knob(u"Stereo", u"T", &DSP::GrainDelay::setParamStereo, PercentText),
    knob(u"Mix", u"I", &DSP::GrainDelay::setParamMix, PercentText),
    knob(u"LoCut", u"L", &DSP::GrainDelay::setParamLoCut, LinearText<kLowCutFormat, 500.0f, 0.0f>),
    knob(u"HiCut", u"H", &DSP::GrainDelay::setParamHiCut, LinearText<kHighCutFormat, 19500.0f, 500.0f>),
    knob(u"Drive", u"V", &DSP::GrainDelay::setParamDrive, PercentText),
    toggle(u"Mute", u"U", &DSP::GrainDelay::setParamInputMute),
};

class GrainDelayAU final : public EffectAudio<DSP::GrainDelay, kGrainDelayParameters> {};

class GrainDelay final : public TypedComponent<kGrainDelayType, GrainDelayAU> {};

} // namespace MV::TAV::COMP
