#include "dsp/reverbs/FDN28Reverb.h"

#include "../delays/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

struct Fixture {
    FDN28Reverb r;
    explicit Fixture(float rate = kRate) {
        EXPECT_TRUE(r.Initialize());
        r.Prepare(rate, 128);
        r.setBasstrap(1.0f); // no low shelf
        r.setDamp(0.0f);     // no high shelf in "General"
        r.setDryWet(1.0f);
        r.SwitchOn(false);
    }
};

std::vector<float> Burst(int frames) {
    std::mt19937 random(9);
    std::vector<float> x(static_cast<std::size_t>(frames), 0.0f);
    for (int i = 0; i < 480; ++i)
        x[static_cast<std::size_t>(i)] = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    return x;
}

} // namespace

TEST(FDN28Reverb, DecayGainFollowsSizeAndPreset) {
    Fixture f;
    f.r.setSize(1.0f);
    EXPECT_NEAR(f.r.DecayGain(), 0.985f, 1e-6f);
    f.r.setSize(0.0f);
    EXPECT_NEAR(f.r.DecayGain(), 0.285f, 1e-6f);
    f.r.selectPreset(42); // out of range: the last preset
    EXPECT_STREQ(FDN28Reverb::PresetName(7), "Flutter");
    EXPECT_NEAR(f.r.DecayGain(), 0.478f, 1e-6f);
    f.r.setFreeze(true);
    EXPECT_EQ(f.r.LoopGain(), 1.0f);
}

TEST(FDN28Reverb, DecaysInTheTimeTheLoopGainGives) {
    FlushDenormals flush;
    for (const float size : {0.3f, 0.6f}) {
        Fixture f;
        f.r.setSize(size);
        const Stereo y = Render(f.r, Burst(static_cast<int>(kRate * 4)));
        double mean = 0.0;
        for (int k = 0; k < FDN28Reverb::kLines; ++k)
            mean += FDN28Reverb::LineMs(0, k) * 0.001 / FDN28Reverb::kLines;
        const double expected = 3.0 * mean / -std::log10(static_cast<double>(f.r.DecayGain()));
        EXPECT_NEAR(DecayTime(y.left, y.right, kRate, 0.1, 0.1 + 0.6 * expected), expected, 0.25 * expected) << size;
        EXPECT_TRUE(CleanTail(y.left) && CleanTail(y.right));
    }
}

TEST(FDN28Reverb, FreezeHoldsTheTailAndMuteLetsItRingOut) {
    FlushDenormals flush;
    Fixture f;
    f.r.setSize(0.5f);
    // A low tone: the cubic reads of the swept lines lose a little treble on every pass, even in a lossless loop.
    std::vector<float> tone(4800, 0.0f);
    for (int i = 0; i < 960; ++i)
        tone[static_cast<std::size_t>(i)] = std::sin(0.04f * static_cast<float>(i));
    Render(f.r, tone);
    f.r.setFreeze(true);
    Stereo y = Render(f.r, std::vector<float>(96000, 0.0f));
    auto rms = [&](int from, int to) {
        double e = 0.0;
        for (int i = from; i < to; ++i)
            e += static_cast<double>(y.left[static_cast<std::size_t>(i)]) * y.left[static_cast<std::size_t>(i)];
        return std::sqrt(e / (to - from));
    };
    // Without freeze it would fall by some 90 dB in this time; frozen, the loop is lossless and holds it (the
    // output, one projection of the lines, still beats).
    const double early = rms(9600, 28800), late = rms(76800, 96000);
    EXPECT_GT(late / early, 0.5);
    f.r.setFreeze(false);
    f.r.setMute(true);
    std::vector<float> loud(96000, 0.5f);
    y = Render(f.r, loud);
    EXPECT_LT(PeakValue(y.left, 90000), 1e-3f * static_cast<float>(late));
}

TEST(FDN28Reverb, ResetStartsSilent) {
    Fixture f;
    f.r.setSize(1.0f);
    Render(f.r, Burst(9600));
    f.r.Reset();
    const Stereo y = Render(f.r, std::vector<float>(9600, 0.0f));
    EXPECT_EQ(PeakValue(y.left), 0.0f);
}
