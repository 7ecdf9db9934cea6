/*
 * Checks four equalisers by rendering an impulse through each and comparing the spectrum at chosen
 * frequencies with a formula worked out in the test. For the shelf, parametric and graphic types
 * the formula is an analog transfer function evaluated at the frequency the bilinear transform
 * maps to; CustomEQ is compared with its digital one-pole sections directly. Parameters are
 * normally set before SwitchOn, so that the impulse meets settled coefficients. The other tests
 * cover gain glides, deferred parameters and the integer pixel positions used for drawing.
 */
#include "../support/Measure.h"
#include "dsp/base/GainTable.h"
#include "dsp/filters/CustomEQ.h"
#include "dsp/filters/EQ_Graphic.h"
#include "dsp/filters/EQ_Param.h"
#include "dsp/filters/EQ_Shelf.h"

#include <gtest/gtest.h>

#include <complex>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr double kPi = std::numbers::pi;
using Complex = std::complex<double>;

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failed Initialize
// therefore skips Prepare.
template <class E>
void Start(E& e, float rate) {
    ASSERT_TRUE(e.Initialize());
    e.Prepare(rate, 128);
}

// The analog frequency that the bilinear transform without pre-warping (constant 2 fs) maps onto `hz`.
double AnalogOmega(double hz, double rate) {
    return BilinearOmega(hz, rate, 2.0 * rate);
}

// Takes an amplitude ratio, not a power: 10 gives 20 dB. The argument must be above zero, as zero
// gives minus infinity.
double Db(double x) {
    return 20.0 * std::log10(x);
}

// The analog peaking section: (s^2 + 2 G l s + w0^2) / (s^2 + 2 l s + w0^2).
double PeakingMagnitude(double omega, double hz, double gain, double ratio) {
    // The edges lie a factor `ratio` either side of the centre, so w1 * w2 is the centre squared
    // and the gain there is exactly `gain`.
    const double w1 = 2 * kPi * hz / ratio, w2 = 2 * kPi * hz * ratio;
    // Dividing by sqrt(gain) makes a cut the exact inverse of the boost of the same size, and puts
    // the gain at both edges at sqrt(gain), half the decibels.
    const double l = (w2 - w1) / (2 * std::sqrt(gain));
    const Complex s(0.0, omega);
    return std::abs((s * s + 2 * gain * l * s + w1 * w2) / (s * s + 2 * l * s + w1 * w2));
}

} // namespace

TEST(EQ_Shelf, ResponseFollowsTheBilinearShelvesAndFlatIsUnity) {
    struct Case {
        float f1, g1, f2, g2, volume;
    };
    const float rate = 48000.0f;
    // Gains map as 40 x - 20 dB: the first case has +16 dB low, -12 dB high and 0 dB volume. In
    // the last, all gains are 1, so each zero cancels its pole.
    for (const Case c : {Case{0.3f, 0.9f, 0.6f, 0.2f, 0.5f}, Case{0.7f, 0.1f, 0.2f, 0.85f, 0.7f},
                         Case{0.5f, 0.5f, 0.5f, 0.5f, 0.5f}}) {
        EQ_Shelf eq;
        Start(eq, rate);
        eq.setVolume(c.volume);
        eq.setFreq_1(c.f1);
        eq.setFreq_2(c.f2);
        eq.setGain_1(c.g1);
        eq.setGain_2(c.g2);
        eq.SwitchOn(false);
        const auto h = Render(eq, Impulse(16384));

        const double f1 = EQ_Shelf::Frequency1(c.f1), f2 = EQ_Shelf::Frequency2(c.f2);
        const double g1 = DbGain(40 * c.g1 - 20), g2 = DbGain(40 * c.g2 - 20), volume = DbGain(40 * c.volume - 20);
        // Each zero and pole sit symmetrically about the corner on a logarithmic scale. With z1 /
        // p1 = g1 and z2 / p2 = 1 / g2, the expected gain is volume * g1 at DC and volume * g2 far
        // above both corners.
        const double z1 = -2 * kPi * f1 * std::sqrt(g1), p1 = -2 * kPi * f1 / std::sqrt(g1);
        const double z2 = -2 * kPi * f2 / std::sqrt(g2), p2 = -2 * kPi * f2 * std::sqrt(g2);
        for (double hz : {30.0, 120.0, 500.0, 1500.0, 5000.0, 15000.0}) {
            const Complex s(0.0, AnalogOmega(hz, rate));
            const double expected = volume * g2 * std::abs((s - z1) * (s - z2) / ((s - p1) * (s - p2)));
            EXPECT_NEAR(Db(MagnitudeAt(h, hz, rate)), Db(expected), 0.05) << hz << " Hz";
        }
    }
}

