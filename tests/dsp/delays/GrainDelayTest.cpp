#include "dsp/delays/GrainDelay.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

// Free grain sizes are 10 ms to 2 s, linear in time.
float SizeFor(float ms) {
    const float shortest = 1000.0f / 99.99999f;
    return (ms - shortest) / (2000.0f - shortest);
}

struct Fixture {
    GrainDelay g;
    explicit Fixture(float rate = kRate) {
        EXPECT_TRUE(g.Initialize());
        g.Prepare(rate, 128);
        g.setParamSize(SizeFor(100.0f));
        g.setParamMix(1.0f);
        g.setParamStereo(1.0f);
        g.setParamHiCut(1.0f);
        g.setParamLoCut(0.0f);
        g.SwitchOn(false);
    }
};

double Frequency(const std::vector<float>& y, int from, int to, double rate = kRate) {
    int count = 0, first = -1, last = -1;
    for (int i = from + 1; i < to; ++i)
        if (y[static_cast<std::size_t>(i - 1)] < 0.0f && y[static_cast<std::size_t>(i)] >= 0.0f) {
            if (first < 0) first = i;
            last = i;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

} // namespace

TEST(GrainDelay, TheLoopRepeatsAtSizePlusSpacingAndDecaysAsSet) {
    Fixture f;
    f.g.setParamSpace(0.5f);   // spacing = the size: a loop of 200 ms
    f.g.setParamDensity(1.0f); // feedback 0.95
    EXPECT_NEAR(f.g.SizeMs(), 100.0f, 0.01f);
    EXPECT_NEAR(f.g.LoopDelayTarget(), 0.2f * kRate, 0.5f);
    const float gain = 0.95f * std::pow(10.0f, -96.0f / (20.0f * (48.0f * 100.0f - 1.0f)));
    EXPECT_NEAR(f.g.LoopGainTarget(), gain, 1e-4f);
    // A 20 ms burst of 500 Hz: there the loop's 55 Hz low cut and 3.6 kHz tone filter take 1.6 % of it per pass.
    std::vector<float> x(static_cast<std::size_t>(kRate * 1.5f), 0.0f);
    // It comes in at the middle of a right-channel grain: grains alternate between the channels, and the first ones
    // after the size was set start at 0 ms (right), 5 ms (left, still at the old 10 ms size), 105 ms (right).
    const int at = 7200 - 480;
    for (int i = 0; i < 960; ++i)
        x[static_cast<std::size_t>(at + i)] = 0.3f * 0.5f * (1.0f - std::cos(6.2831853f * i / 960.0f)) *
                                              std::sin(6.2831853f * 500.0f * static_cast<float>(i) / kRate);
    const Stereo y = Render(f.g, x);
    // After the grains have let the pulse go, each pass of the loop brings it back one loop (plus a frame) later.
    const int loopFrames = static_cast<int>(0.2f * kRate) + 1;
    const std::vector<float>& r = y.right;
    const int second = PeakIndex(r, at + 2 * loopFrames - 2000, at + 2 * loopFrames + 2000);
    const int third = PeakIndex(r, second + loopFrames - 2000, second + loopFrames + 2000);
    EXPECT_GT(PeakValue(r, second - 5, second + 5), 0.05f);
    EXPECT_NEAR(third - second, loopFrames, 3);
    EXPECT_NEAR(PeakValue(r, third - 600, third + 600) / PeakValue(r, second - 600, second + 600), 0.984f * gain,
                0.03f);
}

TEST(GrainDelay, GrainsPlayTransposed) {
    for (const float pitch : {0.5f + 12.0f / 96.0f, 0.5f - 12.0f / 96.0f, 0.5f + 7.0f / 96.0f}) {
        Fixture f;
        f.g.setParamPitch(pitch);
        const double ratio = std::exp2((96.0 * pitch - 48.0) / 12.0);
        EXPECT_NEAR(f.g.Ratio(), ratio, 1e-3 * ratio);
        std::vector<float> x(static_cast<std::size_t>(kRate));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.3f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / kRate);
        const Stereo y = Render(f.g, x);
        // Within one grain the tone is the input's times the ratio.
        const int grainStart = PeakIndex(y.left, 24000, 30000);
        EXPECT_NEAR(Frequency(y.left, grainStart - 1200, grainStart + 1200), 440.0 * ratio, 0.02 * 440.0 * ratio);
    }
}

TEST(GrainDelay, KeepsItsValuesOverAChangeOfRate) {
    Fixture f;
    f.g.setParamSpace(0.25f);
    f.g.setParamDensity(0.8f);
    f.g.Prepare(96000.0f, 128);
    // Feedback 0.95 (density 0.8 is past the full-feedback point) times the spacing's per-pass decay, which is
    // set for the rate: 96 dB over the 50 ms spacing's samples.
    const float gain = 0.95f * std::pow(10.0f, -96.0f / (20.0f * (96.0f * 50.0f - 1.0f)));
    EXPECT_NEAR(f.g.SizeMs(), 100.0f, 0.01f);
    EXPECT_NEAR(f.g.LoopDelayTarget(), 0.15f * 96000.0f, 0.5f);
    EXPECT_NEAR(f.g.LoopGainTarget(), gain, 1e-3f);
}
