#include "dsp/delays/PsycheDelayic.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

// Free delay times run from 5 ms to 2 s, exponential in time.
float TimeFor(double seconds) {
    return static_cast<float>(std::log(seconds / 0.005) / std::log(400.0));
}

struct Fixture {
    PsycheDelayic d;
    explicit Fixture(float rate = 48000.0f) {
        EXPECT_TRUE(d.Initialize());
        d.Prepare(rate, 128);
        d.setParamDelay(TimeFor(0.5));
        d.setParamFeedback(0.0f);
        d.setParamWet(1.0f);
        d.setParamPitch(0.5f);
        d.setParamDetune(0.5f);
        d.SwitchOn(false);
    }
};

std::vector<float> Sine(float hz, int frames, float rate = 48000.0f) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        v[static_cast<std::size_t>(n)] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hz * n / rate);
    return v;
}

// Frequency from the rising zero crossings in [from, to).
double Frequency(const std::vector<float>& y, int from, int to, double rate = 48000.0) {
    int count = 0, first = -1, last = -1;
    for (int i = from + 1; i < to; ++i)
        if (y[static_cast<std::size_t>(i - 1)] < 0.0f && y[static_cast<std::size_t>(i)] >= 0.0f) {
            if (first < 0) first = i;
            last = i;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

} // namespace

TEST(PsycheDelayic, WithoutShiftItIsAPlainDelayAndFeedbackRepeats) {
    for (const float rate : {48000.0f, 96000.0f}) {
        Fixture f(rate);
        f.d.setParamFeedback(0.5f);
        const int start = 2048;
        const Stereo y = Render(f.d, Impulse(static_cast<int>(rate * 1.8f), start));
        // The band-limited read lands on the delay; the linear read above 88.2 kHz one frame later.
        const int d = static_cast<int>(std::lround(0.5 * rate)) + (rate > 88200.0f ? 1 : 0);
        EXPECT_NEAR(PeakIndex(y.left, start, start + d + d / 2), start + d, 1) << rate;
        // The interpolation spreads the impulse over a few frames: its sum is the heads' gain, 0.9998.
        auto area = [&](int at) {
            float sum = 0.0f;
            for (int i = at - 4; i <= at + 4; ++i)
                sum += y.left[static_cast<std::size_t>(i)];
            return sum;
        };
        EXPECT_NEAR(area(start + d), 0.9998f, 2e-3f) << rate;
        // Each repeat one frame later than the delay (the feedback is the last frame's wet sample).
        EXPECT_NEAR(area(start + 2 * d + 1), 0.5f * 0.9998f * 0.9998f, 2e-3f) << rate;
    }
}

TEST(PsycheDelayic, ShiftsThePitchOfTheEchoes) {
    struct Case {
        float pitch;
        float detune;
        double ratio;
    };
    for (const Case c :
         {Case{1.0f, 0.5f, 2.0}, Case{0.0f, 0.5f, 0.5}, Case{19.0f / 24.0f, 0.5f, std::pow(2.0, 7.0 / 12.0)},
          Case{0.5f, 1.0f, std::pow(2.0, 0.5 / 12.0)}}) {
        Fixture f;
        f.d.setParamPitch(c.pitch);
        f.d.setParamDetune(c.detune);
        EXPECT_NEAR(f.d.Ratio(0), c.ratio, 2e-3 * c.ratio);
        const Stereo y = Render(f.d, Sine(440.0f, 48000 * 3));
        EXPECT_NEAR(Frequency(y.left, 72000, 120000), 440.0 * c.ratio, 0.01 * 440.0 * c.ratio) << c.pitch;
        // Without stereo detune only the left channel is detuned.
        EXPECT_NEAR(Frequency(y.right, 72000, 120000), 440.0 * std::pow(2.0, std::round(24.0 * c.pitch - 12.0) / 12.0),
                    0.01 * 440.0 * c.ratio);
    }
}

TEST(PsycheDelayic, ReversePlaysTheEchoesBackwards) {
    // A 10 ms rising ramp that then stops: forwards its echoes rise to the peak and stop, backwards they start at
    // the peak and fall. StereoReverse alone reverses the right channel.
    std::vector<float> burst(48000 * 2, 0.0f);
    for (int i = 0; i < 480; ++i)
        burst[static_cast<std::size_t>(2048 + i)] = static_cast<float>(i + 1) / 480.0f;
    Fixture f;
    f.d.setParamStereoReverse(true);
    const Stereo y = Render(f.d, burst);
    const int l = PeakIndex(y.left, 4096), r = PeakIndex(y.right, 4096);
    const float pl = y.left[static_cast<std::size_t>(l)], pr = y.right[static_cast<std::size_t>(r)];
    EXPECT_GT(pl, 0.3f);
    EXPECT_GT(pr, 0.3f);
    EXPECT_NEAR(y.left[static_cast<std::size_t>(l - 48)], 0.9f * pl, 0.03f * pl);
    EXPECT_LT(std::fabs(y.left[static_cast<std::size_t>(l + 4)]), 0.05f * pl);
    EXPECT_NEAR(y.right[static_cast<std::size_t>(r + 48)], 0.9f * pr, 0.03f * pr);
    EXPECT_LT(std::fabs(y.right[static_cast<std::size_t>(r - 4)]), 0.05f * pr);
}

TEST(PsycheDelayic, TextsAndReset) {
    std::u16string text;
    PsycheDelayic::GetPitchText(0.5f, text);
    EXPECT_EQ(text, u" 0");
    PsycheDelayic::GetPitchText(1.0f, text);
    EXPECT_EQ(text, u"+12");
    PsycheDelayic::GetDetuneText(0.25f, text);
    EXPECT_EQ(text, u"-25 ct");

    Fixture f;
    f.d.setParamFeedback(0.9f);
    Render(f.d, Impulse(4096, 0));
    f.d.Reset();
    const Stereo y = Render(f.d, std::vector<float>(96000, 0.0f));
    EXPECT_EQ(PeakValue(y.left), 0.0f);
}
