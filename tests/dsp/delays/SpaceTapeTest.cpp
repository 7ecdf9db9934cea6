#include "dsp/delays/SpaceTape.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

struct Fixture {
    SpaceTape t;
    // The motor takes a new speed at once only while the echo is off: set it before switching on.
    explicit Fixture(float speed = 1.0f) {
        EXPECT_TRUE(t.Initialize());
        t.Prepare(kRate, 128);
        t.setParamSpeed(speed);
        t.setParamTapeTreble(1.0f); // no treble loss on playback
        t.setParamTapeBass(1.0f);   // the tape high-passes at their lowest
        t.setParamEcho(1.0f);
        t.setParamDryMute(true);
        t.setParamHeadroom(0.25f); // 0 dB
        t.SwitchOn(false);
    }
};

// A 2 ms raised-cosine pulse at `at`, small enough to stay on the straight part of the tape curve.
std::vector<float> Pulse(int frames, int at, float level = 0.05f) {
    std::vector<float> x(static_cast<std::size_t>(frames), 0.0f);
    for (int i = 0; i < 96; ++i)
        x[static_cast<std::size_t>(at + i)] = level * 0.5f * (1.0f - std::cos(6.2831853f * i / 96.0f));
    return x;
}

} // namespace

TEST(SpaceTape, HeadsEchoAtTheirPositionsForTheSpeed) {
    struct Case {
        float speed; // the motor runs at 0.25 * 4^x of full speed
        int head;
    };
    for (const Case c : {Case{1.0f, 1}, Case{1.0f, 3}, Case{0.5f, 2}}) {
        Fixture f(c.speed);
        f.t.setParamHead1(c.head);
        const float motor = 0.25f * std::pow(4.0f, c.speed);
        EXPECT_NEAR(f.t.MotorTarget(), motor, 1e-4f);
        EXPECT_NEAR(f.t.getHeadADelay(), 60.0f * c.head / motor, 1e-2f);
        const int start = 4096, pulsePeak = start + 48;
        const int delay = static_cast<int>(std::lround(0.06 * c.head / motor * kRate));
        const Stereo y = Render(f.t, Pulse(pulsePeak + delay + 4800, start));
        // The record path's two frames of pipeline and its low-passes against the lead of the tape high-passes.
        EXPECT_NEAR(PeakIndex(y.left, start, pulsePeak + delay + 2400), pulsePeak + delay, 3) << c.head;
        // Small signals come back at about the level they went in with (the filters take a little of the pulse).
        EXPECT_NEAR(PeakValue(y.left), 0.047f, 0.005f) << c.head;
    }
}

TEST(SpaceTape, FeedbackRepeatsAtItsGain) {
    Fixture f;
    f.t.setParamFeedback(0.5f); // 1.4 * 0.5 of each echo returns to the record head
    const int start = 4096, delay = static_cast<int>(0.06 * kRate);
    const Stereo y = Render(f.t, Pulse(start + 5 * delay, start));
    const float first = PeakValue(y.left, start + delay - 200, start + delay + 200);
    const float second = PeakValue(y.left, start + 2 * delay - 200, start + 2 * delay + 200);
    const float third = PeakValue(y.left, start + 3 * delay - 200, start + 3 * delay + 200);
    EXPECT_NEAR(second / first, 0.7f, 0.05f);
    EXPECT_NEAR(third / second, 0.7f, 0.05f);
}

TEST(SpaceTape, ResetErasesTheTapeAndLoudSignalsFollowTheCurvesEnd) {
    Fixture f;
    f.t.setParamFeedback(0.6f);
    Render(f.t, Pulse(9600, 100, 0.5f));
    f.t.Reset();
    Stereo y = Render(f.t, std::vector<float>(48000, 0.0f));
    EXPECT_EQ(PeakValue(y.left), 0.0f);
    // The spring's tail goes with the tape, also across a switch off and on as the rack does it.
    f.t.setParamReverb(1.0f);
    f.t.setParamRevTime(1.0f);
    y = Render(f.t, Pulse(9600, 100, 0.5f));
    EXPECT_GT(PeakValue(y.left, 4800), 0.01f);
    f.t.SwitchOff(false);
    f.t.Reset();
    f.t.SwitchOn(false);
    y = Render(f.t, std::vector<float>(48000, 0.0f));
    EXPECT_EQ(PeakValue(y.left), 0.0f);
    EXPECT_EQ(PeakValue(y.right), 0.0f);
    f.t.setParamReverb(0.0f);
    // Far beyond the table the saturator continues along its end slope instead of clipping hard.
    f.t.setParamFeedback(0.0f);
    float peaks[2];
    for (const int k : {0, 1}) {
        std::vector<float> loud(9600, 0.0f);
        for (std::size_t i = 1000; i < 1100; ++i)
            loud[i] = k == 0 ? 10.0f : 20.0f;
        f.t.Reset();
        y = Render(f.t, loud);
        EXPECT_TRUE(CleanTail(y.left));
        peaks[k] = PeakValue(y.left, 2000);
    }
    EXPECT_GT(peaks[1], 1.1f * peaks[0]);
}
