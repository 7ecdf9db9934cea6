#pragma once
// The rotary speaker: a treble horn and a bass drum, each heard by two microphones. Each rotor has its own slow and
// fast speeds and acceleration; its angle, advanced at a fixed control rate, reads a path-length curve that drives the
// Doppler delay and the level of a direct and a reflected path. The horn paths also get a rotor-dependent low-pass,
// and an optional cabinet filter splits the mono sum into horn and drum bands. Stereo.

#include "dsp/base/EffectBase.h"

#include <memory>

namespace MV::DSP {

class Rotator : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kCurveLength = 128; // angle units per revolution
    static constexpr float kUpdatesPerSecond = 110.145f;

    void setParamSlowFast(bool fast);
    void setParamTrblSlow(float x);
    void setParamTrblFast(float x);
    void setParamBassSlow(float x);
    void setParamBassFast(float x);
    void setParamTrblAccel(float x);
    void setParamBassAccel(float x);
    void setParamTrblSpread(float x) { horn.spread = 64.0f * x; }
    void setParamBassSpread(float x) { drum.spread = 64.0f * x; }
    void setParamBalance(float x);
    void setParamPan(float x);
    void setParamDistance(float x);
    void setParamWet(float x);
    void setParamCabinetTone(bool on) { cabinetOn = on; }
    // The cabinet filter's frequency factor: 2 pi / fs when set, 2 / fs otherwise. Set before Init.
    void SetCabinetScaleMode(bool on) { cabinetScaleMode = on; }

    // The normalised microphone-to-rotor distance at an angle (128 units a revolution): -1 nearest, +1 farthest.
    static float RotorCurve(float angle);
    float GetHornSpeed() const { return horn.speed; }
    float GetDrumSpeed() const { return drum.speed; }
    float GetHornAngle() const { return horn.angle; }
    float GetDrumAngle() const { return drum.angle; }

    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    // The rotors stand still at their start, as in a new object, and speed up again.
    void DoRestart() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    struct Rotor {
        float target = 0.0f, speed = 0.0f, angle = 0.0f, acceleration = 0.0f;
        float slow = 0.0f, fast = 0.0f;
        float spread = 0.5f;
    };
    static constexpr float kTwoPi = 6.283f;

    void SelectSpeeds();
    void UpdateRotors();
    void RetargetMix();

    Rotor horn, drum;
    bool fast = false;
    Float4 modulation, modulationStep; // horn mic 1, horn mic 2, drum mic 1, drum mic 2
    float interpolation = 0.0f;
    float pacing = 1.0f, pacingStep = 0.0f;
    float balance = 0.0f, pan = 0.0f, nearness = 1.0f;
    float wetValue = 1.0f;
    ParamRamp wetRamp; // lane 0
    int mixCounter = 0;
    // Current values and per-sample steps: direct 1, reflection 1, direct 2, reflection 2.
    Float4 hornGain, hornGainStep, hornDepth, hornDepthStep;
    Float4 drumGain, drumGainStep, drumDepth, drumDepthStep;
    std::unique_ptr<float[]> lines; // horn line, then drum line
    int lineLength = 0;
    int writeIndex = 0;
    float samplesPerMs = 0.0f;
    Float4 hornK0, hornK1, hornS, hornV;
    Float4 cabinetF, cabinetQ, cabinetA, cabinetB;
    bool cabinetOn = true, cabinetScaleMode = false;
};

} // namespace MV::DSP
