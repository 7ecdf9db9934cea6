/*
 * Declares four effects almost wholly through compile-time tables. For each one, binding lists go
 * into view rows, TableView makes view types of them, and the MakeView pointers are gathered in a
 * ComponentViews whose address the type row holds. A separate parameter table pairs knob names
 * with setters of the DSP class and is a template argument of the audio class. The TypedComponent
 * that closes each group joins the type row to that audio class. Tables therefore have to stand
 * above whatever refers to them, and a parameter's name has to agree between the view bindings and
 * the parameter table.
 */
#pragma once
// The four wahs as rack components, all stereo capable: the fully adjustable wah, the models of two classic pedals
// with the pedal as their only control, and the vowel filter. The pedal is an ordinary knob that a view, the host,
// a controller or a modulator moves.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/filters/FilterTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/filters/TalkWah.h"
#include "dsp/filters/TavBaby.h"
#include "dsp/filters/WahQuillo.h"
#include "dsp/filters/WahWah.h"

namespace MV::TAV::COMP {

// The normal views of the three pedal wahs are the same: the pedal alone.
inline constexpr ViewBinding kWahPedalBindings[] = {
    {10, u"Pedal"},
};
// Wah, CryBaby and VoxWahWah reach this row through WahPedalUI, so a change here alters the normal
// view of all three. TalkWah has a row of its own.
inline constexpr ViewRow kWahPedalView{kWahPedalBindings, 23, 20};
using WahPedalUI = TableView<kWahPedalView>;

// The big view sets the filter's frequency, resonance and level at heel, middle and toe.
inline constexpr ViewBinding kWahBigBindings[] = {
    {22, u"Pedal"},
    {13, u"Filter"},
    {11, u"Dry"},
    {14, u"Pitch Min"},
    {15, u"Pitch Mid"},
    {17, u"Pitch Max"},
    {42, u"Res Min"},
    {46, u"Res Mid"},
    {50, u"Res Max"},
    {43, u"Level Min"},
    {51, u"Level Mid"},
    {47, u"Level Max"},
    {64, u"Stereo", Binding::Switch},
};
// A binding's number belongs to the view, not to the parameter: Pedal is 22 here but 10 in the
// normal view. Twelve of the names match rows of kWahParameters; Stereo has no row there, and the
// units in these effects that bind it derive from EffectAudioStereo.
inline constexpr ViewRow kWahBigView{kWahBigBindings, 38, 32};
using WahSmallUI = BareView;
using WahMidUI = WahPedalUI;
using WahBigUI = TableView<kWahBigView>;
inline constexpr ComponentViews kWahViews{
    .small = &MakeView<WahSmallUI>, .mid = &MakeView<WahMidUI>, .big = &MakeView<WahBigUI>};

// The display name and the .cid file name are independent texts, here "Wahwah" and "WahWah
// Pedal.cid", so neither can be derived from the other. The views are held by address, which is
// why kWahViews has to be a constant with static storage defined above this row.
inline constexpr ComponentTypeRow kWahType{.typeId = 21000,
                                           .displayName = u"Wahwah",
                                           .category = u"EQ",
                                           .cidFileName = u"WahWah Pedal.cid",
                                           .pictureId = 508,
                                           .largePictureId = 531,
                                           .smallForm = 144,
                                           .midForm = 143,
                                           .bigForm = 140,
                                           .views = &kWahViews};

inline constexpr char16_t kWahFrequencyFormat[] = u"%3.0f Hz";
// The format is a named array because LinearText takes it as a template argument, and C++ does not
// accept a string literal there.
inline constexpr char16_t kWahResonanceFormat[] = u"%2.2f";
inline constexpr char16_t kWahLevelFormat[] = u"%2.2f dB";

// The heel's frequency sweeps notes 50 .. 100 (147 Hz to 2637 Hz), the toe's notes 70 .. 120 (466 Hz to 8372 Hz).
template <float Scale, float Offset>
void WahFrequencyText(float normalised, std::u16string& out, const Component*) {
    // Position maps linearly to a note and only then to hertz, so equal knob steps are equal
    // musical intervals. Halfway, the heel is at note 50 x 0.5 + 50 = 75, shown as 622 Hz, and the
    // toe at note 95, shown as 1976 Hz.
    out = GP::FormatWideValue(kWahFrequencyFormat, DSP::NoteHz(Scale * normalised + Offset));
}

// Min and Max use the same scale and offset for resonance (0.60 to 0.95) and for level (0 to 10
// dB), but their pitch ranges lie 20 notes apart. The Mid knobs read as percentages, not in the
// units of their neighbours. Changing a text function alters only what is displayed, so its range
// has to be kept in step with the DSP setter by hand.
inline constexpr ParameterRow<DSP::WahWah> kWahParameters[] = {
    knob(u"Pedal", u"Pd", &DSP::WahWah::setParamPedal, PercentText),
    knob(u"Filter", u"LBP", &DSP::WahWah::setParamLpBpHp, ModeBlendText),
    knob(u"Dry", u"D", &DSP::WahWah::setParamDry, WahDryText),
    knob(u"Pitch Min", u"PMin", &DSP::WahWah::setParamPitchMin, WahFrequencyText<50.0f, 50.0f>),
    knob(u"Pitch Mid", u"PMid", &DSP::WahWah::setParamPitchMid, PercentText),
    knob(u"Pitch Max", u"PMax", &DSP::WahWah::setParamPitchMax, WahFrequencyText<50.0f, 70.0f>),
    knob(u"Res Min", u"RMin", &DSP::WahWah::setParamResMin, LinearText<kWahResonanceFormat, 0.35f, 0.6f>),
    knob(u"Res Mid", u"RMid", &DSP::WahWah::setParamResMid, PercentText),
    knob(u"Res Max", u"RMax", &DSP::WahWah::setParamResMax, LinearText<kWahResonanceFormat, 0.35f, 0.6f>),
    knob(u"Level Min", u"LMin", &DSP::WahWah::setParamLvlMin, LinearText<kWahLevelFormat, 10.0f, 0.0f>),
    knob(u"Level Mid", u"LMid", &DSP::WahWah::setParamLvlMid, PercentText),
    knob(u"Level Max", u"LMax", &DSP::WahWah::setParamLvlMax, LinearText<kWahLevelFormat, 10.0f, 0.0f>),
};

// Inherits CreateParameters unchanged and makes no StampParameters call, unlike the audio classes
// of the two pedal models below.
class WahAU final : public EffectAudioStereo<DSP::WahWah, kWahParameters> {};

class Wah final : public TypedComponent<kWahType, WahAU> {};

using CryBabySmallUI = BareView;
using CryBabyMidUI = WahPedalUI;
// Leaving .big out gives it its default value; the type row below goes with this by setting
// bigForm to 0. A big view would need both changed.
inline constexpr ComponentViews kCryBabyViews{.small = &MakeView<CryBabySmallUI>, .mid = &MakeView<CryBabyMidUI>};

inline constexpr ComponentTypeRow kCryBabyType{.typeId = 71000,
                                               .displayName = u"Cry Wah",
                                               .category = u"EQ",
                                               .cidFileName = u"Cry Wah.cid",
                                               .pictureId = 1055,
                                               .largePictureId = 1053,
                                               .smallForm = 432,
                                               .midForm = 431,
                                               .bigForm = 0,
                                               .views = &kCryBabyViews};

inline constexpr ParameterRow<DSP::TavBaby> kCryBabyParameters[] = {
    knob(u"Pedal", u"Pd", &DSP::TavBaby::setParamPedal, PercentText),
};

class CryBabyAU final : public EffectAudioStereo<DSP::TavBaby, kCryBabyParameters> {
public:
    // Overriding replaces the inherited version, so the base has to be called explicitly, and it
    // goes first so that the stamp follows the creation of the parameters.
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(5, 10, 5, 10, 8);
    }
};

