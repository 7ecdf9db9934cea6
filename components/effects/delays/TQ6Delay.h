#pragma once
// The modulated four-tap delay as a rack component: a plain unit with delay time, wet, feedback, diffusion, a tone
// section, modulation, tap tempo, an inverting switch and an input mute. The delay time reads back from the
// effect, so a tapped time shows on the knob and goes into the stored state.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/delays/DelayTexts.h"
#include "components/effects/delays/DelayViews.h"
#include "components/effects/delays/TapButton.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/delays/QuadDelay.h"

namespace MV::TAV::COMP {

// A studio rack unit: the delay time behind glass with tap and the input mute beside it, then time, wet, feedback
// and the modulation. The big view adds the tone, the diffusion and the sync and invert switches.
inline constexpr ViewBinding kTQ6DelayMidBindings[] = {
    {37, u"Delay Time"},
    {12, u"Wet"},
    {26, u"Feedback"},
    {35, u"Modulation Rate"},
    {52, u"Modulation Depth"},
    {3, u"Time Tap", Binding::Switch},
    {117, u"Input Mute", Binding::Switch},
};
inline constexpr ViewBinding kTQ6DelayBigBindings[] = {
    {37, u"Delay Time"},
    {12, u"Wet"},
    {19, u"Feedback"},
    {14, u"Diffusion"},
    {17, u"Bass"},
    {15, u"Treble"},
    {35, u"Modulation Rate"},
    {52, u"Modulation Depth"},
    {49, u"Tempo Sync", Binding::Switch},
    {47, u"Invert", Binding::Switch},
    {48, u"Delay Sync", Binding::Switch},
    {3, u"Time Tap", Binding::Switch},
    {117, u"Input Mute", Binding::Switch},
};
inline constexpr std::int32_t kTQ6DelayMuteControl = 117;
inline constexpr TimeWindow kTQ6DelayWindows[] = {{60, u"Delay Time", u"Tempo Sync"}};
inline constexpr ViewRow kTQ6DelayMidView{kTQ6DelayMidBindings, 23, 21};
inline constexpr ViewRow kTQ6DelayBigView{kTQ6DelayBigBindings, 34, 33};
using TQ6DelaySmallUI = BareView;
using TQ6DelayMidUI = DelayView<kTQ6DelayMidView, kTQ6DelayWindows, kTQ6DelayMuteControl>;
using TQ6DelayBigUI = DelayView<kTQ6DelayBigView, kTQ6DelayWindows, kTQ6DelayMuteControl>;
inline constexpr ComponentViews kTQ6DelayViews{
    .small = &MakeView<TQ6DelaySmallUI>, .mid = &MakeView<TQ6DelayMidUI>, .big = &MakeView<TQ6DelayBigUI>};

inline constexpr ComponentTypeRow kTQ6DelayType{.typeId = 23000,
                                                .displayName = u"Quad Delay",
                                                .category = u"Reverb & Delay",
                                                .cidFileName = u"Quad Delay.cid",
                                                .pictureId = 493,
                                                .largePictureId = 513,
                                                .smallForm = 149,
                                                .midForm = 148,
                                                .bigForm = 177,
                                                .views = &kTQ6DelayViews};

// The input mute's stamp: it came a release after the others, which carry none.
inline constexpr std::int32_t kTQ6DelayMuteStamp = 503021649;

// "Treble" and "Bass" keep the keys they were first stored under.
inline constexpr ParameterRow<DSP::QuadDelay> kTQ6DelayParameters[] = {
    toggle(u"Tempo Sync", u"TS", &DSP::QuadDelay::setParamTempoSync).TwoState(),
    toggle(u"Delay Sync", u"DS", &DSP::QuadDelay::setParamDelaySync).TwoState(),
    knob(u"Delay Time", u"T", &DSP::QuadDelay::setParamDelayTime, QuadDelayTimeText)
        .ReadBack(&DSP::QuadDelay::getParamDelayTime),
    knob(u"Wet", u"W", &DSP::QuadDelay::setParamWet, PercentText),
    knob(u"Feedback", u"F", &DSP::QuadDelay::setParamFeedback, PercentText).Default(0.0f),
    knob(u"Diffusion", u"D", &DSP::QuadDelay::setParamDiffusion).Default(0.0f),
    toggle(u"Invert", u"Inv", &DSP::QuadDelay::setParamInvert).TwoState(),
    knob(u"Treble", u"HP", &DSP::QuadDelay::setParamLpf, QuadDelayTrebleText),
    knob(u"Bass", u"LP", &DSP::QuadDelay::setParamBass, QuadDelayBassText),
    knob(u"Modulation Rate", u"MRt", &DSP::QuadDelay::setParamModRate, QuadDelayModRateText),
    knob(u"Modulation Depth", u"MDt", &DSP::QuadDelay::setParamModDepth).Default(0.0f),
    tapButton(u"Time Tap", u"TTap", &DSP::QuadDelay::onTap),
    toggle(u"Input Mute", u"iM", &DSP::QuadDelay::setParamInputMute).TwoState(),
};

class TQ6DelayAU final : public EffectAudio<DSP::QuadDelay, kTQ6DelayParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        FindParameterById(u"iM")->SetVersionStamp(kTQ6DelayMuteStamp);
    }
};

class TQ6Delay final : public TypedComponent<kTQ6DelayType, TQ6DelayAU> {};

} // namespace MV::TAV::COMP
