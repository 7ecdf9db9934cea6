#pragma once
// The audio of the split groups. The head opens two lanes on the channels the chain compiler routes to it (the
// group's pair, then lane A's pair): the split copies its input into lane A, the crossover sends the low band
// there and leaves the high band on the group's pair, which lane B runs on. The mixer closes the group: it sums
// lane A (its second pair) and lane B (its first) into its first pair with four ramped gains.
//
// The head reads what it needs of its mixer (dual mono, the crossover frequency) through the mixer's lane settings,
// which the mixer hands to it when it joins the rack and takes back when it leaves. Every field in there is one
// atomic word: the GUI thread writes them while no chain runs, the audio thread while one does, and the head reads
// them on the audio thread.

#include "components/framework/ComponentAudio.h"
#include "dsp/base/GainTable.h"

#include <atomic>

namespace MV::TAV::COMP {

// What a head reads of its group's mixer.
struct SplitLaneSettings {
    std::atomic<bool> dualMono{false};
    std::atomic<float> crossoverKnob{0.5f};
};

// A group part that keeps no state of its own (the B part).
class SplitPartData final : public DSP::PlainEffect {
public:
    void Process(const float* const*, float* const*, int) {}
    void ProcessControl() {}
};

class SplitHeadData : public DSP::PlainEffect {
public:
    void LinkSettings(const SplitLaneSettings* s) { settings.store(s, std::memory_order_release); }
    void ProcessControl() {}

protected:
    std::atomic<const SplitLaneSettings*> settings{nullptr};
};

class SplitAAudioData final : public SplitHeadData {
public:
    // io: the group's pair, then lane A's.
    void Process(const float* const* in, float* const* io, int frames);
};

// A state-variable low-pass with damping 1 divides the signal: lane A takes the low band, the group's pair keeps
// x - low, so the two bands always add up to the input.
class CrossOverAAudioData final : public SplitHeadData {
public:
    static constexpr float kNoteScale = 79.726295f; // 80 Hz at 0, 8000 Hz at 1
    static constexpr float kNoteOffset = 39.4868f;
    static constexpr float kMaxCoefficient = 0.99999875f;
    static constexpr float kTwoPi = 6.283f;

    // The corner in hertz for a knob value.
    [[nodiscard]] static float KnobFrequency(float knob) { return DSP::NoteHz(kNoteScale * knob + kNoteOffset); }
    void SetFrequency(float knob);
    [[nodiscard]] float GetCoefficient() const { return coefficient; }
    void Process(const float* const* in, float* const* io, int frames);
    // Follows the mixer's knob once per control step.
    void ProcessControl();

protected:
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool) override { DoReset(); }

private:
    static constexpr float kDamping = 1.0f;
    float knob = 0.5f;
    float coefficient = 0.0f;
    float band[2] = {};
    float low[2] = {};
};

// Four lane gains, ramped per frame: lane A left and right, lane B left and right. The lane scale makes centred
// controls whole: 2 for the split's two identical lanes (each at half), 4 for the crossover's two complementary
// bands (each whole).
template <int LaneScale>
class SplitMixData final : public DSP::EffectBase {
public:
    void setPanA(float v);
    void setPanB(float v);
    void setMix(float v);
    void invertPhase(bool on);
    // The split's: lane A takes the left channel, lane B the right.
    void setDualMono(bool on) { settings.dualMono.store(on, std::memory_order_relaxed); }
    // The crossover's: the head's corner frequency.
    void setFrequency(float knob) { settings.crossoverKnob.store(knob, std::memory_order_relaxed); }
    [[nodiscard]] SplitLaneSettings& GetSettings() { return settings; }
    // io: lane B's pair, which takes the mix, then lane A's.
    void Process(const float* const* in, float* const* io, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(gains); }
    [[nodiscard]] float GetTarget(int lane) const { return gains.Target(lane); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override { gains.Configure(sampleRate, blockSize); }
    void DoReset() override {}
    void DoSwitchOn(bool smooth) override { UpdateTargets(!smooth); }
    void DoSwitchOff(bool) override {}

private:
    static constexpr int kALeft = 0, kARight = 1, kBLeft = 2, kBRight = 3;
    void UpdateTargets(bool jump);

    SplitLaneSettings settings;
    DSP::ParamRampGroup<1> gains;
    float panA = 0.5f;
    float panB = 0.5f;
    float crossfade = 0.5f;
    float sign = 1.0f;
};

using SplitMixAudioData = SplitMixData<2>;
using CrossOverMixAudioData = SplitMixData<4>;
extern template class SplitMixData<2>;
extern template class SplitMixData<4>;

// A head's unit: it hands its data the mixer's settings.
template <class D>
class SplitHeadAudio : public ComponentAudio<D> {
public:
    static constexpr int kChannels = 4;

