#pragma once
// The notch-cascade phaser as a rack component: a plain unit with a colour switch, a four-step colour strength, a
// sweep range, one to five notches and a rate that the host's tempo can lock (read back from the effect, which
// snaps it to a note value while synced). The strength is held as a step 0 .. 3 and the rotation as -1 .. 1.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/modulation/ModulationTexts.h"
#include "components/effects/modulation/SyncedRate.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/TavPhaserBT.h"

namespace MV::TAV::COMP {

// The normal view: rate, the colour and sync switches and the lamp; the big one adds the notch count, the colour
// strength, the sweep range, invert, the stereo rotation and the mix.
inline constexpr ViewBinding kPhaserBTMidBindings[] = {
    {7, u"Rate"},
    {54, u"Color", Binding::Switch},
    {20, u"Sync", Binding::Switch},
    {10, u"Lamp", Binding::Display},
};
inline constexpr ViewBinding kPhaserBTBigBindings[] = {
    {7, u"Rate"},
    {51, u"Color", Binding::Switch},
    {20, u"Sync", Binding::Switch},
    {10, u"Lamp", Binding::Display},
    {5, u"Notches", Binding::ValueEdit},
    {87, u"Color Strength"},
    {64, u"Invert", Binding::Switch},
    {11, u"Sweep Min"},
    {12, u"Sweep Max"},
    {13, u"Rotate"},
    {14, u"Wet"},
};
inline constexpr ViewRow kPhaserBTMidView{kPhaserBTMidBindings, 45, 9};
inline constexpr ViewRow kPhaserBTBigView{kPhaserBTBigBindings, 45, 9};
using PhaserBTSmallUI = BareView;
using PhaserBTMidUI = TableView<kPhaserBTMidView>;
using PhaserBTBigUI = TableView<kPhaserBTBigView>;
inline constexpr ComponentViews kPhaserBTViews{
    .small = &MakeView<PhaserBTSmallUI>, .mid = &MakeView<PhaserBTMidUI>, .big = &MakeView<PhaserBTBigUI>};

inline constexpr ComponentTypeRow kPhaserBTType{.typeId = 20000,
                                                .displayName = u"Stoned Phaser",
                                                .category = u"Mod",
                                                .cidFileName = u"Stoned Phaser.cid",
                                                .pictureId = 502,
                                                .largePictureId = 525,
                                                .smallForm = 178,
                                                .midForm = 7,
                                                .bigForm = 175,
                                                .views = &kPhaserBTViews};

// The strength is stored as the feedback of its step, and any stored feedback reads back as the nearest step.
class ColorStrengthStreamConverter final : public StreamValueConverter<float> {
public:
    float ToStoredForm(float step) const override;
    float FromStoredForm(float strength) const override;
};

// "Low", "Medium", "Normal" or "High".
void PhaserBTColorStrengthText(float normalised, std::u16string& out, const Component* owner);
// The notch count 1 .. 5.
void PhaserBTNotchesText(float normalised, std::u16string& out, const Component* owner);

inline constexpr char16_t kPhaserBTSync[] = u"Sy";
inline constexpr char16_t kPhaserBTRate[] = u"Rt";

using PhaserBTData = DSP::TavPhaserBT;
inline constexpr ParameterRow<PhaserBTData> kPhaserBTParameters[] = {
    selector(u"Sync", kPhaserBTSync, &PhaserBTData::setSync, 0, 1, OnOffText).TwoState(),
    selector(u"Notches", u"Not", &PhaserBTData::setParamNotches, 1, 5, PhaserBTNotchesText).Steps(4).Default(2.0f),
    knob(u"Rate", kPhaserBTRate, &PhaserBTData::setParamRate, EffectRateText<DSP::TavPhaserBT, kPhaserBTSync>)
        .ReadBack(&PhaserBTData::getParamRate),
    toggle(u"Color", u"Cl", &PhaserBTData::setParamColor).TwoState(),
    knob(u"Color Strength", u"CS", &PhaserBTData::setColorStrengthStep, PhaserBTColorStrengthText)
        .Range(0.0f, 3.0f)
        .Stepped()
        .Steps(3)
        .Default(1.0f),
    knob(u"Wet", u"DW", &PhaserBTData::setParamDryWet, PercentText),
    knob(u"Sweep Min", u"F1", &PhaserBTData::setParamFreq1),
    knob(u"Sweep Max", u"F2", &PhaserBTData::setParamFreq2),
    knob(u"Rotate", u"Rot", &PhaserBTData::setRotation, RotationText).Range(-1.0f, 1.0f).Default(0.0f),
    toggle(u"Invert", u"In", &PhaserBTData::setParamInvert).TwoState(),
    lamp(u"Lamp", u"Lm", &PhaserBTData::getLFOLamp).TwoState(),
};

class PhaserBTAU final : public SyncedRateAudio<PhaserBTData, kPhaserBTParameters, kPhaserBTSync, kPhaserBTRate> {
public:
    void CreateParameters() override;

private:
    ColorStrengthStreamConverter colorStrength;
};

class PhaserBT final : public TypedComponent<kPhaserBTType, PhaserBTAU> {};

} // namespace MV::TAV::COMP
