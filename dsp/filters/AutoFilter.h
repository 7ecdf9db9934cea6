#pragma once
// Envelope-controlled filter: a peak detector on the high-passed input moves the cutoff of a state-variable filter
// up or down, with attack and release smoothing; the output blends the dry signal with low-, band- or high-pass.
// Stereo audio, one envelope for both channels.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class AutoFilter : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamSens(float x);
    void setParamBias(float x);
    void setParamAttack(float x);
    void setParamRelease(float x);
    void setParamRange(float x);
    // true: the envelope opens the filter; false: it closes it.
    void setParamUpDown(bool up);
    void setParamPeak(float x);
    void setParamWet(float x);
    void setParamMode(float x);

    // The envelope that drives the cutoff, and the cutoff coefficient it gave on the last frame.
    float Envelope() const { return band.Get<2>(); }
    float CutoffCoefficient() const;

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
    enum Lane { kDry = 0, kLowPass = 1, kBandPass = 2, kHighPass = 3, kInputHighPass = 4 };
    static constexpr float kEnvelopeMin = 1.53f, kEnvelopeMax = 5.4f;

    void UpdateMapping();
    void UpdateMix();

    float wet = 0.0f, mode = 0.0f, range = 0.0f, attack = 0.0f, release = 0.0f;
    float direction = 0.0f;
    float sensGain = 0.0f, bias = 0.0f, rangeFactor = 0.0f;
    float mapSlope = 0.0f, mapOffset = 0.0f;
    float frequencyLimit = 0.0f;
    float omega0 = 0.0f;
    ParamRampGroup2 ramp;
    float inputCoefficient = 0.0f, detectorCoefficient = 0.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float damping = 1.0f;
    Float4 input, inputLowPass, band, low; // band lanes 2, 3: the envelope and the smoothed control
};

} // namespace MV::DSP
