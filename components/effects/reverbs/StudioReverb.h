#pragma once
// The room reverb as a rack component: a plain unit with wet level, pre-delay, room size, brightness, treble, a
// stereo width and an input mute. It starts wide, bright and without pre-delay.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/reverbs/TavFreeverb.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kStudioReverbType{.typeId = 33000,
                                                    .displayName = u"Studio Reverb",
                                                    .category = u"Reverb & Delay",
                                                    .cidFileName = u"Studio Reverb.cid",
                                                    .pictureId = 696,
                                                    .largePictureId = 697,
                                                    .smallForm = 236,
                                                    .midForm = 103,
                                                    .bigForm = 238};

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
