#pragma once
// A treble booster for both channels: adds a high-passed, low-passed and amplified copy of the input, the boost
// raising both the gain (0 to +40 dB) and the high-pass corner, bright setting the low-pass corner. Switching
// crossfades between the dry input and the booster.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class TavTrebleBooster : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // Stored always; they reach the ramp only while on, otherwise at the next switch-on.
    void setParamBoost(float x);
    void setParamBright(float x);

    // in and out: two channel pointers each (left, right), may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    // Left in the even lanes, right in the odd ones.
    enum Lane { kDry = 0, kBoostGain = 2, kBoostCorner = 4, kBrightCorner = 6 };
    static constexpr float kMaxBoostDb = 40.0f;

    void ApplyBoost();
    void ApplyBright();

    float boost = 0.0f, bright = 1.0f;
    float omega0 = 0.0f;
    ParamRampGroup2 ramp;
    float highPassState[2] = {}; // the boost-corner one-pole, whose complement is the high-pass
    float previousHigh[2] = {};  // last sample's high-pass output, into the bright low-pass
    float brightState[2] = {};
};

} // namespace MV::DSP
