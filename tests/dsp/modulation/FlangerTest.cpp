// The two flangers: delay times and LFO rates against their formulas.

#include "dsp/modulation/FlangerTC.h"
#include "dsp/modulation/RididoRurodiza.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

// Centre of y's magnitude between `from` and `to`, in samples.
double Centroid(const std::vector<float>& y, std::size_t from, std::size_t to) {
    double sum = 0, weighted = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double p = std::fabs(static_cast<double>(y[n]));
        sum += p;
        weighted += p * static_cast<double>(n);
    }
    return weighted / sum;
}

std::vector<float> Impulse(std::size_t length, std::size_t at = 0) {
    std::vector<float> v(length, 0.0f);
    v[at] = 1.0f;
    return v;
}

// Counts the changes between the lamp's two levels: two per LFO cycle.
template <class Effect, class Lamp>
double LampRate(Effect& e, Lamp lamp, double seconds) {
    std::vector<float> l(16, 0.0f), r(16, 0.0f);
    int changes = 0;
    bool high = lamp(e) > 0.65f;
    for (int n = 0; n < static_cast<int>(seconds * kRate); n += 16) {
        e.ProcessControl();
        const float* i[2] = {l.data(), r.data()};
        float* o[2] = {l.data(), r.data()};
        e.Process(i, o, 16);
        const bool now = lamp(e) > 0.65f;
        changes += now != high;
        high = now;
    }
    return changes / 2.0 / seconds;
}

struct ThreeMode {
    FlangerTC f;
    explicit ThreeMode(int mode) {
        EXPECT_TRUE(f.Initialize());
        f.Prepare(kRate, 128);
        f.setMode(mode);
        for (int block = 0; block < 40; ++block) // the mode change fades out and back in, also while off
            f.ProcessControl();
        EXPECT_EQ(f.GetMode(), mode);
    }
};

} // namespace

TEST(FlangerTC, PlaysFromTheFirstBlockAfterInit) {
    FlangerTC f;
    ASSERT_TRUE(f.Initialize());
    f.Prepare(kRate, 128);
    f.SwitchOn(false);
    const auto tone = SineWave(440, 0.5f, 4800);
    const Stereo y = RenderStereo(f, tone, tone);
    EXPECT_GT(Rms(y.left, 0, 4800), 0.05);
}

TEST(FlangerTC, DelayRestsAtTheWidthTimesTheModeScale) {
    // Mode 1 with the LFO in its positive half: t = ((1 + 1.11) * 2.8 w^2 + 1) * 1.39 ms.
    auto delayedCentroid = [](float width) {
        ThreeMode m(1);
        m.f.setLFORate(0.0f); // 0.1 Hz: the first half-cycle lasts 5 s
        m.f.setWidth(width);
        m.f.SwitchOn(false);
        const auto impulse = Impulse(2048);
        const Stereo y = RenderStereo(m.f, impulse, std::vector<float>(2048, 0.0f));
        // Past the undelayed through path, and short of the first regenerated echo at twice the delay.
        // The window follows the peak, so that both settings cut the blob's tails alike.
        const double delay = (2.11 * 2.8 * width * width + 1.0) * 0.00139 * kRate;
        std::size_t peak = 20;
        for (std::size_t n = 20; n < static_cast<std::size_t>(1.5 * delay); ++n)
            if (std::fabs(y.left[n]) > std::fabs(y.left[peak])) peak = n;
        return Centroid(y.left, peak - 15, peak + 15);
    };
    const double samplesPerScale = 0.00139 * kRate;
    const double expected = (2.11 * 2.8) * samplesPerScale; // width 1 against width 0
    EXPECT_NEAR(delayedCentroid(1.0f) - delayedCentroid(0.0f), expected, 1.5);
}

TEST(FlangerTC, LfoRateFollowsTheControlAndTheHostTempo) {
    struct Case {
        float control;
        bool sync;
        double bpm, hz;
    } const cases[] = {
        {0.5f, false, 120, 1.0}, // 0.1 * 100^x
        {1.0f, false, 120, 10.0},
        {0.5f, true, 120, 1.0}, // 1 Hz is a power of two: half a cycle per beat
        {0.5f, true, 90, 0.75},
    };
    for (const Case& c : cases) {
        ThreeMode m(2);
        m.f.OnTempo(c.bpm);
        m.f.setSync(c.sync);
        m.f.setLFORate(c.control);
        m.f.SwitchOn(false);
        EXPECT_NEAR(LampRate(
                        m.f, [](FlangerTC& f) { return f.getLFOLamp(); }, 8.0),
                    c.hz, 0.13)
            << c.control;
    }
}

TEST(RididoRurodiza, StaticDelayFollowsDepth) {
    for (float depth : {0.0f, 0.5f, 1.0f}) {
        RididoRurodiza r;
        ASSERT_TRUE(r.Initialize());
        r.Prepare(kRate, 128);
        r.setParamStatic(true);
        r.setParamDepth(depth);
        r.setParamDryWet(1.0f);
        r.SwitchOn(false);
        // The delay smoother settles first (2.3 Hz; in floats to within 0.1 sample), then an impulse shows the delay:
        // linear reads keep its centre.
        const int settle = 48000;
        const Stereo y = RenderStereo(r, Impulse(settle + 1024, settle), Impulse(settle + 1024, settle));
        const double expected = ((4.248 * depth + 1.644) * 6.6902 - 9.1847) * 0.000256 * kRate;
        EXPECT_NEAR(Centroid(y.left, settle, settle + 1024) - settle, expected, 0.1) << depth;
        EXPECT_NEAR(Centroid(y.right, settle, settle + 1024) - settle, expected, 0.1) << depth;
    }
}

TEST(RididoRurodiza, LfoRateFollowsTheCurveAndTheHostTempo) {
    struct Case {
        float control;
        bool sync;
        double bpm, hz;
    } const cases[] = {
        // Period-power curve: 1 / (1/max + (1 - x)^4 (1/min - 1/max)).
        {1.0f, false, 120, 11.428572},
        {0.5f, false, 120, 1.0 / (1.0 / 11.428572 + 0.0625 * (1.0 / 0.028500177 - 1.0 / 11.428572))},
        {1.0f - 9.5f / 24.0f, true, 120, 2.0}, // note index 22, a quarter note
        {1.0f - 9.5f / 24.0f, true, 150, 2.5},
    };
    for (const Case& c : cases) {
        RididoRurodiza r;
        ASSERT_TRUE(r.Initialize());
        r.Prepare(kRate, 128);
        r.OnTempo(c.bpm);
        r.setParamSync(c.sync);
        r.setParamRate(c.control);
        r.SwitchOn(false);
        EXPECT_NEAR(LampRate(
                        r, [](RididoRurodiza& e) { return e.displayLfoLamp(); }, 8.0),
                    c.hz, 0.13)
            << c.control;
    }
}

TEST(RididoRurodiza, RotateTextSpansHalfACycleEachWay) {
    std::u16string text;
    RididoRurodiza::GetRotateText(0.0f, text);
    EXPECT_EQ(text, u"-180 deg");
    RididoRurodiza::GetRotateText(1.0f, text);
    EXPECT_EQ(text, u"+180 deg");
}
