#pragma once
// The LFO modifier: a waveform at a free rate or a note value of the host's tempo, published as the modulation
// source "LFO".

#include "components/framework/ComponentType.h"
#include "components/modulators/modifiers/LFOAudioData.h"
#include "components/modulators/modifiers/ModifierViews.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kLFOType{.typeId = 59000,
                                           .displayName = u"LFO",
                                           .category = u"Modifiers",
                                           .cidFileName = u"LFO.cid",
                                           .pictureId = 995,
                                           .largePictureId = 988,
                                           .smallForm = 380,
                                           .midForm = 379,
                                           .views = &kLFOViews};

void LFOWaveformText(float normalised, std::u16string& out, const Component* owner);
// The rate as a note value while the owner's "Tempo Sync" is on, else in hertz; "0.0 Hz" without an owner.
void LFORateText(float normalised, std::u16string& out, const Component* owner);
void LFOPhaseText(float normalised, std::u16string& out, const Component* owner);
void SignedUnitText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<LFOAudioData> kLFOParameters[] = {
    toggle(u"Tempo Sync", u"ts", &LFOAudioData::setTempoSync),
    toggle(u"Trigger", u"tR", &LFOAudioData::setTrigger).Flags(ParameterFlag::kMomentary, ParameterFlag::kStored),
    selector(u"Waveform", u"w", &LFOAudioData::setWaveform, 0, LFOAudioData::kWaveforms - 1, LFOWaveformText),
    knob(u"Rate", u"rt", &LFOAudioData::setSpeed, LFORateText).ReadBack(&LFOAudioData::getSpeed),
    knob(u"Phase Offset", u"po", &LFOAudioData::setPhaseOffset, LFOPhaseText),
    knob(u"Amplitude Offset", u"ao", &LFOAudioData::setAmplitudeOffset, SignedUnitText),
    toggle(u"Auto Trigger", u"at", &LFOAudioData::setAutoTrigger).Flags(0, ParameterFlag::kAutomatable),
};

inline constexpr ModifierRow kLFOModifier{.outputName = u"LFO", .outputId = u"l", .stamp = {5, 10, 5, 10, 11}};

class LFOAU final : public ModifierAudio<LFOAudioData, kLFOParameters, kLFOModifier> {};

class LFO final : public TypedComponent<kLFOType, LFOAU> {
public:
    bool IsStereoCapable() const override { return false; }
};

} // namespace MV::TAV::COMP
