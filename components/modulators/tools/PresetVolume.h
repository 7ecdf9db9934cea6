#pragma once
// The per-sound output level, applied near the end of the chain in front of Audio Out, and its learning: while
// "Learn Volume" runs the user plays as loud as he will for five seconds and the level comes down until the loudest
// peaks stay at 0.501 (about -6 dBFS). Its two parameters live on Audio Out ("Preset Volume", "Learn Volume"), which
// stores the level with every sound; this hidden fixed component has none of its own.
//
// Threads: the unit's control callback reads Audio Out's two parameters on the audio thread, at a step where either
// was written since it last read them, so the gain changes only there. A learned level goes back to "Preset Volume"
// from the GUI side (PublishLearnedVolume on its tick): the audio thread only leaves it in an atomic word, never writes
// a parameter.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/tools/PresetVolumeView.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Peak.h"

#include <atomic>
#include <cstdint>

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kPresetVolumeType{.typeId = 55000,
                                                    .displayName = u"PresetVolumeComponent",
                                                    .category = u"Hidden",
                                                    .pictureId = 489,
                                                    .largePictureId = 489,
                                                    .smallForm = 99,
                                                    .midForm = 0,
                                                    .bigForm = 0,
                                                    .powerSwitch = false,
                                                    .views = &kPresetVolumeViews};

class PresetVolumeComponentAudioData final : public DSP::EffectBase {
public:
    // The level learning aims the loudest peak at, and how long it listens.
    static constexpr float kLearnPeak = 0.501f;
    static constexpr float kLearnSeconds = 5.0f;
    // "Preset Volume" runs -20 .. +20 dB over 0 .. 1; learning starts from the top.
    static constexpr float kRangeDb = 40.0f;
    static constexpr float kLowestDb = -20.0f;

    // Audio thread (the unit's control callback), or any thread while no chain runs. Ignored while learning.
    void setVolume(float x);
    void SetLearning(bool on);
    [[nodiscard]] bool IsLearning() const { return learning.load(std::memory_order_relaxed); }
    [[nodiscard]] float GetNormalisedVolume() const { return normalised.load(std::memory_order_relaxed); }
    [[nodiscard]] float GetTargetGain() const { return target; }
    [[nodiscard]] float GetCurrentGain() const { return current; }
    // A finished learning run's level, once: true and the value when one waits.
    [[nodiscard]] bool TakeLearnedVolume(float& x);
    // GUI thread: the held absolute peaks of both channels since the last call, then 0. Measured only while they
    // are read.
    void TakePeaks(float& left, float& right);

    // Audio thread: the two channels in place, exactly `frames` of them.
    void Process(float* const* io, int frames);
    void Process(const float* const*, float* const*, int) {}
    void ProcessControl();

protected:
    bool DoInit() override { return true; }
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override {}
    void DoSwitchOn(bool) override {}
    void DoSwitchOff(bool) override {}

private:
    void SetTarget(float x);
    // Process while learning, ramping or measuring the peaks; out of line, so that a steady block pays for none of it.
    [[gnu::noinline]] void ProcessLearningOrMeasured(float* const* io, int frames);

    // Unity until "Preset Volume" arrives: a rack whose Audio Out is not followed yet passes its signal unchanged.
    float current = 1.0f;
    float step = 0.0f;
    float target = 1.0f;
    int rampFrames = 0; // frames the ramp still moves
    int rampLength = 1; // frames of a 20 ms ramp, in whole control blocks
    bool changePending = false;
    int learnCountdown = 0;
    std::atomic<bool> learning{false};
    std::atomic<float> normalised{0.5f};
    std::atomic<float> learned{0.0f};
    std::atomic<bool> learnedReady{false};
    DSP::HeldPeaks peaks;
};

class PresetVolumeComponentAU final : public ComponentAudio<PresetVolumeComponentAudioData> {
public:
    // GUI thread: the Audio Out parameters it follows; null leaves it at its last level.
    void Follow(ParameterBase* presetVolume, ParameterBase* learnVolume);
    [[nodiscard]] ProcessFunction GetProcessFunction() const override { return &ProcessVolume; }
    [[nodiscard]] ControlFunction GetControlFunction() const override { return &ControlVolume; }

private:
    static void ProcessVolume(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                              const AudioBufferSet&);
    static void ControlVolume(ComponentAudioBase& unit);
    void ReadParameters(std::uint32_t followCount, const ParameterBase* learn, const ParameterBase* volume);

    // Audio thread: the follow, parameters and write counts of the last read. While they hold and the read left
    // nothing waiting, the values are where they were and a control step reads neither. A new follow reads again
    // even where it names the same addresses: a parameter made where a gone one stood starts its own count.
    struct SeenParameters {
        std::uint32_t follows = 0;
        const ParameterBase* learnParameter = nullptr;
        const ParameterBase* volumeParameter = nullptr;
        std::uint32_t learnWrites = 0;
        std::uint32_t volumeWrites = 0;
        bool settled = false;
        [[nodiscard]] bool Holds(std::uint32_t followCount, const ParameterBase* learn,
                                 const ParameterBase* volume) const;
    };

    std::atomic<ParameterBase*> volumeParameter{nullptr};
    std::atomic<ParameterBase*> learnParameter{nullptr};
    std::atomic<std::uint32_t> follows{0}; // grows with every Follow, after its two stores
    float lastVolume = -1.0f;
    bool lastLearn = false;
    SeenParameters seen;
};

class PresetVolumeComponent final : public TypedComponent<kPresetVolumeType, PresetVolumeComponentAU> {
public:
    bool IsFixed() const override { return true; }
    bool AcceptsSuccessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
    void OnMoved() override { FollowAudioOut(); }
    void OnInserted() override;
    void SwitchOnAudio(bool ramp) override;

    // The sound's level is Audio Out's "Preset Volume": these write and read Audio Out's part; the chunk carries it
    // with Audio Out alone.
    void WritePresetPartXml(GP::XmlNode& element) const override;
    void ReadPresetPartXml(const GP::XmlNode& element) override;
    void WritePresetPartChunk(GP::Stream&) const override {}
    void ReadPresetPartChunk(GP::Stream&, int) override {}

    // GUI thread, on its tick: a finished learning run's level becomes "Preset Volume", and "Learn Volume" goes off.
    void PublishLearnedVolume();
    void FollowAudioOut();
};

} // namespace MV::TAV::COMP
