#pragma once
// The noise gate and the noise reduction as rack components: plain units whose "Learn" button listens to half a
// second of the player's noise and sets the threshold just above it. The learned threshold comes back to the
// "Threshold" parameter from the audio thread, and the button falls back by itself when the learning ends.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/dynamics/DynamicsViews.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/dynamics/NoiseGate.h"
#include "dsp/dynamics/NoiseReduction.h"

#include <atomic>

namespace MV::TAV::COMP {

// A threshold that the effect can move: written like any knob, and read back as the learned value once the effect
// reports one. The report is taken on the audio thread after a block, or directly while no chain runs.
template <class D>
class LearnedThresholdAdaptor final : public ValueAdaptor<float> {
public:
    struct Access {
        void (*set)(D&, float);
        bool (*hasLearned)(const D&);
        float (*take)(D&);
    };
    explicit LearnedThresholdAdaptor(Access a)
        : access(a) {}

    float ToNormalized(float v) const override { return v; }
    float FromNormalized(float n) const override { return n; }
    void Set(ComponentAudioBase& unit, ParameterBase& parameter, float value, bool apply) override {
        learnedPending.store(false, std::memory_order_relaxed);
        ValueAdaptor<float>::Set(unit, parameter, value, apply);
    }
    float Get(DSP::EffectBase* data, bool modulated) const override {
        if (data != nullptr) {
            auto& d = static_cast<D&>(*data);
            if (access.hasLearned(d)) return access.take(d);
        }
        if (learnedPending.load(std::memory_order_acquire)) return learned.load(std::memory_order_relaxed);
        return ValueAdaptor<float>::Get(data, modulated);
    }
    void Push(DSP::EffectBase& data) override {
        access.set(static_cast<D&>(data), copy.load(std::memory_order_relaxed));
    }
    // Audio thread, after a block.
    void Pull(DSP::EffectBase& data) override {
        auto& d = static_cast<D&>(data);
        if (!access.hasLearned(d)) return;
        learned.store(access.take(d), std::memory_order_relaxed);
        learnedPending.store(true, std::memory_order_release);
    }
    bool ReadsData() const override { return true; }

private:
    Access access;
    std::atomic<float> learned{0.0f};
    std::atomic<bool> learnedPending{false};
};

// The "Learn" button: pressing it starts the learning; it reads on while the effect learns. A press not yet seen
// by the audio thread already reads on, so that a read-back in between cannot release the button early.
template <class D>
class LearnButtonAdaptor final : public ValueAdaptor<bool> {
public:
    float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
    bool FromNormalized(float n) const override { return RoundToInt(n) != 0; }
    void Set(ComponentAudioBase& unit, ParameterBase& parameter, bool value, bool apply) override {
        if (value) requested.store(true, std::memory_order_relaxed);
        ValueAdaptor<bool>::Set(unit, parameter, value, apply);
    }
    bool Get(DSP::EffectBase* data, bool) const override {
        if (data != nullptr) return static_cast<const D&>(*data).IsLearning();
        return requested.load(std::memory_order_relaxed) || learning.load(std::memory_order_relaxed);
    }
    void Push(DSP::EffectBase& data) override {
        if (copy.load(std::memory_order_relaxed) && requested.exchange(false, std::memory_order_relaxed))
            static_cast<D&>(data).StartThresholdLearn();
    }
    void Pull(DSP::EffectBase& data) override {
        learning.store(static_cast<const D&>(data).IsLearning(), std::memory_order_relaxed);
    }
    bool ReadsData() const override { return true; }

private:
    std::atomic<bool> requested{false};
    std::atomic<bool> learning{false};
};

inline constexpr char16_t kGateSecondsFormat[] = u"%.2g s";
inline constexpr char16_t kGateMillisecondsFormat[] = u"%5.1fms";
inline constexpr char16_t kWholeMillisecondsFormat[] = u"%4.0fms";

// One full view: the threshold with its learn button, the gate's times and the lamp that lights while it is open.
inline constexpr ViewBinding kNoiseGateMidBindings[] = {
    {4, u"Threshold"}, {7, u"Hold Time"}, {84, u"Gate", Binding::Display},
    {11, u"Attack"},   {13, u"Release"},  {kLearnButtonControl, u"Learn", Binding::Switch},
};
inline constexpr ViewRow kNoiseGateMidView{kNoiseGateMidBindings, 23, 21};
using NoiseGateSmallUI = BareView;
using NoiseGateMidUI = LearnButtonView<TableView<kNoiseGateMidView>>;
inline constexpr ComponentViews kNoiseGateViews{.small = &MakeView<NoiseGateSmallUI>, .mid = &MakeView<NoiseGateMidUI>};

inline constexpr ComponentTypeRow kNoiseGateType{.typeId = 19000,
                                                 .displayName = u"Noise Gate",
                                                 .category = u"Vol",
                                                 .cidFileName = u"Noise Gate.cid",
                                                 .pictureId = 497,
                                                 .largePictureId = 519,
                                                 .smallForm = 107,
                                                 .midForm = 106,
                                                 .bigForm = 0,
                                                 .views = &kNoiseGateViews};

// Hold 0.1 to 30 s, attack 0.1 to 1000 ms, release 1 ms to 10 s.
inline constexpr ParameterRow<DSP::NoiseGate> kNoiseGateTimes[] = {
    knob(u"Hold Time", u"H", &DSP::NoiseGate::setParamHold,
         DecibelLawText<kGateSecondsFormat, 1.0f, 49.542423f, -20.0f>),
    knob(u"Attack", u"A", &DSP::NoiseGate::setParamAttack,
         DecibelLawText<kGateMillisecondsFormat, 1000.0f, 80.0f, -80.0f>),
    knob(u"Release", u"R", &DSP::NoiseGate::setParamRelease, DecibelLawText<kGateSecondsFormat, 0.001f, 80.0f, 0.0f>),
};
inline constexpr ParameterRow<DSP::NoiseGate> kNoiseGateLamp[] = {
    lamp(u"Gate", u"G", &DSP::NoiseGate::displayGateLamp).TwoState(),
};

// The gate compares the power of both channels with 10^((120 x - 120) / 20); told per channel of a signal in both,
// that is 60 x - 63 dB.
class NoiseGateAU final : public ComponentAudio<DSP::NoiseGate> {
public:
    void CreateParameters() override;
    void SetDefaults() override;

private:
    LearnedThresholdAdaptor<DSP::NoiseGate> threshold{{[](DSP::NoiseGate& g, float x) { g.SetThreshold(x); },
                                                       [](const DSP::NoiseGate& g) { return g.HasLearnedThreshold(); },
                                                       [](DSP::NoiseGate& g) { return g.TakeThreshold(); }}};
    LearnButtonAdaptor<DSP::NoiseGate> learn;
    ParameterTableAdaptors<MonoTarget<DSP::NoiseGate>, DSP::NoiseGate, std::size(kNoiseGateTimes)> times{
        kNoiseGateTimes};
    ParameterTableAdaptors<MonoTarget<DSP::NoiseGate>, DSP::NoiseGate, std::size(kNoiseGateLamp)> gate{kNoiseGateLamp};
};

class NoiseGate final : public TypedComponent<kNoiseGateType, NoiseGateAU> {};

// Both views show how far the noise reduction is open on meter 26, at once in both directions. The normal view has
// the threshold and its learn button, the big one adds the release and the hiss filter.
[[nodiscard]] inline float NoiseReductionMeterLevel(const ComponentAudioBase& unit) {
    return 1.0f - DisplayValue(unit, u"Gate", 0.0f);
}
inline constexpr std::int32_t kNoiseReductionMeter = 26;
template <const ViewRow& Row>
class NoiseReductionView final
    : public LearnButtonView<GainMeterView<Row, kNoiseReductionMeter, NoiseReductionMeterLevel>> {
public:
    void BindControls() override {
        LearnButtonView<GainMeterView<Row, kNoiseReductionMeter, NoiseReductionMeterLevel>>::BindControls();
        if (GUI::LevelMeter* meter = this->GetMeter()) meter->SetDecay(1.0f);
    }
};
inline constexpr ViewBinding kNoiseReductionMidBindings[] = {
    {4, u"Threshold"},
    {kLearnButtonControl, u"Learn", Binding::Switch},
};
inline constexpr ViewBinding kNoiseReductionBigBindings[] = {
    {4, u"Threshold"},
    {kLearnButtonControl, u"Learn", Binding::Switch},
    {22, u"Release"},
    {24, u"DeHiss"},
};
inline constexpr ViewRow kNoiseReductionMidView{kNoiseReductionMidBindings, 23, 21};
inline constexpr ViewRow kNoiseReductionBigView{kNoiseReductionBigBindings, 23, 21};
using NoiseReductionSmallUI = BareView;
using NoiseReductionMidUI = NoiseReductionView<kNoiseReductionMidView>;
using NoiseReductionBigUI = NoiseReductionView<kNoiseReductionBigView>;
inline constexpr ComponentViews kNoiseReductionViews{.small = &MakeView<NoiseReductionSmallUI>,
                                                     .mid = &MakeView<NoiseReductionMidUI>,
                                                     .big = &MakeView<NoiseReductionBigUI>};

inline constexpr ComponentTypeRow kNoiseReductionType{.typeId = 67000,
                                                      .displayName = u"Noise Reduction",
                                                      .category = u"Vol",
                                                      .cidFileName = u"Noise Reduction.cid",
                                                      .pictureId = 1023,
                                                      .largePictureId = 1022,
                                                      .smallForm = 245,
                                                      .midForm = 244,
                                                      .bigForm = 275,
                                                      .views = &kNoiseReductionViews};

// Release 201 to 3185 ms.
inline constexpr ParameterRow<DSP::NoiseReduction> kNoiseReductionKnobs[] = {
    knob(u"DeHiss", u"H", &DSP::NoiseReduction::setParamHissFilter),
    knob(u"Release", u"R", &DSP::NoiseReduction::setParamRelease,
         DecibelLawText<kWholeMillisecondsFormat, 800.0f, 24.0f, -12.0f>),
};
inline constexpr ParameterRow<DSP::NoiseReduction> kNoiseReductionLamp[] = {
    lamp(u"Gate", u"G", &DSP::NoiseReduction::getGain).TwoState(),
};

// Thresholds stored before the range grew to -80 .. +10 dB were on -60 .. +10 dB; such a value v reads as
// (7 v + 2) / 9, which keeps its decibels. Each stored threshold says which law it was written under; one that says
// nothing is of the old law.
class ThresholdStreamConverter final : public StreamValueConverter<float> {
public:
    static constexpr std::int32_t kOldLaw = 1;
    static constexpr std::int32_t kCurrentLaw = 2;

