#pragma once
// The overdrive pedal: a bass high-pass before the diode clipper, a drive gain, the clipper at four times the rate,
// a low-pass after it that follows drive and bright, a clean blend, an output coupling high-pass and a one-pole tone
// control. Mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/SpanClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class Zaduzuzi : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamVolume(float v);
    void setParamDrive(float d);
    void setParamBright(float b);
    void setParamBass(float b);
    void setParamTone(float t);
    void setParamClean(float c);
    float displayDriveLamp() const;

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    friend struct VectorDispatch;
    // The block's sample loop, built for each vector unit.
    void Run(const float* const* in, float* const* out, int frames);
    // `Gliding`: the gains move within the block; else they are read once.
    template <bool Gliding>
    void RunSpans(const float* const* in, float* const* out, int frames);

    enum Lane { kDriveGain = 0, kVolume = 1, kCleanGain = 2, kBypass = 3 };
    static constexpr float kTableSize = 256.0f;
    static constexpr float kVolumeScale = 0.447f;
    static constexpr float kEnvelopeHz = 8.0f;
    static constexpr float kCouplingHz = 4.6f; // output coupling high-pass
    static constexpr float kCleanHz = 20.6f;   // high-pass of the clean blend

    void UpdateDriveLowPass();

    std::unique_ptr<WaveShapingTables::TS9> diodes;
    float omega0 = 0.0f;
    float volume = 0.5f, drive = 0.5f, brightBase = 150.0f, bass = 0.5f, tone = 0.5f;
    ParamRamp ramp;
    SpanClipper4x clipper;
    Float4 highPassCoefficients; // bass, unused, clean, pass
    float couplingCoefficient = 0.0f;
    Float4 lowPassCoefficients; // envelope, tone, drive low-pass, unused
    OnePole4 highPasses;
    OnePole outputCoupling;
    OnePole4 lowPasses; // envelope, tone, drive low-pass
    Float4 cleanDelay;  // the clean path, newest first, to line up with the clipper
    float inputHighPassed = 0.0f;
    float mix = 0.0f;
};

} // namespace MV::DSP
