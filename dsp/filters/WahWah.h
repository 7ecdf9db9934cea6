#pragma once
// Configurable wah: one state-variable filter whose frequency, resonance and level follow three-point curves over
// the pedal travel, its response morphing from low-pass through band-pass to high-pass. Mono in (the mean of both
// inputs), the same signal on both outputs.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

// The three-point curve of the pedals: u(x) = x + m (1 - 4 (x - 0.5)^2) moves the middle by m, the ends stay.
inline float PedalCurve(float x, float bend) {
    return x + bend * (1.0f - 4.0f * (x - 0.5f) * (x - 0.5f));
}

class WahWah : public EffectBase {
public:
    void setParamPedal(float x);
    // 0 low-pass, 0.5 band-pass, 1 high-pass.
    void setParamLpBpHp(float x);
    void setParamPitchMin(float x);
    void setParamPitchMid(float x);
    void setParamPitchMax(float x);
    void setParamResMin(float x);
    void setParamResMid(float x);
    void setParamResMax(float x);
    void setParamLvlMin(float x);
    void setParamLvlMid(float x);
    void setParamLvlMax(float x);
    void setParamDry(float x);

    // The filter's frequency coefficient and damping the pedal asks for.
    float FrequencyCoefficient() const { return ramp.Target(kFrequency); }
    float Damping() const { return ramp.Target(kDamping); }

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kFrequency = 0, kDamping = 1, kHighWeight = 2, kBandWeight = 3, kDry = 4, kFilterGain = 5 };

    void FrequencyCurve();
    void ResonanceCurve();
    void LevelCurve();
    void Weights();
    void Set(int lane, float value) { ramp.Request(lane, value, IsOff()); }

    ParamRampGroup2 ramp;
    float omega0 = 0.0f;
    float pedal = 0.65f, dry = 0.0f, morph = 0.86f;
    float pitchMin = 76.0f, pitchMid = -0.04f, pitchMax = 97.5f;
    float resMin = 0.91f, resMid = 0.44f, resMax = 0.825f;
    float levelMin = 6.4f, levelMid = -0.5f, levelMax = 10.0f;
    float level = 1.0f;
    float frequencyLimit = 0.7352f;
    float band = 0.0f, low = 0.0f;
};

} // namespace MV::DSP
