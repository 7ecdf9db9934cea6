#pragma once
// The metal-voiced distortion pedal: a -3 dB shelf above the mid frequency and a treble low-pass ahead of the gain
// stage, the diode clipper at four times the rate (slightly off its centre), and a tone control that blends a dark
// low-passed path against a direct path with a bright correction. Mono in, the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class Distortion : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    Distortion();

    void setParamDrive(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamVolume(float x);
    void setParamTone(float x);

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
    enum Lane { kDriveGain = 0, kMix = 1, kShelfDepth = 2, kDirect = 4, kDark = 6, kBright = 7 };
    static constexpr float kTableSize = 256.0f;
    static constexpr float kShelf = 0.70795f;     // DbGain(-3), the mid shelf
    static constexpr float kBrightLow = 0.14125f; // DbGain(-17), the bright correction's low-frequency level

    void UpdateMid();
    void ApplyToneMix();

    std::unique_ptr<WaveShapingTables::MT2> diodes;
    float omega0 = 0.0f;
    float midScale = 0.0f; // omega0 * (v + 1) / 2: the shelf's corner correction
    float midHz = 0.0f;
    float volume = 0.0f, tone = 0.0f, bass = 0.0f, treble = 0.0f;
    ParamRampGroup2 ramp;
    TableClipper4x clipper;
    Float4 highPassCoefficients; // bass, 25.96 Hz, mid, (the unused drive envelope at 8.18 Hz)
    Float4 lowPassCoefficients;  // treble, treble, 311.13 Hz, bright corner
    // The drive path's filters and the tone blend after the clipper run in separate vectors (same lanes, the others
    // idle at 0), so that the drive path need not wait for the clipper of the sample before.
    OnePole4 highPasses, lowPasses, toneLowPasses;
    float driveSquared = 0.0f;
};

} // namespace MV::DSP
