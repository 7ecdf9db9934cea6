/*
 * Measures a filter from outside by rendering constants, impulses and sines and comparing the
 * output with figures worked out in the tests. Make initialises and prepares the filter, sets its
 * controls and switches it on last, then hands sole ownership to the test. The slope test renders
 * twice through one object, so it needs the reset in between.
 */
#include "dsp/filters/FourPoleFilter.h"
#include "../support/Measure.h"

#include <gtest/gtest.h>

#include <memory>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

// lbh runs from low-pass at 0 over band-pass at 0.5 to high-pass at 1; p24 blends from the 12 dB
// response at 0 to the 24 dB one at 1.
struct Setting {
    float lbh, p24;
};

std::unique_ptr<FourPoleFilter> Make(Setting s, float cutoff, float resonance, float rate = 48000.0f) {
    auto filter = std::make_unique<FourPoleFilter>();
    FourPoleFilter& f = *filter;
    EXPECT_TRUE(f.Initialize());
    f.Prepare(rate, 128);
    f.setParamCutOff(cutoff);
    f.setParamResonance(resonance);
    // The weights follow the crossfades at the switch-on.
    f.setParamCrossFadeLBH(s.lbh);
    f.setParamCrossFade24(s.p24);
    f.SwitchOn(false);
    return filter;
}

} // namespace

TEST(FourPoleFilter, DcGainsOfTheResponses) {
    // +10 dB in, -10 dB in the weights: the 12 dB low-pass passes DC at 3.162 * 0.316; the 24 dB low-pass loses the
    // share that its damping 1.6 k - 2 feeds back; band- and high-pass pass no DC.
    const std::vector<float> dc(48000, 0.25f);
    struct Case {
        Setting s;
        bool lowPass24;
        bool passesDc;
    };
    for (const Case c : {Case{{0.0f, 0.0f}, false, true}, Case{{0.0f, 1.0f}, true, true},
                         Case{{0.5f, 0.0f}, false, false}, Case{{1.0f, 1.0f}, false, false}}) {
        const auto filter = Make(c.s, 0.3f, 0.4f);
        FourPoleFilter& f = *filter;
        const auto y = Render(f, dc);
        double expected = 0.0;
        // The 12 dB case expects 0.25 * 3.162 * 0.316 = 0.2498. With a feedback of 1, the 24 dB
        // factor would be 2 - 1.6 = 0.4.
        if (c.passesDc) expected = 0.25 * 3.162 * 0.316 * (c.lowPass24 ? 2.0 - 1.6 * f.Feedback() : 1.0);
        EXPECT_NEAR(y.back(), expected, 1e-3) << c.s.lbh << " " << c.s.p24;
    }
}

TEST(FourPoleFilter, LowPassSlopesAreTwelveAndTwentyFourDbPerOctave) {
    const float rate = 48000.0f;
    for (const auto& [s, slope] : {std::pair{Setting{0.0f, 0.0f}, 12.0}, std::pair{Setting{0.0f, 1.0f}, 24.0}}) {
        const auto filter = Make(s, 0.0f, 0.2f, rate); // 50 Hz
        FourPoleFilter& f = *filter;
        // Less the response to silence: the low-pass states carry a tiny offset against denormals.
        auto h = Render(f, Impulse(16384));
        // Silence must start from the same cleared state as the impulse did, or the subtraction
        // would remove more than the offset.
        f.Reset();
        const auto offset = Render(f, std::vector<float>(16384, 0.0f));
        for (std::size_t n = 0; n < h.size(); ++n)
            h[n] -= offset[n];
        // 800 Hz lies four octaves above the cutoff, where the slope has straightened: two poles
        // give a ratio near 4 (12.04 dB), four poles near 16 (24.08 dB).
        const double octave = 20.0 * std::log10(MagnitudeAt(h, 800.0, rate) / MagnitudeAt(h, 1600.0, rate));
        EXPECT_NEAR(octave, slope, 0.6) << slope;
    }
}

TEST(FourPoleFilter, FullResonanceAtTheTopStaysBoundedAtEveryRate) {
    for (float rate : {22050.0f, 44100.0f, 96000.0f}) {
        const auto filter = Make({0.0f, 1.0f}, 1.0f, 1.0f, rate);
        FourPoleFilter& f = *filter;
        const auto y = Render(f, Sine(3000.0, 1.0f, static_cast<int>(rate), rate));
        const float peak =
            *std::max_element(y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_TRUE(std::isfinite(peak)) << rate;
        EXPECT_LT(std::fabs(peak), 20.0f) << rate;
        EXPECT_GT(f.Feedback(), 0.0f) << rate;
    }
}

TEST(FourPoleFilter, SwitchedOffOnlyTheDryPathRemains) {
    const auto filter = Make({0.2f, 0.7f}, 0.5f, 0.8f);
    FourPoleFilter& f = *filter;
    const auto x = Sine(300.0, 0.5f, 9600, 48000.0);
    f.SwitchOff(true);
    const auto y = Render(f, x);
    EXPECT_TRUE(f.IsOff());
    // The first 2400 samples, 50 ms, are left out because the switch-off may still be under way.
    for (std::size_t n = 2400; n < x.size(); ++n)
        ASSERT_NEAR(y[n], x[n], 1e-5f) << n;
}
