#pragma once
// The pedal-controlled pitch shifter: per channel two read taps move through a delay line at the speed 1 - ratio,
// and a complementary crossfade hides each tap's jump back to the start of its sweep. The jump is placed pitch-
// synchronously from a zero-crossing period detector; up to 88.2 kHz the taps are read through a six-point cubic
// kernel, widened when shifting up. An optional feedback path returns the shifted signal to the line. Stereo.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Float4.h"

#include <cstdint>
#include <memory>

namespace MV::DSP {

class Whammy2 : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamMinPitchShift(float x);
    void setParamMaxPitchShift(float x);
    void setParamMinDetune(float x);
    void setParamMaxDetune(float x);
    void setParamPedal(float x);
    void setParamWhammyDelay(float x);
    void setParamWet(float x);
    void setParamFeedback(float x);

    // The shift in semitones and the frequency ratio the pedal gives now.
    float GetShift() const { return shift; }
    float GetRatio() const { return ratio; }

    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kDry = 0, kWet = 1, kSpeed = 2, kFeedback = 3 };
    enum Tap { kLeftA = 0, kLeftB = 1, kRightA = 2, kRightB = 3 };
    static constexpr float kMaxDelayMs = 1000.0f;
    static constexpr float kTwoPi = 6.283f;

    // The period detector, lanes left at the sweep start, left at the window, right likewise.
    struct Detector {
        Float4 low, band;
        Float4 since, period; // ms since the last rising crossing, and the last period
        Float4 armed;         // lane masks
    };

    // What moves from frame to frame; Process works on a copy in locals.
    // Taps in lanes left A, left B, right A, right B: whole and fractional delay in samples, the speed floor (0 or
    // -1e9: a tap that jumped while shifting down does not run backwards) and the period offset in ms.
    struct Motion {
        Float4 whole, fraction, speedFloor, offsetMs;
        Detector detector;
        float crossfade = 0.0f, crossfadeSign = 0.5f; // phase in (-1, 1] and the sign of the tap pair's parabola
        bool jumped = false;
        int writeIndex = 0;
        float previousWet[2] = {}; // for the feedback
    };

    void UpdateShift();
    void UpdateSweep();
    void UpdateMix();
    void RestartTaps(Motion& m) const;
    // The stages of one frame: the period detector, the silent taps' jump at the crossfade's middle, and the taps'
    // motion at `speed`.
    void DetectPeriods(Motion& m, const float* buf, int mask) const;
    void JumpSilentTaps(Motion& m, float speed) const;
    static void MoveTaps(Motion& m, float speed, float maxSamples);
    Float4 ReadTaps(const std::int32_t* position, Float4 fraction) const;

    int minShift = 0, maxShift = 0;
    float minDetune = 0.0f, maxDetune = 0.0f, pedal = 0.0f;
    float shift = 0.0f, ratio = 1.0f;
    float kernelScale = 1.0f; // 1 / max(ratio, 1): the cubic kernel's step
    int kernelReach = 3;      // taps on each side
    float windowMs = 1.0f, samplesPerMs = 0.001f, sweepStartMs = 0.0f;
    float sweepSpeed = 0.0f, sweepSign = 1.0f, phaseScale = 0.0f;
    int sweepStartSamples = 0, windowSamples = 0;
    float wetValue = 0.0f;
    ParamRamp ramp;
    std::unique_ptr<float[]> line; // interleaved left, right
    int frames = 0;
    Motion motion;
    float detectorK = 0.0f, msPerSample = 1.0f, minPhaseStep = 0.0f;
    int warmUp = 0;
    bool warm = false;
};

} // namespace MV::DSP
