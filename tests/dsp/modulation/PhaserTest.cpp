// The two phasers: notch positions against the transfer functions of their all-pass chains.

#include "dsp/modulation/PhaserMXR.h"
#include "dsp/modulation/TavPhaserBT.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = std::numbers::pi;

// Output level of a steady sine through the effect, after it has settled.
template <class Effect>
double SineGain(Effect& e, double hz) {
    e.Reset();
    const auto x = SineWave(hz, 0.1f, 9600);
    const Stereo y = RenderStereo(e, x, x);
    return Rms(y.left, 4800, 9600) / Rms(x, 4800, 9600);
}

// The frequency of the deepest dip of `gain` on a logarithmic grid between lo and hi.
template <class Gain>
double DeepestDip(Gain gain, double lo, double hi, int points) {
    double best = lo, least = 1e9;
    for (int i = 0; i <= points; ++i) {
        const double f = lo * std::pow(hi / lo, static_cast<double>(i) / points);
        const double g = gain(f);
        if (g < least) least = g, best = f;
    }
    return best;
}

} // namespace

TEST(PhaserMXR, NotchSitsWhereTheStagesTurnHalfACycle) {
    for (int stages : {4, 6}) {
        PhaserMXR p;
        ASSERT_TRUE(p.Initialize());
        p.Prepare(static_cast<float>(kRate), 128);
        p.setParamDepth(0.0f); // no sweep: the control voltage rests at 3.145 V
        p.setParamColor(0.0f);
        p.setParamStages(stages);
        p.SwitchOn(false);
        p.ProcessControl();
        ASSERT_EQ(p.GetStages(), stages);

        // The chain: stage 1, the mismatched stage, and the others, with the coefficient of the fitted curve.
        const double r = 2.0 * kPi / kRate * PhaserMXR::BreakFrequency(3.145f) - 1.0;
        auto chain = [&](double f) {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / kRate);
            const std::complex<double> ap = (r + z1) / (1.0 + r * z1);
            return ap * (1.2030238 * ap - 0.2030238) * std::pow(ap, stages - 2);
        };
        const double expected = DeepestDip([&](double f) { return std::abs(0.5 + 0.5 * chain(f)); }, 100, 10000, 400);
        const double measured =
            DeepestDip([&](double f) { return SineGain(p, f); }, expected / 1.25, expected * 1.25, 40);
        EXPECT_NEAR(measured / expected, 1.0, 0.012) << stages << " stages";
    }
    EXPECT_NEAR(PhaserMXR::BreakFrequency(3.145f), 1870.0, 40.0);
}

