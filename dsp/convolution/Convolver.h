#pragma once
// Zero-latency convolution of a mono stream with an impulse response of up to 4,194,304 taps. The first 128 taps
// are applied directly, sample by sample; the rest is split into stages of uniform partitions of growing size, each
// an overlap-save convolution with a frequency-domain delay line. A stage computes the block that has just been
// completed during its next period, a fixed share of the work on every sample, so the cost of a call depends only
// on its length and any block size is served on the audio thread. Both outputs carry the same result.
//
// LoadImpulse allocates (when the partition scheme changes) and must not overlap Process; the owner resets after it.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Float4.h"
#include "dsp/convolution/PartitionSchemes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MV::DSP {

class Convolver : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    Convolver();
    ~Convolver() override;

    // `length` taps, 1 .. kConvolverMaxTaps; false (and nothing changed) for any other length.
    [[nodiscard]] bool LoadImpulse(const float* samples, int length);

    // outputs: two channel pointers; the input may be one of them.
    void Process(const float* input, float* const* outputs, int frames);
    void ProcessControl() {}

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override {}
    void DoReset() override;
    void DoSwitchOn(bool) override {}
    void DoSwitchOff(bool) override {}

private:
    struct Stage;
    // The whole call on four lanes (every machine) or eight (the wide unit, built without fused multiply-adds so
    // that every sample is the baseline's, bit for bit).
    template <class Vector>
    void Run(const float* input, float* out0, float* out1, int frames);
    [[gnu::target("avx2"), gnu::flatten]] void RunWide(const float* input, float* out0, float* out1, int frames);
    template <class Vector>
    void ProcessChunk(const float* input, float* out0, float* out1, int frames);
    template <class Vector>
    void RunHead(float* head, int frames) const;

    int schemeRow = -1;
    PartitionScheme scheme{};
    std::vector<std::unique_ptr<Stage>> stages;

    // Head: the first 128 taps as a direct filter, run over a whole chunk at once since its inputs are all known:
    // each tap broadcast to every lane multiplies as many consecutive inputs, giving four (or eight) outputs at a
    // time. Taps are stored newest-last, so that output n reads headInput[n + 1 ..] against them; the four-lane
    // build reads them broadcast already, the eight-lane one broadcasts them as it loads them.
    static constexpr int kChunk = 64; // the first stage's period: every period boundary falls on a chunk boundary
    Float4 headTaps[kConvolverHeadTaps];
    float headTapValues[kConvolverHeadTaps] = {};
    // The 128 inputs before the chunk, then the chunk, and room for a last group of eight read past its end.
    alignas(16) float headInput[kConvolverHeadTaps + kChunk + 8] = {};

    std::unique_ptr<float[]> inputRing;
    std::unique_ptr<float[]> outputRing;
    int ringMask = 0;
    std::int64_t time = 0; // samples since the last Reset
};

} // namespace MV::DSP
