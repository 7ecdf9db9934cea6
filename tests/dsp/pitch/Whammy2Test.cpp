/*
 * Checks the pitch shift twice: by the peak frequency of a rendered sine, and by reading the
 * computed shift and ratio without rendering. The pedal position picks a point between a low and a
 * high interval, each with its own detune, so every test sets both ends before reading a result.
 */
#include "dsp/pitch/Whammy2.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {
constexpr double kRate = 48000.0;
// Maps -24..24 semitones onto 0..1: 0 gives 0.5 and 7 gives 31/48, about 0.646.
float ShiftControl(int semitones) {
    return (static_cast<float>(semitones) + 24.0f) / 48.0f;
}
} // namespace

TEST(Whammy2, ShiftsASineByThePedalsInterval) {
    struct Case {
        int low, high;
        float pedal;
        double input, semitones;
    } const cases[] = {
        {0, 7, 1.0f, 220.0, 7.0},     {0, 7, 0.0f, 220.0, 0.0},    {-12, 12, 0.0f, 440.0, -12.0},
        {-12, 12, 1.0f, 220.0, 12.0}, {-12, 12, 0.5f, 330.0, 0.0}, {0, -5, 1.0f, 330.0, -5.0},
    };
    for (const Case& c : cases) {
        Whammy2 w;
        ASSERT_TRUE(w.Initialize());
        w.Prepare(static_cast<float>(kRate), 128);
        w.setParamMinPitchShift(ShiftControl(c.low));
        w.setParamMaxPitchShift(ShiftControl(c.high));
        // The centre of the detune control adds nothing, which leaves whole semitones.
        w.setParamMinDetune(0.5f);
        w.setParamMaxDetune(0.5f);
        w.setParamPedal(c.pedal);
        w.setParamWhammyDelay(0.5f); // a 31.6 ms window
        w.setParamWet(1.0f);
        w.SwitchOn(false);
        const auto x = SineWave(c.input, 0.5f, 96000);
        const Stereo y = RenderStereo(w, x, x);
        const double expected = c.input * std::pow(2.0, c.semitones / 12.0);
        // A relative error of 0.003 is about 5 cents.
        EXPECT_NEAR(PeakFrequency(y.left, expected / 1.5, expected * 1.5, kRate, 24000) / expected, 1.0, 0.003)
            << c.low << " .. " << c.high << " at " << c.pedal;
        EXPECT_GT(Rms(y.left, 24000, 96000), 0.2);
    }
}

TEST(Whammy2, DetuneMovesTheShiftByAFractionOfASemitone) {
    Whammy2 w;
    ASSERT_TRUE(w.Initialize());
    w.Prepare(static_cast<float>(kRate), 128);
    w.setParamMinPitchShift(ShiftControl(-2));
    w.setParamMaxPitchShift(ShiftControl(5));
    w.setParamMinDetune(0.25f); // -0.5
    w.setParamMaxDetune(1.0f);  // +1
    w.setParamPedal(0.0f);
    // The low end is -2 plus a detune of -0.5; the high end below is 5 plus 1, and six semitones
    // give a ratio of about 1.414.
    EXPECT_FLOAT_EQ(w.GetShift(), -2.5f);
    w.setParamPedal(1.0f);
    EXPECT_FLOAT_EQ(w.GetShift(), 6.0f);
    EXPECT_NEAR(w.GetRatio(), std::pow(2.0, 0.5), 1e-3);
}
