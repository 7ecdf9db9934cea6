#pragma once
// Model of a second wah circuit: a low shelf (+5.75 dB below about 200 Hz), the pedal's resonant band-pass
// (436 Hz .. 2.3 kHz, Q 9.3 to 4.2, its gain rising towards the toe) and a low-pass that opens with the pedal. Three
// bilinear sections in transposed direct form, one lane each, pipelined over three frames. Mono in, the same
// signal on both outputs.

#include "dsp/filters/PipelinedWah.h"

namespace MV::DSP {

namespace WahQuilloLanes {
enum Lane : int { kSweepOmega = 0, kQ = 1, kGainTerm = 2, kCornerOmega = 3, kFade = 4 };
}

class WahQuillo : public PipelinedWah<WahQuillo, WahQuilloLanes::kFade, WahQuilloLanes::kSweepOmega> {
public:
    void setParamPedal(float x);

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    void Process(const float* const* in, float* const* out, int frames);

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;

private:
    using enum WahQuilloLanes::Lane;
    static constexpr float kShelfPole = 1304.7181f;   // rad/s
    static constexpr float kShelfZero = 2529.3953f;   // rad/s
    static constexpr float kBandOmega = 5218.8726f;   // matching point of the band-pass's bilinear constant
    static constexpr float kLowPassZero = 62555.793f; // rad/s, 9956 Hz

    void UpdateSections(Float4 v0);

    float K2 = 0.0f, K3 = 0.0f, A = 1.0f, B = 1.0f; // sections, by lane: shelf, band-pass, low-pass, nothing
};

} // namespace MV::DSP
