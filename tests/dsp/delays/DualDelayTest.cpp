#include "dsp/delays/DualDelay.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

// The free delay time is 1 ms + x^2 * 1999 ms.
float TimeFor(float ms) {
    return std::sqrt((ms - 1.0f) / 1999.0f);
}

struct Fixture {
    DualDelay d;
    Fixture() {
        EXPECT_TRUE(d.Initialize());
        d.Prepare(kRate, 128);
        d.setParamTimeLeft(TimeFor(100.0f));
        d.setParamTimeRight(TimeFor(37.5f));
        d.setParamLevelLeft(1.0f);
        d.setParamLevelRight(1.0f);
        d.setParamWidth(1.0f);
        d.setParamMix(1.0f);
        d.SwitchOn(false);
    }
};

} // namespace

TEST(DualDelay, EchoesAtTheirTimesAndFeedbackDecaysAsSet) {
    Fixture f;
    f.d.setParamFeedbackLeft(0.5f);
    f.d.setParamFeedbackRight(0.25f);
    // The input fades in over the first 20 ms after switching on: let it settle before the impulse.
    const int start = 2048;
    const Stereo y = Render(f.d, Impulse(24000, start));
    const int left = static_cast<int>(std::lround(0.1f * kRate)),
              right = static_cast<int>(std::lround(0.0375f * kRate));
    EXPECT_NEAR(PeakIndex(y.left, start, start + left + left / 2), start + left, 1);
    EXPECT_NEAR(PeakIndex(y.right, start, start + right + right / 2), start + right, 1);
    EXPECT_NEAR(y.left[static_cast<std::size_t>(start + left)], 1.0f, 1e-3f);
    // The loop adds one frame per repeat: the n-th echo comes n * D + n - 1 frames after the input.
    for (int n = 2; n <= 4; ++n) {
        const int at = start + n * left + n - 1;
        EXPECT_NEAR(PeakIndex(y.left, at - left / 2, at + left / 2), at, 1) << n;
        EXPECT_NEAR(PeakValue(y.left, at - 2, at + 3), std::pow(0.5f, n - 1), 2e-3f) << n;
        const int atRight = start + n * right + n - 1;
        EXPECT_NEAR(PeakValue(y.right, atRight - 2, atRight + 3), std::pow(0.25f, n - 1), 2e-3f) << n;
    }
}

TEST(DualDelay, SyncedTimeFollowsTheHostTempo) {
    Fixture f;
    f.d.setParamSync(true);
    f.d.setParamTimeLeft(0.6f); // the quarter note
    for (const double bpm : {120.0, 90.0}) {
        f.d.OnTempo(bpm);
        EXPECT_NEAR(f.d.DelaySamples(DualDelay::kTimeLeft), 60.0 / bpm * kRate, 0.5) << bpm;
    }
    std::u16string text;
    f.d.GetTimeText(DualDelay::kTimeLeft, 0.6f, text);
    EXPECT_EQ(text, u"1/4");
    // No tempo: the slowest rate bounds the delay, never a division by zero.
    f.d.OnTempo(0.0);
    EXPECT_NEAR(f.d.DelaySamples(DualDelay::kTimeLeft), 2.0f * kRate, 1.0f);
}

TEST(DualDelay, CrossFeedbackGivesWayToTheSideFeedback) {
    Fixture f;
    f.d.setParamCrossFeedback(0.5f);
    f.d.setParamFeedbackLeft(0.8f);
    EXPECT_NEAR(f.d.getParamCrossFeedback(), 0.2f, 1e-6f);
}

TEST(DualDelay, WidthMixMuteAndReset) {
    Fixture f;
    f.d.setParamWidth(0.0f); // the lines swap sides
    const int start = 2048;
    Stereo y = Render(f.d, Impulse(12000, start), std::vector<float>(12000, 0.0f));
    EXPECT_NEAR(PeakIndex(y.right, start), start + 4800, 1);
    EXPECT_LT(PeakValue(y.left), 1e-6f);

    // Mix 0.5: dry and wet both at unity.
    f.d.setParamWidth(1.0f);
    f.d.setParamMix(0.5f);
    f.d.Reset();
    y = Render(f.d, Impulse(12000, start));
    EXPECT_NEAR(y.left[start], 1.0f, 1e-4f);
    EXPECT_NEAR(y.left[start + 4800], 1.0f, 1e-3f);

    // Mute: the dry input passes, nothing new enters the lines, and Reset leaves nothing of the old echoes.
    f.d.setParamFeedbackLeft(0.9f);
    y = Render(f.d, Impulse(6000, 100));
    f.d.setParamInputMute(true);
    y = Render(f.d, Impulse(12000, 100));
    EXPECT_NEAR(y.left[100], 1.0f, 1e-4f);
    EXPECT_GT(PeakValue(y.left, 1000), 0.1f); // the earlier echoes ring on
    f.d.Reset();
    y = Render(f.d, std::vector<float>(24000, 0.0f));
    EXPECT_EQ(PeakValue(y.left), 0.0f);
}
