#pragma once
// The chorus, pitch-modulation and flanger unit as a rack component: a plain unit whose one effect object takes
// the channel pair, with a rate that can follow the host's tempo and a lamp that blinks with the LFO.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/FlangerTC.h"

namespace MV::TAV::COMP {

// The normal view: rate, intensity, width, the mode and the LFO lamp; the big one adds the sync and stereo switches.
inline constexpr ViewBinding kFlangerTCMidBindings[] = {
    {7, u"Rate"}, {10, u"Intensity"}, {14, u"Width"}, {43, u"Lamp", Binding::Display}, {26, u"Mode"},
};
inline constexpr ViewBinding kFlangerTCBigBindings[] = {
    {7, u"Rate"},
    {10, u"Intensity"},
    {14, u"Width"},
    {43, u"Lamp", Binding::Display},
    {26, u"Mode"},
    {46, u"Sync", Binding::Switch},
    {45, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kFlangerTCMidView{kFlangerTCMidBindings, 23, 20};
inline constexpr ViewRow kFlangerTCBigView{kFlangerTCBigBindings, 23, 20};

// The mode knob holds three steps, so one wheel notch moves it to the next mode.
using FlangerTCSmallUI = BareView;
using FlangerTCMidUI = TableView<kFlangerTCMidView>;
using FlangerTCBigUI = TableView<kFlangerTCBigView>;
inline constexpr ComponentViews kFlangerTCViews{
    .small = &MakeView<FlangerTCSmallUI>, .mid = &MakeView<FlangerTCMidUI>, .big = &MakeView<FlangerTCBigUI>};

inline constexpr ComponentTypeRow kFlangerTCType{.typeId = 28000,
                                                 .displayName = u"Flanger",
                                                 .category = u"Mod",
                                                 .cidFileName = u"ChorusFlanger.cid",
                                                 .pictureId = 490,
                                                 .largePictureId = 510,
                                                 .smallForm = 173,
                                                 .midForm = 172,
                                                 .bigForm = 169,
                                                 .views = &kFlangerTCViews};

// "Chorus", "Pitch Modulation" or "Flanger" for the mode 0, 1 or 2.
void FlangerModeText(float normalised, std::u16string& out, const Component* owner);
// 0.1 x 100^x Hz; the nearest note value while the owner's "Sync" is on.
void FlangerRateText(float normalised, std::u16string& out, const Component* owner);

inline constexpr char16_t kFlangerScaleFormat[] = u"%4.2f";

inline constexpr ParameterRow<DSP::FlangerTC> kFlangerTCParameters[] = {
    selector(u"Sync", u"Sy", &DSP::FlangerTC::setSync, 0, 1, OnOffText).TwoState(),
    selector(u"Mode", u"Mode", &DSP::FlangerTC::setMode, 0, 2, FlangerModeText).Steps(3),
    knob(u"Rate", u"Rt", &DSP::FlangerTC::setLFORate, FlangerRateText),
    knob(u"Intensity", u"Int", &DSP::FlangerTC::setIntensity, LinearText<kFlangerScaleFormat, 6.0f, 0.0f>),
    knob(u"Width", u"Wd", &DSP::FlangerTC::setWidth, LinearText<kFlangerScaleFormat, 6.0f, 0.0f>),
    selector(u"Stereo", u"St", &DSP::FlangerTC::setStereo, 0, 1, OnOffText).TwoState(),
    lamp(u"Lamp", u"L", &DSP::FlangerTC::getLFOLamp).TwoState(),
};

class FlangerTCAU final : public EffectAudio<DSP::FlangerTC, kFlangerTCParameters> {};

class FlangerTC final : public TypedComponent<kFlangerTCType, FlangerTCAU> {};

} // namespace MV::TAV::COMP
