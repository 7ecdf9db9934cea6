#pragma once
// The high-gain distortion pedal: a resonant boost band in front of the diode clipper, a bright low-pass and a
// resonant treble band behind it, then bass and mid stages, with a scoop switch and six tuning frequencies. Mono
// in, the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class Demon : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    Demon();

    void setParamVolume(float x);
    void setParamGain(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamScoop(bool on);
    // The tuning frequencies, 0..1.
    void setParamBottomF(float x);
    void setParamBoostF(float x);
    void setParamBassF(float x);
    void setParamMidF(float x);
    void setParamTrebleF(float x);
    void setParamBrightF(float x);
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
    enum Lane { kInputScale = 0, kVolume = 1, kBass = 2, kMid = 3, kBoost = 4, kTreble = 5, kMix = 7 };
    static constexpr float kTableSize = 256.0f;
    static constexpr float kTableScale = 0.080468416f;
    static constexpr float kScoopVolume = 1.5849f; // +4 dB
    static constexpr float kScoopMid = -1.02286804f;

    void Request(int lane, float value) { ramp.Request(lane, value, IsOff()); }

    std::unique_ptr<WaveShapingTables::TS9> diodes;
    float omega0 = 0.0f;
    float midGain = 0.0f, volumeGain = 0.0f;
    bool scoop = false;
    ParamRampGroup2 ramp;
    TableClipper4x clipper;
    Float4 highPassCoefficients; // bottom, 2.43 Hz, 17.32 Hz, mid corner 1
    Float4 lowPassCoefficients;  // 4978.03 Hz, bright, bass, mid corner 2
    Float4 bandCoefficients;     // boost, treble, (none), lamp envelope 8.18 Hz
    Float4 bandDamping;          // 0.61, 0.464, 1, 1
    float bottomF = 0.0f, boostF = 0.0f, bassF = 0.0f, midF = 0.0f, trebleF = 0.0f, brightF = 0.0f;
    // The input path (lane 0, and the lamp in lane 3) and the stages after the clipper (lanes 1 to 3) run in
    // separate vectors, so that the drive path need not wait for the clipper of the sample before.
    OnePole4 highPasses, lowPasses, postHighPasses, postLowPasses;
    StateVariable4 bands, postBands;
    float clipped = 0.0f, trebleStage = 0.0f, bassStage = 0.0f, driveSquared = 0.0f;
};

} // namespace MV::DSP
