/*
 * Feeds synthetic signals to the detector one sample at a time, through its input field and
 * ProcessSample, then reads back frequency and signalPresent. Errors are measured in cents, so one
 * tolerance fits every pitch. The signals are decaying string tones at three sample rates, a tone
 * framed by near and full silence, and a wave whose second harmonic outweighs its fundamental.
 */
#include "dsp/analysis/TunerPitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace MV::DSP;

namespace {

// A plucked string: twelve harmonics falling as 1/k, the higher ones dying away faster, and a quick attack.
float Pluck(double hz, double t) {
    double v = 0.0;
    // The decay rate is 1 + 0.8k per second: 1.8 for the fundamental but 10.6 for the twelfth
    // harmonic, so the waveform changes shape while it is being measured.
    for (int k = 1; k <= 12; ++k)
        v += std::exp(-t * (1.0 + 0.8 * k)) / k * std::sin(2.0 * std::numbers::pi * hz * k * t + 0.3 * k);
    return static_cast<float>(0.4 * (1.0 - std::exp(-t * 400.0)) * v);
}

double Cents(double a, double b) {
    return 1200.0 * std::log2(a / b);
}

} // namespace

TEST(TunerPitchDetector, OpenStringsOfAGuitarWithinOneCent) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (double hz : {82.41, 110.0, 146.83, 196.0, 246.94, 329.63}) {
            TunerPitchDetector d;
            d.Init();
            d.SetSampleRate(rate);
            const int frames = static_cast<int>(1.5 * rate);
            for (int n = 0; n < frames; ++n) {
                d.input = Pluck(hz, n / rate);
                d.ProcessSample();
            }
            ASSERT_EQ(d.signalPresent, 1.0f) << hz << " Hz at " << rate;
            EXPECT_NEAR(Cents(d.frequency, hz), 0.0, 1.0) << hz << " Hz at " << rate;
        }
    }
}

TEST(TunerPitchDetector, SilenceHoldsTheFrequencyWithoutASignal) {
    TunerPitchDetector d;
    d.Init();
    d.SetSampleRate(48000.0);
    for (int n = 0; n < 48000; ++n) {
        d.input = 0.001f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * n / 48000.0f); // -60 dB
        d.ProcessSample();
    }
    EXPECT_EQ(d.signalPresent, 0.0f);
    // 10 is the reading before any pitch was found, and Reset returns to it below.
    EXPECT_EQ(d.frequency, 10.0f);

    for (int n = 0; n < 96000; ++n) {
        d.input = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 110.0f * n / 48000.0f);
        d.ProcessSample();
    }
    EXPECT_NEAR(Cents(d.frequency, 110.0), 0.0, 1.0);
    auto silence = [&] {
        for (int n = 0; n < 24000; ++n) {
            d.input = 0.0f;
            d.ProcessSample();
        }
    };
    silence();
    EXPECT_EQ(d.signalPresent, 0.0f);
    const float held = d.frequency;
    EXPECT_NEAR(Cents(held, 110.0), 0.0, 2.0);
    silence();
    // Exact equality: the held value must not drift while the silence lasts.
    EXPECT_EQ(d.frequency, held);
    d.Reset();
    EXPECT_EQ(d.frequency, 10.0f);
    EXPECT_EQ(d.signalPresent, 0.0f);
}

TEST(TunerPitchDetector, TwoCrossingsPerPeriodGiveTheFundamentalNotTheOctave) {
    // A strong second harmonic: the middle levels cross twice per period at unequal spacing.
    TunerPitchDetector d;
    d.SetSampleRate(48000.0);
    const double hz = 150.0;
    for (int n = 0; n < 72000; ++n) {
        const double w = 2.0 * std::numbers::pi * hz * n / 48000.0;
        // At 0.3 against 0.2 the octave is the stronger partial; reporting 300 Hz would miss by
        // 1200 cents.
        d.input = static_cast<float>(0.2 * std::sin(w) + 0.3 * std::sin(2.0 * w + 0.7));
        d.ProcessSample();
    }
    EXPECT_NEAR(Cents(d.frequency, hz), 0.0, 1.0);
}
