#pragma once
// The reversing, detuning delay as a rack component: a plain unit with a main side and a stereo side whose time,
// reverse and detune may differ, pitch shift, feedback and cross feedback, tap tempo and an input mute. The delay
// time reads back from the effect, so a tapped time shows on the knob and goes into the stored state.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/delays/DelayTexts.h"
#include "components/effects/delays/DelayViews.h"
#include "components/effects/delays/TapButton.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/delays/PsycheDelayic.h"

namespace MV::TAV::COMP {

// A pedal: wet, time, detune and feedback, the time in a small window beside tap, reverse and the input mute. The
// big view adds the stereo side (its time, reverse and detune), the cross feedback, the pitch and the sync switch.
inline constexpr ViewBinding kPsycheDelayicMidBindings[] = {
    {21, u"Wet"},
    {26, u"Delay Time"},
    {31, u"Detune"},
    {87, u"Feedback"},
    {79, u"Reverse", Binding::Switch},
    {88, u"Time Tap", Binding::Switch},
    {93, u"Input Mute", Binding::Switch},
};
inline constexpr ViewBinding kPsycheDelayicBigBindings[] = {
    {21, u"Wet"},
    {26, u"Delay Time"},
    {31, u"Detune"},
    {87, u"Feedback"},
    {42, u"Stereo Time"},
    {43, u"Cross Feedback"},
    {44, u"Pitch"},
    {79, u"Reverse", Binding::Switch},
    {88, u"Time Tap", Binding::Switch},
    {89, u"Stereo Reverse", Binding::Switch},
    {90, u"Stereo Detune", Binding::Switch},
    {91, u"Sync", Binding::Switch},
    {93, u"Input Mute", Binding::Switch},
};
inline constexpr std::int32_t kPsycheDelayicMuteControl = 93;
inline constexpr TimeWindow kPsycheDelayicWindows[] = {{60, u"Delay Time", u"Sync"}};
inline constexpr ViewRow kPsycheDelayicMidView{kPsycheDelayicMidBindings, 32, 5};
inline constexpr ViewRow kPsycheDelayicBigView{kPsycheDelayicBigBindings, 39, 5};
using PsycheDelayicSmallUI = BareView;
using PsycheDelayicMidUI = DelayView<kPsycheDelayicMidView, kPsycheDelayicWindows, kPsycheDelayicMuteControl>;
using PsycheDelayicBigUI = DelayView<kPsycheDelayicBigView, kPsycheDelayicWindows, kPsycheDelayicMuteControl>;
inline constexpr ComponentViews kPsycheDelayicViews{.small = &MakeView<PsycheDelayicSmallUI>,
                                                    .mid = &MakeView<PsycheDelayicMidUI>,
                                                    .big = &MakeView<PsycheDelayicBigUI>};

inline constexpr ComponentTypeRow kPsycheDelayicType{.typeId = 36000,
                                                     .displayName = u"PsycheDelay",
                                                     .category = u"Reverb & Delay",
                                                     .cidFileName = u"Psyche Delayic.cid",
                                                     .pictureId = 776,
                                                     .largePictureId = 781,
                                                     .smallForm = 305,
                                                     .midForm = 304,
                                                     .bigForm = 299,
                                                     .views = &kPsycheDelayicViews};

inline constexpr std::int32_t kPsycheDelayicMuteStamp = 508121140;

using PsycheData = DSP::PsycheDelayic;
inline constexpr ParameterRow<PsycheData> kPsycheDelayicParameters[] = {
    toggle(u"Sync", u"Snc", &PsycheData::setParamTempoSync).TwoState(),
    knob(u"Wet", u"D", &PsycheData::setParamWet, DelayMixText),
    knob(u"Delay Time", u"T", &PsycheData::setParamDelay, PsycheDelayTimeText).ReadBack(&PsycheData::getParamDelay),
    toggle(u"Reverse", u"Rvs", &PsycheData::setParamReverse).TwoState(),
    knob(u"Detune", u"Dt", &PsycheData::setParamDetune, PsycheDelayDetuneText),
    knob(u"Feedback", u"F", &PsycheData::setParamFeedback, PercentText).Default(0.0f),
    tapButton(u"Time Tap", u"TTap", &PsycheData::onTap),
    knob(u"Stereo Time", u"StT", &PsycheData::setParamStereoDelay, PsycheDelayStereoTimeText).Default(0.0f),
    toggle(u"Stereo Reverse", u"StRv", &PsycheData::setParamStereoReverse).TwoState(),
    toggle(u"Stereo Detune", u"StDt", &PsycheData::setParamStereoDetune).TwoState(),
    knob(u"Cross Feedback", u"Cr", &PsycheData::setParamCross, PercentText).Default(0.0f),
    knob(u"Pitch", u"P", &PsycheData::setParamPitch, PsycheDelayPitchText),
    toggle(u"Input Mute", u"iM", &PsycheData::setParamInputMute).TwoState(),
};

class PsycheDelayicAU final : public EffectAudio<PsycheData, kPsycheDelayicParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        FindParameterById(u"iM")->SetVersionStamp(kPsycheDelayicMuteStamp);
    }
};

class PsycheDelayic final : public TypedComponent<kPsycheDelayicType, PsycheDelayicAU> {};

} // namespace MV::TAV::COMP