class CryBaby final : public TypedComponent<kCryBabyType, CryBabyAU> {};

using VoxWahWahSmallUI = BareView;
using VoxWahWahMidUI = WahPedalUI;
inline constexpr ComponentViews kVoxWahWahViews{.small = &MakeView<VoxWahWahSmallUI>, .mid = &MakeView<VoxWahWahMidUI>};

// The class, the DSP type and the display name all differ here: VoxWahWah, WahQuillo and "Real
// Wah". The typeId 72000 is the value to keep distinct from the other components' rows.
inline constexpr ComponentTypeRow kVoxWahWahType{.typeId = 72000,
                                                 .displayName = u"Real Wah",
                                                 .category = u"EQ",
                                                 .cidFileName = u"Real Wah.cid",
                                                 .pictureId = 1365,
                                                 .largePictureId = 1370,
                                                 .smallForm = 438,
                                                 .midForm = 437,
                                                 .bigForm = 0,
                                                 .views = &kVoxWahWahViews};

inline constexpr ParameterRow<DSP::WahQuillo> kVoxWahWahParameters[] = {
    knob(u"Pedal", u"Pd", &DSP::WahQuillo::setParamPedal, PercentText),
};

class VoxWahWahAU final : public EffectAudioStereo<DSP::WahQuillo, kVoxWahWahParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        // Same order as in CryBabyAU, but with numbers of its own: the second and the last differ,
        // so the two calls are not interchangeable.
        StampParameters(5, 11, 5, 10, 18);
    }
};

