#pragma once
// The two-transistor fuzz pedal as a rack component: stereo capable, with a power switch, four knobs and a
// two-state lamp.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/FuzzAce.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kFuzzAceType{.typeId = 41000,
                                               .displayName = u"Fuzz",
                                               .category = u"Distortion",
                                               .cidFileName = u"Fuzz.cid",
                                               .pictureId = 795,
                                               .largePictureId = 629,
                                               .smallForm = 56,
                                               .midForm = 187,
                                               .bigForm = 188};

inline constexpr ParameterRow<DSP::FuzzAce> kFuzzAceParameters[] = {
    knob(u"Volume", u"V", &DSP::FuzzAce::setParamVolume),
    knob(u"Fuzz", u"F", &DSP::FuzzAce::setParamFuzz),
    knob(u"Bass", u"B", &DSP::FuzzAce::setParamBass),
    knob(u"Treble", u"T", &DSP::FuzzAce::setParamTreble),
    lamp(u"Lamp", u"L", &DSP::FuzzAce::displayDriveLamp).TwoState(),
};

class FuzzAceAU final : public EffectAudioStereo<DSP::FuzzAce, kFuzzAceParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(4, 11, 16, 10, 18);
    }
};

class FuzzAce final : public TypedComponent<kFuzzAceType, FuzzAceAU> {};

} // namespace MV::TAV::COMP
