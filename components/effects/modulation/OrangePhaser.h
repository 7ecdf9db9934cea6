#pragma once
// The compact phaser pedal as a rack component: a plain unit with two to eight notches, a rate that the host's
// tempo can lock (read back from the effect, which snaps it to a note value while synced) and an LFO lamp.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/modulation/ModulationTexts.h"
#include "components/effects/modulation/SyncedRate.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/PhaserMXR.h"

namespace MV::TAV::COMP {

// The normal view: rate, colour and depth with the LED; the big one adds the notches, the sweep frequency, sync,
// invert, the stereo rotation and the mix.
inline constexpr ViewBinding kOrangePhaserMidBindings[] = {
    {13, u"Rate"},
    {7, u"Color"},
    {23, u"Depth"},
    {63, u"LED", Binding::Display},
};
inline constexpr ViewBinding kOrangePhaserBigBindings[] = {
    {13, u"Rate"},
    {7, u"Color"},
    {11, u"Notches"},
    {63, u"LED", Binding::Display},
    {14, u"Sync", Binding::Switch},
    {47, u"Invert", Binding::Switch},
    {15, u"Rotate"},
    {20, u"Dry Wet"},
    {23, u"Depth"},
    {22, u"Frequency"},
};
inline constexpr ViewRow kOrangePhaserMidView{kOrangePhaserMidBindings, 31, 5};
inline constexpr ViewRow kOrangePhaserBigView{kOrangePhaserBigBindings, 30, 5};
using OrangePhaserSmallUI = BareView;
using OrangePhaserMidUI = TableView<kOrangePhaserMidView>;
using OrangePhaserBigUI = TableView<kOrangePhaserBigView>;
inline constexpr ComponentViews kOrangePhaserViews{
    .small = &MakeView<OrangePhaserSmallUI>, .mid = &MakeView<OrangePhaserMidUI>, .big = &MakeView<OrangePhaserBigUI>};

inline constexpr ComponentTypeRow kOrangePhaserType{.typeId = 75000,
                                                    .displayName = u"Phaser Nine",
                                                    .category = u"Mod",
                                                    .cidFileName = u"Phaser Nine.cid",
                                                    .pictureId = 1099,
                                                    .largePictureId = 1100,
                                                    .smallForm = 459,
                                                    .midForm = 458,
                                                    .bigForm = 453,
                                                    .views = &kOrangePhaserViews};

// The notch count 2 .. 8, in sevenths of the travel.
void OrangePhaserNotchesText(float normalised, std::u16string& out, const Component* owner);

inline constexpr char16_t kOrangePhaserSync[] = u"s";
inline constexpr char16_t kOrangePhaserRate[] = u"p";

inline constexpr ParameterRow<DSP::PhaserMXR> kOrangePhaserParameters[] = {
    toggle(u"Sync", kOrangePhaserSync, &DSP::PhaserMXR::setParamSync),
    knob(u"Rate", kOrangePhaserRate, &DSP::PhaserMXR::setParamRate, EffectRateText<DSP::PhaserMXR, kOrangePhaserSync>)
        .ReadBack(&DSP::PhaserMXR::getParamRate),
    selector(u"Notches", u"n", &DSP::PhaserMXR::setParamStages, DSP::PhaserMXR::kMinStages, DSP::PhaserMXR::kMaxStages,
             OrangePhaserNotchesText)
        .Default(4.0f),
    knob(u"Color", u"c", &DSP::PhaserMXR::setParamColor).Default(0.4217f),
    lamp(u"LED", u"l", &DSP::PhaserMXR::displayLfoLamp, PercentText),
    toggle(u"Invert", u"i", &DSP::PhaserMXR::setParamInvert),
    knob(u"Rotate", u"o", &DSP::PhaserMXR::setParamRotate, RotationText),
    knob(u"Dry Wet", u"x", &DSP::PhaserMXR::setParamDryWet, DryWetText),
    knob(u"Depth", u"r", &DSP::PhaserMXR::setParamDepth),
    knob(u"Frequency", u"e", &DSP::PhaserMXR::setParamFrequency),
};

class OrangePhaserAU final
    : public SyncedRateAudio<DSP::PhaserMXR, kOrangePhaserParameters, kOrangePhaserSync, kOrangePhaserRate> {
public:
    void CreateParameters() override {
        SyncedRateAudio::CreateParameters();
        StampParameters(6, 1, 13, 13, 10);
    }
};

class OrangePhaser final : public TypedComponent<kOrangePhaserType, OrangePhaserAU> {};

} // namespace MV::TAV::COMP
