#pragma once
// The input stage's signal path: it chooses which host input feeds which rack channel, applies the input gain
// (both through one four-lane routing matrix that glides over 20 ms), runs the input noise gate with threshold
// learning and a click-free crossfade between the gated and the plain signal, and holds the input peaks for the
// level meters.
//
// Threads: the setters come from the thread that changes a parameter, through the framework's pending writes, so
// they never overlap Process; the held peaks are written by the audio thread and read and reset by the meters.

#include "dsp/base/EffectBase.h"
#include "dsp/base/ParamRamp.h"
#include "dsp/base/Peak.h"
#include "dsp/dynamics/NoiseReduction.h"
#include "rack/database/Database.h"

#include <atomic>

namespace MV::TAV::COMP {

class AudioInAudioData final : public DSP::EffectBase, public DB::DatabaseOwner {
public:
    // Routing lanes: left input to left channel, left to right, right to left, right to right.
    enum Lane : int { kLeftToLeft = 0, kLeftToRight = 1, kRightToLeft = 2, kRightToRight = 3 };
    // The threshold parameter covers the lower two thirds of the gate's -80 .. +10 dB: -80 .. -20 dB.
    static constexpr float kThresholdRange = 2.0f / 3.0f;

    // Normalised: 0.5 is 0 dB, the ends -20 and +20 dB.
    void setAmp(float x);
    [[nodiscard]] float getAmp() const { return amp; }
    void setLeftChannelOn(bool on);
    void setRightChannelOn(bool on);
    [[nodiscard]] bool isLeftChannelOn() const { return leftOn; }
    [[nodiscard]] bool isRightChannelOn() const { return rightOn; }
    void setGate(bool on);
    // The gate's own scale, 0 .. 1 for -80 .. +10 dB; ignored while it learns.
    void setThreshold(float t);
    [[nodiscard]] float getThreshold() const { return threshold; }
    void learnThreshold(bool start);
    [[nodiscard]] bool getLearnButtonState() const { return gate.IsLearning(); }
    [[nodiscard]] float displayGateLamp() const;

    // What the threshold parameter reads back after a learning ended.
    [[nodiscard]] bool HasLearnedThreshold() const { return gate.HasNewThreshold(); }
    [[nodiscard]] float TakeLearnedThreshold();
    void StartThresholdLearn() { learnThreshold(true); }
    [[nodiscard]] bool IsLearning() const { return gate.IsLearning(); }

    // The meters: the held peak of one channel, reset to 0 when asked. Measured only while they are read.
    [[nodiscard]] float ReadInputPeak(int channel, bool reset);
    // Reads the input-source preference and sets the engine's bypass routing from it.
    void UpdateBypassRouting() const;
    // The setting "Stompel1" names an input for the first-generation foot controller's tone.
    [[nodiscard]] bool IsRemoteInputMode() const;

    // Audio thread: the rack's two channels; in and out may be the same buffers.
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

    [[nodiscard]] const DSP::ParamRamp& Routing() const { return routing; }
    [[nodiscard]] float GateMix() const { return mixCurrent; }
    [[nodiscard]] bool IsGateActive() const { return gateActive; }

protected:
    bool DoInit() override;
    void DoRelease() override { gate.Release(); }
    void DoSetup() override;
    void DoReset() override { gate.Reset(); }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    void UpdateRouting();

    DSP::ParamRamp routing;
    float amp = 1.0f;
    float gain = 1.0f;
    bool leftOn = false;
    bool rightOn = false;

    bool gateOn = false;
    bool gateActive = false;
    bool gateChangePending = false;
    float mixCurrent = 1.0f;
    float mixStep = 0.0f;
    float mixTarget = 1.0f;
    int rampBlocks = 1;
    float rampFactor = 1.0f;
    int rampCountdown = 0;
    DSP::NoiseReduction gate;
    float threshold = 0.0f;

    DSP::HeldPeaks peaks;
};

} // namespace MV::TAV::COMP
