#pragma once
// Model of a classic wah pedal circuit: a first-order high-pass and a fixed band-pass at 3.4 kHz shape the input,
// then the pedal's resonant band-pass sweeps 462 Hz .. 2.2 kHz with Q from 9.8 to 3.2. Each section is an analog
// prototype moved to the rate by the bilinear transform; the three run as one four-lane vector, each section's
// output entering the next on the next frame. Mono in, the same signal on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"

namespace MV::DSP {

class TavBaby : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamPedal(float x);

    // The pedal's band-pass centre in Hz and its quality.
    float SweepHz() const;
    float SweepQ() const { return ramp.Target(kInverseQ); }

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
    enum Lane {
        kHighPassMix = 0, // r0
        kSweepDirect = 1, // r1
        kBandMix = 2,     // r2
        kSweepMix = 3,    // r3
        kSweepOmega = 4,  // rad/s
        kInverseQ = 5,
        kBandQ = 6, // m
        kFade = 7,
    };
    static constexpr float kOmega0 = 21536.875f; // 3427.7 Hz

    void UpdateSections(Float4 v1);

    ParamRampGroup2 ramp;
    float pedal = 0.0f;
    float K = 0.0f;
    Biquad4 sections; // lanes: high-pass, fixed band-pass, swept band-pass, nothing
    Float4 pipeline;  // each section's output of the last frame, shifted one lane up
    bool refresh = false;
};

} // namespace MV::DSP
