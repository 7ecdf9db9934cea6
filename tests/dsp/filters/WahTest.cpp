/*
 * Checks five wah-type effects against circuit models, pole positions and closed formulas, using
 * rendered impulses, sines and silence or the effects' own coefficient getters. Start brings an
 * object to the prepared state and leaves switching on to the test, so that controls can be set
 * first. For the two circuit wahs, a model gives the magnitude at one pedal position and
 * frequency, and a shared template compares it with the spectrum of the impulse response. The
 * model frequencies are warped by the bilinear map, so sampled and analog responses can be
 * compared directly.
 */
#include "../support/Measure.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/RenderControlWord.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/filters/AutoFilter.h"
#include "dsp/filters/TalkWah.h"
#include "dsp/filters/TavBaby.h"
#include "dsp/filters/WahQuillo.h"
#include "dsp/filters/WahWah.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kRate = 48000.0f;
using Complex = std::complex<double>;

// Returns void because ASSERT_TRUE leaves the function with a plain return on failure.
template <class E>
void Start(E& e, float rate = kRate) {
    ASSERT_TRUE(e.Initialize());
    e.Prepare(rate, 128);
}

// Gives the bilinear constant K for which K * tan(omega / (2 rate)) equals omega, so the analog
// and sampled responses agree exactly at that frequency. For 21536.875 rad/s at 48 kHz, K is about
// 94,400, a little under the plain 2 * rate = 96,000. Omega must stay below pi * rate: beyond it
// the tangent turns negative, and K with it.
double MatchedK(double omega, double rate) {
    return omega / std::tan(omega / (2.0 * rate));
}

// The peak of |H(f)| on the measuring grid.
double ModelPeak(const std::function<double(double)>& magnitude, double lo, double hi, int steps = 96) {
    double best = lo, bestMagnitude = -1.0;
    // The grid is geometric, 96 steps per octave or about 0.7 % each, so its relative precision is
    // the same at both ends. Starting from a magnitude of -1 lets the first point win, and on a
    // tie the lower frequency stays.
    for (double f = lo; f <= hi; f *= std::exp2(1.0 / steps))
        if (magnitude(f) > bestMagnitude) bestMagnitude = magnitude(f), best = f;
    return best;
}

// The classic circuit's three sections at the analog frequency that the bilinear map puts on `hz`.
double BabyModel(double x, double hz, double rate) {
    // All three sections share one K, matched at the first section's corner, so the other two are
    // warped slightly and the model has to include that.
    const double w0 = 21536.875, K = MatchedK(w0, rate);
    const double d = x * x;
    // r0 runs from -0.29 at pedal 0 to 9.0 at pedal 1. As h1 tends to 1 at high frequencies, the
    // first section moves from a treble gain of 0.71 to one of 10.
    const double r0 = 9.2921 * d - 0.2921, r1 = 2 * (0.11591439 - 0.048911855 * std::pow(x - 1, 4));
    const double r2 = DbGain(static_cast<float>(-15.4137 * d - 16.9186)) - 1.0, r3 = 2 * (2.9415 * d * d + 2.985186);
    // The resonance climbs from note 69.83, about 462 Hz, to note 97, about 2217 Hz, while Q falls
    // from 9.8 to 3.2. At wc itself h3 is 1, which makes the last factor r1 + r3.
    const double wc = 2 * kPi * NoteHz(static_cast<float>(27.17 * x + 69.83));
    const double Q = 1.0 / (0.21074 * x + 0.10227);
    const double m = 0.7545 * DbGain(static_cast<float>(-15.4137 * d - 6.2786));
    const Complex s(0.0, BilinearOmega(hz, rate, K));
    const Complex h1 = s / (s + w0), h2 = w0 * s / (m * s * s + w0 * s + m * w0 * w0);
    const Complex h3 = wc * s / ((s * s + wc * wc) * Q + wc * s);
    return std::abs((1.0 + r0 * h1) * (1.0 + r2 * h2) * (r1 + r3 * h3));
}

