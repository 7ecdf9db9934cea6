#pragma once
// The stereo delay as a rack component: a plain unit with left and right times, levels and feedbacks, a
// pre-delay per side, cross feedback, width, mix, tap tempo and an input mute. The times and feedbacks read back
// from the effect, so a tapped time shows on the knobs and goes into the stored state.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/delays/DelayTexts.h"
#include "components/effects/delays/DelayViews.h"
#include "components/effects/delays/TapButton.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/delays/DualDelay.h"

namespace MV::TAV::COMP {

// Two matched sides, each with its time behind glass; the middle holds tap, mix and the input mute. The big view adds
// each side's pre-delay, the width, the cross feedback and the two sync switches.
inline constexpr ViewBinding kDualDelayMidBindings[] = {
    {8, u"Time Left"},
    {10, u"Time Right"},
    {6, u"Level Left"},
    {7, u"Level Right"},
    {12, u"Feedback Left"},
    {22, u"Feedback Right"},
    {19, u"Mix"},
    {88, u"Time Tap", Binding::Switch},
    {65, u"Input Mute", Binding::Switch},
};
inline constexpr ViewBinding kDualDelayBigBindings[] = {
    {8, u"Time Left"},
    {10, u"Time Right"},
    {6, u"Level Left"},
    {7, u"Level Right"},
    {12, u"Feedback Left"},
    {22, u"Feedback Right"},
    {16, u"PreDelay Left"},
    {14, u"PreDelay Right"},
    {31, u"Width"},
    {18, u"Cross-Feedback"},
    {19, u"Mix"},
    {15, u"Sync Main-Delays", Binding::Switch},
    {17, u"Sync Pre-Delays", Binding::Switch},
    {88, u"Time Tap", Binding::Switch},
    {65, u"Input Mute", Binding::Switch},
};
inline constexpr TimeWindow kDualDelayMidWindows[] = {
    {40, u"Time Left", u"Sync Main-Delays"},
    {42, u"Time Right", u"Sync Main-Delays"},
};
inline constexpr TimeWindow kDualDelayBigWindows[] = {
    {40, u"Time Left", u"Sync Main-Delays"},
    {42, u"Time Right", u"Sync Main-Delays"},
    {41, u"PreDelay Left", u"Sync Pre-Delays"},
    {43, u"PreDelay Right", u"Sync Pre-Delays"},
};
inline constexpr ViewRow kDualDelayMidView{kDualDelayMidBindings, 26, 5};
inline constexpr ViewRow kDualDelayBigView{kDualDelayBigBindings, 26, 5};
using DualDelaySmallUI = BareView;
using DualDelayMidUI = DelayView<kDualDelayMidView, kDualDelayMidWindows>;
using DualDelayBigUI = DelayView<kDualDelayBigView, kDualDelayBigWindows>;
inline constexpr ComponentViews kDualDelayViews{
    .small = &MakeView<DualDelaySmallUI>, .mid = &MakeView<DualDelayMidUI>, .big = &MakeView<DualDelayBigUI>};

inline constexpr ComponentTypeRow kDualDelayType{.typeId = 98000,
                                                 .displayName = u"Twin Delay",
                                                 .category = u"Reverb & Delay",
                                                 .cidFileName = u"DualDelay.cid",
                                                 .pictureId = 4,
                                                 .largePictureId = 8,
                                                 .smallForm = 26,
                                                 .midForm = 23,
                                                 .bigForm = 20,
                                                 .views = &kDualDelayViews};

using TwinData = DSP::DualDelay;
inline constexpr ParameterRow<TwinData> kDualDelayParameters[] = {
    toggle(u"Sync Main-Delays", u"s", &TwinData::setParamSync),
    toggle(u"Sync Pre-Delays", u"p", &TwinData::setParamPreSync),
    knob(u"Time Left", u"tl", &TwinData::setParamTimeLeft, DualDelayTimeLeftText).ReadBack(&TwinData::getParamTimeLeft),
    knob(u"Time Right", u"tr", &TwinData::setParamTimeRight, DualDelayTimeRightText)
        .ReadBack(&TwinData::getParamTimeRight),
    knob(u"Level Left", u"ll", &TwinData::setParamLevelLeft, PercentText),
    knob(u"Level Right", u"lr", &TwinData::setParamLevelRight, PercentText),
    knob(u"Feedback Left", u"fl", &TwinData::setParamFeedbackLeft, PercentText)
        .ReadBack(&TwinData::getParamFeedbackLeft),
    knob(u"Feedback Right", u"fr", &TwinData::setParamFeedbackRight, PercentText)
        .ReadBack(&TwinData::getParamFeedbackRight),
    knob(u"PreDelay Left", u"pl", &TwinData::setParamPreDelayLeft, DualDelayPreDelayLeftText)
        .ReadBack(&TwinData::getParamPreDelayLeft),
    knob(u"PreDelay Right", u"pr", &TwinData::setParamPreDelayRight, DualDelayPreDelayRightText)
        .ReadBack(&TwinData::getParamPreDelayRight),
    knob(u"Cross-Feedback", u"c", &TwinData::setParamCrossFeedback, PercentText)
        .ReadBack(&TwinData::getParamCrossFeedback)
        .Default(0.0f),
    knob(u"Width", u"w", &TwinData::setParamWidth, LinearText<kSignedHundredthsFormat, 2.0f, -1.0f>),
    knob(u"Mix", u"m", &TwinData::setParamMix, PercentText),
    tapButton(u"Time Tap", u"tp", &TwinData::onTap),
    toggle(u"Input Mute", u"mu", &TwinData::setParamInputMute),
};

class DualDelayAU final : public EffectAudio<TwinData, kDualDelayParameters> {};

class DualDelay final : public TypedComponent<kDualDelayType, DualDelayAU> {};

} // namespace MV::TAV::COMP
