#include "dsp/reverbs/TavFreeverb.h"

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
