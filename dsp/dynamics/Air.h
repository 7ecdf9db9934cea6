#pragma once
// A short, band-limited early-reflection stage: one four-tap delay line per channel (15 to 45 ms), each fed by its
// input and by the taps of both lines through a low cut at 262 Hz and a high cut at 1109 Hz. The dry signal passes
// at unity; the amount sets the level of the reflections.

#include "dsp/base/EffectBase.h"

#include <vector>

namespace MV::DSP {

class Air : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kTaps = 4;

    void SetAmount(float x);
    const int* TapsA() const { return tapsA; }
    const int* TapsB() const { return tapsB; }
    int RingSize() const { return static_cast<int>(ringA.size()); }

    // The owner ticks the switch ramp once per block (ProcessControl) and calls Process.
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    friend struct VectorDispatch;
    void Run(const float* const* in, float* const* out, int frames);

    enum Lane { kWetLeft = 0, kWetRight = 2 };
    static constexpr float kWetScale = 0.7f;
    static constexpr float kFeedback = 0.16f;
    static constexpr float kTapGains[kTaps] = {1.0f, -0.7305136f, 0.53365016f, -0.38983873f};

    float amount = 0.5f;
    ParamRamp ramp;
    int mask = 0;
    int writePosition = 0;
    bool fourFramesAhead = false;
    int tapsA[kTaps] = {};
    int tapsB[kTaps] = {};
    std::vector<float> ringA, ringB;
    float lowCut = 0.0f, highCut = 0.0f;
    float lowState[2] = {}, bandState[2] = {};
};

} // namespace MV::DSP
