#pragma once
// The solid-state jazz combo: volume, the tone stack with its bright switch, and the ensemble as vibrato or chorus
// with its rate and depth. No valves, so no supply knobs.

#include "components/amps/ChoiceViews.h"
#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/JazzAmp.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the bright switch and puts the effect on
// the rear panel.
inline constexpr ViewBinding kJazzAmpMidBindings[] = {
    {20, u"Volume"}, {21, u"Bass"}, {22, u"Middle"}, {23, u"Treble"}, {24, u"Effect"}, {25, u"Rate"}, {26, u"Depth"},
};
inline constexpr ViewBinding kJazzAmpBigBindings[] = {
    {20, u"Bright", Binding::Switch},
    {21, u"Volume"},
    {22, u"Bass"},
    {23, u"Middle"},
    {24, u"Treble"},
    {50, u"Effect"},
    {51, u"Rate"},
    {52, u"Depth"},
    {65, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kJazzAmpMidView{kJazzAmpMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
inline constexpr ViewRow kJazzAmpBigView{kJazzAmpBigBindings, kAmpLabelControl, kAmpPresetMenuControl};
using JazzAmpSmallUI = BareView;
// The three positions of the selector by their names.
inline constexpr ChoiceMenu kJazzAmpMidChoices[] = {{24, u"Effect", 2}};
inline constexpr ChoiceMenu kJazzAmpBigChoices[] = {{50, u"Effect", 2}};
using JazzAmpMidUI = ChoiceTableView<kJazzAmpMidView, kJazzAmpMidChoices>;
using JazzAmpBigUI = ChoiceTableView<kJazzAmpBigView, kJazzAmpBigChoices>;
inline constexpr ComponentViews kJazzAmpViews{
    .small = &MakeView<JazzAmpSmallUI>, .mid = &MakeView<JazzAmpMidUI>, .big = &MakeView<JazzAmpBigUI>};

inline constexpr ComponentTypeRow kJazzAmpType{.typeId = 49000,
                                               .displayName = u"Jazz Amp",
                                               .category = u"Amps",
                                               .cidFileName = u"JazzAmp.cid",
                                               .pictureId = 864,
                                               .largePictureId = 879,
                                               .smallForm = 337,
                                               .midForm = 336,
                                               .bigForm = 98,
                                               .views = &kJazzAmpViews};

inline constexpr ParameterRow<DSP::JazzAmp> kJazzAmpParameters[] = {
    knob(u"Volume", u"V", &DSP::JazzAmp::setParamVolume),
    knob(u"Bass", u"B", &DSP::JazzAmp::setParamBass),
    knob(u"Middle", u"M", &DSP::JazzAmp::setParamMid),
    knob(u"Treble", u"T", &DSP::JazzAmp::setParamTreble),
    toggle(u"Bright", u"Br", &DSP::JazzAmp::setParamBright).TwoState(),
    selector(u"Effect", u"Fx", &DSP::JazzAmp::setParamVibChorSwitch, 0, 2, JazzEffectText).Default(1.0f),
    knob(u"Rate", u"Rt", &DSP::JazzAmp::setParamRate),
    knob(u"Depth", u"Dpt", &DSP::JazzAmp::setParamDepth),
};

class JazzAmpAU final : public ComponentAudioAmpStereo<DSP::JazzAmp, kJazzAmpParameters> {};

class JazzAmp final : public AmpComponent<kJazzAmpType, JazzAmpAU, 23> {};

} // namespace MV::TAV::COMP
