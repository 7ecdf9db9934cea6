#pragma once
// Resonant multimode filter: a state-variable pair for 12 dB per octave and a second pair behind it for 24 dB, with
// a saturating resonance feedback. All six responses (low, band, high, each at 12 and 24 dB) come out of one
// four-lane pass per sample; two crossfades blend low -> band -> high and 12 -> 24 dB. Stereo.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class FourPoleFilter : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // 50 Hz .. 10 kHz.
    void setParamCutOff(float x);
    void setParamResonance(float x);
    // 0 low-pass, 0.5 band-pass, 1 high-pass.
    void setParamCrossFadeLBH(float x);
    // 0 the 12 dB responses, 1 the 24 dB responses.
    void setParamCrossFade24(float x);

    float Feedback() const { return feedback; }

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
    // Vector 0: [g1, g2, LP12, LP24]; vector 1: [BP12, BP24, HP12, HP24]; vector 2: [dry left, dry right, -, -].
    enum Lane { kG1 = 0, kG2 = 1, kLP12 = 2, kLP24 = 3, kBP12 = 4, kBP24 = 5, kHP12 = 6, kHP24 = 7 };
    enum DryLane { kDryLeft = 8, kDryRight = 9 };
    static constexpr float kInputGain = 3.162f; // +10 dB into the filter, balanced by the 0.316 of the weights

    void UpdateFilter();
    void UpdateMix();
    void SetDamping();

    float omega0 = 0.0f;
    float cutoff = 0.5f;
    float resonance = 0.725f;
    float feedback = 0.0f;
    float crossFadeLBH = 0.5f, crossFade24 = 0.5f;
    ParamRampGroup3 ramp;
    Float4 q1{-2.0f}, q2{-2.0f};
    Float4 sa, sc, sb, sd;
};

} // namespace MV::DSP
