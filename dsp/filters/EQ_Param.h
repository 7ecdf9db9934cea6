#pragma once
// Two-band parametric equaliser: two peaking sections per channel, run as one pipelined pair of four-lane biquads
// (the wet path is one sample later than the dry). Band settings glide over 20 ms; the biquads are recomputed per
// sample only while they do.

#include "dsp/base/EffectBase.h"
#include "dsp/filters/EqDesign.h"

#include <string>

namespace MV::DSP {

class EQ_Param : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // 0..1: volume and gains -20 .. +20 dB, frequencies 20 Hz .. 20 kHz, bandwidth ratios 1.0116 .. 1.9953.
    void setVolume(float v);
    void setFreq_1(float f) { SetFrequency(0, f); }
    void setFreq_2(float f) { SetFrequency(1, f); }
    void setGain_1(float g) { SetGain(0, g); }
    void setGain_2(float g) { SetGain(1, g); }
    void setBandwidth_1(float b) { SetBandwidth(0, b); }
    void setBandwidth_2(float b) { SetBandwidth(1, b); }

    static float Frequency(float f);

    void ComputeResponse(int* values, int n, int height, bool clear);
    // |H| of the analog response of both bands and the volume at `hz`.
    float ResponseMagnitude(float hz) const;
    bool CoefficientsValid() const { return coefficientsValid != 0; }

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
    // Vector 0: [K1, K2, w1, w2]; vector 1: [volume left, volume right, G1, G2]; vector 2: [fade, -, -, -].
    enum Lane { kK1 = 0, kW1 = 2, kVolumeLeft = 4, kVolumeRight = 5, kG1 = 6, kFade = 8 };
    struct Band {
        float hz = 0.0f, gain = 1.0f, ratio = 1.0f;
        AnalogSection prototype{};
    };

    void SetFrequency(int band, float f);
    void SetGain(int band, float g);
    void SetBandwidth(int band, float b);
    void DesignBand(int band);
    void Recompute(Float4 vector0, Float4 vector1);

    int coefficientsValid = 1;
    Band bands[2];
    ParamRampGroup3 ramp;
    bool recompute = false;
    Float4 pipeline;     // [band-2 output of the last sample, left, right; -, -]
    PeakingStage4 stage; // lanes 0, 1: band 1; lanes 2, 3: band 2
    Float4 overallGain;  // lanes 0, 1
};

} // namespace MV::DSP
