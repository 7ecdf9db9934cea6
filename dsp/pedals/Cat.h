#pragma once
// The op-amp distortion pedal: a gain stage whose gain rises with distortion over a band set by tone, a resonant
// treble section in its feedback, the silicon clipper at four times the rate, then a filter low-pass and a "balls"
// low-pass blended after the clipper. Mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class Cat : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamVolume(float x);
    void setParamBalls(float x);
    void setParamDistortion(float x);
    void setParamTone(float x);
    void setParamFilter(float x);
    void setParamBass(float x);
    void setParamTreble(float x);
    float displayDriveLamp() const;

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override { diodes.reset(); }
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kInputScale = 0, kDistortionGain = 1, kVolume = 2, kBallsVolume = 3, kMix = 4 };
    static constexpr float kTableSize = 256.0f;
    static constexpr float kTableScale = 0.2476934f;
    static constexpr float kTrebleCeiling = 1.2039047f;

    void UpdateTone();
    void Request(int lane, float value) { ramp.Request(lane, value, IsOff()); }

    std::unique_ptr<WaveShapingTables::Rat> diodes;
    float omega0 = 0.0f;
    float rootDistortion = 0.0f;
    float toneNote = 128.0f;
    float toneCeiling = 1.0f;
    float volumeGain = 0.0f, ballsGainMinusOne = 0.0f;
    float bass = 0.0f, balls = 0.0f, filter = 0.0f, tone = 0.0f, distortion = 0.0f, treble = 0.0f;
    ParamRampGroup2 ramp;
    TableClipper4x clipper;
    Float4 highPassCoefficients; // pass, bass, the clipper's DC block at 7.28 Hz, the lamp envelope at 8.18 Hz
    Float4 sectionCoefficients;  // treble, tone, filter, balls
    Float4 sectionDamping;       // 0.46, 2 - 2 beta, 1, 1
    // The gain stage and the post-clipper filters run in separate vectors (same lanes, the others idle at 0), so
    // that the drive path need not wait for the clipper of the sample before.
    OnePole4 highPasses, postHighPasses;
    StateVariable4 sections, postSections;
    float feed = 0.0f, clipped = 0.0f, driveSquared = 0.0f;
};

} // namespace MV::DSP
