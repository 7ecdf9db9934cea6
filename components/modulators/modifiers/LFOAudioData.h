#pragma once
// The LFO's control-rate generator: six waveforms over a phase that runs free or locked to the host's song
// position, with a phase and an amplitude offset, restarted by its trigger switch or by the rack's input trigger.
// Once restarted it keeps its own phase for good, whatever the transport does.

#include "components/modulators/modifiers/ModulatorAudio.h"
#include "dsp/time/SyncHelper.h"

#include <random>

namespace MV::TAV::COMP {

class LFOAudioData final : public ModulatorAudioData {
public:
    enum Waveform : int { kSine = 0, kTriangle, kSquare, kSawUp, kSawDown, kRandom, kWaveforms };

    // Rate knob travel: 0.01 Hz .. 20 Hz free (0.01 x 2000^sqrt(x)); synced, note values 8/1 .. 1/64.
    static constexpr float kFreeMinimumHz = 0.01f;
    static constexpr float kFreeMaximumHz = 20.0f;
    static constexpr int kFirstNote = 10; // "1/64"
    static constexpr int kLastNote = 37;  // "8/1"

    LFOAudioData();

    void setWaveform(int w) { waveform = w; }
    void setSpeed(float x) { helper.SetNormalised(x); }
    [[nodiscard]] float getSpeed() const { return static_cast<float>(helper.GetValue(DSP::SyncHelper::kPosition)); }
    void setTempoSync(bool on) { helper.SetSync(on); }
    void setPhaseOffset(float x) { helper.SetPhaseOffset(x); }
    void setAmplitudeOffset(float x);
    void setTrigger(bool on);
    void setAutoTrigger(bool on) { autoTrigger = on; }

    int GetTimeInfoFlags() override { return kWantsTransport; }
    void OnTimeInfo(const DSP::TransportInfo* transport) override;

    // Audio thread, once per control step.
    void ProcessControl();

    [[nodiscard]] const DSP::LFOHelper& Phase() const { return helper; }

protected:
    bool DoInit() override;
    void DoSetup() override;
    // A new object's phase: free again of any restart's lock.
    void DoRestart() override {
        helper.SetPhase(0.0);
        helper.positionLock = false;
        lastPhase = 0.0;
        current = 0.0f;
    }

private:
    void Restart();
    [[nodiscard]] float Wave(double f);

    DSP::LFOHelper helper;
    int waveform = kSine;
    double lastPhase = 0.0;
    float amplitudeOffset = 0.0f;
    float scale = 1.0f;
    float current = 0.0f;
    bool autoTrigger = false;
    bool triggerState = false;
    bool autoTriggerState = false;
    std::minstd_rand random;
};

} // namespace MV::TAV::COMP
