#pragma once
// Two-band shelving equaliser: a low shelf and a high shelf in one second-order section per channel, designed as an
// analog prototype and moved to the sample rate by the bilinear transform without pre-warping. Coefficients, output
// gain and the on/off fade glide over 20 ms; switched off, the output fades to the dry signal.

#include "dsp/base/EffectBase.h"
#include "dsp/filters/EqDesign.h"

#include <string>

namespace MV::DSP {

class EQ_Shelf : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // Setters take 0..1. Gains and volume span -20 .. +20 dB; the low corner 40 .. 2000 Hz, the high 200 .. 10000 Hz.
    void setVolume(float v);
    void setFreq_1(float f);
    void setFreq_2(float f);
    void setGain_1(float g);
    void setGain_2(float g);

    static float Frequency1(float f);
    static float Frequency2(float f);

    // The analog response with gains and volume, at n points of the 20 Hz .. 20 kHz axis, as widget rows.
    void ComputeResponse(int* values, int n, int height, bool clear);
    // |H| of the analog response with gains and volume at `hz`.
    float ResponseMagnitude(float hz) const;
    bool CoefficientsValid() const { return coefficientsValid; }

    // in and out: left and right; may be the same buffers.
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
    // Vector 0 holds the digital roots [p1 + p2, -p1 p2, -(z1 + z2), z1 z2], vector 1 the lanes below.
    enum Lane { kGainLeft = 4, kGainRight = 5, kFade = 6 };

    void UpdateCoefficients();
    void UpdateOutputGain();

    bool coefficientsValid = true;
    float volume = 1.0f;
    float normalisation = 1.0f;
    float frequency1 = 0.0f, gain1 = 1.0f;
    float frequency2 = 0.0f, gain2 = 1.0f;
    AnalogRoot poles[2], zeros[2];
    ParamRampGroup2 ramp;
    Float4 s1, s2; // lanes 0 and 1: left and right
};

// The tone stage of the convolution cabinets: the shelving equaliser under its own name.
class SpecialEQ : public EQ_Shelf {
public:
    ~SpecialEQ() override = default;
};

} // namespace MV::DSP