    void LinkSettings(const SplitLaneSettings* s) { this->data.LinkSettings(s); }
    ComponentAudioBase::ProcessFunction GetProcessFunction() const override { return &Run; }
    ComponentAudioBase::ControlFunction GetControlFunction() const override { return &Control; }

private:
    static void Run(ComponentAudioBase& unit, float* const* io, int channels, int frames, const AudioBufferSet&) {
        auto& self = static_cast<SplitHeadAudio&>(unit);
        if (channels >= kChannels) self.data.Process(io, io, frames);
    }
    static void Control(ComponentAudioBase& unit) { static_cast<SplitHeadAudio&>(unit).data.ProcessControl(); }
};

using SplitAAudio = SplitHeadAudio<SplitAAudioData>;
using CrossOverAAudio = SplitHeadAudio<CrossOverAAudioData>;

// The B part only marks where lane A ends; it processes nothing.
class SplitBAudio final : public ComponentAudio<SplitPartData> {
public:
    ProcessFunction GetProcessFunction() const override { return nullptr; }
    ControlFunction GetControlFunction() const override { return nullptr; }
};
using CrossOverBAudio = SplitBAudio;

void LanePanText(float normalised, std::u16string& out, const Component* owner);
void LaneCrossfadeText(float normalised, std::u16string& out, const Component* owner);
void CrossoverFrequencyText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<SplitMixAudioData> kSplitMixParameters[] = {
    knob<SplitMixAudioData>(u"Pan A", u"PanA", &SplitMixAudioData::setPanA, LanePanText),
    knob<SplitMixAudioData>(u"Pan B", u"PanB", &SplitMixAudioData::setPanB, LanePanText),
    knob<SplitMixAudioData>(u"Crossfade", u"XFade", &SplitMixAudioData::setMix, LaneCrossfadeText),
    toggle<SplitMixAudioData>(u"Dual Mono", u"DM", &SplitMixAudioData::setDualMono).TwoState(),
    toggle<SplitMixAudioData>(u"Invert Phase", u"iP", &SplitMixAudioData::invertPhase),
};

inline constexpr ParameterRow<CrossOverMixAudioData> kCrossOverMixParameters[] = {
    knob<CrossOverMixAudioData>(u"Pan A", u"PanA", &CrossOverMixAudioData::setPanA, LanePanText),
    knob<CrossOverMixAudioData>(u"Pan B", u"PanB", &CrossOverMixAudioData::setPanB, LanePanText),
    knob<CrossOverMixAudioData>(u"Crossfade", u"XFade", &CrossOverMixAudioData::setMix, LaneCrossfadeText),
    knob<CrossOverMixAudioData>(u"Frequency", u"f", &CrossOverMixAudioData::setFrequency, CrossoverFrequencyText),
    toggle<CrossOverMixAudioData>(u"Invert High Phase", u"iP", &CrossOverMixAudioData::invertPhase),
};

// A mixer's unit: its parameters from the table, and its settings for the head.
template <class D, const auto& Rows>
class SplitMixAudioBase : public EffectAudio<D, Rows> {
public:
    static constexpr int kChannels = 4;

    [[nodiscard]] const SplitLaneSettings* GetSettings() { return &this->data.GetSettings(); }
    ComponentAudioBase::ProcessFunction GetProcessFunction() const override { return &Run; }

private:
    static void Run(ComponentAudioBase& unit, float* const* io, int channels, int frames, const AudioBufferSet&) {
        auto& self = static_cast<SplitMixAudioBase&>(unit);
        if (channels >= kChannels && !self.data.IsOff()) self.data.Process(io, io, frames);
    }
};

class SplitMixAudio final : public SplitMixAudioBase<SplitMixAudioData, kSplitMixParameters> {
public:
    void CreateParameters() override;
};

class CrossOverMixAudio final : public SplitMixAudioBase<CrossOverMixAudioData, kCrossOverMixParameters> {
public:
    void CreateParameters() override;
};

} // namespace MV::TAV::COMP
