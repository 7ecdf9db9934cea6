#pragma once
// The sustaining fuzz pedal as a rack component: stereo capable, with a power switch, five knobs and a two-state
// lamp.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/BigFuzzPsi.h"

namespace MV::TAV::COMP {

// The normal view is the pedal's three knobs; the big one adds the bass and treble and the stereo switch. The lamp
// shows on none of them.
inline constexpr ViewBinding kBigFuzzPsiMidBindings[] = {
    {8, u"Volume"},
    {7, u"Sustain"},
    {10, u"Tone"},
};
inline constexpr ViewBinding kBigFuzzPsiBigBindings[] = {
    {8, u"Volume"}, {7, u"Sustain"}, {10, u"Tone"}, {17, u"Bass"}, {14, u"Treble"}, {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kBigFuzzPsiMidView{kBigFuzzPsiMidBindings, 45, 9};
inline constexpr ViewRow kBigFuzzPsiBigView{kBigFuzzPsiBigBindings, 45, 9};
using BigFuzzPsiSmallUI = BareView;
using BigFuzzPsiMidUI = TableView<kBigFuzzPsiMidView>;
using BigFuzzPsiBigUI = TableView<kBigFuzzPsiBigView>;
inline constexpr ComponentViews kBigFuzzPsiViews{
    .small = &MakeView<BigFuzzPsiSmallUI>, .mid = &MakeView<BigFuzzPsiMidUI>, .big = &MakeView<BigFuzzPsiBigUI>};

inline constexpr ComponentTypeRow kBigFuzzPsiType{.typeId = 43000,
                                                  .displayName = u"Big Fuzz",
                                                  .category = u"Distortion",
                                                  .cidFileName = u"Big Fuzz.cid",
                                                  .pictureId = 640,
                                                  .largePictureId = 629,
                                                  .smallForm = 190,
                                                  .midForm = 189,
                                                  .bigForm = 138,
                                                  .views = &kBigFuzzPsiViews};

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
