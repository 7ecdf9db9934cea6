#pragma once
// The sustaining fuzz pedal as a rack component: stereo capable, with a power switch, five knobs and a two-state
// lamp.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/BigFuzzPsi.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kBigFuzzPsiType{.typeId = 43000,
                                                  .displayName = u"Big Fuzz",
                                                  .category = u"Distortion",
                                                  .cidFileName = u"Big Fuzz.cid",
                                                  .pictureId = 640,
                                                  .largePictureId = 629,
                                                  .smallForm = 190,
                                                  .midForm = 189,
                                                  .bigForm = 138};

inline constexpr ParameterRow<DSP::BigFuzzPsi> kBigFuzzPsiParameters[] = {
    knob(u"Volume", u"V", &DSP::BigFuzzPsi::setParamVolume), knob(u"Sustain", u"S", &DSP::BigFuzzPsi::setParamSustain),
    knob(u"Tone", u"T", &DSP::BigFuzzPsi::setParamTone),     lamp(u"Lamp", u"L", &DSP::BigFuzzPsi::getLamp).TwoState(),
    knob(u"Bass", u"B", &DSP::BigFuzzPsi::setParamBass),     knob(u"Treble", u"R", &DSP::BigFuzzPsi::setParamTreble),
};

class BigFuzzPsiAU final : public EffectAudioStereo<DSP::BigFuzzPsi, kBigFuzzPsiParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(4, 11, 16, 10, 21);
    }
};

class BigFuzzPsi final : public TypedComponent<kBigFuzzPsiType, BigFuzzPsiAU> {};

} // namespace MV::TAV::COMP
