#pragma once
// The spring tank as a rack component: a plain unit with reverb time, wet level, spring length, bass, two damping
// controls and an input mute that lets the springs ring on.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/reverbs/ReverbViews.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/reverbs/SpringReverb.h"

namespace MV::TAV::COMP {

// The normal view shows the time, the wet level and the bass; the big one adds the springs' length and damping.
inline constexpr ViewBinding kSpringReverbMidBindings[] = {
    {11, u"Reverb Time"},
    {10, u"Wet"},
    {17, u"Bass"},
    {117, u"Input Mute", Binding::Switch},
};
inline constexpr ViewBinding kSpringReverbBigBindings[] = {
    {11, u"Reverb Time"},
    {10, u"Wet"},
    {52, u"Spring Length"},
    {17, u"Bass"},
    {54, u"Low Damping"},
    {53, u"High Damping"},
    {117, u"Input Mute", Binding::Switch},
};
inline constexpr ViewRow kSpringReverbMidView{kSpringReverbMidBindings, 40, 39};
inline constexpr ViewRow kSpringReverbBigView{kSpringReverbBigBindings, 40, 39};
using SpringReverbSmallUI = BareView;
using SpringReverbMidUI = InputMuteView<kSpringReverbMidView>;
using SpringReverbBigUI = InputMuteView<kSpringReverbBigView>;
inline constexpr ComponentViews kSpringReverbViews{
    .small = &MakeView<SpringReverbSmallUI>, .mid = &MakeView<SpringReverbMidUI>, .big = &MakeView<SpringReverbBigUI>};

inline constexpr ComponentTypeRow kSpringReverbType{.typeId = 27000,
                                                    .displayName = u"Spring Reverb",
                                                    .category = u"Reverb & Delay",
                                                    .cidFileName = u"Spring Reverb.cid",
                                                    .pictureId = 501,
                                                    .largePictureId = 524,
                                                    .smallForm = 168,
                                                    .midForm = 167,
                                                    .bigForm = 180,
                                                    .views = &kSpringReverbViews};

inline constexpr char16_t kReverbSecondsFormat[] = u"%.3g s";

// The input mute's stamp: it came a release after the others, which carry none.
inline constexpr std::int32_t kSpringReverbMuteStamp = 503021651;

// The rows name the tank's setters; the unit runs the tank's two-channel form.
using SpringRows = DSP::SpringTank;
using SpringData = DSP::TAV_SPRINGREVERB_STEREO::SpringReverb;
// Reverb time 0.1 .. 100 s, 10^((60 v - 20) / 20): one second a third of the way up.
inline constexpr ParameterRow<SpringRows> kSpringReverbParameters[] = {
    knob(u"Reverb Time", u"Tm", &SpringRows::setParamReverbTime,
         DecibelLawText<kReverbSecondsFormat, 1.0f, 60.0f, -20.0f>),
    knob(u"Wet", u"Wet", &SpringRows::setParamReverb, PercentText),
    knob(u"Spring Length", u"SpringLength", &SpringRows::setParamSpringLength),
    knob(u"Bass", u"B", &SpringRows::setParamBass),
    knob(u"Low Damping", u"H", &SpringRows::setParamLowDamping),
    knob(u"High Damping", u"L", &SpringRows::setParamHighDamping),
    toggle(u"Input Mute", u"iM", &SpringRows::setParamInputMute).TwoState(),
};

class SpringReverbAU final : public ComponentAudio<SpringData> {
public:
    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        adaptors.CreateAll(*this);
        FindParameterById(u"iM")->SetVersionStamp(kSpringReverbMuteStamp);
    }
    void SetDefaults() override { adaptors.SetDefaults(*this); }

private:
    ParameterTableAdaptors<MonoTarget<SpringRows>, SpringRows, std::size(kSpringReverbParameters)> adaptors{
        kSpringReverbParameters};
};

class SpringReverb final : public TypedComponent<kSpringReverbType, SpringReverbAU> {};

} // namespace MV::TAV::COMP