class VoxWahWah final : public TypedComponent<kVoxWahWahType, VoxWahWahAU> {};

// The normal view: the mouth alone, a pedal; the big one adds size, volume, brightness and the stereo switch.
inline constexpr ViewBinding kTalkWahMidBindings[] = {
    {10, u"Mouth"},
};
// Mouth moves from 10 in the normal view to 20 here. Bright is bound as a switch to match its
// toggle row in kTalkWahParameters, while Stereo has no row in that table.
inline constexpr ViewBinding kTalkWahBigBindings[] = {
    {20, u"Mouth"}, {11, u"Size"}, {13, u"Volume"}, {15, u"Bright", Binding::Switch}, {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kTalkWahMidView{kTalkWahMidBindings, 23, 20};
inline constexpr ViewRow kTalkWahBigView{kTalkWahBigBindings, 30, 24};
using TalkWahSmallUI = BareView;
using TalkWahMidUI = TableView<kTalkWahMidView>;
using TalkWahBigUI = TableView<kTalkWahBigView>;
inline constexpr ComponentViews kTalkWahViews{
    .small = &MakeView<TalkWahSmallUI>, .mid = &MakeView<TalkWahMidUI>, .big = &MakeView<TalkWahBigUI>};

// Both a mid and a big view exist, so midForm and bigForm are both non-zero, in line with the
// pointers set in kTalkWahViews.
inline constexpr ComponentTypeRow kTalkWahType{.typeId = 22000,
                                               .displayName = u"Talk Wah",
                                               .category = u"EQ",
                                               .cidFileName = u"Talk Wah.cid",
                                               .pictureId = 504,
                                               .largePictureId = 527,
                                               .smallForm = 133,
                                               .midForm = 132,
                                               .bigForm = 174,
                                               .views = &kTalkWahViews};

// "Bright" is a switch told on the ten scale: 0.00 off, 10.00 on.
inline constexpr ParameterRow<DSP::TalkWah> kTalkWahParameters[] = {
    knob(u"Mouth", u"M", &DSP::TalkWah::setParamMouth, PercentText),
    knob(u"Size", u"S", &DSP::TalkWah::setParamSize),
    knob(u"Volume", u"L", &DSP::TalkWah::setParamLevel),
    toggle(u"Bright", u"B", &DSP::TalkWah::setParamTrbl, TenScaleText).TwoState(),
};

// The DSP type named here has to be the one in the parameter table, since the table's setters are
// members of that class.
class TalkWahAU final : public EffectAudioStereo<DSP::TalkWah, kTalkWahParameters> {};

class TalkWah final : public TypedComponent<kTalkWahType, TalkWahAU> {};

} // namespace MV::TAV::COMP
