/*
 * Checks the rotary speaker's position curve at its extremes, then the speed of each rotor as
 * heard in the output. A steady tone goes into one input so that a single rotor sounds, Envelope
 * turns the left output into a level curve, and the strongest frequency of that curve is the
 * number of revolutions per second.
 */
#include "dsp/modulation/Rotator.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr double kRate = 48000.0;

// The level of the left output in 1 ms steps, its mean removed.
std::vector<float> Envelope(const std::vector<float>& y, std::size_t from) {
    std::vector<float> e;
    // Windows of 48 samples give one point per millisecond, so the result has a rate of 1000 Hz;
    // an incomplete window at the end is dropped.
    for (std::size_t n = from; n + 48 <= y.size(); n += 48)
        e.push_back(static_cast<float>(Rms(y, n, n + 48)));
    double mean = 0;
    for (float v : e)
        mean += v;
    mean /= static_cast<double>(e.size());
    for (float& v : e)
        v -= static_cast<float>(mean);
    return e;
}

} // namespace

TEST(Rotator, CurveSpansNearestToFarthest) {
    // The extremes lie 64 steps apart, half a turn; the third check adds a full turn of 128 and
    // must land on the same value.
    EXPECT_NEAR(Rotator::RotorCurve(31.0f), -1.0f, 1e-6f);
    EXPECT_NEAR(Rotator::RotorCurve(95.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Rotator::RotorCurve(95.0f + 128.0f), 1.0f, 1e-6f);
}

TEST(Rotator, HornAndDrumTurnAtTheirSetSpeeds) {
    struct Case {
        bool horn;
        float fast;
        double revolutions;
    } const cases[] = {
        {true, 0.5f, 1.44 + 10.360001 * 0.5},
        {true, 0.2f, 1.44 + 10.360001 * 0.2},
        {false, 0.5f, 1.44 + 9.559999 * 0.5},
    };
    for (const Case& c : cases) {
        Rotator r;
        ASSERT_TRUE(r.Initialize());
        r.Prepare(static_cast<float>(kRate), 128);
        r.setParamCabinetTone(false); // the horn hears the right input, the drum the left
        r.setParamTrblFast(c.fast);
        r.setParamBassFast(c.fast);
        r.setParamTrblAccel(1.0f);
        r.setParamBassAccel(1.0f);
        r.setParamSlowFast(true);
        r.setParamBalance(c.horn ? 1.0f : 0.0f);
        r.setParamPan(0.0f);
        r.setParamDistance(0.0f);
        r.setParamTrblSpread(0.0f);
        r.setParamBassSpread(0.0f);
        r.SwitchOn(false);
        // One cycle of 1000 Hz fills exactly one 48-sample window, so the tone's own waveform does
        // not ripple in the envelope.
        const auto tone = SineWave(1000.0, 0.3f, 4 * 48000);
        const std::vector<float> silence(tone.size(), 0.0f);
        const Stereo y = c.horn ? RenderStereo(r, silence, tone) : RenderStereo(r, tone, silence);
        // The rotor speeds up within the first second; one revolution is one swing of the level.
        const auto level = Envelope(y.left, 48000);
        // The expected speeds are 6.62, 3.51 and 6.22 Hz. The 2 % tolerance is tighter than the 6
        // % between horn and drum at the same setting, so swapped rotors would fail.
        const double measured = PeakFrequency(level, 1.0, 12.0, 1000.0, 0, 0.05);
        EXPECT_NEAR(measured / c.revolutions, 1.0, 0.02) << (c.horn ? "horn " : "drum ") << c.fast;
    }
}
