// The solid-state amplifier: its response is the one its filters compute, the volume knob at 0 silences it, and the
// chorus and vibrato run only while selected and the amplifier is on.

#include "dsp/amps/JazzAmp.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

// Steady sines measure the amplifier's gain, which is held against a response worked out by
// formula; further tests cover the tone gains, the fade at volume 0, the ensemble's start and
// stop, and a cabinet carried over a rate change. Except in the cabinet test, `Start` brings the
// model up: initialise, prepare, set the knobs, then switch on without a glide. Every model is
// local to its test, so no state passes from one case to the next.
constexpr float kRate = 48000.0f;

struct Knobs {
    float volume = 0.5f, bass = 0.5f, mid = 0.5f, treble = 0.5f;
    bool bright = false;
};

// `ASSERT_TRUE` needs a function returning void, and on failure it leaves only `Start`, not the
// test that called it.
void Start(JazzAmp& m, const Knobs& k, float rate = kRate) {
    ASSERT_TRUE(m.Initialize());
    m.Prepare(rate, 128);
    m.setParamVolume(k.volume);
    m.setParamBass(k.bass);
    m.setParamMid(k.mid);
    m.setParamTreble(k.treble);
    m.setParamBright(k.bright);
    m.SwitchOn(false);
}

// The amplifier's gain at `hz` from its knob laws and filters, written out independently of the model: one-pole
// sections min(1, 6.283 f / rate), the tone network's output low-passed a sample later. The corners are the
// notes 46, 95, 100, 108.5 and 98.
double Expected(const Knobs& k, double hz, double rate) {
    using C = std::complex<double>;
    const double w = 6.283 / rate;
    const C z1 = std::exp(C(0.0, -2.0 * std::numbers::pi * hz / rate)); // z^-1
    auto coefficient = [&](double f) { return std::min(1.0, w * f); };
    // Gain 1 at 0 Hz whatever the coefficient; with a coefficient of 1 the section passes its
    // input unchanged.
    auto lowPass = [&](double c) { return c / (1.0 - (1.0 - c) * z1); };
    auto highPass = [&](double c) { return (1.0 - z1) / (1.0 - (1.0 - c) * z1); };

    double gv = 0, gbr = 0;
    // At volume 0 both `gv` and the bright gain's numerator are 0, so the division would give NaN;
    // both gains stay 0 instead.
    if (k.volume > 0) {
        const double b = 1.0 - k.volume;
        gv = 8.1283 * k.volume * (k.volume + 0.4861 * b);
        gbr = 2.21 * b * (1.0 - std::pow(b, 8)) / gv;
    }
    const double kb = k.bass * (k.bass + 1.8318 * (1.0 - k.bass));
    const double ta = std::pow(10.0, -3.0 * k.treble / 20.0);
    const double g = gv * 4.4668;
    const double treble = 0.912 * k.treble * g, mid = 0.0653 * k.mid * g, bass = ta * kb * g * 0.335;
    const double brightGain = k.bright ? gbr : 0.0;
    // The bass corner rises as the knob turns down: 185 / 0.5957 = 310.6 Hz with every knob at
    // 0.5. With bass at 0 the quotient has no value, and 1 will do because the branch's gain is 0
    // as well.
    const double cb = ta * kb > 0 ? std::min(1.0, w * 185.0 / (ta * kb)) : 1.0;

    const C h = 1.0 - z1 * lowPass(coefficient(116.54));
    const C x1 = h * (3.3113 * mid + bass * lowPass(cb) + mid * highPass(coefficient(1975.53)) +
                      treble * highPass(coefficient(2637.02)));
    // The extra `z1` delays all of `u` alike and has magnitude 1, so it leaves the returned gain
    // unchanged.
    const C l1 = coefficient(4308.67) * z1 / (1.0 - (1.0 - coefficient(4308.67)) * z1) * x1;
    const C u = l1 * (1.0 + brightGain * highPass(coefficient(2349.32)));
    return std::abs(static_cast<double>(JazzAmp::kOutputScale) * u);
}

TEST(JazzAmp, MatchesTheResponseOfItsFilters) {
    // Together these reach both sides of each choice in `Expected`, apart from volume 0: bass at 0
    // takes the fallback corner, and bright at volume 0.2 adds a path of gain about 1.54.
    const Knobs settings[] = {
        {},
        {.bass = 0.0f, .treble = 1.0f},
        {.volume = 0.2f, .bass = 1.0f, .mid = 0.0f, .treble = 0.1f, .bright = true},
        {.volume = 1.0f, .mid = 1.0f, .bright = true}, // the bright path is 0 at full volume
    };
    for (float rate : {44100.0f, 96000.0f}) {
        for (const Knobs& k : settings) {
            for (double hz : {60.0, 250.0, 1000.0, 3000.0, 8000.0}) {
                JazzAmp m;
                Start(m, k, rate);
                const float level = 0.01f;
                // Half a second is rendered and only its second half measured, so that the
                // start-up transient stays out of a comparison held to 0.05 dB.
                const auto y = Render(m, Sine(static_cast<float>(hz), level, static_cast<int>(rate) / 2, rate));
                const double measured = Amplitude(y, hz, rate, y.size() / 2) / level;
                EXPECT_NEAR(20 * std::log10(measured), 20 * std::log10(Expected(k, hz, rate)), 0.05)
                    << hz << " Hz at " << rate << " Hz, volume " << k.volume << " bass " << k.bass;
            }
        }
    }
}

