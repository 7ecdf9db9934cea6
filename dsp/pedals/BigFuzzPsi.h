#pragma once
// The two-stage transistor fuzz with a tone stack. The whole circuit runs at four times the rate: each stage is an
// inverting gain with the transistor's curve in its feedback integrator, and only the final output is decimated.
// Mono in, the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class BigFuzzPsi : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    BigFuzzPsi();

    void setParamSustain(float x);
    void setParamVolume(float x);
    void setParamTone(float x);
    void setParamBass(float x);
    void setParamTreble(float x);
    float getLamp() const;

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override { transistors.reset(); }
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kHighTone = 0, kDirectTone = 1, kSustain = 2, kLowTone = 3, kMix = 4 };
    static constexpr int kOversampling = 4;

    void ApplyToneMix();
    void Request(int lane, float value) { ramp.Request(lane, value, IsOff()); }

    std::unique_ptr<WaveShapingTables::BigFuzz> transistors;
    float omega0 = 1.0f; // at the oversampled rate
    float volume = 0.0f, tone = 0.0f, bass = 0.0f, treble = 0.0f;
    ParamRampGroup2 ramp;
    float lampCoefficient = 0.0f;
    TableShaper shaper;          // indexed from the middle between entries 127 and 128
    Float4 lower, upper;         // the usable part of the curve per stage, which grows with the rate
    Float4 inputScale;           // per stage, table steps per volt
    Float4 integratorGain;       // per stage, per oversampled step
    Float4 stageGain;            // per stage, inverting
    Float4 highPassCoefficients; // bass, bass, 43.65 Hz, 3729.31 Hz
    Float4 lowPassCoefficients;  // 1864.66 Hz, 1318.51 Hz, treble, 493.88 Hz
    CatmullRomOversampler<kOversampling> oversampler;
    // Lanes: stage 1, stage 2, the input filter, the tone stack.
    Float4 inputs;       // X
    OnePole4 highPasses; // L
    Float4 lowPasses;    // Y
    Float4 integrators;  // Z (stages only)
    float envelope = 0.0f;
};

} // namespace MV::DSP