TEST(EQ_Shelf, FlatSettingPassesTheSignalAndDrawsTheMiddleLine) {
    EQ_Shelf eq;
    Start(eq, 44100.0f);
    // The frequencies are left unset, since at unity gain a shelf's pole and zero coincide
    // wherever its corner is.
    for (auto set : {&EQ_Shelf::setVolume, &EQ_Shelf::setGain_1, &EQ_Shelf::setGain_2})
        (eq.*set)(0.5f);
    eq.SwitchOn(false);
    const auto x = Sine(440.0, 0.5f, 2048, 44100.0);
    const auto y = Render(eq, x);
    for (std::size_t n = 0; n < x.size(); ++n)
        ASSERT_NEAR(y[n], x[n], 1e-5f);
    int rows[64];
    eq.ComputeResponse(rows, 64, 101, true);
    for (int r : rows)
        EXPECT_EQ(r, 50);
    EXPECT_FALSE(eq.CoefficientsValid());
}

TEST(EQ_Shelf, GainChangeJumpsWhileOffAndGlidesWhileOn) {
    EQ_Shelf eq;
    Start(eq, 48000.0f);
    eq.setVolume(0.5f);
    eq.setVolume(1.0f); // off: +20 dB at once
    eq.SwitchOn(false);
    const auto y = Render(eq, std::vector<float>(256, 0.1f));
    EXPECT_NEAR(y[0], 1.0f, 1e-3f);
    eq.setVolume(0.5f); // on: over 20 ms
    // 20 ms is 960 frames here. Frame 400 must still be clearly above the final 0.1, which rules
    // out a jump, while the 1920 frames leave as long again for the glide to settle.
    const auto z = Render(eq, std::vector<float>(1920, 0.1f));
    EXPECT_GT(z[400], 0.15f);
    EXPECT_NEAR(z.back(), 0.1f, 1e-4f);
}

TEST(EQ_Param, BandsFollowTheAnalogPeakingSections) {
    const float rate = 48000.0f;
    EQ_Param eq;
    Start(eq, rate);
    eq.setVolume(0.5f);
    eq.setFreq_1(0.3f);
    eq.setGain_1(0.85f);
    eq.setBandwidth_1(0.4f);
    eq.setFreq_2(0.75f);
    eq.setGain_2(0.2f);
    eq.setBandwidth_2(0.9f);
    eq.SwitchOn(false);
    const auto h = Render(eq, Impulse(32768));

    const double f1 = EQ_Param::Frequency(0.3f), f2 = EQ_Param::Frequency(0.75f);
    // The settings give +14 dB and -12 dB; the bandwidths become edge ratios of 2.46 dB, about
    // 1.33, and 5.41 dB, about 1.86.
    const double G1 = DbGain(40 * 0.85f - 20), G2 = DbGain(40 * 0.2f - 20);
    const double c1 = DbGain(5.9f * 0.4f + 0.1f), c2 = DbGain(5.9f * 0.9f + 0.1f);
    // K = pi f / fs stands in for tan: the band centre lands where the bilinear map puts f.
    const double centre1 = rate / kPi * std::atan(kPi * f1 / rate);
    for (double hz : {40.0, centre1, 300.0, 1000.0, 3000.0, 12000.0}) {
        const double omega = AnalogOmega(hz, rate);
        const double expected = PeakingMagnitude(omega, f1, G1, c1) * PeakingMagnitude(omega, f2, G2, c2);
        EXPECT_NEAR(Db(MagnitudeAt(h, hz, rate, 1)), Db(expected), 0.05) << hz << " Hz";
    }
    EXPECT_NEAR(Db(MagnitudeAt(h, centre1, rate, 1)), Db(G1), 0.1);
}

