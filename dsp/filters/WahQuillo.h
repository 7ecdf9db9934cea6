#pragma once
// Model of a second wah circuit: a low shelf (+5.75 dB below about 200 Hz), the pedal's resonant band-pass
// (436 Hz .. 2.3 kHz, Q 9.3 to 4.2, its gain rising towards the toe) and a low-pass that opens with the pedal. Three
// bilinear sections in transposed direct form, one lane each, pipelined over three frames. Mono in, the same
// signal on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"

namespace MV::DSP {

class WahQuillo : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamPedal(float x);

    float SweepHz() const;
    float SweepQ() const { return ramp.Target(kQ); }

    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kSweepOmega = 0, kQ = 1, kGainTerm = 2, kCornerOmega = 3, kFade = 4 };
    static constexpr float kShelfPole = 1304.7181f;   // rad/s
    static constexpr float kShelfZero = 2529.3953f;   // rad/s
    static constexpr float kBandOmega = 5218.8726f;   // matching point of the band-pass's bilinear constant
    static constexpr float kLowPassZero = 62555.793f; // rad/s, 9956 Hz

    void UpdateSections(Float4 v0);

    ParamRampGroup2 ramp;
    float pedal = 0.0f;
    float K2 = 0.0f, K3 = 0.0f, A = 1.0f, B = 1.0f;
    Biquad4 sections; // lanes: shelf, band-pass, low-pass, nothing
    Float4 pipeline;
    bool refresh = false;
};

} // namespace MV::DSP
