// The rack's edges hold every sample to a finite value within their ceiling; four samples at a time must give the
// same bits as one at a time, whatever the block's length and wherever the bad samples fall.

#include "engine/rack/SignalBounds.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <vector>

using namespace MV::TAV::AUDIO;

TEST(SignalBounds, EveryKindOfSampleIsHeldTheSameFourAtATimeAsAlone) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const std::vector<float> kinds = {0.0f,        -0.0f, 0.25f, -0.25f, 1.0f,   -1.0f,   1.0000001f,
                                      -1.0000001f, 8.0f,  -8.0f, 8.5f,   -9.0f,  FLT_MAX, -FLT_MAX,
                                      kInf,        -kInf, kNaN,  -kNaN,  1e-40f, -1e-40f};
    // Every length from one frame to a few vectors and a tail, the kinds rotated so each meets every lane.
    for (int frames = 1; frames <= 23; ++frames)
        for (float ceiling : {kInputCeiling, kOutputCeiling}) {
            std::vector<float> samples(static_cast<std::size_t>(frames));
            for (int n = 0; n < frames; ++n)
                samples[static_cast<std::size_t>(n)] = kinds[static_cast<std::size_t>(n + frames) % kinds.size()];
            std::vector<float> held(samples.size());
            BoundSamples(held.data(), samples.data(), frames, ceiling);
            for (int n = 0; n < frames; ++n) {
                const float x = samples[static_cast<std::size_t>(n)], got = held[static_cast<std::size_t>(n)];
                EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(BoundSample(x, ceiling)))
                    << "sample " << x << " at " << n << " of " << frames << ", ceiling " << ceiling;
                EXPECT_LE(std::abs(got), ceiling);
            }
            BoundSamples(samples.data(), samples.data(), frames, ceiling); // in place, as the output stage does
            EXPECT_EQ(samples, held);
        }
}
