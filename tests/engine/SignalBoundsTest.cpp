// The rack's edges hold every sample to a finite value within their ceiling; four or eight samples at a time, on
// either vector unit, must give the same bits as one at a time, whatever the block's length and wherever the bad
// samples fall.

#include "engine/rack/SignalBounds.h"

#include "dsp/base/RenderControlWord.h"
#include "dsp/base/VectorUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#include <xmmintrin.h>

using namespace MV::TAV::AUDIO;

namespace {

// Holds a control word for the scope, and gives the caller's back.
class ControlWord {
public:
    explicit ControlWord(unsigned word)
        : saved(_mm_getcsr()) {
        _mm_setcsr(word);
    }
    ~ControlWord() { _mm_setcsr(saved); }
    ControlWord(const ControlWord&) = delete;
    ControlWord& operator=(const ControlWord&) = delete;

private:
    unsigned saved;
};

constexpr unsigned kDefaultControlWord = 0x1F80; // every exception masked, denormals kept

} // namespace

// What holding a sample means, with denormals kept: a finite sample within the ceiling, anything else silence.
TEST(SignalBounds, ASampleIsHeldWithinItsCeilingAndWhatIsNoNumberIsSilence) {
    const ControlWord word(kDefaultControlWord);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (float x : {0.0f, -0.0f, 0.25f, -1.0f, 1.0000001f, 8.5f, -9.0f, FLT_MAX, -FLT_MAX, kInf, -kInf, kNaN, -kNaN,
                    1e-40f, -1e-40f})
        for (float ceiling : {kInputCeiling, kOutputCeiling}) {
            const float plain = std::isfinite(x) ? std::clamp(x, -ceiling, ceiling) : 0.0f;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(BoundSample(x, ceiling)), std::bit_cast<std::uint32_t>(plain))
                << "sample " << x << ", ceiling " << ceiling;
        }
}

TEST(SignalBounds, EveryKindOfSampleIsHeldTheSameInVectorsAsAlone) {
    for (const auto unit : {MV::DSP::VectorUnit::Baseline, MV::DSP::VectorUnit::Wide})
        for (unsigned controlWord : {kDefaultControlWord, MV::DSP::RenderControlWordScope::kRenderControlWord}) {
            const MV::DSP::VectorUnitScope scope(unit);
            const ControlWord word(controlWord);
            constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
            constexpr float kInf = std::numeric_limits<float>::infinity();
            const std::vector<float> kinds = {0.0f,        -0.0f, 0.25f, -0.25f, 1.0f,   -1.0f,   1.0000001f,
                                              -1.0000001f, 8.0f,  -8.0f, 8.5f,   -9.0f,  FLT_MAX, -FLT_MAX,
                                              kInf,        -kInf, kNaN,  -kNaN,  1e-40f, -1e-40f};
            // Every length from one frame to a few vectors and a tail, the kinds rotated so each meets every lane.
            for (int frames = 1; frames <= 71; ++frames)
                for (float ceiling : {kInputCeiling, kOutputCeiling}) {
                    std::vector<float> samples(static_cast<std::size_t>(frames));
                    for (int n = 0; n < frames; ++n)
                        samples[static_cast<std::size_t>(n)] =
                            kinds[static_cast<std::size_t>(n + frames) % kinds.size()];
                    std::vector<float> held(samples.size());
                    BoundSamples(held.data(), samples.data(), frames, ceiling);
                    for (int n = 0; n < frames; ++n) {
                        const float x = samples[static_cast<std::size_t>(n)], got = held[static_cast<std::size_t>(n)];
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(got),
                                  std::bit_cast<std::uint32_t>(BoundSample(x, ceiling)))
                            << "sample " << x << " at " << n << " of " << frames << ", ceiling " << ceiling << ", unit "
                            << static_cast<int>(unit);
                        EXPECT_LE(std::abs(got), ceiling);
                    }
                    if (ceiling == kInputCeiling) {
                        // A mono input is taken into both channels at once: each gets what one alone would.
                        std::vector<float> left(samples.size()), right(samples.size());
                        TakeInputTwice(left.data(), right.data(), samples.data(), frames, MV::DSP::ActiveVectorUnit());
                        for (std::size_t n = 0; n < samples.size(); ++n) {
                            EXPECT_EQ(std::bit_cast<std::uint32_t>(left[n]), std::bit_cast<std::uint32_t>(held[n]));
                            EXPECT_EQ(std::bit_cast<std::uint32_t>(right[n]), std::bit_cast<std::uint32_t>(held[n]));
                        }
                    }
                    // A pair at once (the output, a stereo input), the second channel the kinds the other way round:
                    // each gets what it would alone, in place too.
                    std::vector<float> other(samples.rbegin(), samples.rend()), otherHeld(samples.size());
                    BoundSamples(otherHeld.data(), other.data(), frames, ceiling);
                    std::vector<float> pairLeft(samples.size()), pairRight(samples.size());
                    BoundPair(pairLeft.data(), pairRight.data(), samples.data(), other.data(), frames, ceiling,
                              MV::DSP::ActiveVectorUnit());
                    std::vector<float> inPlaceLeft = samples, inPlaceRight = other;
                    BoundPair(inPlaceLeft.data(), inPlaceRight.data(), inPlaceLeft.data(), inPlaceRight.data(), frames,
                              ceiling, MV::DSP::ActiveVectorUnit());
                    for (std::size_t n = 0; n < samples.size(); ++n) {
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(pairLeft[n]), std::bit_cast<std::uint32_t>(held[n]));
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(pairRight[n]),
                                  std::bit_cast<std::uint32_t>(otherHeld[n]));
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(inPlaceLeft[n]), std::bit_cast<std::uint32_t>(held[n]));
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(inPlaceRight[n]),
                                  std::bit_cast<std::uint32_t>(otherHeld[n]));
                    }
                    BoundSamples(samples.data(), samples.data(), frames, ceiling); // in place, as the output stage does
                    for (std::size_t n = 0; n < samples.size(); ++n)
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(samples[n]), std::bit_cast<std::uint32_t>(held[n]));
                }
        }
}
