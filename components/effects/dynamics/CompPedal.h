#pragma once
// The stomp-box compressor as a rack component: a plain unit with volume, sustain, attack, release and threshold.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/CompressorPedal.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kCompPedalType{.typeId = 48000,
                                                 .displayName = u"Stomp Compressor",
                                                 .category = u"Vol",
                                                 .cidFileName = u"CompPedal.cid",
                                                 .pictureId = 863,
                                                 .largePictureId = 882,
                                                 .smallForm = 331,
                                                 .midForm = 330,
                                                 .bigForm = 325};

// 20 log10(2 v): 0 dB at the centre, +6 dB at the top, "-Inf dB" at the bottom.
void CompPedalVolumeText(float normalised, std::u16string& out, const Component* owner);
// The attack and release times are the periods of the note frequencies the detector's time constants follow:
// 1.5 to 100 ms and 0.1 to 20 s.
void CompPedalAttackText(float normalised, std::u16string& out, const Component* owner);
void CompPedalReleaseText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::CompressorPedal> kCompPedalParameters[] = {
    knob(u"Volume", u"V", &DSP::CompressorPedal::setParamVolume, CompPedalVolumeText),
    knob(u"Sustain", u"S", &DSP::CompressorPedal::setParamSustain),
    knob(u"Attack", u"A", &DSP::CompressorPedal::setParamAttack, CompPedalAttackText),
    knob(u"Release", u"R", &DSP::CompressorPedal::setParamRelease, CompPedalReleaseText),
    knob(u"Threshold", u"T", &DSP::CompressorPedal::setParamThreshold, SignedDecibelText<40.0f, -20.0f>),
};

class CompPedalAU final : public EffectAudio<DSP::CompressorPedal, kCompPedalParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        StampParameters(5, 2, 9, 14, 25);
    }
};

class CompPedal final : public TypedComponent<kCompPedalType, CompPedalAU> {};

} // namespace MV::TAV::COMP
