// The compressors' gain reduction against their thresholds and ratios, worked out from a steady (DC) input where
// the detectors settle exactly, and the boosters' gains.

#include "PedalRig.h"
#include "dsp/base/GainTable.h"
#include "dsp/pedals/CompressorPedal.h"
#include "dsp/pedals/GainBoost.h"
#include "dsp/pedals/TavTrebleBooster.h"
#include "dsp/pedals/TubeCompressor.h"

namespace MV::DSP::Test {
namespace {

std::vector<float> Constant(float level, int frames) {
    return std::vector<float>(static_cast<std::size_t>(frames), level);
}

// The pedal's feedback law at rest: g = clamp(A (1 - g) - 3.926, 0, 1)^2 for a detector drive A, by bisection.
double SettledReduction(double a) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double g = 0.5 * (lo + hi);
        const double e = std::clamp(a * (1 - g) - 3.926, 0.0, 1.0);
        (e * e > g ? lo : hi) = g;
    }
    return 0.5 * (lo + hi);
}

TEST(CompressorPedal, SettlesOnItsFeedbackLawAndOnlyAboveItsThreshold) {
    struct Case {
        float threshold, sustain, level;
    };
    for (const Case c : {Case{0.5f, 0.0f, 0.5f}, Case{0.5f, 0.0f, 0.05f}, Case{0.3f, 0.5f, 0.2f},
                         Case{0.8f, 1.0f, 0.3f}, Case{1.0f, 0.0f, 0.1f}}) {
        PedalRig<CompressorPedal> rig;
        rig.fx.setParamAttack(0.0f);
        rig.fx.setParamRelease(0.0f);
        rig.fx.setParamThreshold(c.threshold);
        rig.fx.setParamSustain(c.sustain);
        rig.fx.setParamVolume(1.0f);
        EXPECT_EQ(rig.fx.GetGain(), 1.0f) << "off";
        rig.fx.SwitchOn(false);
        (void)rig.Run(Constant(c.level, 48000));
        const double sustain = (7.8 * c.sustain * c.sustain + 0.44) * 10.2;
        const double detector = DbGain(20.0f - 40.0f * c.threshold) * 17.18162 * sustain * c.level;
        const double g = SettledReduction(detector);
        EXPECT_NEAR(rig.fx.GetGain(), 1.0 - g, 2e-3) << c.threshold << " " << c.level;
        if (detector < 3.926) {
            EXPECT_NEAR(rig.fx.GetGain(), 1.0f, 1e-6f);
        }
    }
}

TEST(CompressorPedal, LowerThresholdSqueezesHarder) {
    double previous = 2;
    for (float threshold : {1.0f, 0.6f, 0.3f, 0.0f}) {
        PedalRig<CompressorPedal> rig;
        rig.fx.setParamThreshold(threshold);
        rig.fx.setParamSustain(0.5f);
        rig.fx.setParamVolume(0.5f);
        rig.fx.SwitchOn(false);
        (void)rig.Run(Sine(220.0f, 0.2f, 24000));
        EXPECT_LE(rig.fx.GetGain(), previous) << threshold;
        previous = rig.fx.GetGain();
    }
    EXPECT_LT(previous, 0.9);
}

struct TubeCase {
    float threshold, ratio, knee, levelDb;
};

// Expected reduction in dB from the soft-knee law: 0 below T - 2k, x^2 / 8k inside, L - T above T + 2k.
double KneeOvershoot(double levelDb, double thresholdDb, double kneeDb) {
    const double x = std::clamp(levelDb - thresholdDb + 2 * kneeDb, 0.0, 144.0);
    if (x < 4 * kneeDb) return x * x / (8 * kneeDb);
    return x - 2 * kneeDb;
}

