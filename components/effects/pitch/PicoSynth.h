#pragma once
// The guitar-driven synthesizer as a rack component: stereo capable, with sub-octave, octave and square voices, a
// resonant filter that glides from a start to a stop frequency after each pick attack, and a trigger threshold.
// It has no big view; its "Stereo" switch has no control and follows the rack.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pitch/MicroSynth.h"

namespace MV::TAV::COMP {

// One view holds everything a player sets: the trigger, the voices, the filter sweep and the bass switch.
inline constexpr ViewBinding kPicoSynthMidBindings[] = {
    {58, u"Trig"},          {60, u"SubOctave"}, {61, u"Dry"},       {62, u"Octave"},
    {63, u"Square"},        {64, u"Delay"},     {65, u"Resonance"}, {66, u"StartFrequency"},
    {67, u"StopFrequency"}, {68, u"Rate"},      {56, u"Threshold"}, {57, u"Bass", Binding::Switch},
};
inline constexpr ViewRow kPicoSynthMidView{kPicoSynthMidBindings, 26, 12};
using PicoSynthSmallUI = BareView;
using PicoSynthMidUI = TableView<kPicoSynthMidView>;
inline constexpr ComponentViews kPicoSynthViews{.small = &MakeView<PicoSynthSmallUI>, .mid = &MakeView<PicoSynthMidUI>};

inline constexpr ComponentTypeRow kPicoSynthType{.typeId = 76000,
                                                 .displayName = u"Harmonic Synthesizer",
                                                 .category = u"Mod",
                                                 .cidFileName = u"Harmonic Synthesizer.cid",
                                                 .pictureId = 1101,
                                                 .largePictureId = 1102,
                                                 .smallForm = 464,
                                                 .midForm = 466,
                                                 .bigForm = 0,
                                                 .views = &kPicoSynthViews};

// The synthesizer's own texts: delay 1 to 1300 ms, frequencies of notes 78 x + 42, glide 0.08 to 4 s, threshold.
template <void (*Format)(float, std::u16string&)>
void MicroSynthText(float normalised, std::u16string& out, const Component*) {
    Format(normalised, out);
}

inline constexpr ParameterRow<DSP::MicroSynth> kPicoSynthParameters[] = {
    knob(u"Trig", u"t", &DSP::MicroSynth::setParamTrig, PercentText),
    knob(u"SubOctave", u"s", &DSP::MicroSynth::setParamSub, PercentText),
    knob(u"Dry", u"g", &DSP::MicroSynth::setParamDry, PercentText),
    knob(u"Octave", u"o", &DSP::MicroSynth::setParamOctave, PercentText),
    knob(u"Square", u"c", &DSP::MicroSynth::setParamSquare, PercentText),
    knob(u"Delay", u"d", &DSP::MicroSynth::setParamDelay, MicroSynthText<&DSP::MicroSynth::GetDelayText>),
    knob(u"Resonance", u"r", &DSP::MicroSynth::setParamResonance),
    knob(u"StartFrequency", u"a", &DSP::MicroSynth::setParamStartFreq,
         MicroSynthText<&DSP::MicroSynth::GetFrequencyText>),
    knob(u"StopFrequency", u"e", &DSP::MicroSynth::setParamStopFreq,
         MicroSynthText<&DSP::MicroSynth::GetFrequencyText>),
    knob(u"Rate", u"w", &DSP::MicroSynth::setParamRate, MicroSynthText<&DSP::MicroSynth::GetRateText>),
    toggle(u"Bass", u"b", &DSP::MicroSynth::setParamBass),
    knob(u"Threshold", u"h", &DSP::MicroSynth::setParamThreshold, MicroSynthText<&DSP::MicroSynth::GetThresholdText>),
};

class PicoSynthAU final : public EffectAudioStereo<DSP::MicroSynth, kPicoSynthParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(6, 1, 27, 14, 15);
    }
};

class PicoSynth final : public TypedComponent<kPicoSynthType, PicoSynthAU> {};

} // namespace MV::TAV::COMP
