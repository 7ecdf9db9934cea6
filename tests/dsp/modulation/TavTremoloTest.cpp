/*
 * Measures the tremolo's gain directly by feeding it a constant 1. Trace reduces the rendered
 * right channel to highest and lowest gain, rate and duty, which the first test compares with the
 * values expected for each setting. The second test checks that the two channels mirror each other
 * in stereo mode and that a switched-off tremolo passes its input on.
 */
#include "dsp/modulation/TavTremolo.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

struct GainTrace {
    float high = 0.0f, low = 1e9f;
    double rate = 0.0, duty = 0.0;
};

// Runs a constant 1 through the tremolo: the output is its gain.
GainTrace Trace(TavTremolo& t, float intensity, double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    const std::vector<float> one(static_cast<std::size_t>(frames), 1.0f);
    const Stereo y = RenderStereo(t, one, one);
    GainTrace g;
    // Halfway between the gain's extremes 1 and 1 - intensity: 0.6 for an intensity of 0.8.
    const float middle = 1.0f - 0.5f * intensity;
    int rising = 0, above = 0, first = -1, last = -1;
    // The first quarter, 3 of 12 seconds, is left out so the gain can settle; starting there also
    // keeps n - 1 inside the vector.
    for (int n = frames / 4; n < frames; ++n) {
        const float v = y.right[static_cast<std::size_t>(n)];
        g.high = std::max(g.high, v);
        g.low = std::min(g.low, v);
        above += v > middle;
        // With > on one side and <= on the other, a sample exactly on the middle cannot make one
        // edge count twice.
        if (v > middle && y.right[static_cast<std::size_t>(n - 1)] <= middle) {
            if (first < 0) first = n;
            last = n;
            ++rising;
        }
    }
    // N rising edges enclose N - 1 cycles. Fewer than two edges give 0, which also avoids dividing
    // by a zero distance.
    g.rate = rising > 1 ? (rising - 1) * kRate / (last - first) : 0.0;
    // Nine seconds at 2.04 Hz hold about 18 cycles, so the cut cycle at the ends shifts the duty
    // by little against the 0.03 allowed.
    g.duty = static_cast<double>(above) / (frames - frames / 4);
    return g;
}

} // namespace

TEST(TavTremolo, DepthRateAndWidth) {
    struct Case {
        float rate, intensity, width;
        bool sync;
        double hz, duty;
    } const cases[] = {
        {0.5f, 0.5f, 0.5f, false, std::sqrt(0.2554937 * 16.351597), 0.5}, // pitch-linear: the geometric middle
        {1.0f, 1.0f, 0.5f, false, 16.351597, 0.5},
        {0.5f, 0.8f, 0.0f, false, std::sqrt(0.2554937 * 16.351597), 0.9}, // width 0: high for 90 % of the cycle
        {0.5f, 0.3f, 1.0f, false, std::sqrt(0.2554937 * 16.351597), 0.1},
        {0.47f, 0.5f, 0.5f, true, 2.0, 0.5}, // note index 22 at 120 BPM: a quarter note
    };
    for (const Case& c : cases) {
        TavTremolo t;
        ASSERT_TRUE(t.Initialize());
        t.Prepare(kRate, 128);
        t.setParamTempoSync(c.sync);
        t.setParamRate(c.rate);
        t.setParamIntens(c.intensity);
        t.setParamWidth(c.width);
        t.setParamUp(0.0f); // the sharpest edges
        t.setParamDown(0.0f);
        t.SwitchOn(false);
        const GainTrace g = Trace(t, c.intensity, 12.0);
        EXPECT_NEAR(g.high, 1.0f, 2e-3f) << c.rate;
        EXPECT_NEAR(g.low, 1.0f - c.intensity, 2e-3f) << c.rate;
        EXPECT_NEAR(g.rate / c.hz, 1.0, 0.01) << c.rate;
        EXPECT_NEAR(g.duty, c.duty, 0.03) << c.rate;
    }
}

TEST(TavTremolo, StereoMirrorsTheLeftGainAndOffPassesThrough) {
    TavTremolo t;
    ASSERT_TRUE(t.Initialize());
    t.Prepare(kRate, 128);
    t.setParamRate(0.5f);
    t.setParamIntens(0.6f);
    t.setParamUp(0.3f);
    t.setParamDown(0.3f);
    t.setParamStereo(true);
    t.SwitchOn(false);
    const std::vector<float> one(48000, 1.0f);
    const Stereo y = RenderStereo(t, one, one);
    // Mirrored gains add up to 1 + (1 - 0.6) = 1.4 at each sample: where one side is at 1, the
    // other is at 0.4.
    for (std::size_t n = 0; n < one.size(); ++n)
        ASSERT_NEAR(y.left[n] + y.right[n], 2.0f - 0.6f, 1e-4f) << n;
    t.SwitchOff(false);
    const Stereo dry = RenderStereo(t, one, one);
    EXPECT_EQ(dry.left[100], 1.0f);
}
