#pragma once
// The three-mode flanger: a square LFO softened by a two-pole smoother sweeps a four-point interpolated delay line
// with filtered regeneration. The modes differ in delay scale, depth, input gain and the tap the intensity drives;
// a mode change fades the effect out, switches and fades back in. Mono sum in, two outputs.

#include "dsp/base/EffectBase.h"

#include <memory>

namespace MV::DSP {

class FlangerTC : public EffectBase {
public:
    int GetTimeInfoFlags() override { return kWantsTempo | kWantsPosition; }
    void OnTempo(double beatsPerMinute) override;
    void OnPosition(double beats, bool playing) override;

    void setLFORate(float x);
    void setSync(int on);
    void setWidth(float x);
    void setIntensity(float x);
    void setMode(int mode);
    void setStereo(int on);
    float getLFOLamp() const;

    float GetRate() const { return rate; }
    int GetMode() const { return mode; }

    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoRestart() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane {
        kSpread = 0,    // 0 or 2: the right output takes the through path against the wet one
        kWetNormal = 1, // 1 / (through tap * regeneration tap + 1)
        kCrossfade = 2, // the mode change fade
        kFade = 3,      // on/off
        kInputGain = 4,
        kRegeneration = 5,
        kLowPassTap = 6,
        kThroughTap = 7,
    };
    static constexpr float kMaxDelaySeconds = 0.05f;
    static constexpr float kRegenerationGain = -2.3f;
    static constexpr float kLfoOffset = 1.11f;
    static constexpr float kTwoPi = 6.2831855f;

    static float DepthMultiplier(int mode);
    void ApplyMode();
    void UpdateRate();
    void UpdateTaps();
    void RestSmoother();

    int mode = 2, requestedMode = 2;
    bool modeChangePending = false;
    float freeRate = 1.0f, rate = 1.0f, beatsPerSecond = 2.0f, cyclesPerBeat = 0.5f;
    bool sync = false;
    float phase = 0.0f, sign = 1.0f;
    float smoother1 = 0.0f, smoother2 = 0.0f, smootherCoefficient = 0.0f;
    float widthSquared = 0.25f, depth = 1.125f;
    float delayScale = 0.00139f;
    float maxDelay = 0.0f;
    std::unique_ptr<float[]> buffer;
    int bufferLength = 0;
    int writeIndex = 0;
    float intensity = 0.0f, inputGain = 0.5f;
    float previousInput = 0.0f, inputLowPass = 0.0f, lowPass141 = 0.0f, lowPass472 = 0.0f;
    float inputA = 0.0f, inputC = 0.0f, coefficient141 = 0.0f, coefficient472 = 0.0f;
    float inverseRate = 1.0f, omega = kTwoPi;
    ParamRampGroup2 ramp;
};

} // namespace MV::DSP
