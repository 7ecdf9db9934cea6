/*
 * Declares two small effects that share one layout: a binding list, a view row, a ComponentViews,
 * a type row, a parameter table, an audio class and the component that joins them. Each step
 * refers to the one before by address or as a template argument, so the order of declarations
 * matters. The two differ in that the gain booster shows its knob in decibels and stamps its
 * parameters, while the treble booster does neither.
 */
#pragma once
// The two boosters as rack components: plain units, one effect object on the channel pair and no stereo switch.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/GainBoost.h"
#include "dsp/pedals/TavTrebleBooster.h"

namespace MV::TAV::COMP {

// One view with its two knobs; the booster has no big view.
inline constexpr ViewBinding kTrebleBoosterMidBindings[] = {
    {31, u"Boost"},
    {26, u"Bright"},
};
inline constexpr ViewRow kTrebleBoosterMidView{kTrebleBoosterMidBindings, 23, 21};
using TrebleBoosterSmallUI = BareView;
using TrebleBoosterMidUI = TableView<kTrebleBoosterMidView>;
// No .big is given, which leaves it at its default; bigForm in the type row is 0 accordingly.
inline constexpr ComponentViews kTrebleBoosterViews{.small = &MakeView<TrebleBoosterSmallUI>,
                                                    .mid = &MakeView<TrebleBoosterMidUI>};

inline constexpr ComponentTypeRow kTrebleBoosterType{.typeId = 40000,
                                                     .displayName = u"Treble Booster",
                                                     .category = u"Distortion",
                                                     .cidFileName = u"Treble_Booster.cid",
                                                     .pictureId = 32,
                                                     .largePictureId = 52,
                                                     .smallForm = 50,
                                                     .midForm = 49,
                                                     .bigForm = 0,
                                                     .views = &kTrebleBoosterViews};

// Neither knob passes a text function, so both show what knob() supplies by default. The names
// have to match those in kTrebleBoosterMidBindings.
inline constexpr ParameterRow<DSP::TavTrebleBooster> kTrebleBoosterParameters[] = {
    knob(u"Boost", u"Bs", &DSP::TavTrebleBooster::setParamBoost),
    knob(u"Bright", u"Br", &DSP::TavTrebleBooster::setParamBright),
};

// Built on EffectAudio, not EffectAudioStereo, which is why no view of this component binds a
// Stereo switch.
class TrebleBoosterAU final : public EffectAudio<DSP::TavTrebleBooster, kTrebleBoosterParameters> {};

class TrebleBooster final : public TypedComponent<kTrebleBoosterType, TrebleBoosterAU> {};

// One view with its one knob; the booster has no big view.
inline constexpr ViewBinding kGainBoosterMidBindings[] = {
    {53, u"Boost"},
};
inline constexpr ViewRow kGainBoosterMidView{kGainBoosterMidBindings, 31, 16};
using GainBoosterSmallUI = BareView;
using GainBoosterMidUI = TableView<kGainBoosterMidView>;
inline constexpr ComponentViews kGainBoosterViews{.small = &MakeView<GainBoosterSmallUI>,
                                                  .mid = &MakeView<GainBoosterMidUI>};

// The file name is written without the space that the display name has, whereas the treble
// booster's uses an underscore, so take it from the row and do not build it from the name.
inline constexpr ComponentTypeRow kGainBoosterType{.typeId = 65000,
                                                   .displayName = u"Gain Booster",
                                                   .category = u"Distortion",
                                                   .cidFileName = u"GainBooster.cid",
                                                   .pictureId = 939,
                                                   .largePictureId = 938,
                                                   .smallForm = 406,
                                                   .midForm = 405,
                                                   .bigForm = 0,
                                                   .views = &kGainBoosterViews};

// 0 to +30 dB of clean gain.
inline constexpr ParameterRow<DSP::GainBoost> kGainBoosterParameters[] = {
    knob(u"Boost", u"B", &DSP::GainBoost::setParamGain, SignedDecibelText<30.0f, 0.0f>),
};

// The one knob reads linearly in decibels: halfway is 30 x 0.5 + 0 = +15 dB.
class GainBoosterAU final : public EffectAudio<DSP::GainBoost, kGainBoosterParameters> {
public:
    void CreateParameters() override {
        // Called explicitly because the override replaces it, and before the stamp so that the
        // parameters are created first.
        EffectAudio::CreateParameters();
        StampParameters(5, 10, 10, 12, 34);
    }
};

class GainBooster final : public TypedComponent<kGainBoosterType, GainBoosterAU> {};

} // namespace MV::TAV::COMP
