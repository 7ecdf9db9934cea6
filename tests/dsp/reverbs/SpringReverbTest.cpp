/*
 * Checks a stereo spring reverb at 48 kHz by comparing its loop values, samples and decay times
 * with figures worked out from the settings. One helper readies the effect, then a test reads
 * values from it directly or runs audio through Render. Stepping frame by frame also works, but
 * the caller must then run ProcessControl itself every 128 frames.
 */
#include "dsp/reverbs/SpringReverb.h"

#include "../delays/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace MV::DSP;
using namespace MV::DSP::Test;
using Spring = TAV_SPRINGREVERB_STEREO::SpringReverb;

namespace {

constexpr float kRate = 48000.0f;

// Returns void because ASSERT_TRUE may only be used in such a function. Bass stays at 1 while the
// tests vary the other three settings.
void Prepare(SpringTank& s, float reverb, float time, float length) {
    ASSERT_TRUE(s.Initialize());
    s.Prepare(kRate, 128);
    s.setParamReverbTime(time);
    s.setParamSpringLength(length);
    s.setParamBass(1.0f);
    s.setParamReverb(reverb);
    s.SwitchOn(false);
}

} // namespace

TEST(SpringReverb, OneFrameStepIsTheBlockProcess) {
    Spring block, frame;
    Prepare(block, 0.7f, 0.5f, 0.4f);
    Prepare(frame, 0.7f, 0.5f, 0.4f);
    std::mt19937 random(3);
    std::vector<float> left(4800), right(4800);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = std::uniform_real_distribution<float>(-0.5f, 0.5f)(random);
        right[i] = i % 300 == 0 ? 1.0f : 0.0f;
    }
    // A parameter change halfway makes the ramps move in both.
    const Stereo a = Render(block, std::vector<float>(left.begin(), left.begin() + 2304),
                            std::vector<float>(right.begin(), right.begin() + 2304));
    block.setParamSpringLength(0.9f);
    const Stereo b = Render(block, std::vector<float>(left.begin() + 2304, left.end()),
                            std::vector<float>(right.begin() + 2304, right.end()));
    // ASSERT_EQ wants identical floats, not close ones, so both paths must do the same arithmetic
    // in the same order.
    for (std::size_t i = 0; i < left.size(); ++i) {
        // 2304 is 18 blocks of 128, so the change lands on a block boundary, ahead of that block's
        // ProcessControl.
        if (i == 2304) frame.setParamSpringLength(0.9f);
        if (i % 128 == 0) frame.ProcessControl();
        float l, r;
        frame.ProcessFrame(left[i], right[i], l, r);
        const Stereo& ref = i < 2304 ? a : b;
        const std::size_t j = i < 2304 ? i : i - 2304;
        ASSERT_EQ(l, ref.left[j]) << i;
        ASSERT_EQ(r, ref.right[j]) << i;
    }
}

TEST(SpringReverb, LoopGainsAndDelaysFollowTimeAndLength) {
    Spring s;
    Prepare(s, 1.0f, 0.0f, 0.0f);
    // T = 40: R = 100 ms; a 1 ms loop loses 60 dB * 1/100.
    EXPECT_NEAR(s.FeedbackGain(0), std::pow(10.0f, -0.03f), 2e-3f);
    // Each line holds half the loop: 1 ms is 48 frames, so 24 per line.
    EXPECT_NEAR(s.LineDelay(0), 0.5f * 48.0f, 1e-3f);
    // No ProcessControl follows, so LineDelay must give the new setting at once: 141.9 ms is
    // 6811.2 frames, 3405.6 per line.
    s.setParamSpringLength(1.0f);
    // The longest loop, 1.29 * 110 ms, still fits its two lines.
    EXPECT_NEAR(s.LineDelay(1), 0.5f * 141.9f * 48.0f, 0.05f);
}

TEST(SpringReverb, ReverbZeroIsDryAndOneIsTheSpringsAlone) {
    Spring dry, wet;
    Prepare(dry, 0.0f, 0.5f, 0.5f);
    Prepare(wet, 1.0f, 0.5f, 0.5f);
    std::vector<float> x(2400);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.01f * static_cast<float>(i));
    const Stereo d = Render(dry, x);
    const Stereo w = Render(wet, x);
    // Exact equality leaves no room for a mix ramp or a trace of the springs, from the first frame
    // on.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(d.left[i], x[i]);
    // The first frames have not been round the loop: the springs' output is still silent there.
    EXPECT_EQ(w.left[0], 0.0f);
    EXPECT_GT(PeakValue(w.left, 600), 0.01f);
}

TEST(SpringReverb, DecaysInTheTimeItIsSetToAndTheTailDiesClean) {
    FlushDenormals flush;
    for (const float time : {1.0f / 3.0f, 0.5f}) { // 1 s and 3.16 s
        Spring s;
        Prepare(s, 1.0f, time, 0.5f);
        const int frames = static_cast<int>(kRate * 3.0f);
        const Stereo y = Render(s, Impulse(frames));
        // For time 1/3 the exponent is (40 + 20) / 20 = 3, giving 1000 ms, or 1 s.
        const double expected = std::pow(10.0, (40.0 + 60.0 * time) / 20.0) / 1000.0;
        EXPECT_NEAR(DecayTime(y.left, y.right, kRate, 0.2, 1.5), expected, 0.25 * expected) << time;
    }
    Spring s;
    Prepare(s, 1.0f, 0.0f, 0.2f);
    s.setParamInputMute(true);
    std::vector<float> x(static_cast<std::size_t>(kRate) * 20);
    const Stereo y = Render(s, Impulse(static_cast<int>(x.size()), 0, 1.0f));
    EXPECT_TRUE(CleanTail(y.left) && CleanTail(y.right));
    EXPECT_LT(PeakValue(y.left, static_cast<int>(x.size()) - 4800), 1e-10f);
}
