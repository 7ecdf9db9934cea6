#pragma once
// The volume pedal as a rack component: a plain unit whose pedal position runs from the heel volume to the toe
// volume along a bendable curve.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/dynamics/SmoothVolume.h"

namespace MV::TAV::COMP {

// The normal view is the treadle and the volume; the big one adds the heel volume and the curve's middle.
inline constexpr ViewBinding kVolumePedalMidBindings[] = {
    {12, u"Pedal"},
    {7, u"Volume"},
};
inline constexpr ViewBinding kVolumePedalBigBindings[] = {
    {15, u"Pedal"},
    {7, u"Volume"},
    {13, u"Min Volume"},
    {11, u"Half Volume"},
};
inline constexpr ViewRow kVolumePedalMidView{kVolumePedalMidBindings, 23, 20};
inline constexpr ViewRow kVolumePedalBigView{kVolumePedalBigBindings, 32, 31};
using VolumePedalSmallUI = BareView;
using VolumePedalMidUI = TableView<kVolumePedalMidView>;
using VolumePedalBigUI = TableView<kVolumePedalBigView>;
inline constexpr ComponentViews kVolumePedalViews{
    .small = &MakeView<VolumePedalSmallUI>, .mid = &MakeView<VolumePedalMidUI>, .big = &MakeView<VolumePedalBigUI>};

inline constexpr ComponentTypeRow kVolumePedalType{.typeId = 14000,
                                                   .displayName = u"Volume Pedal",
                                                   .category = u"Vol",
                                                   .cidFileName = u"Volume Pedal.cid",
                                                   .pictureId = 507,
                                                   .largePictureId = 530,
                                                   .smallForm = 68,
                                                   .midForm = 67,
                                                   .bigForm = 66,
                                                   .views = &kVolumePedalViews};

inline constexpr ParameterRow<DSP::SmoothVolume> kVolumePedalParameters[] = {
    knob(u"Pedal", u"Pd", &DSP::SmoothVolume::setParamPedal, PercentText),
    knob(u"Volume", u"Vol", &DSP::SmoothVolume::setParamVolume, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Min Volume", u"Min", &DSP::SmoothVolume::setParamMin, SignedDecibelText<80.0f, -80.0f>),
    knob(u"Half Volume", u"Mid", &DSP::SmoothVolume::setParamMid, PercentText),
};

class VolumePedalAU final : public EffectAudio<DSP::SmoothVolume, kVolumePedalParameters> {};

class VolumePedal final : public TypedComponent<kVolumePedalType, VolumePedalAU> {};

} // namespace MV::TAV::COMP
