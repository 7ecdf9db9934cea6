#include "dsp/delays/MemoryMan.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

// Free delay times are 20 ms + x * 980 ms.
float TimeFor(float ms) {
    return (ms - 20.0f) / 980.0f;
}

struct Fixture {
    MemoryMan m;
    Fixture() {
        EXPECT_TRUE(m.Initialize());
        m.Prepare(kRate, 128);
        m.setParamDelayTime(TimeFor(100.0f));
        m.setParamLevel(0.5f); // 0 dB, the input low-pass wide open
        m.setParamBandwidth(1.0f);
        m.setParamBass(1.0f);
        m.setParamAcceleration(1.0f);
        m.SwitchOn(false);
        m.setParamDryWet(1.0f);
    }
};

std::vector<float> Pulse(int frames, int at, float level = 0.2f) {
    std::vector<float> x(static_cast<std::size_t>(frames), 0.0f);
    for (int i = 0; i < 48; ++i)
        x[static_cast<std::size_t>(at + i)] = level * 0.5f * (1.0f - std::cos(6.2831853f * i / 48.0f));
    return x;
}

} // namespace

// The compander follows its envelopes at 16 Hz, so a click comes back reshaped; a steady signal comes back as it
// went in. The delay is where the input and the wet output correlate best.
TEST(MemoryMan, EchoesAtTheDelayTime) {
    Fixture f;
    EXPECT_NEAR(f.m.DelaySamples(), 0.1f * kRate, 0.5f);
    std::mt19937 random(4);
    std::vector<float> x(48000);
    for (auto& v : x)
        v = std::uniform_real_distribution<float>(-0.1f, 0.1f)(random);
    const Stereo y = Render(f.m, x);
    const int d = static_cast<int>(std::lround(0.1 * kRate));
    int best = 0;
    double bestCorrelation = 0.0;
    for (int lag = d - 50; lag <= d + 50; ++lag) {
        double c = 0.0;
        for (int i = 24000; i < 48000; ++i)
            c += static_cast<double>(y.left[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i - lag)];
        if (std::fabs(c) > std::fabs(bestCorrelation)) bestCorrelation = c, best = lag;
    }
    // One frame of de-emphasis pipeline; the wide-open filters add a few more of group delay.
    EXPECT_GE(best, d);
    EXPECT_LE(best, d + 4);
}

TEST(MemoryMan, FeedbackKeepsATailThatDecays) {
    FlushDenormals flush;
    Fixture f;
    f.m.setParamFeedback(0.6f);
    std::vector<float> x(48000 * 2, 0.0f);
    for (int i = 0; i < 24000; ++i)
        x[static_cast<std::size_t>(i)] = 0.2f * std::sin(0.05f * static_cast<float>(i));
    const Stereo y = Render(f.m, x);
    // After the input stops, the repeats carry on for several delay times and fade (the expander speeds the fade
    // as the level falls).
    const float first = PeakValue(y.left, 24000 + 4800, 24000 + 9600);
    const float later = PeakValue(y.left, 24000 + 19200, 24000 + 24000);
    EXPECT_GT(first, 0.001f);
    EXPECT_GT(later, 0.0f);
    EXPECT_LT(later, first);
    EXPECT_TRUE(CleanTail(y.left));
}

TEST(MemoryMan, DryWetZeroIsTheDryInputAndResetClears) {
    Fixture f;
    f.m.setParamDryWet(0.0f);
    std::vector<float> x(4800);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    Stereo y = Render(f.m, x);
    for (std::size_t i = 2400; i < x.size(); ++i)
        ASSERT_NEAR(y.left[i], x[i], 1e-3f) << i;

    f.m.setParamDryWet(1.0f);
    f.m.setParamFeedback(0.8f);
    Render(f.m, Pulse(9600, 100));
    f.m.Reset();
    y = Render(f.m, std::vector<float>(24000, 0.0f));
    EXPECT_LT(PeakValue(y.left), 1e-6f);
}
