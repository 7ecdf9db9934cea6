#pragma once
// The filtered distortion pedal as a rack component: stereo capable, with a power switch, seven knobs and a
// two-state drive lamp.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Cat.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kCatType{.typeId = 42000,
                                           .displayName = u"Cat",
                                           .category = u"Distortion",
                                           .cidFileName = u"Cat.cid",
                                           .pictureId = 639,
                                           .largePictureId = 628,
                                           .smallForm = 77,
                                           .midForm = 130,
                                           .bigForm = 104};

inline constexpr ParameterRow<DSP::Cat> kCatParameters[] = {
    knob(u"Volume", u"V", &DSP::Cat::setParamVolume), knob(u"Distortion", u"D", &DSP::Cat::setParamDistortion),
    knob(u"Filter", u"F", &DSP::Cat::setParamFilter), knob(u"Bass", u"B", &DSP::Cat::setParamBass),
    knob(u"Balls", u"Bl", &DSP::Cat::setParamBalls),  knob(u"Treble", u"T", &DSP::Cat::setParamTreble),
    knob(u"Tone", u"O", &DSP::Cat::setParamTone),     lamp(u"Lamp", u"L", &DSP::Cat::displayDriveLamp).TwoState(),
};

class CatAU final : public EffectAudioStereo<DSP::Cat, kCatParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(4, 11, 16, 10, 20);
    }
};

class Cat final : public TypedComponent<kCatType, CatAU> {};

} // namespace MV::TAV::COMP
