#pragma once
// The envelope-following filter as a rack component: a plain unit whose cutoff the playing moves up or down over a
// range from an offset, with the mode blend of the four-pole filter and its own attack and release. It starts
// sweeping up, fully wet and from the bottom of its range.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/filters/FilterTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/filters/AutoFilter.h"

namespace MV::TAV::COMP {

// The normal view: sensitivity, range, resonance, mode and direction; the big one adds the envelope's attack and
// release, the offset and the mix.
inline constexpr ViewBinding kAutoFilterMidBindings[] = {
    {8, u"Sens"}, {10, u"Range"}, {12, u"Resonance"}, {13, u"Mode"}, {79, u"Up/Down", Binding::Switch},
};
inline constexpr ViewBinding kAutoFilterBigBindings[] = {
    {8, u"Sens"},    {10, u"Range"},  {12, u"Resonance"},
    {13, u"Mode"},   {17, u"Attack"}, {14, u"Release"},
    {19, u"Offset"}, {18, u"Wet"},    {79, u"Up/Down", Binding::Switch},
};
inline constexpr ViewRow kAutoFilterMidView{kAutoFilterMidBindings, 39, 20};
inline constexpr ViewRow kAutoFilterBigView{kAutoFilterBigBindings, 40, 20};
using AutoFilterSmallUI = BareView;
using AutoFilterMidUI = TableView<kAutoFilterMidView>;
using AutoFilterBigUI = TableView<kAutoFilterBigView>;
inline constexpr ComponentViews kAutoFilterViews{
    .small = &MakeView<AutoFilterSmallUI>, .mid = &MakeView<AutoFilterMidUI>, .big = &MakeView<AutoFilterBigUI>};

inline constexpr ComponentTypeRow kAutoFilterType{.typeId = 47000,
                                                  .displayName = u"AutoFilter",
                                                  .category = u"EQ",
                                                  .cidFileName = u"AutoFilter.cid",
                                                  .pictureId = 869,
                                                  .largePictureId = 878,
                                                  .smallForm = 324,
                                                  .midForm = 323,
                                                  .bigForm = 318,
                                                  .views = &kAutoFilterViews};

inline constexpr ParameterRow<DSP::AutoFilter> kAutoFilterParameters[] = {
    knob(u"Sens", u"S", &DSP::AutoFilter::setParamSens),
    toggle(u"Up/Down", u"UD", &DSP::AutoFilter::setParamUpDown).TwoState().Default(1.0f),
    knob(u"Range", u"R", &DSP::AutoFilter::setParamRange),
    knob(u"Resonance", u"P", &DSP::AutoFilter::setParamPeak),
    knob(u"Mode", u"M", &DSP::AutoFilter::setParamMode, ModeBlendText),
    knob(u"Attack", u"A", &DSP::AutoFilter::setParamAttack, FilterAttackText),
    knob(u"Release", u"l", &DSP::AutoFilter::setParamRelease, FilterReleaseText),
    knob(u"Offset", u"o", &DSP::AutoFilter::setParamBias).Default(0.0f),
    knob(u"Wet", u"e", &DSP::AutoFilter::setParamWet, PercentText).Default(1.0f),
};

class AutoFilterAU final : public EffectAudio<DSP::AutoFilter, kAutoFilterParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        StampParameters(4, 12, 22, 16, 17);
    }
};

class AutoFilter final : public TypedComponent<kAutoFilterType, AutoFilterAU> {};

} // namespace MV::TAV::COMP