// The same arithmetic as in `Expected`: volume 0.5 gives `gv` 3.020 and `g` 13.489, so treble is
// 0.912 * 0.5 * 13.489 = 6.151. Gain 3 is 0 because bright is off.
TEST(JazzAmp, DefaultsGiveTheirToneGainsAndBassCorner) {
    JazzAmp m;
    Start(m, {});
    EXPECT_NEAR(m.ToneGain(0), 6.151, 0.002);
    EXPECT_NEAR(m.ToneGain(1), 0.4404, 0.0002);
    EXPECT_NEAR(m.ToneGain(2), 2.6917, 0.002);
    EXPECT_EQ(m.ToneGain(3), 0.0f);
    EXPECT_NEAR(m.BassCornerHz(), 310.6, 0.5);
}

TEST(JazzAmp, VolumeAtZeroFadesToSilence) {
    JazzAmp m;
    Start(m, {});
    // The knob moves after the switch-on, so the level has the first 4800 samples, 100 ms, to fall
    // before the peak is taken.
    m.setParamVolume(0.0f);
    const auto y = Render(m, Sine(440.0f, 0.5f, 9600, kRate));
    EXPECT_LT(PeakDb(y, 4800), -120.0);
}

TEST(JazzAmp, EnsembleRunsOnlyWhileSelectedAndOn) {
    JazzAmp m;
    Start(m, {});
    m.SwitchOff(false);
    m.setParamVibChorSwitch(JazzAmp::kChorus);
    EXPECT_TRUE(m.Ensemble().IsOff()) << "selected while the amplifier is off";
    m.SwitchOn(false);
    EXPECT_FALSE(m.Ensemble().IsOff());

    const auto x = Sine(330.0f, 0.2f, 9600, kRate);
    std::vector<float> l(x.size()), r(x.size());
    auto render = [&] {
        // 9600 samples are 75 whole blocks of 128, so the last block ends exactly at the buffers'
        // end; another length would run past it. They also hold 66 whole periods of 330 Hz, so one
        // pass joins the next without a step.
        for (std::size_t done = 0; done < x.size(); done += 128) {
            const float* in[2] = {x.data() + done, x.data() + done};
            float* out[2] = {l.data() + done, r.data() + done};
            m.ProcessControl();
            m.Process(in, out, 128);
        }
    };
    render();
    EXPECT_NE(l, r) << "the chorus spreads the two outputs";

    // Deselecting does not stop the ensemble at once. The first pass holds the fade, during which
    // the outputs may still differ, so they are compared only after a second pass has overwritten
    // them.
    m.setParamVibChorSwitch(JazzAmp::kEnsembleOff);
    render();
    EXPECT_TRUE(m.Ensemble().IsOff()) << "faded out and reset";
    render();
    EXPECT_EQ(l, r);
}

} // namespace

namespace {

TEST(JazzAmp, CabinetFollowsARateChange) {
    CabinetResponseRecord cabinet{};
    cabinet.zero1 = {0.0f, 0.0f};
    cabinet.zero2 = {-100000.0f, 0.0f};
    cabinet.pole1 = {-6.0475f, 52.2875f};
    cabinet.pole2 = {-6.0475f, -52.2875f};
    cabinet.gain1 = 0.001165035f;
    cabinet.zero3 = {0.0f, 0.0f};
    cabinet.zero4 = {-100000.0f, 0.0f};
    cabinet.pole3 = {-12.4819f, 238.8537f};
    cabinet.pole4 = {-12.4819f, -238.8537f};
    cabinet.gain2 = 0.0001200835f;
    cabinet.zero5 = {-1042.6166f, 0.0f};
    cabinet.pole5 = {-3066.0891f, 0.0f};
    cabinet.gain3 = 2.84714f;
    cabinet.outputMultiplier = 1.0f;
    // The moved model gets its cabinet at 96 kHz and is then prepared again at 48 kHz without a
    // second `ApplySettings`. It matches the fresh one only if `Prepare` keeps the record's
    // settings and fits the filters to the new rate.
    auto play = [&](bool moved) {
        JazzAmp m;
        EXPECT_TRUE(m.Initialize());
        m.Prepare(moved ? 96000.0f : kRate, 128);
        m.ApplySettings(0, &cabinet);
        if (moved) m.Prepare(kRate, 128);
        m.SwitchOn(false);
        return Render(m, Sine(1000.0f, 0.1f, 9600, kRate));
    };
    const auto fresh = play(false), moved = play(true);
    for (std::size_t n = 0; n < fresh.size(); ++n)
        ASSERT_NEAR(fresh[n], moved[n], 1e-6f) << n;
}

} // namespace
