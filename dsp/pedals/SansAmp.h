#pragma once
// The amp-emulation preamp pedal: an amp-voicing pre-filter, a drive stage of two hard-clipping stages with a
// low-passed overshoot feedback at eight times the rate, a clean switch, bass and treble shelves, and a switchable
// speaker-cabinet filter voiced by a microphone position and a hot control. Mono in, the same result on both
// outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"

namespace MV::DSP {

class SansAmp : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamVolume(float x);
    void setParamDrive(float x);
    void setParamAmp(float x);
    void setParamBass(float x);
    void setParamTreble(float x);
    void setParamCleanOn(bool on);
    void setParamCabOn(bool on);
    void setParamMicPos(float x);
    void setParamHot(float x);
    float displayDriveLamp() const;

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane {
        kPreHighPass = 0,
        kClean = 1,
        kBassShelf = 2,
        kCabLow = 3,
        kSecondHighPass = 4,
        kTrebleShelf = 5,
        kPreLowPass = 6,
        kCabHigh = 7,
        kMix = 8,
    };
    static constexpr int kOversampling = 8;
    static constexpr float kCabFeedHigh = 6.3822f;
    static constexpr float kCabFeedLow = 1.7780f;

    void ApplyMix();
    void ApplyMicrophone();
    void Request(int lane, float value) { ramp.Request(lane, value, IsOff()); }

    float omega0 = 1.0f, omega8 = 1.0f;
    float bass = 0.0f, treble = 0.0f, amp = 0.0f;
    float volumeGain = 0.0f, driveGain = 0.0f, trebleGainMinusOne = 0.0f;
    float alpha = 0.0f, beta = 0.0f;
    float micPos = 0.0f, hot = 0.0f;
    float cleanFactor = 0.0f; // K
    float lampScale = 0.0f;
    bool cleanOn = false, cabOn = true;
    ParamRampGroup3 ramp;
    Float4 firstCoefficients; // amp corner, cab-switch corner, 277.18 Hz, 4698.64 Hz
    Float4 firstDamping;      // 1, 1, 1, 0.61
    Float4 pCoefficients;     // amp corner 2, treble corner, 2959.96 Hz, mic corner 2
    Float4 qCoefficients;     // lamp envelope 8.18 Hz, bass corner, 92.50 Hz, mic corner 1
    Float4 clipLow, clipHigh; // the two clip stages (lanes 2, 3 unbounded)
    Float4 stageHighPass;     // at 8 fs: amp, clean, 2217.46 Hz, cab
    Float4 stageLowPass;      // at 8 fs: amp, clean, clean, 14917.24 Hz
    CatmullRomOversampler<kOversampling> oversampler;
    StateVariable4 first;
    OnePole4 p, q;
    OnePole4 stageU;
    Float4 stageV;
    Float4 stageInput; // lanes 1..3 of the next sub-sample's high-pass input: stage-2 input, w1', w2'
    float driveOut = 0.0f, previousY = 0.0f, cabInput = 0.0f;
};

} // namespace MV::DSP
