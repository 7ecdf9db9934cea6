#pragma once
// A stereo-linked feed-forward compressor with valve-style saturation: drive and a soft saturator in front, a peak
// detector on the sum of both channels, a soft knee in decibels, a smoothed gain computer, and a second saturator
// whose ceiling follows the detected level. Switching crossfades to the dry signal.

#include "dsp/base/EffectBase.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

class TubeCompressor : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setDrive(float x);
    void setInputGain(float x);
    void setThreshold(float x);
    void setRatio(float x);
    void setOutputGain(float x);
    void setKnee(float x);
    void setDynamic(float x);
    void setAttack(float x);
    void setRelease(float x);

    // The linear gain of the present reduction, for the meter; 1 while off.
    float GetGain() const;

    // The quadratic soft clipper: v (1 - |v| / 8) within +-4, slope 1 at 0, flat at +-2 beyond.
    static float Saturate(float v) {
        const float c = std::clamp(v, -4.0f, 4.0f);
        return c - c * std::fabs(c) * 0.125f;
    }
    static Float4 Saturate(Float4 v) {
        const Float4 c = Clamp(v, Float4(-4.0f), Float4(4.0f));
        return c - c * Abs(c) * Float4(0.125f);
    }

    // in and out: two channel pointers each (left, right), may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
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
        kInputGain = 0,
        kOutputGainDb = 1,
        kDrive = 2,
        kThresholdDb = 3,
        kRatio = 4, // -ratio: the reduction is overshoot times this
        kAttack = 5,
        kMix = 6,
    };
    static constexpr float kFastestAttackNote = 60.0f;
    static constexpr float kMaxAttackCoefficient = 0.99f;
    static constexpr float kMaxOvershootDb = 144.0f;
    static constexpr float kSilenceDb = -300.0f;
    static constexpr float kDbPerOctave = 6.0205999f; // 20 log10(2)

    void Request(int lane, float value) { ramp.Request(lane, value, IsOff()); }

    float inverseRate = 1.0f;
    float omega0 = 1.0f;
    float releaseFactor = 0.0f; // the peak falls by this factor per sample
    float knee = 0.5f;          // dB
    float attackCoefficient = 0.0f;
    float dynamicFactor = 1.0f;
    float reductionDb = 0.0f;
    float attack = 0.0f, release = 0.0f;
    float peak = 0.0f;
    float overshoot = 0.0f; // dB, smoothed
    float lastStep = 0.0f;
    ParamRampGroup2 ramp;
    // Cleared by a switch-on: the attack lane starts at the fastest attack and is handed to the user's once the
    // switch-on ramp has finished.
    bool attackHandedOver = true;
};

} // namespace MV::DSP
