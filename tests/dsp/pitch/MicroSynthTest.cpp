/*
 * Feeds decaying sine notes to the synth with one voice turned up at a time, then checks the pitch
 * and the gate by spectrum peak and RMS level. Voice builds a prepared, switched-on instance with
 * the filter settings fixed, so the cases differ only in the mix and the note. The text formatters
 * are static and are checked without an instance.
 */
#include "dsp/pitch/MicroSynth.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr double kRate = 48000.0;

// A plucked note: a decaying sine, then silence.
std::vector<float> Pluck(double hz, int frames, int silence) {
    std::vector<float> v(static_cast<std::size_t>(frames + silence), 0.0f);
    for (int n = 0; n < frames; ++n) {
        const double t = n / kRate, w = 2.0 * 3.141592653589793 * hz * t;
        // The level falls from 0.3 to about 0.14 after 24000 frames, then drops straight to zero
        // where the silence begins.
        v[static_cast<std::size_t>(n)] = static_cast<float>(0.3 * std::exp(-1.5 * t) * std::sin(w));
    }
    return v;
}

std::unique_ptr<MicroSynth> Voice(float sub, float dry, float octave, float square) {
    auto s = std::make_unique<MicroSynth>();
    EXPECT_TRUE(s->Initialize());
    s->Prepare(static_cast<float>(kRate), 128);
    s->setParamSub(sub);
    s->setParamDry(dry);
    s->setParamOctave(octave);
    s->setParamSquare(square);
    s->setParamStartFreq(1.0f); // the filter wide open
    s->setParamStopFreq(1.0f);
    s->setParamResonance(0.0f);
    s->setParamThreshold(0.1f);
    s->SwitchOn(false);
    return s;
}

} // namespace

TEST(MicroSynth, VoicesFollowThePlayedNote) {
    struct Case {
        float sub, dry, octave, square;
        double note, expected;
    } const cases[] = {
        {0, 0, 0, 1, 110.0, 110.0}, // the square voice at the note
        {0, 0, 0, 1, 196.0, 196.0},
        {0, 0, 1, 0, 110.0, 220.0}, // the rectified voice an octave up
        {0, 1, 0, 0, 147.0, 147.0},
    };
    for (const Case& c : cases) {
        auto s = Voice(c.sub, c.dry, c.octave, c.square);
        const auto x = Pluck(c.note, 24000, 0);
        const Stereo y = RenderStereo(*s, x, x);
        // The search window spans the expected pitch divided and multiplied by 1.6. For the octave
        // voice that is 137.5 to 352 Hz, which shuts out the played 110 Hz.
        EXPECT_NEAR(PeakFrequency(y.left, c.expected / 1.6, c.expected * 1.6, kRate, 4800) / c.expected, 1.0, 0.005)
            << c.note;
    }
}

TEST(MicroSynth, GateClosesAfterTheNote) {
    auto s = Voice(0, 0, 0, 1);
    const auto x = Pluck(110.0, 24000, 48000);
    const Stereo y = RenderStereo(*s, x, x);
    EXPECT_GT(Rms(y.left, 4800, 9600), 0.01);
    // The note ends at frame 24000, so this window starts 0.75 s into the silence.
    EXPECT_LT(Rms(y.left, 60000, 72000), 1e-4);
}

TEST(MicroSynth, ValueTexts) {
    std::u16string t;
    MicroSynth::GetDelayText(1.0f, t);
    EXPECT_EQ(t, u"1300 ms");
    MicroSynth::GetFrequencyText(1.0f, t);
    EXPECT_EQ(t, u"8372 Hz");
    MicroSynth::GetRateText(0.0f, t);
    EXPECT_EQ(t, u"0.080 s");
    MicroSynth::GetThresholdText(0.5f, t);
    EXPECT_EQ(t, u"0.0050");
}
