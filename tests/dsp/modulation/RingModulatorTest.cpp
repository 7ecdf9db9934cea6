/*
 * Feeds sines through the ring modulator and measures the power at single frequencies of the left
 * output. One test expects the sum and difference of input and carrier with the input itself gone;
 * the other expects an unchanged signal at mix 0, then two carriers under a square LFO. Each
 * instance goes through Initialize, Prepare, its setters and SwitchOn before it renders.
 */
#include "dsp/modulation/RingModulator.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {
constexpr double kRate = 48000.0;
}

TEST(RingModulator, FullMixLeavesOnlyTheSidebands) {
    // 0.6 on the frequency control: note 84 * 0.6 - 44.5132, times 50 in the audio range.
    const double carrier = 50.0 * 8.1758 * std::pow(2.0, (84.0 * 0.6 - 44.5132) / 12.0);
    // The carrier comes to about 574 Hz (50.4 - 44.5132 = 5.89 semitones above 408.8 Hz), so a
    // 1000 Hz input has its sidebands near 426 and 1574 Hz.
    const double input = 1000.0;
    for (float edge : {0.0f, 1.0f}) {
        RingModulator r;
        ASSERT_TRUE(r.Initialize());
        r.Prepare(static_cast<float>(kRate), 128);
        r.setParamFreq(0.6f);
        r.setParamLFOAmount(0.0f);
        r.setParamEdge(edge);
        r.setParamMix(1.0f);
        r.setParamFM(0.0f);
        r.SwitchOn(false);
        const auto x = SineWave(input, 0.5f, 48000);
        const Stereo y = RenderStereo(r, x, x);
        const double lower = PowerAt(y.left, input - carrier, kRate, 4800, 48000);
        const double upper = PowerAt(y.left, input + carrier, kRate, 4800, 48000);
        const double direct = PowerAt(y.left, input, kRate, 4800, 48000);
        EXPECT_NEAR(10 * std::log10(lower / upper), 0.0, 0.5) << "edge " << edge;
        EXPECT_GT(lower, 1000.0 * direct) << "edge " << edge;
        // The checks above compare powers at expected places; this one searches 300 to 600 Hz for
        // the strongest frequency, so a carrier off by more than 1 Hz fails.
        EXPECT_NEAR(PeakFrequency(y.left, 300, 600, kRate, 24000, 5.0), input - carrier, 1.0) << "edge " << edge;
    }
}

TEST(RingModulator, MixZeroIsDryAndAnLfoSweepsTheCarrier) {
    RingModulator r;
    ASSERT_TRUE(r.Initialize());
    r.Prepare(static_cast<float>(kRate), 128);
    r.setParamMix(0.0f);
    r.SwitchOn(false);
    const auto x = SineWave(440, 0.5f, 4800);
    const Stereo y = RenderStereo(r, x, x);
    for (std::size_t n = 0; n < x.size(); ++n)
        ASSERT_FLOAT_EQ(y.left[n], x[n]);

    // A square LFO switches the carrier between c and c (1 + x'/2) times its base, at full amount 0.5946 and 1.6818
    // times it: a 100 Hz tone gets sidebands at both carriers and little between them.
    RingModulator s;
    ASSERT_TRUE(s.Initialize());
    s.Prepare(static_cast<float>(kRate), 128);
    s.setParamFreq(0.6f);
    s.setParamEdge(1.0f);
    s.setParamLFOAmount(1.0f);
    s.setParamWaveform(false);
    s.setParamLFORate(0.5f); // 1 Hz
    s.setParamMix(1.0f);
    s.SwitchOn(false);
    const double base = 50.0 * 8.1758 * std::pow(2.0, (84.0 * 0.6 - 44.5132) / 12.0);
    // The factors equal 2^-0.75 and 2^0.75, nine semitones down and up: carriers near 342 and 966
    // Hz. The probes 100 Hz above them lie near 442 and 1066 Hz, the one between near 754 Hz.
    const double low = (1.0 - 0.5342 + 0.1288) * base, high = (1.0 + 0.5342 + 0.1476) * base;
    // Two seconds hold two whole LFO cycles, so both carriers sound equally long.
    const auto tone = SineWave(100.0, 0.5f, 96000);
    const Stereo z = RenderStereo(s, tone, tone);
    const double atLow = PowerAt(z.left, low + 100.0, kRate, 0, 96000);
    const double atHigh = PowerAt(z.left, high + 100.0, kRate, 0, 96000);
    const double between = PowerAt(z.left, 0.5 * (low + high) + 100.0, kRate, 0, 96000);
    EXPECT_GT(atLow, 10.0 * between);
    EXPECT_GT(atHigh, 10.0 * between);
}
