#pragma once
// Program-dependent downward expander with an optional hiss filter. The detector follows the program above about
// 312 Hz relative to the threshold; below it the gain falls along a release that speeds up the further the gain
// stood above the envelope. The hiss filter is a low-pass that closes from 20 kHz towards 1 kHz when the band above
// 2 kHz falls below the hiss threshold. The threshold can be learned from the incoming noise.

#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace MV::DSP {

class NoiseReduction : public EffectBase {
public:
    // -80 .. +10 dB.
    void setParamThreshold(float x);
    // The threshold as a parameter value; clears the new-threshold mark.
    float getParamThreshold() { return TakeThreshold(); }
    float TakeThreshold();
    void setParamRelease(float x);
    void setParamHissFilter(float x);
    // The gain reduction 0..1, for the meter.
    float getGain() const { return 1.0f - lastGain; }
    void StartThresholdLearn();
    bool IsLearning() const { return learning; }
    bool HasNewThreshold() const { return newThreshold; }

    float ReleaseFactor() const { return releaseFactor; }

    void Process(const float* const* in, float* const* out, int frames);
    // At rest in silence with +0 out: a block of +0 samples, worked in place, would be left exactly as it is.
    [[nodiscard]] bool RestsAtZero() const {
        return resting && (std::bit_cast<std::uint32_t>(restLeft) | std::bit_cast<std::uint32_t>(restRight)) == 0;
    }
    // Counts the learn down, once per block.
    void ProcessControl();

    // The fast forms the expander works in, once per frame each: inline, and rounding without a library call.
    static float FastLog2(float x) {
        const auto bits = std::bit_cast<std::uint32_t>(std::max(x, 1e-30f));
        const float exponent = static_cast<float>(static_cast<int>((bits >> 23) & 0xFF) - 127);
        const float f = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u) - 1.0f;
        return exponent + (-0.346247f * f + 1.34625f) * f;
    }
    static float FastExp2(float y) {
        y = std::clamp(y, -126.0f, 126.0f);
        // Adding and taking away 1.5 * 2^23 rounds to the nearest integer, ties to even, as nearbyint does in the
        // default rounding mode (the sum is not folded away: no fast-math here).
        constexpr float kRoundingShift = 12582912.0f;
        const float n = (y + kRoundingShift) - kRoundingShift;
        const float phi = y - n;
        const float scale = std::bit_cast<float>(static_cast<std::uint32_t>(static_cast<int>(n) + 127) << 23);
        return (1.0f + (0.708f + 0.248f * phi) * phi) * scale;
    }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool /*smooth*/) override {}
    void DoSwitchOff(bool smooth) override;

private:
    struct State {
        float detectorLeft = 0.0f, detectorRight = 0.0f;
        float envelope = 0.0f;
        float gain = 0.0f, gainOverEnvelope = 0.0f;
        float hissLowPass = 0.0f, hissBand1 = 0.0f, hissBand2 = 0.0f, hissEnvelope = 0.0f;
        float hissLeft = 0.0f, hissRight = 0.0f;
    };

    void ComputeCoefficients(float rate);
    void UpdateDerived();
    void UpdateReleaseLaw();
    void ProcessSilentFrame();
    [[nodiscard]] bool FollowSilence(const State& before, bool hissOn, int frames);
    [[nodiscard]] bool IsMono(const float* const* in, int frames) const;
    // The whole block, built once for each vector unit.
    void Run(const float* const* in, float* const* out, int frames);
    template <bool Learning, bool Hiss, bool Mono>
    void RunLoop(const float* const* in, float* const* out, int frames);
    friend struct VectorDispatch;

    float threshold = 0.0f, release = 0.0f, hiss = 0.0f;
    bool learning = false, newThreshold = false;
    int learnCountdown = -1, learnLength = 0;
    float thresholdGain = 1.0f, thresholdLevel = 1.0f, hissOffset = 0.0f;
    float releaseFactor = 1.0f;
    // From releaseFactor, for the frame loop (see UpdateReleaseLaw): its base-2 logarithm, whether that is small
    // enough for the gain's steps to take FastExp2's polynomial alone, and whether a fully open gain stays open.
    float releaseLog2Factor = 0.0f;
    bool releaseLog2Small = true, releaseOpenRests = true;
    float rate = 1.0f;
    float detectorCoefficient = 0.0f, hissBandCoefficient = 0.0f, hissOmega0 = 0.0f, hissDecay = 0.0f;
    // A hiss envelope from which the hiss low-pass's cutoff stands at 1 for the next four frames at least (+inf where
    // none is found).
    float hissEnvelopeForUnitCutoffs = std::numeric_limits<float>::infinity();
    State state;
    float lastGain = 1.0f;
    // A silent frame last left every state and the gain as it found them, giving this output, and nothing has been
    // set since: further silence only repeats it.
    bool resting = false;
    float restLeft = 0.0f, restRight = 0.0f;
};

} // namespace MV::DSP
