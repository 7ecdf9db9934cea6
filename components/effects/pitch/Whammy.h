#pragma once
// The pedal-controlled pitch shifter as a rack component: a plain unit whose pedal moves between a minimum and a
// maximum shift and detune. A new pedal shifts by nothing at either end and runs fully wet.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pitch/Whammy2.h"

namespace MV::TAV::COMP {

// The normal view: the pedal and the mix; the big one adds the shift and detune ranges, the delay and the feedback.
inline constexpr ViewBinding kWhammyMidBindings[] = {
    {12, u"Wet"},
    {10, u"Pedal"},
};
inline constexpr ViewBinding kWhammyBigBindings[] = {
    {12, u"Wet"},       {10, u"Pedal"},      {51, u"Delay"},      {13, u"Min Shift"},
    {17, u"Max Shift"}, {14, u"Min Detune"}, {15, u"Max Detune"}, {43, u"Feedback"},
};
inline constexpr ViewRow kWhammyMidView{kWhammyMidBindings, 23, 20};
inline constexpr ViewRow kWhammyBigView{kWhammyBigBindings, 30, 26};
using WhammySmallUI = BareView;
using WhammyMidUI = TableView<kWhammyMidView>;
using WhammyBigUI = TableView<kWhammyBigView>;
inline constexpr ComponentViews kWhammyViews{
    .small = &MakeView<WhammySmallUI>, .mid = &MakeView<WhammyMidUI>, .big = &MakeView<WhammyBigUI>};

inline constexpr ComponentTypeRow kWhammyType{.typeId = 37000,
                                              .displayName = u"Pitch Pedal",
                                              .category = u"Mod",
                                              .cidFileName = u"Pitch Pedal.cid",
                                              .pictureId = 767,
                                              .largePictureId = 768,
                                              .smallForm = 310,
                                              .midForm = 309,
                                              .bigForm = 141,
                                              .views = &kWhammyViews};

// Whole semitones -24 .. +24 and whole cents -100 .. +100, signed except at 0: "+12", " 0", "-25 ct".
void WhammyShiftText(float normalised, std::u16string& out, const Component* owner);
void WhammyDetuneText(float normalised, std::u16string& out, const Component* owner);

// 10^((40 x + 10) / 20) ms: 3.2 ms to 316.2 ms.
inline constexpr char16_t kWhammyDelayFormat[] = u"%2.1f ms";

inline constexpr ParameterRow<DSP::Whammy2> kWhammyParameters[] = {
    knob(u"Wet", u"W", &DSP::Whammy2::setParamWet, PercentText).Default(1.0f),
    knob(u"Pedal", u"Ped", &DSP::Whammy2::setParamPedal, PercentText),
    knob(u"Delay", u"Del", &DSP::Whammy2::setParamWhammyDelay, DecibelLawText<kWhammyDelayFormat, 1.0f, 40.0f, 10.0f>),
    knob(u"Min Shift", u"MinS", &DSP::Whammy2::setParamMinPitchShift, WhammyShiftText),
    knob(u"Max Shift", u"MaxS", &DSP::Whammy2::setParamMaxPitchShift, WhammyShiftText),
    knob(u"Min Detune", u"MinD", &DSP::Whammy2::setParamMinDetune, WhammyDetuneText),
    knob(u"Max Detune", u"MaxD", &DSP::Whammy2::setParamMaxDetune, WhammyDetuneText),
    knob(u"Feedback", u"F", &DSP::Whammy2::setParamFeedback, PercentText).Default(0.0f),
};

class WhammyAU final : public EffectAudio<DSP::Whammy2, kWhammyParameters> {};

class Whammy final : public TypedComponent<kWhammyType, WhammyAU> {};

} // namespace MV::TAV::COMP