double QuilloModel(double x, double hz, double rate) {
    // Each section has its own K, because one constant can make only one frequency exact. The
    // third is matched at about 9956 Hz, so this model needs a rate above roughly 19.9 kHz.
    const double K1 = MatchedK(1304.7181, rate), K2 = MatchedK(5218.8726, rate), K3 = MatchedK(62555.793, rate);
    const double wc = 2 * kPi * NoteHz(static_cast<float>(28.59 * x * x + 68.76));
    const double Q = (((16.553 * x - 26.426) * x + 7.0731) * x - 2.3922) * x + 9.3394;
    // The two branches meet at x = 0.83, where both give 8.897, so the gain has no jump there. At
    // s2 = j wc the resonator's gain is exactly g.
    const double g = x <= 0.83 ? (5.1714 * x + 0.19084) * x + 5.1764 : 14.813285 * x - 3.3976517;
    // This corner falls as the pedal rises: far above the audio range at 0, down to about 17 kHz
    // at 1.
    const double wh = 2 * kPi * NoteHz(static_cast<float>(227.33395 - 94.85055 * x));
    const Complex s1(0.0, BilinearOmega(hz, rate, K1)), s2(0.0, BilinearOmega(hz, rate, K2)),
        s3(0.0, BilinearOmega(hz, rate, K3));
    const Complex h1 = (s1 + 2529.3953) / (s1 + 1304.7181);
    const Complex h2 = g * wc * s2 / (Q * (s2 * s2 + wc * wc) + wc * s2);
    const Complex h3 = wh * (1.0 + s3 / 62555.8) / (s3 + wh);
    return std::abs(h1 * h2 * h3);
}

// Builds a fresh wah for each pedal position and leaves the pedal at rest during the render, since
// an impulse response describes the filter only while its coefficients stand still.
template <class Wah>
void ExpectFollowsItsCircuit(double (*model)(double, double, double)) {
    double previousPeak = 0.0;
    for (double pedal : {0.0, 0.4, 0.8, 1.0}) {
        Wah wah;
        Start(wah);
        wah.setParamPedal(static_cast<float>(pedal));
        wah.SwitchOn(false);
        const auto h = Render(wah, Impulse(16384));
        auto expected = [&](double f) { return model(pedal, f, kRate); };
        const double peak = PeakFrequency(h, kRate, 200.0, 6000.0);
        // The tolerance of 0.8 % is just over one step of the model's grid.
        EXPECT_NEAR(peak / ModelPeak(expected, 200.0, 6000.0), 1.0, 0.008) << "pedal " << pedal;
        EXPECT_GT(peak, previousPeak) << "pedal " << pedal;
        previousPeak = peak;
        // Samples the curve below, at and above the resonance. The model is evaluated at the
        // measured peak, so a grid step between the two peaks does not count as a level error;
        // 0.05 dB is about 0.6 %.
        for (double hz : {150.0, peak, 3000.0})
            EXPECT_NEAR(20 * std::log10(MagnitudeAt(h, hz, kRate) / expected(hz)), 0.0, 0.05)
                << "pedal " << pedal << " at " << hz;
        // Both outputs carry the same signal.
        const std::vector<float> left = Impulse(512), right(512, 0.0f);
        float a[512], b[512];
        // The impulse enters on the left alone, so outputs that passed the channels through
        // separately would differ.
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {a, b};
        wah.Process(in, out, 512);
        EXPECT_TRUE(std::equal(a, a + 512, b));
    }
}

} // namespace

TEST(TavBaby, SweepFollowsTheCircuitSections) {
    ExpectFollowsItsCircuit<TavBaby>(BabyModel);
}

