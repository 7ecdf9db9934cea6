#include "dsp/reverbs/TavFreeverb.h"

#include "dsp/base/VectorUnit.h"

#include "../delays/Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

struct Fixture {
    TavFreeverb r;
    explicit Fixture(float wet = 1.0f) {
        EXPECT_TRUE(r.Initialize());
        r.Prepare(kRate, 128);
        r.setWet(wet);
        r.setDamping(1.0f); // the combs' low-pass is open: each comb decays by its feedback alone
        r.setLowPassFilter(1.0f);
        r.SwitchOn(false);
    }
};

} // namespace

TEST(TavFreeverb, CombLengthsFollowTheRate) {
    Fixture f;
    EXPECT_EQ(f.r.CombLength(0, 0), 1214);
    EXPECT_EQ(f.r.CombLength(0, 1), 1239);
    f.r.setPreDelay(1.0f);
    EXPECT_EQ(f.r.PreDelayFrames(), static_cast<int>(kRate * 0.18575963f));
}

TEST(TavFreeverb, DecayFollowsTheRoomSize) {
    FlushDenormals flush;
    for (const float room : {0.0f, 0.5f, 1.0f}) {
        Fixture f;
        f.r.setRoomSize(room);
        // The input fades in over 20 ms after switching on.
        const Stereo y = Render(f.r, Impulse(static_cast<int>(kRate * 4), 2048));
        // Combs of about 31 ms on average, each losing 20 log10(g) dB per pass.
        const double g = 0.65 + 0.3 * room;
        const double expected = 3.0 * 0.0310 / -std::log10(g);
        EXPECT_NEAR(DecayTime(y.left, y.right, kRate, 0.1, 0.1 + 0.7 * expected), expected, 0.2 * expected) << room;
        EXPECT_TRUE(CleanTail(y.left) && CleanTail(y.right));
    }
}

TEST(TavFreeverb, WetZeroIsDryAndStereoSensitivitySeparatesTheChannels) {
    Fixture dry(0.0f);
    std::vector<float> x(4096);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.02f * static_cast<float>(i));
    const Stereo d = Render(dry.r, x);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ(d.left[i], x[i]);

    Fixture wet;
    wet.r.setStereoSens(1.0f);
    const Stereo y = Render(wet.r, Impulse(24000, 2048), std::vector<float>(24000, 0.0f));
    EXPECT_GT(PeakValue(y.left), 1e-3f);
    EXPECT_EQ(PeakValue(y.right), 0.0f);

    Fixture mono;
    mono.r.setStereoSens(0.0f);
    const Stereo m = Render(mono.r, Impulse(24000, 2048), std::vector<float>(24000, 0.0f));
    for (std::size_t i = 0; i < m.left.size(); ++i)
        ASSERT_FLOAT_EQ(m.left[i], m.right[i]) << i;
}

// The wide build takes the baseline's operations in the same order: the same samples, in blocks that end anywhere
// against the rings' ends (the combs and all-passes wrap within a block at most rates), with the pre-delay and the
// stereo input mix on.
TEST(TavFreeverb, TheWideBuildGivesTheBaselinesSamples) {
    if (DetectedVectorUnit() != VectorUnit::Wide) GTEST_SKIP() << "this CPU has no AVX2 with fused multiply-add";
    FlushDenormals flush;
    std::vector<float> left(static_cast<std::size_t>(1.2f * 96000.0f)), right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = 0.5f * std::sin(0.013f * static_cast<float>(i)) * static_cast<float>(i % 9000 < 3000);
        right[i] = 0.3f * std::sin(0.031f * static_cast<float>(i)) * static_cast<float>(i % 7000 < 2000);
    }
    for (const float rate : {44100.0f, 96000.0f})
        for (const int block : {1, 37, 128}) {
            Stereo y[2];
            for (const VectorUnit unit : {VectorUnit::Baseline, VectorUnit::Wide}) {
                const VectorUnitScope scope(unit);
                TavFreeverb r;
                ASSERT_TRUE(r.Initialize());
                r.Prepare(rate, 128);
                r.setPreDelay(0.3f);
                r.setStereoSens(0.8f);
                r.SwitchOn(false);
                y[unit == VectorUnit::Wide] = Render(r, left, right, block);
            }
            EXPECT_TRUE(y[0].left == y[1].left && y[0].right == y[1].right) << rate << " Hz, blocks of " << block;
        }
}
