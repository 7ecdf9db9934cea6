#pragma once
// The metal distortion pedal: a parametric pre-EQ (pre-bass high-pass, a resonant pre-mid band with frequency and
// Q, a pre-treble low-pass) in front of the diode clipper, and a three-band post-EQ behind it (bass and mid peaks,
// a treble shelf) with two fixed resonances. Mono in, the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class Zone : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamDistortion(float x);
    void setParamPreMidQ(float x);
    void setParamPreMidFreq(float x);
    void setParamPreBass(float x);
    void setParamPreTreble(float x);
    void setParamVolume(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamMidFreq(float x);
    void setParamTreble(float x);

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
    enum Lane {
        kDrive = 0,
        kVolume = 1,
        kPostShelf = 2,
        kTrebleShelf = 3,
        kLowResonance = 4,
        kPresence = 5,
        kBassBand = 6,
        kMidBand = 7,
        kMix = 8,
    };
    static constexpr float kTableSize = 256.0f;
    static constexpr float kPostShelfLevel = 0.31622777f; // DbGain(-10)

    void Request(int lane, float value) { ramp.Request(lane, value, IsOff()); }

    std::unique_ptr<WaveShapingTables::MT2> diodes;
    float omega0 = 0.0f;
    float bass = 0.0f, midFreq = 0.0f, treble = 0.0f, preBass = 0.0f, preMidFreq = 0.0f, preTreble = 0.0f;
    float driveGain = 0.0f;
    float midCorner = 0.0f;
    float preMidCeiling = 0.0f, midCeiling = 0.0f;
    ParamRampGroup3 ramp;
    TableClipper4x clipper;
    Float4 highPassCoefficients; // pre-bass, (none), post shelf corner, treble shelf corner
    Float4 firstCoefficients;    // pre-mid, (none), bass, mid
    Float4 firstDamping;         // pre-mid Q, 1, bass Q, mid Q
    Float4 secondCoefficients;   // pre-treble, (none), 103.83 Hz, 4978.03 Hz
    Float4 secondDamping;        // 1, 1, 0.264, 0.574
    // The pre-EQ (lane 0) and the post-EQ (lanes 2 and 3) run in separate vectors, so that the drive path need not
    // wait for the clipper of the sample before.
    OnePole4 highPasses, postHighPasses;
    StateVariable4 first, second, postFirst, postSecond;
    float clipped = 0.0f, postBass = 0.0f;
};

} // namespace MV::DSP
