#pragma once
// The two-transistor fuzz pedal as a rack component: stereo capable, with a power switch, four knobs and a
// two-state lamp.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/FuzzAce.h"

namespace MV::TAV::COMP {

// The normal view is the pedal's two knobs and its lamp; the big one adds the bass and treble and the stereo switch.
inline constexpr ViewBinding kFuzzAceMidBindings[] = {
    {8, u"Volume"},
    {10, u"Fuzz"},
    {42, u"Lamp", Binding::Display},
};
inline constexpr ViewBinding kFuzzAceBigBindings[] = {
    {8, u"Volume"}, {10, u"Fuzz"},   {42, u"Lamp", Binding::Display},
    {18, u"Bass"},  {19, u"Treble"}, {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kFuzzAceMidView{kFuzzAceMidBindings, 31, 5};
inline constexpr ViewRow kFuzzAceBigView{kFuzzAceBigBindings, 31, 5};
using FuzzAceSmallUI = BareView;
using FuzzAceMidUI = TableView<kFuzzAceMidView>;
using FuzzAceBigUI = TableView<kFuzzAceBigView>;
inline constexpr ComponentViews kFuzzAceViews{
    .small = &MakeView<FuzzAceSmallUI>, .mid = &MakeView<FuzzAceMidUI>, .big = &MakeView<FuzzAceBigUI>};

inline constexpr ComponentTypeRow kFuzzAceType{.typeId = 41000,
                                               .displayName = u"Fuzz",
                                               .category = u"Distortion",
                                               .cidFileName = u"Fuzz.cid",
                                               .pictureId = 795,
                                               .largePictureId = 629,
                                               .smallForm = 56,
                                               .midForm = 187,
                                               .bigForm = 188,
                                               .views = &kFuzzAceViews};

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
