#include "dsp/modulation/TavEnsemble.h"

#include "dsp/base/VectorUnit.h"

#include "../support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

struct Ensemble {
    TavEnsemble e;
    Ensemble() {
        EXPECT_TRUE(e.Initialize());
        e.Prepare(kRate, 128);
    }
};

// Counts the lamp's changes between the LFO's halves over `seconds`: two per cycle.
double MeasuredLfoRate(TavEnsemble& e, double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> l(16), r(16);
    int changes = 0;
    float last = e.displayLfoLamp();
    for (int n = 0; n < frames; n += 16) {
        e.ProcessControl();
        float* o[2] = {l.data(), r.data()};
        const float* i[2] = {l.data(), r.data()};
        e.Process(i, o, 16);
        const float lamp = e.displayLfoLamp();
        if ((lamp > 0.65f) != (last > 0.65f)) ++changes;
        last = lamp;
    }
    return changes / 2.0 / seconds;
}

// Centre of the wet impulse response's energy, in samples.
double WetCentroid(float delaySetting) {
    Ensemble x;
    x.e.setParamMix(1.0f);  // wet only
    x.e.setParamBass(1.0f); // no shelf
    x.e.setParamTreble(1.0f);
    x.e.setParamChorusIntens(0.0f); // 0.1 Hz: the sweep stands still over the response
    x.e.setParamDelay(delaySetting);
    x.e.SwitchOn(false);
    std::vector<float> impulse(1024, 0.0f);
    impulse[0] = 1.0f;
    const Stereo y = RenderStereo(x.e, impulse, impulse);
    std::size_t peak = 0;
    for (std::size_t n = 0; n < y.left.size(); ++n)
        if (std::fabs(y.left[n]) > std::fabs(y.left[peak])) peak = n;
    double sum = 0, weighted = 0;
    for (std::size_t n = peak < 10 ? 0 : peak - 10; n <= peak + 10; ++n) {
        const double p = static_cast<double>(y.left[n]) * y.left[n];
        sum += p;
        weighted += p * static_cast<double>(n);
    }
    return weighted / sum;
}

} // namespace

TEST(TavEnsemble, ChorusDelayStartsAtTheDelaySettingTimesTheSpan) {
    // The sweep starts at 1.3 x spans of 2.6 ms; the filters in the path delay both settings alike.
    const double shift = WetCentroid(1.0f) - WetCentroid(0.0f);
    EXPECT_NEAR(shift, 1.3 * 0.0026 * kRate, 1.0);
}

TEST(TavEnsemble, LfoRatesFollowTheControlsAndTheHostTempo) {
    struct Case {
        bool vibrato, sync;
        float control;
        double bpm, hz;
    };
    const Case cases[] = {
        {false, false, 0.0f, 120, 0.1},
        {false, false, 1.0f, 120, 3.0},
        {true, false, 0.5f, 120, 6.1234},     // note -5: 8.1758 * 2^(-5/12)
        {false, true, 1.9f / 2.9f, 120, 2.0}, // 2 Hz is a power of two: one cycle per beat
        {false, true, 1.9f / 2.9f, 90, 1.5},
        {false, true, 1.0f, 120, 3.0}, // 2.9 Hz lies 5.6 semitones under 4 Hz: three quarters of it
    };
    for (const Case& c : cases) {
        Ensemble x;
        x.e.setParamMode(c.vibrato);
        x.e.setParamTempoSync(c.sync);
        x.e.OnTempo(c.bpm);
        if (c.vibrato)
            x.e.setParamVibratoRate(c.control);
        else
            x.e.setParamChorusIntens(c.control);
        x.e.SwitchOn(false);
        const double seconds = c.hz < 1 ? 20.0 : 8.0;
        EXPECT_NEAR(MeasuredLfoRate(x.e, seconds), c.hz, 1.0 / seconds) << c.control << " at " << c.bpm;
    }
}

TEST(TavEnsemble, SyncedPositionSetsThePhase) {
    Ensemble x;
    x.e.setParamTempoSync(true);
    x.e.setParamChorusIntens(1.9f / 2.9f); // one cycle per beat
    x.e.SwitchOn(false);
    x.e.OnPosition(10.25, true); // a quarter cycle in: phase 0.5, positive half
    EXPECT_GT(x.e.displayLfoLamp(), 0.65f);
    x.e.OnPosition(10.75, true); // three quarters: phase -0.5
    EXPECT_LT(x.e.displayLfoLamp(), 0.65f);
    x.e.OnPosition(10.25, false); // stopped: left alone
    EXPECT_LT(x.e.displayLfoLamp(), 0.65f);
}

TEST(TavEnsemble, ResetForgetsWhatWasPlayed) {
    Ensemble x;
    x.e.SwitchOn(false);
    const auto tone = SineWave(440, 0.5f, 4800);
    (void)RenderStereo(x.e, tone, tone);
    x.e.Reset();
    const std::vector<float> silence(4800, 0.0f);
    const Stereo y = RenderStereo(x.e, silence, silence);
    for (std::size_t n = 0; n < y.left.size(); ++n)
        ASSERT_EQ(y.left[n], 0.0f) << n;
}

// On the baseline unit; the block's wide build rounds its own way, within -100 dB (EffectReferenceRender).
TEST(TavEnsemble, FrameStepMatchesTheBlockProcess) {
    const VectorUnitScope baseline(VectorUnit::Baseline);
    Ensemble a, b;
    for (TavEnsemble* e : {&a.e, &b.e}) {
        e->setParamMode(true);
        e->setParamStereo(0.7f);
        e->SwitchOn(false);
    }
    const auto l = SineWave(330, 0.4f, 2048), r = SineWave(220, 0.4f, 2048);
    const Stereo block = RenderStereo(a.e, l, r);
    for (std::size_t n = 0; n < l.size(); ++n) {
        if (n % 128 == 0) b.e.ProcessControl();
        float left = l[n], right = r[n];
        b.e.ProcessFrame(left, right);
        ASSERT_EQ(left, block.left[n]) << n;
        ASSERT_EQ(right, block.right[n]) << n;
    }
}
