#pragma once
// Stereo peak limiter: instantaneous attack to the limit, a hold time, then an exponential release. No look-ahead
// and no smoothing of the detector, so it adds no latency. Switched off, the output fades to the dry signal.

#include "dsp/base/EffectBase.h"
#include "dsp/base/ParamRamp.h"

namespace MV::DSP {

class TavLimiter : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // -40 .. +40 dB.
    void setParamLimit(float x);
    // About 87 dB/s at 0 to 0.87 dB/s at 1.
    void setParamRelease(float r);
    // 0.1 s .. 30 s.
    void setParamHold(float x);
    // -20 .. +20 dB.
    void setParamVolume(float x);
    float displayLimitingLamp() const;

    float LimitGain() const { return limitGain; }
    float Gain() const { return gain; }
    int HoldLength() const { return holdLength; }
    float ReleaseFactor() const { return releaseFactor; }

    void Process(const float* const* in, float* const* out, int frames);
    // The same, where the caller has found the block's peak magnitude over both inputs (NaN passed over, as
    // PeakOf does) while it wrote them.
    void Process(const float* const* in, float* const* out, int frames, float inputPeak);
    // Whether Process, given a block's peak magnitude over both inputs, would leave the limiter as it was and the
    // samples unchanged: below the knee at full gain, with the volume at unity and the fade settled.
    [[nodiscard]] bool LeavesUnchanged(float inputPeak) const { return Settled() && !(inputPeak > knee); }
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kVolumeLeft = 0, kVolumeRight = 1, kFade = 2 };

    [[nodiscard]] bool Settled() const {
        return gain == 1.0f && !ramp.running && ramp.Current(kFade) == 1.0f && ramp.Current(kVolumeLeft) == 1.0f &&
               ramp.Current(kVolumeRight) == 1.0f;
    }
    void Limit(const float* const* in, float* const* out, int frames);

    int holdCounter = 0;
    int holdLength = -1;
    float releaseFactor = 1.0f;
    float blocksPerSecond = 1.0f;
    float release = 0.5f, volume = 0.5f, limit = 0.5f, hold = 0.5f;
    float limitGain = 0.5f;
    float knee = 0.35f;
    float activeReleaseFactor = 1.0f;
    ParamRamp ramp;
    float gain = 1.0f;
};

} // namespace MV::DSP