// Between glides the wah runs a loop of its own, which must give the general loop's samples bit for bit, the signs of
// its zeros included, on either vector unit, and both units the same samples. An object asked for the same pedal
// before every control step runs the general loop on every block. The programme holds silence long enough for the
// sections' states to be flushed to zeros, runs of negative zeros and of zeros of alternating signs, zeros inside a
// signal, and a signal near the smallest normal float, whose products are flushed; the channels differ, so that their
// mean is formed.
TEST(TavBaby, RestingLoopGivesTheGeneralLoopsSamples) {
    // Stays in force until the test ends, so the reference and every compared render run under the
    // same control word.
    const RenderControlWordScope controlWord;
    const auto tone = [](int n, float level) { return level * std::sin(0.0577f * static_cast<float>(n)); };
    std::vector<float> left, right;
    const auto add = [&](int frames, auto sample) {
        for (int n = 0; n < frames; ++n) {
            const auto [l, r] = sample(n);
            left.push_back(l);
            right.push_back(r);
        }
    };
    using Pair = std::pair<float, float>;
    add(14400, [&](int n) { return Pair{tone(n, 0.5f), tone(n + 3, 0.4f)}; });
    add(72000, [](int) { return Pair{0.0f, 0.0f}; });
    add(4800, [](int) { return Pair{-0.0f, -0.0f}; });
    add(9600, [&](int n) {
        // Every seventh frame is zero: the right channel always gets -0, the left gets -0 at odd n
        // (7, 21) and +0 at even n (0, 14).
        return n % 7 == 0 ? Pair{n % 2 ? -0.0f : 0.0f, -0.0f} : Pair{tone(n, 0.5f), tone(n, 0.3f)};
    });
    // The peaks are about 3.4 times the smallest normal float, 1.18e-38, so multiplying by a
    // factor under about 0.29 already leaves the normal range.
    add(9600, [&](int n) { return Pair{tone(n, 4e-38f), tone(n + 1, 4e-38f)}; });
    // Periods of two and three frames bring all four sign combinations of the two channels within
    // six frames.
    add(9600, [](int n) { return Pair{n % 2 ? -0.0f : 0.0f, n % 3 ? -0.0f : 0.0f}; });

    constexpr int kBlock = 100; // one 64-frame chunk of the resting loop and part of another
    // Both outputs' bits, frame by frame.
    const auto render = [&](VectorUnit unit, float pedal, bool general) {
        // Set before the wah is constructed, so that it is built, prepared and run under the same
        // unit.
        const VectorUnitScope scope(unit);
        TavBaby wah;
        Start(wah);
        wah.setParamPedal(pedal);
        wah.SwitchOn(false);
        std::vector<float> l(kBlock), r(kBlock);
        std::vector<std::uint32_t> bits;
        // The programme has 120000 frames, exactly 1200 blocks; with a length that is no multiple
        // of kBlock, the remainder would go unrendered.
        for (std::size_t at = 0; at + kBlock <= left.size(); at += kBlock) {
            const float* in[2] = {left.data() + at, right.data() + at};
            float* out[2] = {l.data(), r.data()};
            if (general) wah.setParamPedal(pedal);
            wah.ProcessControl();
            wah.Process(in, out, kBlock);
            // Comparing bits tells -0 from +0, which float equality treats as the same.
            for (int n = 0; n < kBlock; ++n)
                bits.insert(bits.end(), {std::bit_cast<std::uint32_t>(l[n]), std::bit_cast<std::uint32_t>(r[n])});
        }
        return bits;
    };
    for (const float pedal : {0.0f, 0.6f, 1.0f}) {
        // The baseline unit's general loop is the reference for every combination below, its own
        // repeat included.
        const auto expected = render(VectorUnit::Baseline, pedal, true);
        for (const VectorUnit unit : {VectorUnit::Baseline, DetectedVectorUnit()})
            for (const bool general : {false, true}) {
                const auto got = render(unit, pedal, general);
                // This has to hold first, because the three-iterator mismatch reads as many
                // elements from expected as got has.
                ASSERT_EQ(got.size(), expected.size());
                const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin());
                // The message is evaluated only on failure, when g points at a real element. Left
                // and right bits alternate, so half the index is the frame.
                EXPECT_TRUE(g == got.end())
                    << "pedal " << pedal << ", unit " << static_cast<int>(unit) << (general ? ", general" : ", resting")
                    << " loop: frame " << (g - got.begin()) / 2 << " has bits " << std::hex << *g << " for " << *e;
            }
    }
}

TEST(WahQuillo, SweepFollowsTheCircuitSections) {
    ExpectFollowsItsCircuit<WahQuillo>(QuilloModel);
}