TEST(PhaserMXR, StageCountsAreLimited) {
    PhaserMXR p;
    ASSERT_TRUE(p.Initialize());
    p.Prepare(48000.0f, 128);
    p.SwitchOn(false);
    for (int count : {-5, 0, 100}) {
        p.setParamStages(count);
        p.ProcessControl();
        EXPECT_GE(p.GetStages(), PhaserMXR::kMinStages);
        EXPECT_LE(p.GetStages(), PhaserMXR::kMaxStages);
        const auto x = SineWave(440, 0.5f, 1024);
        const Stereo y = RenderStereo(p, x, x);
        for (float v : y.left)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(PhaserMXR, StaysStableAtLowRates) {
    PhaserMXR p;
    ASSERT_TRUE(p.Initialize());
    p.Prepare(22050.0f, 128);
    p.SwitchOn(false);
    const auto x = SineWave(5000, 0.5f, 22050, 22050);
    const Stereo y = RenderStereo(p, x, x);
    EXPECT_LT(Rms(y.left, 11025, 22050), 2.0);
}

TEST(TavPhaserBT, NotchesOfTheSectionCascade) {
    // Without feedback n sections are 2n first-order all-passes at the centre frequency (440 Hz while the range
    // controls are untouched, times the sweep curve's middle); the half-wet mix dips deepest where their phase is half
    // a cycle: atan(W) = (2k + 1) pi / 4n in the pre-warped frequency W.
    for (int n : {1, 2, 3}) {
        TavPhaserBT p;
        ASSERT_TRUE(p.Initialize());
        p.Prepare(static_cast<float>(kRate), 128);
        p.setParamNotches(n);
        p.ProcessControl();
        ASSERT_EQ(p.GetSections(), n);
        p.SwitchOn(false);
        // The sweep's polynomial exponential, exact at +-1, gives 1.055 rather than 1 in the middle.
        const double y = std::log(32.0) / 4.0;
        auto p3 = [](double z) { return 1.0 + z + z * z / 2.0 + z * z * z / 6.0; };
        const double e = (32.0 - 1.0 / 32.0) / (std::pow(p3(y), 4) - std::pow(p3(-y), 4));
        const double middle = e * 1.0 + 1.0 / 32.0 - e * std::pow(p3(-y), 4);
        const double x = kPi * 440.0 * middle / kRate;
        const double k = x * (1.0 + x * x / 3.0 + 2.0 * x * x * x * x / 15.0);
        // The input path: gain 1.5 and, without feedback, the tone filter's 44 Hz high-pass
        // (s^2 + 100 pi s) / (s^2 + (100 pi + a) s + 100 pi a) through the bilinear transform.
        const double alpha = 75398223.686155036 * 370000.0 / (300000.0 * 270000.0 + 2e10);
        auto response = [&](double f) {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / kRate);
            const std::complex<double> s = 2.0 * kRate * (1.0 - z1) / (1.0 + z1);
            const std::complex<double> tone =
                (s * s + 100.0 * kPi * s) / (s * s + (100.0 * kPi + alpha) * s + 100.0 * kPi * alpha);
            const std::complex<double> ap = ((k - 1.0) + (k + 1.0) * z1) / ((k + 1.0) + (k - 1.0) * z1);
            return std::abs(0.5 + 0.5 * 1.5 * tone * std::pow(ap, 2 * n));
        };
        for (int notch = 0; notch < n; ++notch) {
            const double w = std::tan((2 * notch + 1) * kPi / (4 * n));
            const double near = kRate / kPi * std::atan(w * k);
            const double f = DeepestDip(response, near / 1.3, near * 1.3, 2000);
            const double measured = DeepestDip([&](double hz) { return SineGain(p, hz); }, f / 1.2, f * 1.2, 40);
            EXPECT_NEAR(measured / f, 1.0, 0.012) << n << " sections, notch " << notch << " at " << f << " Hz";
        }
    }
}

TEST(TavPhaserBT, SweepRangeFollowsColourAndNotchCountsAreLimited) {
    TavPhaserBT p;
    ASSERT_TRUE(p.Initialize());
    p.Prepare(48000.0f, 128);
    p.setParamFreq1(0.5f);
    p.setParamFreq2(0.5f);
    EXPECT_FLOAT_EQ(p.GetLowFrequency(), 307.0f);
    EXPECT_FLOAT_EQ(p.GetHighFrequency(), 8500.0f);
    p.setParamColor(true);
    EXPECT_FLOAT_EQ(p.GetLowFrequency(), 93.0f);
    EXPECT_FLOAT_EQ(p.GetHighFrequency(), 2960.0f);
    const Float4 ends = p.SweepExponential(Float4(1.0f, -1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ends.Get<0>(), 32.0f);
    EXPECT_FLOAT_EQ(ends.Get<1>(), 1.0f / 32.0f);

    p.SwitchOn(false);
    for (int count : {0, -3, 1000}) {
        p.setParamNotches(count);
        for (int block = 0; block < 8; ++block)
            p.ProcessControl();
        EXPECT_GE(p.GetSections(), 1);
        EXPECT_LE(p.GetSections(), TavPhaserBT::kMaxSections);
        const auto x = SineWave(440, 0.5f, 2048);
        const Stereo y = RenderStereo(p, x, x);
        for (float v : y.left)
            ASSERT_TRUE(std::isfinite(v));
    }
}
