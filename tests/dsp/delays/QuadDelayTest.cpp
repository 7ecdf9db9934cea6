#include "dsp/delays/QuadDelay.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;
constexpr int kSettle = 24064; // the taps glide in from zero delay after switching on: half a second

// Free delay times run from 5 ms to 2 s, exponential in time.
float TimeFor(double seconds) {
    return static_cast<float>(std::log(seconds / 0.005) / std::log(400.0));
}

struct Fixture {
    QuadDelay d;
    Fixture() {
        EXPECT_TRUE(d.Initialize());
        d.Prepare(kRate, 128);
        d.setParamDelayTime(TimeFor(0.1));
        d.setParamModDepth(0.0f);
        d.setParamDiffusion(0.0f);
        d.setParamLpf(1.0f);
        d.setParamBass(1.0f);
        d.setParamWet(1.0f);
        d.SwitchOn(false);
    }
};

} // namespace

TEST(QuadDelay, EchoesAtTheDelayAndFeedbackDecaysAsSet) {
    Fixture f;
    // Both lines carry the impulse and each side hears both: the wet sum is twice a tap, and half of the feedback
    // value returns, so a repeat is the feedback value times the previous one.
    f.d.setParamFeedback(0.5f);
    const int frames = kSettle + 24000;
    const Stereo y = Render(f.d, Impulse(frames, kSettle));
    const int d = static_cast<int>(std::lround(0.1 * kRate));
    ASSERT_NEAR(f.d.TapDelay(1), d, 1.0f);
    // The feedback filters add one frame to the first echo and the loop one more to each repeat; the open low-pass
    // passes 0.99 of an impulse.
    float previous = 0.0f;
    for (int n = 1; n <= 4; ++n) {
        const int at = kSettle + (d + 1) + (n - 1) * (d + 2);
        EXPECT_NEAR(PeakIndex(y.left, at - d / 2, at + d / 2), at, 1) << n;
        const float peak = PeakValue(y.left, at - 2, at + 3);
        if (n == 1)
            EXPECT_NEAR(peak, 0.99f, 0.01f);
        else
            EXPECT_NEAR(peak / previous, 0.5f * 0.99f, 0.01f) << n;
        previous = peak;
    }
}

TEST(QuadDelay, DiffusionSpreadsTheTapsAndDepthZeroHoldsThem) {
    Fixture f;
    f.d.setParamDiffusion(1.0f);
    const float d = static_cast<float>(std::lround(0.1 * kRate));
    EXPECT_NEAR(f.d.TapDelay(0), (1.0f - 0.294822f) * d, 1e-2f);
    EXPECT_NEAR(f.d.TapDelay(2), (1.0f + 0.593571f) * d, 1e-2f);
    EXPECT_NEAR(f.d.TapDelay(3), 2.0f * d, 1e-2f);
    f.d.setParamDelaySync(true);
    EXPECT_NEAR(f.d.TapDelay(0), 0.5f * d, 1e-2f);
    EXPECT_NEAR(f.d.TapDelay(2), 1.5f * d, 1e-2f);
}

TEST(QuadDelay, SyncedDelayFollowsTheTempoAndInvertFlipsTheWet) {
    Fixture f;
    f.d.setParamTempoSync(true);
    f.d.setParamDelayTime(15.5f / 27.0f); // the quarter note
    f.d.OnTempo(100.0);
    EXPECT_NEAR(f.d.TapDelay(1), 0.6f * kRate, 1.0f);
    f.d.OnTempo(0.0); // no tempo: bounded by the slowest rate, 6 s
    EXPECT_NEAR(f.d.TapDelay(1), 6.0f * kRate, 1.0f);

    Fixture g;
    g.d.setParamInvert(true);
    const Stereo y = Render(g.d, Impulse(kSettle + 9600, kSettle));
    EXPECT_LT(y.left[static_cast<std::size_t>(kSettle + 4801)], -0.9f);
}

TEST(QuadDelay, ResetLeavesNoOldAudio) {
    Fixture f;
    f.d.setParamFeedback(0.8f);
    Render(f.d, Impulse(kSettle + 4000, kSettle));
    f.d.Reset();
    const Stereo y = Render(f.d, std::vector<float>(48000, 0.0f));
    EXPECT_EQ(PeakValue(y.left), 0.0f);
    EXPECT_EQ(PeakValue(y.right), 0.0f);
}

namespace {

// Half a second of full-scale noise, then silence.
std::vector<float> NoiseBurst(int frames) {
    std::vector<float> x(static_cast<std::size_t>(frames), 0.0f);
    std::uint32_t state = 1;
    for (int n = 0; n < 24000 && n < frames; ++n) {
        state = state * 1664525u + 1013904223u;
        x[static_cast<std::size_t>(n)] = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
    return x;
}

float Peak(const Stereo& y, int from, int to) {
    return std::max(PeakValue(y.left, from, to), PeakValue(y.right, from, to));
}

} // namespace

// Feedback at full with the filters at any corner, the top ones among them (where the band-pass gains near the top
// of the band): the loop never gains, and once the input stops the repeats die away. Full-scale noise into a loop
// that gives back 99.5 % of each repeat rings up to about ten times the input.
TEST(QuadDelay, FullFeedbackDiesAwayAtEveryFilterCorner) {
    constexpr int kFrames = 6 * 48000;
    for (float bass : {0.0f, 0.5f, 1.0f})
        for (float treble : {0.0f, 0.75f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "Bass " << bass << ", Treble " << treble);
            Fixture f;
            f.d.setParamDelayTime(TimeFor(0.005));
            f.d.setParamBass(bass);
            f.d.setParamLpf(treble);
            f.d.setParamFeedback(1.0f);
            const Stereo y = Render(f.d, NoiseBurst(kFrames));
            EXPECT_LE(Peak(y, 0, kFrames), 16.0f);
            EXPECT_LT(Peak(y, kFrames - 48000, kFrames), Peak(y, 24000, 72000));
        }
}
