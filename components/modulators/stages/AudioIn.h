#pragma once
// The fixed input stage, the first link of every rack's chain: which host input feeds which rack channel, the
// input gain, the input noise gate with its threshold learning, and the input peaks for the title bar's meters.
// It has no power switch, refuses any component in front of it and always runs on two channels.

#include "components/effects/dynamics/Gates.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/stages/AudioInAudioData.h"
#include "components/modulators/stages/StageViews.h"

#include <limits>

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kAudioInType{.typeId = 2000,
                                               .displayName = u"Audio In",
                                               .category = u"Hidden",
                                               .pictureId = 489,
                                               .largePictureId = 509,
                                               .smallForm = 11,
                                               .midForm = 10,
                                               .powerSwitch = false,
                                               .views = &kAudioInViews};

// The mid view's form while the guitar comes from the second input.
inline constexpr int kAudioInSecondInputMidForm = 246;

void InputGainText(float normalised, std::u16string& out, const Component* owner);
void GateThresholdText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<AudioInAudioData> kAudioInParameters[] = {
    toggle(u"Left Channel", u"LC", &AudioInAudioData::setLeftChannelOn)
        .Flags(ParameterFlag::kTwoState | ParameterFlag::kHostFlag, ParameterFlag::kAutomatable),
    toggle(u"Right Channel", u"RC", &AudioInAudioData::setRightChannelOn)
        .Flags(ParameterFlag::kTwoState | ParameterFlag::kHostFlag, ParameterFlag::kAutomatable),
    knob(u"Input Gain", u"A", &AudioInAudioData::setAmp, InputGainText),
    toggle(u"Gate On/Off", u"G", &AudioInAudioData::setGate)
        .Flags(ParameterFlag::kTwoState, ParameterFlag::kDrawsRange),
    lamp(u"Lamp", u"L", &AudioInAudioData::displayGateLamp).TwoState(),
};

class AudioInComponentAU final : public ComponentAudio<AudioInAudioData> {
public:
    static constexpr float kDefaultThreshold = 0.1f; // -74 dB

    void CreateParameters() override;
    void SetDefaults() override;
    void OnDatabaseSet() override { ShareDatabaseWith(data); }

    // The held input peak of a channel, reset when asked.
    [[nodiscard]] float ReadInputPeak(int channel, bool reset) { return data.ReadInputPeak(channel, reset); }
    // GUI thread, the meters of the title bar and of the stage's face, which read in the same tick: both input
    // peaks held since the reader's own last take.
    enum class PeakReader : int { TitleBar = 0, Face };
    void TakeInputPeaks(float (&out)[2], PeakReader reader) {
        const float fresh[2] = {ReadInputPeak(0, true), ReadInputPeak(1, true)};
        peakReaders.Take(fresh, static_cast<int>(reader), out);
    }

private:
    DSP::PeakReaders<2, 2> peakReaders;
    // The lamp, the learn button and the threshold show only what the gate holds: while its lamp and its learning
    // stand and no threshold was just learnt, they show what they showed.
    bool DisplaysMayHaveChanged() override {
        const float lamp = data.displayGateLamp();
        const bool learning = data.IsLearning();
        const bool changed = !(lamp == shownLamp) || learning != shownLearning || data.HasLearnedThreshold();
        shownLamp = lamp;
        shownLearning = learning;
        return changed;
    }

    ParameterTableAdaptors<MonoTarget<AudioInAudioData>, AudioInAudioData, std::size(kAudioInParameters)> rows{
        kAudioInParameters};
    LearnedThresholdAdaptor<AudioInAudioData> threshold{
        {[](AudioInAudioData& d, float x) { d.setThreshold(x * AudioInAudioData::kThresholdRange); },
         [](const AudioInAudioData& d) { return d.HasLearnedThreshold(); },
         [](AudioInAudioData& d) { return d.TakeLearnedThreshold() / AudioInAudioData::kThresholdRange; }}};
    LearnButtonAdaptor<AudioInAudioData> learn;
    // Audio thread: what the last publish showed; no lamp at first, so that the first publish reads.
    float shownLamp = std::numeric_limits<float>::quiet_NaN();
    bool shownLearning = false;
};

class AudioInComponent final : public TypedComponent<kAudioInType, AudioInComponentAU> {
public:
    bool IsFixed() const override { return true; }
    bool AcceptsPredecessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
    int GetMidFormNumber() const override;
};

} // namespace MV::TAV::COMP
