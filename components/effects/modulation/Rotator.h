#pragma once
// The rotary speaker as a rack component: a plain unit with a slow/fast switch, separate treble and bass rotors,
// balance, microphone pan and distance, and a cabinet filter that is on by default.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/modulation/ModulationTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/Rotator.h"

namespace MV::TAV::COMP {

// The normal view: the slow/fast switch, balance, microphone pan and distance, and the mix; the big one adds both
// rotors' speeds, acceleration and spread, and the cabinet switch.
inline constexpr ViewBinding kRotatorMidBindings[] = {
    {7, u"Speed", Binding::Switch}, {12, u"Balance"}, {4, u"Pan"}, {13, u"Distance"}, {14, u"Wet"},
};
inline constexpr ViewBinding kRotatorBigBindings[] = {
    {7, u"Speed", Binding::Switch},
    {12, u"Balance"},
    {4, u"Pan"},
    {13, u"Distance"},
    {39, u"Treble Slow"},
    {38, u"Treble Fast"},
    {37, u"Treble Accel"},
    {36, u"Treble Spread"},
    {34, u"Bass Slow"},
    {33, u"Bass Fast"},
    {31, u"Bass Accel"},
    {30, u"Bass Spread"},
    {47, u"Cabinet Tone", Binding::Switch},
    {14, u"Wet"},
};
inline constexpr ViewRow kRotatorMidView{kRotatorMidBindings, 23, 21};
inline constexpr ViewRow kRotatorBigView{kRotatorBigBindings, 23, 21};
using RotatorSmallUI = BareView;
using RotatorMidUI = TableView<kRotatorMidView>;
using RotatorBigUI = TableView<kRotatorBigView>;
inline constexpr ComponentViews kRotatorViews{
    .small = &MakeView<RotatorSmallUI>, .mid = &MakeView<RotatorMidUI>, .big = &MakeView<RotatorBigUI>};

inline constexpr ComponentTypeRow kRotatorType{.typeId = 31000,
                                               .displayName = u"Rotator",
                                               .category = u"Mod",
                                               .cidFileName = u"Rotator.cid",
                                               .pictureId = 499,
                                               .largePictureId = 522,
                                               .smallForm = 179,
                                               .midForm = 185,
                                               .bigForm = 186,
                                               .views = &kRotatorViews};

// "Slow" or "Fast".
void RotatorSpeedText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::Rotator> kRotatorParameters[] = {
    toggle(u"Speed", u"SF", &DSP::Rotator::setParamSlowFast, RotatorSpeedText).TwoState(),
    knob(u"Balance", u"B", &DSP::Rotator::setParamBalance, BalanceText),
    knob(u"Pan", u"P", &DSP::Rotator::setParamPan, PanText),
    knob(u"Distance", u"D", &DSP::Rotator::setParamDistance),
    knob(u"Treble Slow", u"TS", &DSP::Rotator::setParamTrblSlow),
    knob(u"Treble Fast", u"TF", &DSP::Rotator::setParamTrblFast),
    knob(u"Treble Accel", u"TA", &DSP::Rotator::setParamTrblAccel),
    knob(u"Treble Spread", u"TSp", &DSP::Rotator::setParamTrblSpread),
    knob(u"Bass Slow", u"BS", &DSP::Rotator::setParamBassSlow),
    knob(u"Bass Fast", u"BF", &DSP::Rotator::setParamBassFast),
    knob(u"Bass Accel", u"BA", &DSP::Rotator::setParamBassAccel),
    knob(u"Bass Spread", u"BSp", &DSP::Rotator::setParamBassSpread),
    toggle(u"Cabinet Tone", u"CTn", &DSP::Rotator::setParamCabinetTone).TwoState().Default(1.0f),
    knob(u"Wet", u"Wt", &DSP::Rotator::setParamWet, PercentText).Default(1.0f),
};

// The cabinet filter's frequencies are scaled by 2 pi / fs like every other frequency of the model. The unit sets
// the scaling before the effect's first Init, so that a fresh speaker and a reactivated one sound the same.
class RotatorAU final : public EffectAudio<DSP::Rotator, kRotatorParameters> {
public:
    bool Activate() override {
        (void)ComponentAudioBase::Activate();
        data.SetCabinetScaleMode(true);
        return data.Initialize();
    }
};

class Rotator final : public TypedComponent<kRotatorType, RotatorAU> {};

} // namespace MV::TAV::COMP
