/*
 * Drives the pedal with silence and sines and judges it by its output, its drive lamp and its off
 * state. A test builds a Pedal, sets parameters, switches it on and calls Run, which feeds blocks
 * of at most 128 frames with ProcessControl before each Process. Pedal state lives on between Run
 * calls, so a second Run continues where the first stopped.
 */
#include "dsp/pedals/Zaduzuzi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace MV::DSP;

namespace {

struct Pedal {
    Zaduzuzi z;
    explicit Pedal(float rate = 48000.0f) {
        EXPECT_TRUE(z.Initialize());
        z.Prepare(rate, 128);
    }
    // The last block may be short: 4800 frames make 37 full blocks and one of 64. Both inputs read
    // the same samples and the right output is dropped.
    std::vector<float> Run(const std::vector<float>& x) {
        std::vector<float> l(x.size()), r(x.size());
        for (std::size_t done = 0; done < x.size(); done += 128) {
            const int n = static_cast<int>(std::min<std::size_t>(128, x.size() - done));
            const float* in[2] = {x.data() + done, x.data() + done};
            float* out[2] = {l.data() + done, r.data() + done};
            z.ProcessControl();
            z.Process(in, out, n);
        }
        return l;
    }
};

std::vector<float> Sine(float hz, float level, int frames, float rate = 48000.0f) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        v[static_cast<std::size_t>(n)] = level * std::sin(2 * std::numbers::pi_v<float> * hz * n / rate);
    return v;
}

// Power of the harmonics 2..10 relative to the fundamental, over the last half of the signal.
double HarmonicRatio(const std::vector<float>& y, float hz, float rate = 48000.0f) {
    // The sums are not normalised, since the common factor cancels in the ratio. At 220 Hz the
    // last 4800 of 9600 frames hold exactly 22 cycles, so the fundamental does not leak into the
    // harmonics.
    auto power = [&](double f) {
        double re = 0, im = 0;
        for (std::size_t n = y.size() / 2; n < y.size(); ++n) {
            re += y[n] * std::cos(2 * std::numbers::pi * f * n / rate);
            im += y[n] * std::sin(2 * std::numbers::pi * f * n / rate);
        }
        return re * re + im * im;
    };
    double harmonics = 0;
    for (int k = 2; k <= 10; ++k)
        harmonics += power(hz * k);
    return harmonics / power(hz);
}

} // namespace

TEST(Zaduzuzi, StartsOffAtMidSettingsAndSilenceStaysSilent) {
    Pedal p;
    EXPECT_TRUE(p.z.IsOff());
    EXPECT_EQ(p.z.displayDriveLamp(), 0.0f);
    p.z.SwitchOn(false);
    const auto y = p.Run(std::vector<float>(4800, 0.0f));
    for (float v : y)
        ASSERT_EQ(v, 0.0f);
}

TEST(Zaduzuzi, DistortionRisesWithDriveAndTheLampFollows) {
    // A ratio of powers is never negative, so -1 lets the first drive setting pass.
    double previous = -1;
    for (float drive : {0.0f, 0.5f, 1.0f}) {
        Pedal p;
        p.z.setParamDrive(drive);
        p.z.SwitchOn(false);
        const auto y = p.Run(Sine(220.0f, 0.05f, 9600));
        const double ratio = HarmonicRatio(y, 220.0f);
        EXPECT_GT(ratio, previous) << "drive " << drive;
        previous = ratio;
        if (drive == 1.0f) {
            EXPECT_GT(p.z.displayDriveLamp(), 0.0f);
        }
    }
}

TEST(Zaduzuzi, ToneOpensTheTop) {
    auto level = [](float tone) {
        Pedal p;
        p.z.setParamTone(tone);
        p.z.SwitchOn(false);
        const auto y = p.Run(Sine(3000.0f, 0.01f, 9600));
        double sum = 0;
        for (std::size_t n = 4800; n < y.size(); ++n)
            sum += y[n] * y[n];
        return sum;
    };
    // These are sums of squares, so a factor of 10 means 10 dB.
    EXPECT_GT(level(1.0f), 10.0 * level(0.0f));
}

TEST(Zaduzuzi, SwitchedOffFadesToTheDrySignalAndStops) {
    Pedal p;
    p.z.SwitchOn(false);
    const auto x = Sine(220.0f, 0.2f, 4800);
    (void)p.Run(x);
    p.z.SwitchOff(true);
    const auto y = p.Run(x);
    EXPECT_TRUE(p.z.IsOff());
    // The fade is 20 ms; once the tone filter has let go, the pedal passes the input unchanged.
    const std::size_t last = 128 * 10 - 1;
    // Sample 1279 ends the tenth block, 26.7 ms after the switch-off and past the 960 frames of
    // the fade.
    EXPECT_NEAR(y[last], x[last], 1e-4f);
}
