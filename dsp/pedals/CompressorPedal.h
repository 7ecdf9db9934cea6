#pragma once
// A stomp-box sustainer: a feedback compressor whose detector listens to its own output, with a fixed internal
// threshold, a squared over-threshold law and separate attack and release. Both channels share one gain; switching
// crossfades to the dry signal.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class CompressorPedal : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamAttack(float x);
    void setParamRelease(float x);
    void setParamSustain(float x);
    void setParamVolume(float x);
    void setParamThreshold(float x);

    // The gain applied now (1 - reduction), for the meter; 1 while off.
    float GetGain() const { return IsOff() ? 1.0f : 1.0f - reduction; }

    // in and out: two channel pointers each (left, right), may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override { reduction = 0.0f; }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane {
        kDetectorLeft = 0,
        kDetectorRight = 1,
        kOutputLeft = 2,
        kOutputRight = 3,
        kMix = 4,
        kAttack = 5,
    };
    static constexpr float kThreshold = 3.926f; // detector level where reduction begins
    static constexpr float kFastestAttackNote = 44.376f;

    void ApplyMix();

    float omega0 = 1.0f;
    float attack = 0.0f, release = 0.0f;
    float sustainGain = 0.0f, volume = 0.0f, thresholdGain = 0.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float reduction = 0.0f; // g, 0 .. 1
    ParamRampGroup2 ramp;
    // Cleared by a switch-on: the attack lane starts at the fastest attack and is handed to the user's once the
    // switch-on ramp has finished.
    bool attackHandedOver = true;
};

} // namespace MV::DSP
