#pragma once
// The overdrive pedal as a rack component: stereo capable, with a power switch, a drive lamp and six knobs.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Zaduzuzi.h"

namespace MV::TAV::COMP {

// The normal view is the pedal's three knobs and its lamp; the big one adds the voicing and the stereo switch.
inline constexpr ViewBinding kZaduzuziMidBindings[] = {
    {4, u"Volume"},
    {7, u"Tone"},
    {11, u"Drive"},
    {63, u"Lamp", Binding::Display},
};
inline constexpr ViewBinding kZaduzuziBigBindings[] = {
    {4, u"Volume"},
    {7, u"Tone"},
    {11, u"Drive"},
    {8, u"Bass"},
    {17, u"Clean"},
    {14, u"Bright"},
    {63, u"Lamp", Binding::Display},
    {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kZaduzuziMidView{kZaduzuziMidBindings, 31, 16};
inline constexpr ViewRow kZaduzuziBigView{kZaduzuziBigBindings, 23, 24};
using ZaduzuziSmallUI = BareView;
using ZaduzuziMidUI = TableView<kZaduzuziMidView>;
using ZaduzuziBigUI = TableView<kZaduzuziBigView>;
inline constexpr ComponentViews kZaduzuziViews{
    .small = &MakeView<ZaduzuziSmallUI>, .mid = &MakeView<ZaduzuziMidUI>, .big = &MakeView<ZaduzuziBigUI>};

inline constexpr ComponentTypeRow kZaduzuziType{.typeId = 15000,
                                                .displayName = u"Zaduzuzi",
                                                .category = u"Distortion",
                                                .cidFileName = u"Zaduzuzi.cid",
                                                .pictureId = 500,
                                                .largePictureId = 523,
                                                .smallForm = 75,
                                                .midForm = 74,
                                                .bigForm = 71,
                                                .views = &kZaduzuziViews};

// The lamp is neither stored nor offered to the host, and is not a two-state control.
inline constexpr ParameterRow<DSP::Zaduzuzi> kZaduzuziParameters[] = {
    knob(u"Volume", u"Vol", &DSP::Zaduzuzi::setParamVolume),
    knob(u"Tone", u"Tn", &DSP::Zaduzuzi::setParamTone),
    knob(u"Drive", u"Dr", &DSP::Zaduzuzi::setParamDrive),
    lamp(u"Lamp", u"Lmp", &DSP::Zaduzuzi::displayDriveLamp, OnOffText),
    knob(u"Bass", u"Bs", &DSP::Zaduzuzi::setParamBass),
    knob(u"Clean", u"Cl", &DSP::Zaduzuzi::setParamClean),
    knob(u"Bright", u"Br", &DSP::Zaduzuzi::setParamBright),
};

class ZaduzuziAU final : public EffectAudioStereo<DSP::Zaduzuzi, kZaduzuziParameters> {};

class Zaduzuzi final : public TypedComponent<kZaduzuziType, ZaduzuziAU> {};

} // namespace MV::TAV::COMP