TEST(WahQuillo, StaysStableBelowTheRatesItWasDrawnFor) {
    for (float rate : {16000.0f, 22050.0f}) {
        WahQuillo wah;
        Start(wah, rate);
        wah.setParamPedal(1.0f);
        wah.SwitchOn(false);
        // One second is rendered; a decaying response has all but vanished by its last sample,
        // while a pole on or outside the unit circle would keep it up.
        const auto h = Render(wah, Impulse(static_cast<int>(rate)));
        EXPECT_LT(std::fabs(h.back()), 1e-6f) << rate;
    }
}

TEST(CircuitWahs, KeepThePedalOverAChangeOfRate) {
    TavBaby baby;
    Start(baby);
    baby.setParamPedal(0.7f);
    // The sweep frequency must depend on the pedal and not on the rate, so Prepare has to restore
    // it from the kept setting. One wah goes up in rate, the other down with a smaller block.
    const double before = baby.SweepHz();
    baby.Prepare(96000.0f, 128);
    EXPECT_DOUBLE_EQ(baby.SweepHz(), before);
    WahQuillo quillo;
    Start(quillo);
    quillo.setParamPedal(0.7f);
    const double q = quillo.SweepHz();
    quillo.Prepare(44100.0f, 64);
    EXPECT_DOUBLE_EQ(quillo.SweepHz(), q);
}

TEST(WahWah, PeakSitsAtTheResonatorsPoleAndMovesLinearlyInNotes) {
    for (float pedal : {0.0f, 0.5f, 1.0f}) {
        WahWah wah;
        Start(wah);
        wah.setParamLpBpHp(0.5f); // band-pass
        wah.setParamLvlMin(0.0f);
        wah.setParamLvlMax(0.0f);
        // Equal minimum and maximum keep damping and level independent of the pedal, so that only
        // the pitch moves between the three runs.
        wah.setParamResMin(0.9f);
        wah.setParamResMax(0.9f);
        wah.setParamPitchMin(0.0f); // note 50
        wah.setParamPitchMid(0.5f); // no bend
        wah.setParamPitchMax(0.5f); // note 95
        wah.setParamPedal(pedal);
        wah.SwitchOn(false);
        const auto h = Render(wah, Impulse(16384));

        const double f = 6.283 / kRate * NoteHz(50.0f + 45.0f * pedal);
        EXPECT_NEAR(wah.FrequencyCoefficient(), f, 1e-6);
        const double q = wah.Damping();
        // Poles of the state-variable recursion: trace 2 - f q - f^2, determinant 1 - f q.
        const double angle = std::acos((2 - f * q - f * f) / (2 * std::sqrt(1 - f * q)));
        // A conjugate pole pair of radius r and angle a has trace 2 r cos a and determinant r^2,
        // which gives the arccosine above; angle * kRate / 2 pi turns radians per sample into
        // hertz.
        EXPECT_NEAR(PeakFrequency(h, kRate, 80.0, 4000.0, 192) / (angle * kRate / (2 * kPi)), 1.0, 0.01) << pedal;
    }
}

TEST(TalkWah, FormantsSitOnTheirVowelNotes) {
    TalkWah talk;
    Start(talk);
    talk.setParamSize(0.5f);
    talk.SwitchOn(false);
    struct Case {
        float mouth;
        float notes[3];
    };
    for (const Case c : {Case{0.0f, {52.5f, 79.8f, 95.6f}}, Case{1.0f / 6.0f, {64.15f, 82.8f, 96.6f}},
                         Case{1.0f, {52.5f, 96.9f, 103.4f}}}) {
        // The mouth moves while the effect is on and no block is processed before the reads, so
        // the setter itself must update notes and coefficients. Note 79.8, for example, is about
        // 821 Hz, a coefficient of 0.1075.
        talk.setParamMouth(c.mouth);
        for (int k = 0; k < TalkWah::kFormants; ++k) {
            EXPECT_NEAR(talk.FormantNote(k), c.notes[k], 1e-3f) << c.mouth << " formant " << k;
            EXPECT_NEAR(talk.FormantCoefficient(k), 6.283f / kRate * NoteHz(c.notes[k]), 1e-6f);
        }
    }
    talk.setParamLevel(0.0f);
    // The three gains correspond to 0, -7 and -12 dB.
    EXPECT_NEAR(talk.FormantGain(0), 1.0f, 1e-3f);
    EXPECT_NEAR(talk.FormantGain(1), 0.447f, 1e-3f);
    EXPECT_NEAR(talk.FormantGain(2), 0.251f, 1e-3f);
}