TEST(EQ_Param, CentresBelowTheFloorOfHighRatesAreRaised) {
    // A band set to 20 Hz sounds like one set to the floor itself: 25 Hz above 96 kHz, 50 Hz above 192 kHz.
    struct Case {
        float rate;
        double floorHz;
    };
    // Gain 2 at 0.5 is 0 dB, which takes the second band out of the comparison. The impulse
    // response lasts one second whatever the rate, so the low bands have equal time to ring out.
    auto response = [](float rate, float frequency) {
        EQ_Param eq;
        Start(eq, rate);
        eq.setVolume(0.5f);
        eq.setFreq_1(frequency);
        eq.setGain_1(1.0f);
        eq.setBandwidth_1(1.0f);
        eq.setGain_2(0.5f);
        eq.SwitchOn(false);
        return Render(eq, Impulse(static_cast<int>(rate)));
    };
    // Inverts the frequency parameter's scale, which is linear in notes from 20 Hz: 20 Hz gives
    // about 0, 25 Hz about 0.032 and 50 Hz about 0.133.
    auto parameterFor = [](double hz) {
        return static_cast<float>((69.0 + 12.0 * std::log2(hz / 440.0) - 15.4868) / 119.5894);
    };
    for (const Case c : {Case{192000.0f, 25.0}, Case{384000.0f, 50.0}}) {
        const auto lowest = response(c.rate, 0.0f), atFloor = response(c.rate, parameterFor(c.floorHz));
        const auto unraised = response(c.rate, parameterFor(20.0));
        for (double hz : {10.0, c.floorHz, 100.0}) {
            EXPECT_NEAR(Db(MagnitudeAt(lowest, hz, c.rate)), Db(MagnitudeAt(atFloor, hz, c.rate)), 0.05) << hz;
            EXPECT_NEAR(Db(MagnitudeAt(unraised, hz, c.rate)), Db(MagnitudeAt(atFloor, hz, c.rate)), 0.05) << hz;
        }
    }
    // At 96 kHz 20 Hz stays 20 Hz.
    const auto at96 = response(96000.0f, 0.0f);
    const double centre = 96000.0 / kPi * std::atan(kPi * 20.0 / 96000.0);
    // The full +20 dB at 20 Hz shows that the centre was not moved: a band raised to 25 Hz would
    // give only about 17 dB here.
    EXPECT_NEAR(Db(MagnitudeAt(at96, centre, 96000.0, 1)), 20.0, 0.2);
}

TEST(EQ_Graphic, FlatAtMidBandsAndOneBandFollowsItsSection) {
    const float rate = 48000.0f;
    EQ_Graphic eq;
    Start(eq, rate);
    eq.setVolume(0.5f);
    for (int b = 0; b < EQ_Graphic::kBands; ++b)
        eq.SetBand(b, 0.5f);
    eq.SwitchOn(false);
    auto h = Render(eq, Impulse(8192));
    for (double hz : {50.0, 300.0, 2000.0, 10000.0})
        EXPECT_NEAR(MagnitudeAt(h, hz, rate), 1.0, 1e-4) << hz;

    // Band 3 to +10 dB (the default range), the others flat.
    eq.SetBand(3, 1.0f);
    // The band was changed while the equaliser was on. Switching off, resetting and switching on
    // again makes the impulse start from cleared state, so that h describes the new setting alone.
    eq.SwitchOff(false);
    eq.Reset();
    eq.SwitchOn(false);
    h = Render(eq, Impulse(32768));
    const double spacing = 60.0 / 7.0; // notes 40 .. 100
    // Half a spacing either side, about 4.29 notes or a factor of 1.28, so neighbouring bands
    // share an edge.
    const double ratio = std::exp2(spacing / 24.0);
    const double hz3 = eq.BandFrequency(3);
    EXPECT_NEAR(hz3, 440.0 * std::exp2((40.0 + 3 * spacing - 69.0) / 12.0), 0.01 * hz3);
    for (double hz : {100.0, rate / kPi * std::atan(kPi * hz3 / rate), 1000.0, 3000.0}) {
        const double expected = PeakingMagnitude(AnalogOmega(hz, rate), hz3, DbGain(10.0f), ratio);
        EXPECT_NEAR(Db(MagnitudeAt(h, hz, rate)), Db(expected), 0.05) << hz;
    }
}

