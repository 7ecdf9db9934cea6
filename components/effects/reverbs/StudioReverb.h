#pragma once
// The room reverb as a rack component: a plain unit with wet level, pre-delay, room size, brightness, treble, a
// stereo width and an input mute. It starts wide, bright and without pre-delay.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/reverbs/ReverbViews.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/reverbs/TavFreeverb.h"

namespace MV::TAV::COMP {

// The normal view shows the room; the big one adds the treble and the stereo width.
inline constexpr ViewBinding kStudioReverbMidBindings[] = {
    {31, u"Pre-Delay"}, {16, u"Bright"}, {15, u"Wet"}, {13, u"Room Size"}, {117, u"Input Mute", Binding::Switch},
};
inline constexpr ViewBinding kStudioReverbBigBindings[] = {
    {31, u"Pre-Delay"},
    {15, u"Wet"},
    {13, u"Room Size"},
    {16, u"Bright"},
    {14, u"Treble"},
    {30, u"Stereo"},
    {117, u"Input Mute", Binding::Switch},
};
inline constexpr ViewRow kStudioReverbMidView{kStudioReverbMidBindings, 23, 21};
inline constexpr ViewRow kStudioReverbBigView{kStudioReverbBigBindings, 23, 21};
using StudioReverbSmallUI = BareView;
using StudioReverbMidUI = InputMuteView<kStudioReverbMidView>;
using StudioReverbBigUI = InputMuteView<kStudioReverbBigView>;
inline constexpr ComponentViews kStudioReverbViews{
    .small = &MakeView<StudioReverbSmallUI>, .mid = &MakeView<StudioReverbMidUI>, .big = &MakeView<StudioReverbBigUI>};

inline constexpr ComponentTypeRow kStudioReverbType{.typeId = 33000,
                                                    .displayName = u"Studio Reverb",
                                                    .category = u"Reverb & Delay",
                                                    .cidFileName = u"Studio Reverb.cid",
                                                    .pictureId = 696,
                                                    .largePictureId = 697,
                                                    .smallForm = 236,
                                                    .midForm = 103,
                                                    .bigForm = 238,
                                                    .views = &kStudioReverbViews};

inline constexpr char16_t kPreDelayFormat[] = u"%3.0f ms";
inline constexpr std::int32_t kStudioReverbMuteStamp = 503021650;

// Pre-delay 0 .. 186 ms. "Stereo" is the width of the reverb, not a stereo switch.
inline constexpr ParameterRow<DSP::TavFreeverb> kStudioReverbParameters[] = {
    knob(u"Wet", u"Wet", &DSP::TavFreeverb::setWet, PercentText),
    knob(u"Pre-Delay", u"Tm", &DSP::TavFreeverb::setPreDelay, LinearText<kPreDelayFormat, 186.0f, 0.0f>).Default(0.0f),
    knob(u"Room Size", u"Sz", &DSP::TavFreeverb::setRoomSize),
    knob(u"Bright", u"H", &DSP::TavFreeverb::setDamping),
    knob(u"Treble", u"L", &DSP::TavFreeverb::setLowPassFilter).Default(1.0f),
    knob(u"Stereo", u"Chr", &DSP::TavFreeverb::setStereoSens, PercentText).Default(1.0f),
    toggle(u"Input Mute", u"iM", &DSP::TavFreeverb::setParamInputMute).TwoState(),
};

class StudioReverbAU final : public EffectAudio<DSP::TavFreeverb, kStudioReverbParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        FindParameterById(u"iM")->SetVersionStamp(kStudioReverbMuteStamp);
    }
};

class StudioReverb final : public TypedComponent<kStudioReverbType, StudioReverbAU> {};

} // namespace MV::TAV::COMP
