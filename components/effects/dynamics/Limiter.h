#pragma once
// The peak limiter as a rack component: a plain unit with limit, release, hold and output volume, and a lamp that
// lights while it limits.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/dynamics/TavLimiter.h"

namespace MV::TAV::COMP {

// One full view: the four knobs and the lamp that lights while it limits; the limiter has no big view.
inline constexpr ViewBinding kLimiterMidBindings[] = {
    {57, u"Limit"}, {56, u"Release Time"}, {42, u"Lamp", Binding::Display}, {58, u"Hold Time"}, {71, u"Volume"},
};
inline constexpr ViewRow kLimiterMidView{kLimiterMidBindings, 39, 20};
using LimiterSmallUI = BareView;
using LimiterMidUI = TableView<kLimiterMidView>;
inline constexpr ComponentViews kLimiterViews{.small = &MakeView<LimiterSmallUI>, .mid = &MakeView<LimiterMidUI>};

inline constexpr ComponentTypeRow kLimiterType{.typeId = 18000,
                                               .displayName = u"Limiter",
                                               .category = u"Vol",
                                               .cidFileName = u"Limiter.cid",
                                               .pictureId = 693,
                                               .largePictureId = 707,
                                               .smallForm = 102,
                                               .midForm = 193,
                                               .bigForm = 0,
                                               .views = &kLimiterViews};

inline constexpr char16_t kSecondsFormat[] = u"%.2g s";

// Release: 0.1 to 10 s, 10^(2 (v + 1)) ms. Hold: 0.1 to 30 s.
inline constexpr ParameterRow<DSP::TavLimiter> kLimiterParameters[] = {
    knob(u"Limit", u"Lm", &DSP::TavLimiter::setParamLimit, SignedDecibelText<80.0f, -40.0f>),
    knob(u"Release Time", u"R", &DSP::TavLimiter::setParamRelease,
         DecibelLawText<kSecondsFormat, 0.001f, 40.0f, 40.0f>),
    knob(u"Hold Time", u"H", &DSP::TavLimiter::setParamHold, DecibelLawText<kSecondsFormat, 1.0f, 49.542423f, -20.0f>),
    lamp(u"Lamp", u"L", &DSP::TavLimiter::displayLimitingLamp).TwoState(),
    knob(u"Volume", u"V", &DSP::TavLimiter::setParamVolume, SignedDecibelText<40.0f, -20.0f>),
};

class LimiterAU final : public EffectAudio<DSP::TavLimiter, kLimiterParameters> {};

class Limiter final : public TypedComponent<kLimiterType, LimiterAU> {};

} // namespace MV::TAV::COMP
