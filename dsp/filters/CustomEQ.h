#pragma once
// Two-branch tone equaliser: a one-pole low-pass branch and a one-pole high-pass branch blended by the tone control,
// their corners a notch apart around the pitch. Switching on fades the dry signal out as the branches come in.

#include "dsp/base/EffectBase.h"

#include <string>

namespace MV::DSP {

class CustomEQ : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamTone(float x);
    void setParamLevel(float x);
    void setParamPitch(float x);
    void setParamNotch(float x);

    // The centre of the pitch control, 82.4 Hz .. 4699 Hz.
    static std::u16string PitchText(float x);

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
    enum Lane { kLowGain = 0, kHighGain = 1, kLowCoefficient = 2, kHighCoefficient = 3, kDryLeft = 4, kDryRight = 5 };

    void UpdateGains();
    void UpdateFilters();

    float tone = 0.5f, level = 0.5f, pitch = 0.5f, notch = 0.5f;
    float omega0 = 0.0f;
    ParamRampGroup2 ramp;
    Float4 states; // low-pass left, right; high-pass left, right
};

} // namespace MV::DSP