TEST(TalkWah, CoefficientsAreLimitedAtLowRates) {
    TalkWah talk;
    Start(talk, 8000.0f);
    talk.SwitchOn(false);
    talk.setParamMouth(1.0f); // F3 at 3209 Hz, past Nyquist
    // Unlimited, the coefficient would be 6.283 / 8000 * 3209 = 2.52.
    EXPECT_LE(talk.FormantCoefficient(2), 1.0f);
    const auto y = Render(talk, Sine(1000.0, 0.5f, 16000, 8000.0));
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return std::isfinite(v) && std::fabs(v) < 1e3f; }));
}

TEST(AutoFilter, InSilenceTheCutoffSettlesAtTheBias) {
    for (float bias : {0.0f, 0.8f}) {
        AutoFilter af;
        Start(af);
        af.setParamUpDown(true);
        af.setParamRange(0.5f);
        af.setParamPeak(0.5f);
        af.setParamBias(bias);
        af.setParamAttack(0.0f);
        af.setParamRelease(0.0f);
        af.setParamWet(1.0f);
        af.SwitchOn(false);
        (void)Render(af, std::vector<float>(96000, 0.0f));
        // Bias 0 is raised to the lower limit of 1.53, while bias 0.8 gives 4.0, inside the
        // limits.
        const double envelope = std::clamp(5.0 * bias, 1.53, 5.4);
        // The stored envelope has had this frame's release step: (1 - k_r) with k_r = 20 / fs at release 0.
        EXPECT_NEAR(af.Envelope(), envelope * (1.0 - 20.0 / kRate), 1e-4) << bias;
        // The cutoff follows the square of the envelope before its release step: with c2 =
        // 0.01028, an envelope of 4.0 gives 0.01028 * 3.5^2 = 0.126, and 1.53 gives 0.0109.
        const double c2 = 6.283 / kRate * DbGain(3.0f) * 55.6;
        EXPECT_NEAR(af.CutoffCoefficient(), c2 * (envelope - 0.5) * (envelope - 0.5), 1e-3) << bias;
    }
}

TEST(AutoFilter, LouderInputOpensTheFilterUpwardsAndClosesItDownwards) {
    for (bool up : {true, false}) {
        AutoFilter af;
        Start(af);
        af.setParamUpDown(up);
        af.setParamSens(0.5f);
        af.setParamRange(0.3f);
        af.setParamPeak(0.5f);
        af.setParamWet(1.0f);
        af.SwitchOn(false);
        (void)Render(af, std::vector<float>(9600, 0.0f));
        // Silence and tone go through the same object with the same settings, so the two cutoffs
        // differ by the input alone.
        const float quiet = af.CutoffCoefficient();
        (void)Render(af, Sine(200.0, 0.3f, 9600, kRate));
        const float loud = af.CutoffCoefficient();
        EXPECT_EQ(loud > quiet, up) << quiet << " " << loud;
    }
}

TEST(AutoFilter, ResetLeavesNoOldAudio) {
    AutoFilter af;
    Start(af);
    af.setParamUpDown(true);
    af.setParamPeak(1.0f);
    af.setParamWet(1.0f);
    af.setParamMode(0.5f);
    af.setParamRange(0.5f);
    af.SwitchOn(false);
    (void)Render(af, Sine(300.0, 0.8f, 9600, kRate));
    af.Reset();
    const auto y = Render(af, std::vector<float>(256, 0.0f));
    // No tolerance is allowed: any filter or envelope state that still fed the output would show
    // as a nonzero sample.
    for (float v : y)
        ASSERT_EQ(v, 0.0f);
}
