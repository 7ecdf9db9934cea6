#pragma once
// Model of a classic wah pedal circuit: a first-order high-pass and a fixed band-pass at 3.4 kHz shape the input,
// then the pedal's resonant band-pass sweeps 462 Hz .. 2.2 kHz with Q from 9.8 to 3.2. Each section is an analog
// prototype moved to the rate by the bilinear transform; the three run as one four-lane vector, each section's
// output entering the next on the next frame. Mono in, the same signal on both outputs.

#include "dsp/filters/PipelinedWah.h"

namespace MV::DSP {

namespace TavBabyLanes {
enum Lane : int {
    kHighPassMix = 0, // r0
    kSweepDirect = 1, // r1
    kBandMix = 2,     // r2
    kSweepMix = 3,    // r3
    kSweepOmega = 4,  // rad/s
    kInverseQ = 5,
    kBandQ = 6, // m
    kFade = 7,
};
} // namespace TavBabyLanes

class TavBaby : public PipelinedWah<TavBaby, TavBabyLanes::kFade, TavBabyLanes::kSweepOmega> {
public:
    // Process reads every input frame before it writes that frame's outputs, so in and out may be the same buffers.
    static constexpr bool kProcessesInPlace = true;

    void setParamPedal(float x);

    void Process(const float* const* in, float* const* out, int frames);

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;

private:
    friend struct VectorDispatch;
    using enum TavBabyLanes::Lane;
    static constexpr float kOmega0 = 21536.875f; // 3427.7 Hz

    void UpdateSections(Float4 v1);
    // The block's sample loop, built for each vector unit: while the pedal glides, and while it rests.
    void Run(const float* const* in, float* const* out, int frames);
    void RunGliding(const float* const* in, float* const* out, int frames);
    void RunResting(const float* const* in, float* const* out, int frames);
    // Whether the sections have the layouts the resting loop takes for granted.
    bool RestingSectionsFit() const;

    float K = 0.0f; // sections, by lane: high-pass, fixed band-pass, swept band-pass, nothing
};

} // namespace MV::DSP
