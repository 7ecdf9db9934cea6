/*
 * Holds the partitioned convolver to a plain double-precision convolution sum, with seeded noise
 * as both impulse and input. One helper feeds a signal through in blocks of a chosen length, so
 * state carried between calls is tested along with the arithmetic. The table of partition schemes
 * is checked by itself, without running audio.
 */
#include "dsp/convolution/Convolver.h"
#include "dsp/base/VectorUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace MV::DSP;

namespace {

std::vector<float> Noise(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (auto& x : v)
        x = u(random);
    return v;
}

// The reference: y[n] sums h[t] * x[n - t] for t up to n, so input before frame 0 counts as
// silence. The result stops at the input's length, leaving out the tail. Summing in double keeps
// its rounding far below the float tolerance it serves.
std::vector<double> Direct(const std::vector<float>& x, const std::vector<float>& h) {
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (std::size_t t = 0; t < h.size() && t <= n; ++t)
            y[n] += static_cast<double>(h[t]) * x[n - t];
    return y;
}

// The last call is shorter when the length is no multiple of the block: 5003 frames in blocks of
// 128 end with 11. The convolver is not reset here, so earlier history carries in.
std::vector<float> Convolve(Convolver& c, const std::vector<float>& x, int block) {
    std::vector<float> a(x.size()), b(x.size());
    for (std::size_t done = 0; done < x.size(); done += static_cast<std::size_t>(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - done));
        float* out[2] = {a.data() + done, b.data() + done};
        c.Process(x.data() + done, out, n);
    }
    // One impulse is loaded for both outputs, so they must match exactly and returning one
    // suffices.
    EXPECT_EQ(a, b);
    return a;
}

} // namespace

TEST(PartitionSchemes, RowsCoverEveryLengthInOrder) {
    EXPECT_EQ(FindConvolverPartitionScheme(1), 0);
    EXPECT_EQ(ConvolverPartitionScheme(0).capacity, 256);
    EXPECT_EQ(ConvolverPartitionScheme(184).capacity, kConvolverMaxTaps);
    for (int row = 0; row < kConvolverSchemeCount; ++row) {
        const auto& s = ConvolverPartitionScheme(row);
        EXPECT_EQ(FindConvolverPartitionScheme(s.capacity), row);
        if (row + 1 < kConvolverSchemeCount) {
            EXPECT_EQ(FindConvolverPartitionScheme(s.capacity + 1), row + 1);
        }
        // Stages must join without gap or overlap. A first stage of size 64 has to start at tap
        // 128; with four partitions it ends at 384, so the next must have size 128.
        int tap = kConvolverHeadTaps;
        for (int k = 0; k < s.stageCount; ++k) {
            EXPECT_EQ(tap, (k == 0 ? 2 : 3) * s.stages[k].size) << row << " stage " << k;
            tap += s.stages[k].size * s.stages[k].count;
        }
        EXPECT_EQ(tap, s.capacity);
    }
    EXPECT_EQ(FindConvolverPartitionScheme(kConvolverMaxTaps + 1), -1);
}

TEST(Convolver, EqualsDirectConvolutionWithoutLatencyForAnyCallLength) {
    for (int taps : {1, 200, 1900, 4096, 14000}) {
        const auto h = Noise(taps, 3);
        // Longer than the impulse, so even the last tap meets plenty of input.
        const auto x = Noise(3 * taps + 5000, 5);
        const auto expected = Direct(x, h);
        double peak = 0;
        for (double v : expected)
            peak = std::max(peak, std::fabs(v));
        for (int block : {1, 7, 64, 128, 4096}) {
            Convolver c;
            ASSERT_TRUE(c.Initialize());
            c.Prepare(48000.0f, 128);
            ASSERT_TRUE(c.LoadImpulse(h.data(), taps));
            const auto y = Convolve(c, x, block);
            double worst = 0;
            for (std::size_t n = 0; n < y.size(); ++n)
                worst = std::max(worst, std::fabs(y[n] - expected[n]));
            // Relative to the peak, because the output grows with the number of taps.
            EXPECT_LT(worst, 2e-5 * peak) << taps << " taps, blocks of " << block;
            c.Release();
        }
    }
}

// The wide unit takes eight lanes where the baseline takes four, with the same arithmetic in every lane: the same
// samples, bit for bit, whatever the call length (odd ones start and end the stages' work inside a group of eight).
TEST(Convolver, TheWideUnitGivesTheBaselinesSamples) {
    if (DetectedVectorUnit() != VectorUnit::Wide) GTEST_SKIP() << "this CPU has no AVX2 with fused multiply-add";
    for (int taps : {200, 4096, 14000, 70000}) {
        const auto h = Noise(taps, 11);
        const auto x = Noise(40000, 13);
        for (int block : {1, 7, 64, 128, 1000}) {
            std::vector<float> y[2];
            for (VectorUnit unit : {VectorUnit::Baseline, VectorUnit::Wide}) {
                // Declared before the convolver, so it is destroyed after it.
                const VectorUnitScope scope(unit);
                Convolver c;
                ASSERT_TRUE(c.Initialize());
                ASSERT_TRUE(c.LoadImpulse(h.data(), taps));
                c.Reset();
                // Baseline lands in y[0], wide in y[1].
                y[unit == VectorUnit::Wide] = Convolve(c, x, block);
                c.Release();
            }
            EXPECT_TRUE(y[0] == y[1]) << taps << " taps, blocks of " << block;
        }
    }
}

TEST(Convolver, ResetForgetsAndBadLengthsAreRefused) {
    Convolver c;
    ASSERT_TRUE(c.Initialize());
    const auto h = Noise(3000, 1);
    ASSERT_TRUE(c.LoadImpulse(h.data(), 3000));
    EXPECT_FALSE(c.LoadImpulse(h.data(), 0));
    EXPECT_FALSE(c.LoadImpulse(nullptr, 10));
    EXPECT_FALSE(c.LoadImpulse(h.data(), kConvolverMaxTaps + 1));
    const auto x = Noise(5000, 2);
    (void)Convolve(c, x, 100);
    c.Reset();
    // 8000 frames outlast the 3000 taps, so any input left in the history would show.
    std::vector<float> silence(8000, 0.0f);
    for (float v : Convolve(c, silence, 128))
        ASSERT_EQ(v, 0.0f);
    c.Release();
}
