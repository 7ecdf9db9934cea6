#include "dsp/reverbs/IceVerb.h"

#include "../delays/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

struct Fixture {
    IceVerb v;
    explicit Fixture(float rate = 48000.0f) {
        EXPECT_TRUE(v.Initialize());
        v.Prepare(rate, 128);
        v.setParamColor(0.5f);
        v.setParamIce(0.5f);
        v.setParamSize(0.5f);
        v.setParamMix(1.0f);
        v.SwitchOn(false);
    }
};

} // namespace

TEST(IceVerb, MixZeroIsTheMonoSum) {
    Fixture f;
    f.v.setParamMix(0.0f);
    std::vector<float> l(4800), r(4800);
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = std::sin(0.01f * static_cast<float>(i));
        r[i] = 0.5f * std::cos(0.03f * static_cast<float>(i));
    }
    // The dry gain glides to 1 over the 100 ms smoother.
    const Stereo y = Render(f.v, l, r);
    for (std::size_t i = 4000; i < l.size(); ++i) {
        ASSERT_NEAR(y.left[i], 0.5f * (l[i] + r[i]), 1e-4f) << i;
        ASSERT_NEAR(y.right[i], 0.5f * (l[i] + r[i]), 1e-4f) << i;
    }
}

TEST(IceVerb, DecaysAsItsLoopAndFeedbackSay) {
    FlushDenormals flush;
    for (const float ice : {0.3f, 0.7f}) {
        Fixture f;
        f.v.setParamIce(ice);
        f.v.setParamColor(0.6f);
        std::mt19937 random(5);
        std::vector<float> x(48000 * 4, 0.0f);
        for (int i = 0; i < 2400; ++i)
            x[static_cast<std::size_t>(i)] = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
        const Stereo y = Render(f.v, x);
        // A loop of the main delay and four diffusers loses 20 log10(g) dB per pass.
        const double loop = (f.v.MainLength() + f.v.LoopAllPassLength()) / 48000.0;
        const double expected = 3.0 * loop / -std::log10(f.v.FeedbackTarget());
        EXPECT_NEAR(DecayTime(y.left, y.right, 48000.0, 0.2, 0.2 + 0.6 * expected), expected, 0.3 * expected) << ice;
        EXPECT_TRUE(CleanTail(y.left) && CleanTail(y.right));
    }
}

TEST(IceVerb, TheLongestDelayKeepsItsLengthAtHighRates) {
    for (const float rate : {48000.0f, 192000.0f}) {
        Fixture f(rate);
        f.v.setParamSize(1.0f);
        f.v.setParamIce(0.0f);
        EXPECT_EQ(f.v.MainLength(), static_cast<int>(std::lround(0.110 * rate)));
        // The first echo of the main delay reaches the right output after the two diffusers and the loop's four,
        // never earlier (as a wrapped, too short line would give).
        const Stereo y = Render(f.v, Impulse(static_cast<int>(rate * 0.5f), 0));
        float early = 0.0f;
        for (int i = 0; i < static_cast<int>(0.109 * rate); ++i)
            early = std::max(early, std::fabs(y.right[static_cast<std::size_t>(i)]));
        EXPECT_LT(early, 1e-6f) << rate;
    }
}
