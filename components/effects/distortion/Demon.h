/*
 * Describes the DSP::Demon effect to the rack as data: one table of parameters, two tables that
 * place them on a view's controls, and a type row. Control passes from a view's control, by
 * parameter name, to the row with that name and on to the setter it points to. The lamp goes the
 * other way and shows a value taken from the effect. DemonAU creates the parameters and stamps
 * them, and Demon pairs it with the type row.
 */
#pragma once
// The high-gain drive pedal as a rack component: stereo capable, with a power switch, a scoop switch, five tone
// knobs, six voicing frequencies and a two-state drive lamp.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Demon.h"

namespace MV::TAV::COMP {

// The normal view shows the tone stack, the big one adds the voicing and the stereo switch.
inline constexpr ViewBinding kDemonMidBindings[] = {
    {71, u"Volume"},
    {72, u"Gain"},
    {73, u"Bass"},
    {74, u"Mid"},
    {75, u"Treble"},
    {43, u"Scoop", Binding::Switch},
    {42, u"Lamp", Binding::Display},
};
// The controls shared with the normal view keep their numbers here, so "Gain" is 72 in both. The
// six voicing frequencies can be reached from this view only.
inline constexpr ViewBinding kDemonBigBindings[] = {
    {71, u"Volume"},
    {72, u"Gain"},
    {73, u"Bass"},
    {74, u"Mid"},
    {75, u"Treble"},
    {43, u"Scoop", Binding::Switch},
    {42, u"Lamp", Binding::Display},
    {44, u"Bottom Freq"},
    {47, u"Boost Freq"},
    {48, u"Bass Freq"},
    {50, u"Mid Freq"},
    {51, u"Treble Freq"},
    {52, u"Bright Freq"},
    {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kDemonMidView{kDemonMidBindings, 31, 16};
inline constexpr ViewRow kDemonBigView{kDemonBigBindings, 23, 24};
using DemonSmallUI = BareView;
using DemonMidUI = TableView<kDemonMidView>;
using DemonBigUI = TableView<kDemonBigView>;
inline constexpr ComponentViews kDemonViews{
    .small = &MakeView<DemonSmallUI>, .mid = &MakeView<DemonMidUI>, .big = &MakeView<DemonBigUI>};

// A form number goes with the view maker of the same size in kDemonViews. A pedal without a big
// view, such as SledgeHammer, has no big maker and sets bigForm to 0.
inline constexpr ComponentTypeRow kDemonType{.typeId = 44000,
                                             .displayName = u"Demon",
                                             .category = u"Distortion",
                                             .cidFileName = u"Demon.cid",
                                             .pictureId = 642,
                                             .largePictureId = 562,
                                             .smallForm = 146,
                                             .midForm = 113,
                                             .bigForm = 139,
                                             .views = &kDemonViews};

// The ids do not follow the names closely: FR is "Bright Freq", while "Treble Freq" is R and
// "Bottom Freq" is O. Look up a parameter by the id written here, not by one worked out from its
// name.
inline constexpr ParameterRow<DSP::Demon> kDemonParameters[] = {
    knob(u"Volume", u"V", &DSP::Demon::setParamVolume),
    knob(u"Gain", u"G", &DSP::Demon::setParamGain),
    knob(u"Bass", u"B", &DSP::Demon::setParamBass),
    knob(u"Mid", u"M", &DSP::Demon::setParamMid),
    knob(u"Treble", u"T", &DSP::Demon::setParamTreble),
    toggle(u"Scoop", u"S", &DSP::Demon::setParamScoop),
    knob(u"Bottom Freq", u"O", &DSP::Demon::setParamBottomF),
    knob(u"Boost Freq", u"BO", &DSP::Demon::setParamBoostF),
    knob(u"Bass Freq", u"FB", &DSP::Demon::setParamBassF),
    knob(u"Mid Freq", u"FM", &DSP::Demon::setParamMidF),
    knob(u"Treble Freq", u"R", &DSP::Demon::setParamTrebleF),
    knob(u"Bright Freq", u"FR", &DSP::Demon::setParamBrightF),
    lamp(u"Lamp", u"L", &DSP::Demon::displayDriveLamp, TenScaleText).TwoState(),
};

class DemonAU final : public EffectAudioStereo<DSP::Demon, kDemonParameters> {
public:
    // Stamping has to follow the base call, since before it there are no parameters to stamp.
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(4, 11, 16, 10, 22);
    }
};

class Demon final : public TypedComponent<kDemonType, DemonAU> {};

} // namespace MV::TAV::COMP
