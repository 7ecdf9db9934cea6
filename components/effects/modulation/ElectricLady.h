#pragma once
// The flanger pedal as a rack component: a plain unit with colour, depth, a static mode and a rate that the host's
// tempo can lock; the rate reads back from the effect, which snaps it to a note value while synced.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/modulation/ModulationTexts.h"
#include "components/effects/modulation/SyncedRate.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/RididoRurodiza.h"

namespace MV::TAV::COMP {

// The normal view: colour, depth, rate, the static switch and the LED; the big one adds sync, invert, the stereo
// rotation and the mix.
inline constexpr ViewBinding kElectricLadyMidBindings[] = {
    {7, u"Color"}, {11, u"Depth"}, {13, u"Rate"}, {12, u"Static", Binding::Switch}, {63, u"LED", Binding::Display},
};
inline constexpr ViewBinding kElectricLadyBigBindings[] = {
    {7, u"Color"},
    {11, u"Depth"},
    {13, u"Rate"},
    {12, u"Static", Binding::Switch},
    {63, u"LED", Binding::Display},
    {14, u"Sync", Binding::Switch},
    {47, u"Invert", Binding::Switch},
    {15, u"Rotate"},
    {20, u"Dry Wet"},
};
inline constexpr ViewRow kElectricLadyMidView{kElectricLadyMidBindings, 31, 5};
inline constexpr ViewRow kElectricLadyBigView{kElectricLadyBigBindings, 30, 5};
using ElectricLadySmallUI = BareView;
using ElectricLadyMidUI = TableView<kElectricLadyMidView>;
using ElectricLadyBigUI = TableView<kElectricLadyBigView>;
inline constexpr ComponentViews kElectricLadyViews{
    .small = &MakeView<ElectricLadySmallUI>, .mid = &MakeView<ElectricLadyMidUI>, .big = &MakeView<ElectricLadyBigUI>};

inline constexpr ComponentTypeRow kElectricLadyType{.typeId = 74000,
                                                    .displayName = u"Electric Lady",
                                                    .category = u"Mod",
                                                    .cidFileName = u"Electric Lady.cid",
                                                    .pictureId = 1081,
                                                    .largePictureId = 1082,
                                                    .smallForm = 452,
                                                    .midForm = 451,
                                                    .bigForm = 447,
                                                    .views = &kElectricLadyViews};

inline constexpr char16_t kElectricLadySync[] = u"s";
inline constexpr char16_t kElectricLadyRate[] = u"a";

inline constexpr ParameterRow<DSP::RididoRurodiza> kElectricLadyParameters[] = {
    toggle(u"Sync", kElectricLadySync, &DSP::RididoRurodiza::setParamSync),
    knob(u"Color", u"c", &DSP::RididoRurodiza::setParamColor),
    knob(u"Depth", u"r", &DSP::RididoRurodiza::setParamDepth),
    knob(u"Rate", kElectricLadyRate, &DSP::RididoRurodiza::setParamRate,
         EffectRateText<DSP::RididoRurodiza, kElectricLadySync>)
        .ReadBack(&DSP::RididoRurodiza::getParamRate),
    toggle(u"Static", u"m", &DSP::RididoRurodiza::setParamStatic),
    lamp(u"LED", u"l", &DSP::RididoRurodiza::displayLfoLamp, PercentText),
    toggle(u"Invert", u"i", &DSP::RididoRurodiza::setParamInvert),
    knob(u"Rotate", u"o", &DSP::RididoRurodiza::setParamRotate, RotationText),
    knob(u"Dry Wet", u"x", &DSP::RididoRurodiza::setParamDryWet, DryWetText),
};

class ElectricLadyAU final
    : public SyncedRateAudio<DSP::RididoRurodiza, kElectricLadyParameters, kElectricLadySync, kElectricLadyRate> {
public:
    void CreateParameters() override {
        SyncedRateAudio::CreateParameters();
        StampParameters(6, 1, 4, 9, 29);
    }
};

class ElectricLady final : public TypedComponent<kElectricLadyType, ElectricLadyAU> {};

} // namespace MV::TAV::COMP