    float FromStoredForm(float v) const override;
    void LoadXmlHook(const GP::XmlNode& parameter) override;
    bool ReadChunkHook(GP::ChunkBlockRead& block) override;
    void SaveXmlHook(GP::XmlNode& parameter) override;
    void WriteChunkHook(GP::ChunkBlockWrite& block) override;

private:
    // The law of the state being read; back to the old law once its value is converted, so that the next state
    // read is judged on its own data.
    mutable std::int32_t version = kOldLaw;
};

class NoiseReductionAU final : public ComponentAudio<DSP::NoiseReduction> {
public:
    void CreateParameters() override;
    void SetDefaults() override;

private:
    LearnedThresholdAdaptor<DSP::NoiseReduction> threshold{
        {[](DSP::NoiseReduction& n, float x) { n.setParamThreshold(x); },
         [](const DSP::NoiseReduction& n) { return n.HasNewThreshold(); },
         [](DSP::NoiseReduction& n) { return n.TakeThreshold(); }}};
    LearnButtonAdaptor<DSP::NoiseReduction> learn;
    ParameterTableAdaptors<MonoTarget<DSP::NoiseReduction>, DSP::NoiseReduction, std::size(kNoiseReductionKnobs)> knobs{
        kNoiseReductionKnobs};
    ParameterTableAdaptors<MonoTarget<DSP::NoiseReduction>, DSP::NoiseReduction, std::size(kNoiseReductionLamp)> gate{
        kNoiseReductionLamp};
};

class NoiseReduction final : public TypedComponent<kNoiseReductionType, NoiseReductionAU> {};

} // namespace MV::TAV::COMP
