/*
 * Ties the DSP::Cat effect to the rack through constant tables. The parameter table links a name
 * and an id to a setter of the effect, and the binding tables link the same names to control
 * numbers in a view. CatAU is built on the parameter table, and Cat joins it to the type row that
 * carries the ids, pictures, forms and view makers.
 */
#pragma once
// The filtered distortion pedal as a rack component: stereo capable, with a power switch, seven knobs and a
// two-state drive lamp.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Cat.h"

namespace MV::TAV::COMP {

// The normal view is the pedal's three knobs and its lamp; the big one adds the tone section and the stereo switch.
inline constexpr ViewBinding kCatMidBindings[] = {
    {8, u"Volume"},
    {12, u"Distortion"},
    {10, u"Filter"},
    {45, u"Lamp", Binding::Display},
};
// "Stereo" has no row in kCatParameters, so it has to come from EffectAudioStereo. The other names
// must match that table letter for letter, as the name is all a binding gives to find its
// parameter.
inline constexpr ViewBinding kCatBigBindings[] = {
    {8, u"Volume"},  {12, u"Distortion"}, {45, u"Lamp", Binding::Display},
    {14, u"Bass"},   {17, u"Balls"},      {19, u"Treble"},
    {10, u"Filter"}, {18, u"Tone"},       {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kCatMidView{kCatMidBindings, 39, 20};
inline constexpr ViewRow kCatBigView{kCatBigBindings, 40, 20};
using CatSmallUI = BareView;
using CatMidUI = TableView<kCatMidView>;
using CatBigUI = TableView<kCatBigView>;
inline constexpr ComponentViews kCatViews{
    .small = &MakeView<CatSmallUI>, .mid = &MakeView<CatMidUI>, .big = &MakeView<CatBigUI>};

inline constexpr ComponentTypeRow kCatType{.typeId = 42000,
                                           .displayName = u"Cat",
                                           .category = u"Distortion",
                                           .cidFileName = u"Cat.cid",
                                           .pictureId = 639,
                                           .largePictureId = 628,
                                           .smallForm = 77,
                                           .midForm = 130,
                                           .bigForm = 104,
                                           .views = &kCatViews};

// "Tone" has the id O because T belongs to "Treble"; two rows must not share an id.
inline constexpr ParameterRow<DSP::Cat> kCatParameters[] = {
    knob(u"Volume", u"V", &DSP::Cat::setParamVolume), knob(u"Distortion", u"D", &DSP::Cat::setParamDistortion),
    knob(u"Filter", u"F", &DSP::Cat::setParamFilter), knob(u"Bass", u"B", &DSP::Cat::setParamBass),
    knob(u"Balls", u"Bl", &DSP::Cat::setParamBalls),  knob(u"Treble", u"T", &DSP::Cat::setParamTreble),
    knob(u"Tone", u"O", &DSP::Cat::setParamTone),     lamp(u"Lamp", u"L", &DSP::Cat::displayDriveLamp).TwoState(),
};

class CatAU final : public EffectAudioStereo<DSP::Cat, kCatParameters> {
public:
    // The base call comes first because it creates the parameters that are then stamped.
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(4, 11, 16, 10, 20);
    }
};

class Cat final : public TypedComponent<kCatType, CatAU> {};

} // namespace MV::TAV::COMP
