#pragma once
// The chorus and vibrato ensemble as a rack component: a plain unit with its own three-band tone stage, a vibrato
// rate that can follow the host's tempo and an LFO lamp.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/TavEnsemble.h"

namespace MV::TAV::COMP {

// The normal view: volume, the chorus/vibrato switch, the three voices and the lamp; the big one adds the tone
// stage, the mix, the delay, the stereo width and tempo sync.
inline constexpr ViewBinding kEnsembleMidBindings[] = {
    {7, u"Volume"},         {10, u"Mode", Binding::Switch}, {11, u"Chorus Intens"},
    {13, u"Vibrato Depth"}, {14, u"Vibrato Rate"},          {63, u"Lamp", Binding::Display},
};
inline constexpr ViewBinding kEnsembleBigBindings[] = {
    {7, u"Volume"},         {12, u"Mode", Binding::Switch},
    {11, u"Chorus Intens"}, {13, u"Vibrato Depth"},
    {16, u"Vibrato Rate"},  {63, u"Lamp", Binding::Display},
    {20, u"Bass"},          {22, u"Mid"},
    {25, u"Treble"},        {15, u"Wet"},
    {21, u"Delay"},         {47, u"Tempo Sync", Binding::Switch},
    {31, u"Stereo"},
};
inline constexpr ViewRow kEnsembleMidView{kEnsembleMidBindings, 31, 5};
inline constexpr ViewRow kEnsembleBigView{kEnsembleBigBindings, 30, 5};
using EnsembleSmallUI = BareView;
using EnsembleMidUI = TableView<kEnsembleMidView>;
using EnsembleBigUI = TableView<kEnsembleBigView>;
inline constexpr ComponentViews kEnsembleViews{
    .small = &MakeView<EnsembleSmallUI>, .mid = &MakeView<EnsembleMidUI>, .big = &MakeView<EnsembleBigUI>};

inline constexpr ComponentTypeRow kEnsembleType{.typeId = 29000,
                                                .displayName = u"Ensemble",
                                                .category = u"Mod",
                                                .cidFileName = u"Ensemble.cid",
                                                .pictureId = 495,
                                                .largePictureId = 516,
                                                .smallForm = 150,
                                                .midForm = 36,
                                                .bigForm = 145,
                                                .views = &kEnsembleViews};

// "Chorus" or "Vibrato".
void EnsembleModeText(float normalised, std::u16string& out, const Component* owner);
// The rate of pitch 22 x - 16 (3.2 to 11.6 Hz); the nearest note value while the owner's "Tempo Sync" is on.
void EnsembleVibratoRateText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::TavEnsemble> kEnsembleParameters[] = {
    toggle(u"Tempo Sync", u"TS", &DSP::TavEnsemble::setParamTempoSync).TwoState(),
    knob(u"Volume", u"Vol", &DSP::TavEnsemble::setParamVolume),
    toggle(u"Mode", u"Md", &DSP::TavEnsemble::setParamMode, EnsembleModeText).TwoState(),
    knob(u"Chorus Intens", u"CI", &DSP::TavEnsemble::setParamChorusIntens),
    knob(u"Vibrato Depth", u"VD", &DSP::TavEnsemble::setParamVibratoDepth),
    knob(u"Vibrato Rate", u"VR", &DSP::TavEnsemble::setParamVibratoRate, EnsembleVibratoRateText),
    knob(u"Bass", u"B", &DSP::TavEnsemble::setParamBass),
    knob(u"Mid", u"Mid", &DSP::TavEnsemble::setParamMid),
    knob(u"Treble", u"Trb", &DSP::TavEnsemble::setParamTreble),
    knob(u"Wet", u"Mx", &DSP::TavEnsemble::setParamMix, PercentText),
    lamp(u"Lamp", u"L", &DSP::TavEnsemble::displayLfoLamp).TwoState(),
    knob(u"Delay", u"Dly", &DSP::TavEnsemble::setParamDelay),
    knob(u"Stereo", u"S", &DSP::TavEnsemble::setParamStereo, PercentText),
};

// Only the stereo width carries a stamp.
class EnsembleAU final : public EffectAudio<DSP::TavEnsemble, kEnsembleParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        FindParameterById(u"S")->SetVersionStamp(502181003);
    }
};

class Ensemble final : public TypedComponent<kEnsembleType, EnsembleAU> {};

} // namespace MV::TAV::COMP
