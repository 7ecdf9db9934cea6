#pragma once
// The tremolo as a rack component: a plain unit with a rate that the host's tempo can lock (read back from the
// effect, which snaps it to a note value while synced), separate rise and fall shaping and a pan switch.

#include "components/effects/modulation/ModulationTexts.h"
#include "components/effects/modulation/SyncedRate.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/TavTremolo.h"

namespace MV::TAV::COMP {

// The normal view: intensity, rate, the lamp and the sync and pan switches; the big one adds width and the rise
// and fall.
inline constexpr ViewBinding kTremoloMidBindings[] = {
    {4, u"Intensity"},
    {7, u"Rate"},
    {25, u"Lamp", Binding::Display},
    {41, u"TempoSync", Binding::Switch},
    {46, u"Pan", Binding::Switch},
};
inline constexpr ViewBinding kTremoloBigBindings[] = {
    {4, u"Intensity"},
    {7, u"Rate"},
    {25, u"Lamp", Binding::Display},
    {41, u"TempoSync", Binding::Switch},
    {46, u"Pan", Binding::Switch},
    {53, u"Width"},
    {55, u"Up"},
    {54, u"Down"},
};
inline constexpr ViewRow kTremoloMidView{kTremoloMidBindings, 23, 20};
inline constexpr ViewRow kTremoloBigView{kTremoloBigBindings, 23, 22};
using TremoloSmallUI = BareView;
using TremoloMidUI = TableView<kTremoloMidView>;
using TremoloBigUI = TableView<kTremoloBigView>;
inline constexpr ComponentViews kTremoloViews{
    .small = &MakeView<TremoloSmallUI>, .mid = &MakeView<TremoloMidUI>, .big = &MakeView<TremoloBigUI>};

inline constexpr ComponentTypeRow kTremoloType{.typeId = 13000,
                                               .displayName = u"Tremolo",
                                               .category = u"Mod",
                                               .cidFileName = u"Tremolo.cid",
                                               .pictureId = 505,
                                               .largePictureId = 528,
                                               .smallForm = 48,
                                               .midForm = 40,
                                               .bigForm = 39,
                                               .views = &kTremoloViews};

inline constexpr char16_t kTremoloSync[] = u"Ts";
inline constexpr char16_t kTremoloRate[] = u"Rt";

inline constexpr ParameterRow<DSP::TavTremolo> kTremoloParameters[] = {
    toggle(u"TempoSync", kTremoloSync, &DSP::TavTremolo::setParamTempoSync).TwoState(),
    knob(u"Width", u"Wdt", &DSP::TavTremolo::setParamWidth),
    knob(u"Rate", kTremoloRate, &DSP::TavTremolo::setParamRate, EffectRateText<DSP::TavTremolo, kTremoloSync>)
        .ReadBack(&DSP::TavTremolo::getParamRate),
    toggle(u"Pan", u"Pan", &DSP::TavTremolo::setParamStereo, PanText),
    knob(u"Intensity", u"Int", &DSP::TavTremolo::setParamIntens),
    knob(u"Down", u"Dn", &DSP::TavTremolo::setParamDown),
    knob(u"Up", u"Up", &DSP::TavTremolo::setParamUp),
    lamp(u"Lamp", u"Lmp", &DSP::TavTremolo::displayLfoLamp, TenScaleText).TwoState(),
};

class TremoloAU final : public SyncedRateAudio<DSP::TavTremolo, kTremoloParameters, kTremoloSync, kTremoloRate> {};

class Tremolo final : public TypedComponent<kTremoloType, TremoloAU> {};

} // namespace MV::TAV::COMP
