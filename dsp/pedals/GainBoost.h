#pragma once
// A clean boost of up to +30 dB for both channels, the boosted part limited to +-10; switching crossfades between
// the dry input and the boost.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class GainBoost : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // Stored always; reaches the ramp only while on, otherwise at the next switch-on.
    void setParamGain(float x);

    // in and out: two channel pointers each (left, right), may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override { ramp.Configure(sampleRate, blockSize); }
    void DoReset() override {}
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kBoostLeft = 0, kBoostRight = 1, kDryLeft = 2, kDryRight = 3 };
    static constexpr float kMaxBoostDb = 30.0f;
    static constexpr float kLimit = 10.0f;

    void ApplyGain();

    ParamRamp ramp;
    float gain = 0.0f;
};

} // namespace MV::DSP
