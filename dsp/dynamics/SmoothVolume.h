#pragma once
// Volume pedal: the pedal position goes through a three-point curve to a gain in decibels (the heel at volume +
// minimum, the toe at volume), ramped per sample over 20 ms. Stereo, no mono sum.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class SmoothVolume : public EffectBase {
public:
    void setParamPedal(float x);
    // -20 .. +20 dB at the toe.
    void setParamVolume(float x);
    // -80 .. 0 dB, added at the heel.
    void setParamMin(float x);
    // Bends the middle of the travel.
    void setParamMid(float x);

    // The gain in dB that a pedal position gives.
    float GainDb(float pedal) const;

    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override { ramp.Configure(sampleRate, blockSize); }
    void DoReset() override {}
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    void UpdateGain();

    float pedal = 1.0f;
    float volumeDb = 0.0f, minimumDb = -80.0f, bend = 0.0f;
    ParamRamp ramp; // lanes 0, 1: left and right gain
};

} // namespace MV::DSP