TEST(TubeCompressor, ReductionFollowsThresholdRatioAndKnee) {
    for (const TubeCase c :
         {TubeCase{0.5f, 1.0f, 0.0f, -10.0f}, TubeCase{0.5f, 0.5f, 0.0f, -10.0f}, TubeCase{0.8f, 0.25f, 0.0f, -6.0f},
          TubeCase{0.5f, 1.0f, 0.2f, -28.0f}, TubeCase{0.5f, 1.0f, 0.0f, -40.0f}}) {
        PedalRig<TubeCompressor> rig;
        rig.fx.setDrive(0.5f);     // 0 dB
        rig.fx.setInputGain(0.5f); // 0 dB
        rig.fx.setOutputGain(0.5f);
        rig.fx.setThreshold(c.threshold);
        rig.fx.setRatio(c.ratio);
        rig.fx.setKnee(c.knee);
        rig.fx.setAttack(0.0f);
        rig.fx.setRelease(0.5f);
        EXPECT_EQ(rig.fx.GetGain(), 1.0f) << "off";
        rig.fx.SwitchOn(false);
        // The detector sees the sum of both channels after the input saturator.
        const double level = std::pow(10.0, c.levelDb / 20.0) / 2.0;
        const double saturated = level * (1 - level / 8);
        (void)rig.Run(Constant(static_cast<float>(level), 24000));
        const double thresholdDb = 60.0 * c.threshold - 60.0;
        const double kneeDb = (59.0 * c.knee + 1.0) * 0.5;
        const double expected = -c.ratio * KneeOvershoot(20 * std::log10(2 * saturated), thresholdDb, kneeDb);
        EXPECT_NEAR(20 * std::log10(rig.fx.GetGain()), expected, 0.05)
            << c.threshold << " " << c.ratio << " " << c.knee << " " << c.levelDb;
    }
}

// The knee and the output saturator's ceiling divide: a compressor whose knee and dynamic controls were never
// set must still give finite output, on silence as on a signal.
TEST(TubeCompressor, FreshCompressorIsFiniteOnSilenceAndSignal) {
    PedalRig<TubeCompressor> rig;
    rig.fx.setInputGain(0.5f);
    rig.fx.setDrive(0.5f);
    rig.fx.setThreshold(0.2f);
    rig.fx.setRatio(1.0f);
    rig.fx.SwitchOn(false);
    EXPECT_EQ(PeakAbs(rig.Run(Constant(0.0f, 9600))), 0.0f);
    const auto y = rig.Run(Sine(220.0f, 0.5f, 9600));
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_GT(PeakAbs(y), 0.0f);
    EXPECT_TRUE(std::isfinite(rig.fx.GetGain()));
}

TEST(GainBoost, GainsAndTheLimitOfTheBoostedPart) {
    struct Case {
        float gain, level, expected;
    };
    for (const Case c :
         {Case{0.0f, 0.1f, 0.1f}, Case{0.5f, 0.1f, 0.1f * DbGain(15.0f)}, Case{1.0f, 0.01f, 0.01f * DbGain(30.0f)},
          Case{1.0f, 0.9f, 10.0f}, Case{1.0f, -0.9f, -10.0f}}) {
        PedalRig<GainBoost> rig;
        rig.fx.setParamGain(c.gain);
        rig.fx.SwitchOn(false);
        const auto y = rig.Run(Constant(c.level, 256));
        EXPECT_NEAR(y.back(), c.expected, 1e-4f * std::fabs(c.expected)) << c.gain << " " << c.level;
    }
}

TEST(TavTrebleBooster, BoostRaisesTheTopAndLeavesTheMiddleAtUnityWhenFlat) {
    auto level = [](float boost, float hz) {
        PedalRig<TavTrebleBooster> rig;
        rig.fx.setParamBoost(boost);
        rig.fx.setParamBright(1.0f);
        rig.fx.SwitchOn(false);
        return Power(rig.Run(Sine(hz, 0.01f, 9600)), hz) / Power(Sine(hz, 0.01f, 9600), hz);
    };
    // Boost 0: high-passed at 26 Hz and low-passed at 14.9 kHz, unity in between.
    EXPECT_NEAR(10 * std::log10(level(0.0f, 1000.0f)), 0.0, 0.3);
    // Full boost: +40 dB above its 2.6 kHz corner, far less below it.
    EXPECT_NEAR(10 * std::log10(level(1.0f, 8000.0f)), 40.0, 2.0);
    EXPECT_LT(level(1.0f, 200.0f), 0.05 * level(1.0f, 8000.0f));
}

} // namespace
} // namespace MV::DSP::Test
