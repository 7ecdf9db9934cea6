#pragma once
// The decoder of the first-generation foot controller, which has no data connection: it sends its four switches and
// its pedal as a tone on one channel of the stereo input, and the guitar comes in on the other. The tone is a base
// tone near 115 Hz with a pedal partial an octave up, whose level is the pedal position, and four switch partials two
// to five octaves up, each present while its switch is held. A bank of six resonators tuned to the base tone and its
// octaves, retuned every control step from the base tone's zero crossings, separates them; levels are read relative
// to the base tone, so the cable's loss and the interface's gain cancel out.
//
// Process and ProcessControl run on the audio thread and allocate nothing; the flags and values are read by views on
// other threads without a lock (single bytes and floats).

#include "dsp/base/EffectBase.h"
#include "hardware/interfaces/StompelManagerLink.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace MV::TAV::COMP {

class MVRemoteAudioData final : public DSP::EffectBase {
public:
    // The setting that says where the tone comes in: 0 the left input, 1 the right input, 2 no such controller.
    static constexpr std::uint32_t kToneOnLeft = 0;
    static constexpr std::uint32_t kToneOnRight = 1;
    static constexpr std::uint32_t kNoRemote = 2;
    // Remote numbers 0..3 (switches) and 4 (pedal) as manager control indices.
    static constexpr std::array<int, 5> kControlMap = {4, 5, 0, 1, 11};
    static constexpr int kPedalNumber = 4;
    static constexpr int kSwitchCount = 4;

    // Reads the stored calibration.
    MVRemoteAudioData();
    // Stores the calibration when this object holds the newest one made in the process.
    ~MVRemoteAudioData() override;

    // From the setting; any other value changes nothing. Any thread.
    void SetToneInput(std::uint32_t setting) noexcept;
    void SetSink(FootControlSink* sink) noexcept { sink_ = sink; }
    // GUI thread: while set, the pedal's travel is measured; clearing it computes the calibration at the next step.
    void SetCalibrate(bool on) noexcept { calibrate_.store(on, std::memory_order_relaxed); }

    // Audio thread. in[0] and, with two inputs, in[1] (else the first again); null in: silence. unprocessedBefore is
    // the count of samples that went by unprocessed before this piece.
    void Process(const float* const* in, int inputs, float* const* out, int frames, std::int64_t unprocessedBefore);
    // Audio thread, once per control step. Without a running decoder it does nothing, which the step finds without a
    // call.
    void ProcessControl() {
        if (active_) DecodeControlStep();
    }

    [[nodiscard]] bool active() const noexcept { return active_; }
    // The control steps the decoder ran: the switches, the side flags, the overload and the pedal change in those
    // alone, so while the count stands they read as they read.
    [[nodiscard]] std::uint32_t DecodedSteps() const noexcept { return decodedSteps_; }
    [[nodiscard]] bool switchState(int number) const noexcept { return switches_[number] != 0; }
    [[nodiscard]] float pedal() const noexcept { return pedal_; }
    [[nodiscard]] bool pedalOver() const noexcept { return pedalOver_ != 0; }
    [[nodiscard]] bool pedalUnder() const noexcept { return pedalUnder_ != 0; }
    [[nodiscard]] bool controlLeft() const noexcept { return ctrlLeft_ != 0; }
    [[nodiscard]] bool controlRight() const noexcept { return ctrlRight_ != 0; }
    [[nodiscard]] bool overload() const noexcept { return overload_ != 0; }
    [[nodiscard]] float calibrationOffset() const noexcept { return calibrationOffset_; }
    [[nodiscard]] float calibrationRange() const noexcept { return calibrationRange_; }

protected:
    bool DoInit() override { return true; }
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override {}
    void DoSwitchOn(bool) override { SetOnOff(DSP::OnOff::On); }
    void DoSwitchOff(bool) override { SetOnOff(DSP::OnOff::Off); }

private:
    struct Resonator {
        float y = 0.0f;
        float s = 0.0f;
        void Run(float input, float coefficient) noexcept {
            y = y + ((input - y) * 0.06f - s) * coefficient;
            s = y * coefficient + s + 1e-12f;
        }
    };
    // The two-state follower of the pedal partial and the base tone: settles on 1.68 × the mean of |y|.
    struct LevelFollower {
        float i = 0.0f;
        float h = 0.0f;
        void Run(float magnitude, float rate) noexcept {
            i = i + rate * ((magnitude - i) * 1.68f - h);
            h = i * rate + h + 1e-12f;
        }
    };

    // ProcessControl while the decoder runs.
    void DecodeControlStep();
    // The steps of ProcessControl. FollowBaseTone tunes the filter bank and says whether the tone is in its band;
    // ReadSwitches gives the pedal's hysteresis.
    bool FollowBaseTone();
    void DetectTone(float level, bool inBand);
    void FollowCalibration(float level, float pedalAmplitude, float toBase);
    float ReadSwitches(float toBase);
    void ReadPedal(float pedalToBase, float hysteresis);
    void SendToManager(int number, float value);
    // Clears the side flags, the switches (telling the manager of each that was held) and the pedal flags.
    void ResetOutputs();
    void LoseTone();

    std::array<std::uint8_t, kSwitchCount> switches_{};
    float pedal_ = 0.5f;
    float pedalReference_ = 0.5f;
    std::uint8_t pedalOver_ = 0;
    std::uint8_t pedalUnder_ = 0;
    float w_ = 0.5271607f;        // filter coefficient: 2π × 32 × tone frequency / rate
    float q_ = 880.0f / 44100.0f; // detune of the top resonator
    std::array<Resonator, 6> bank_{};
    std::array<float, 4> switchLevels_{};
    LevelFollower pedalLevel_;
    LevelFollower baseLevel_;
    int samplesSinceCrossing_ = 0;
    int period_ = 0;
    float toneFrequency_ = 116.0f; // Hz, smoothed
    float smoothing_ = 0.0f;
    bool wasPositive_ = false;
    float calibrationMinimum_ = 0.0f;
    float calibrationMaximum_ = 0.0f;
    std::atomic<bool> calibrate_{false};
    bool calibrating_ = false;
    float calibrationRange_ = 0.92f;
    float calibrationOffset_ = 0.032f;
    std::uint64_t calibrationSerial_ = 0; // which calibration of the process this object holds; 0 the stored one
    std::uint8_t ctrlLeft_ = 0;
    std::uint8_t ctrlRight_ = 0;
    // Set from the settings page while the audio thread decodes.
    std::atomic<bool> toneOnLeft_{false};
    bool tonePresent_ = false;
    int detectionCounter_ = 0;
    int detectionLength_ = 0;
    float levelAtHalfTime_ = 0.0f;
    std::uint8_t overload_ = 0;
    std::array<bool, kSwitchCount> detectors_{};
    int samplesToSkip_ = 0;
    int pedalHoldOff_ = 0;
    bool switchActivity_ = false;
    int activityHold_ = 0;
    std::atomic<bool> active_{false};
    std::uint32_t decodedSteps_ = 0; // the thread that runs ProcessControl
    FootControlSink* sink_ = nullptr;
};

} // namespace MV::TAV::COMP