TEST(EQ_Graphic, BandEdgesSitHalfASpacingAroundEachBand) {
    EQ_Graphic eq;
    Start(eq, 48000.0f);
    int edges[9];
    eq.GetBandEdges(edges, 1196, true);
    // Notes 40 .. 100 on an axis of 119.5894 notes from 20 Hz: 10 pixels per note at this width.
    const double spacing = 60.0 / 7.0;
    // Nine edges enclose eight bands. Edge 0 lies half a spacing below note 40, near pixel 202,
    // and edge 8 near pixel 888; the tolerance of one pixel covers rounding to integers.
    for (int i = 0; i <= 8; ++i)
        EXPECT_NEAR(edges[i], ((i - 0.5) * spacing + 40.0 - 15.4868) * 1196 / 119.5894, 1.0) << i;
    EXPECT_FALSE(eq.LayoutChanged());
}

TEST(CustomEQ, BranchesFollowTheirOnePoleSections) {
    const float rate = 48000.0f;
    CustomEQ eq;
    Start(eq, rate);
    eq.setParamPitch(0.4f);
    eq.setParamNotch(0.3f);
    eq.setParamTone(0.3f);
    eq.setParamLevel(0.6f);
    eq.SwitchOn(false);
    const auto h = Render(eq, Impulse(16384));

    // Pitch 0.4 gives note 68, and the corners lie 15 notes either side: note 53, about 175 Hz,
    // for the low branch and note 83, about 988 Hz, for the high one.
    const double centre = 70.0 * 0.4 + 40.0;
    const double cLow = 6.283 / rate * NoteHz(static_cast<float>(centre - 15.0));
    const double cHigh = 6.283 / rate * NoteHz(static_cast<float>(centre + 15.0));
    const double g = DbGain(40 * 0.6f - 20);
    // Tone divides the level between the branches: 0.3 gives 1.4 g low and 0.6 g high, and 0.5
    // would give g to both.
    const double gLow = 2 * 0.7 * g, gHigh = 2 * 0.3 * g;
    for (double hz : {50.0, 200.0, 600.0, 2000.0, 8000.0}) {
        const Complex zInverse = std::polar(1.0, -2 * kPi * hz / rate);
        const Complex low = gLow * cLow / (1.0 - (1.0 - cLow) * zInverse);
        const Complex high = gHigh * (1.0 - zInverse) / (1.0 - (1.0 - cHigh) * zInverse);
        // The branches are added as complex numbers before the magnitude is taken, because their
        // phases differ and partly cancel between the corners.
        EXPECT_NEAR(MagnitudeAt(h, hz, rate), std::abs(low + high), 1e-3 * std::abs(low + high)) << hz;
    }
}

TEST(CustomEQ, ToneAndLevelWaitForTheNextSwitchOn) {
    CustomEQ eq;
    Start(eq, 48000.0f);
    eq.SwitchOn(false);
    eq.SwitchOff(true);
    eq.setParamLevel(1.0f); // fading out: kept for later
    const auto fade = Render(eq, std::vector<float>(4800, 0.1f));
    EXPECT_LT(fade.back(), 0.11f);
    eq.SwitchOn(false);
    // A constant input isolates the low branch, as the high one has no gain at DC; one second lets
    // the low-pass settle. The result of 1.0 is 0.1 times 10, the level stored during the fade.
    const auto y = Render(eq, std::vector<float>(48000, 0.1f));
    // +20 dB on the low branch at DC.
    EXPECT_NEAR(y.back(), 1.0f, 0.01f);
}
