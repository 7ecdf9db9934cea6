#pragma once
// The single-transistor fuzz: a treble low-pass and a bass coupling ahead of the transistor, the transistor's curve
// at four times the rate, and a 6.12 Hz output coupling. Mono in, the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class FuzzAce : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamVolume(float x);
    void setParamFuzz(float x);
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
    void DoRelease() override { transistor.reset(); }
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kVolume = 0, kFuzzGain = 1, kMix = 2 };
    static constexpr float kTableSize = 256.0f;

    std::unique_ptr<WaveShapingTables::FuzzFace> transistor;
    float omega0 = 0.0f;
    float bass = 0.0f, treble = 0.0f, volume = 0.0f;
    ParamRamp ramp;
    TableClipper4x clipper;
    Float4 coefficients;    // output coupling 6.12 Hz, bass, treble, lamp envelope 8.18 Hz
    OnePole4 sections;      // lanes 1 to 3; lane 0 runs on its own so that the drive path need not wait for it
    OnePole outputCoupling; // lane 0: the collector's 6.12 Hz coupling
    float fuzz = 0.0f;      // the drive signal, one sample late into the clipper
};

} // namespace MV::DSP
