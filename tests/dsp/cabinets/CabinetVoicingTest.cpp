// The generated cabinets, measured as a guitarist would hear them: the filter cabinet's and the convolution
// responses' spectra at 48 kHz against the voicing of real cabinets, and the electrical responses.

#include "../support/Measure.h"
#include "dsp/cabinets/CabinetModel.h"
#include "dsp/cabinets/CabinetSetups.h"
#include "dsp/cabinets/TavCabinet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <set>
#include <span>
#include <string>

namespace MV::DSP::Test {
namespace {

using namespace Cabinets;

constexpr double kRate = 48000.0;
// 4096 frames at 48 kHz last about 85 ms, or some two and a half periods of 30 Hz, the lowest
// frequency the spectra below look at.
constexpr int kFrames = 4096;

// The filter cabinet's impulse response with one slot at 0 dB (the three frames of its pipeline removed).
std::vector<float> FilterResponse(int cabinet, int microphone, int position) {
    TavCabinet c;
    EXPECT_TRUE(c.Initialize());
    c.Prepare(static_cast<float>(kRate), 128);
    c.SetSlotOn(0, true);
    c.SetSlotCabinet(0, cabinet);
    c.SetSlotMicrophone(0, microphone);
    c.SetSlotMicPosition(0, position);
    c.SetSlotVolume(0, 0.5f);
    c.SetMasterVolume(0.7f); // 0 dB
    c.SwitchOn(false);
    // Three extra frames are rendered so that exactly kFrames remain once the pipeline delay is
    // cut off, the same length as the convolution form.
    auto out = Render(c, Impulse(kFrames + 3));
    out.erase(out.begin(), out.begin() + 3);
    // The slot's gain is twice the panned share: at the centre each side carries half of 2c.
    return out;
}

std::vector<float> ConvolutionResponse(int cabinet, int microphone, int position) {
    std::vector<float> h(kFrames);
    RenderResponse(Entry(cabinet, microphone, position), kRate, h.data(), kFrames);
    return h;
}

// Level at a single frequency. The floor of 1e-12 turns a zero magnitude into -240 dB instead of
// minus infinity, so comparisons stay finite.
double Db(const std::vector<float>& h, double hz) {
    return 20.0 * std::log10(std::max(MagnitudeAt(h, hz, kRate), 1e-12));
}

// Level on a grid of 16 points per octave.
struct Spectrum {
    // Parallel arrays: magnitude[i] is the linear level at hz[i], and hz rises strictly. The band
    // queries below rely on both being filled together.
    std::vector<double> hz, magnitude;
    explicit Spectrum(const std::vector<float>& h) {
        // Each step multiplies by about 1.044, which gives 145 points from 30 Hz to just under 16
        // kHz. A narrow band therefore holds few of them: 380 to 450 Hz has four.
        for (double f = 30.0; f < 16000.0; f *= std::exp2(1.0 / 16.0)) {
            hz.push_back(f);
            // A rotating phasor rather than a sine per sample: the same sum, many spectra per test.
            const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi * f / kRate);
            // The sum is the discrete Fourier transform at one frequency. Double precision keeps
            // the rounding of up to 4096 successive multiplications of the phasor negligible.
            std::complex<double> phasor = 1.0, sum = 0.0;
            for (float v : h) {
                sum += static_cast<double>(v) * phasor;
                phasor *= w;
            }
            magnitude.push_back(std::abs(sum));
        }
    }
    // Frequency of the highest grid point in the band, limits included. It need not be a true
    // peak: a response that only falls from 40 Hz returns the first point above 40, which the
    // resonance limits of the tests then reject. On a tie the lower frequency wins, and a band
    // without points returns lo.
    double PeakHz(double lo, double hi) const {
        double best = lo, level = -1.0;
        for (std::size_t i = 0; i < hz.size(); ++i)
            if (hz[i] >= lo && hz[i] <= hi && magnitude[i] > level) level = magnitude[i], best = hz[i];
        return best;
    }
    double MaxDb(double lo, double hi) const {
        // Starting at 1e-12 makes a band that is silent or holds no grid points read -240 dB.
        double level = 1e-12;
        for (std::size_t i = 0; i < hz.size(); ++i)
            if (hz[i] >= lo && hz[i] <= hi) level = std::max(level, magnitude[i]);
        return 20.0 * std::log10(level);
    }
    // Averages power, not decibels, over points spaced evenly in pitch, so each octave weighs the
    // same. Magnitudes 1 and 0.1 average to 0.505 in power, about -3 dB, where a mean of the two
    // decibel values would say -10.
    double MeanDb(double lo, double hi) const {
        double sum = 0.0;
        int n = 0;
        for (std::size_t i = 0; i < hz.size(); ++i)
            if (hz[i] >= lo && hz[i] <= hi) sum += magnitude[i] * magnitude[i], ++n;
        // The divisor of at least 1 covers an empty band, and 1e-24 in power is the same -240 dB
        // floor as 1e-12 in amplitude.
        return 10.0 * std::log10(std::max(sum / std::max(n, 1), 1e-24));
    }
    double Loudness() const { return LoudnessDb(hz, magnitude); }
};

// Indexes the row table directly, so the caller must pass a valid row.
bool IsGuitar(int cabinet) {
    return kCabinetRows[cabinet].kind == Kind::Guitar;
}

// Every guitar cabinet, microphone and position, in both forms.
TEST(CabinetVoicing, GuitarCabinetsHaveResonancePresenceAndFallBy10kHz) {
    // Several combinations can map to the same entry index. The set lets each entry through once,
    // since rendering and analysing a duplicate would only cost time.
    std::set<int> seen;
    for (int cabinet = 0; cabinet < kCabinetCount; ++cabinet) {
        if (!IsGuitar(cabinet)) continue;
        for (int microphone = 0; microphone < kMicrophoneCount; ++microphone) {
            for (int position = 0; position < kPositionCount; ++position) {
                if (!seen.insert(EntryIndex(cabinet, microphone, position)).second) continue;
                const std::string what = std::string(kCabinetRows[cabinet].name) + " / " +
                                         kMicrophoneRows[microphone].name + " / " + kPositionRows[position].name;
                // Both forms have to meet the same limits, so the filter approximation cannot
                // stray from the voicing that the convolution form keeps.
                for (const auto& h : {FilterResponse(cabinet, microphone, position),
                                      ConvolutionResponse(cabinet, microphone, position)}) {
                    const Spectrum s(h);
                    // The limits at 10 kHz are relative to this mid-band mean, so an overall gain
                    // cannot make them pass or fail.
                    const double reference = s.MeanDb(200.0, 2000.0);
                    const double resonance = s.PeakHz(40.0, 250.0);
                    EXPECT_GE(resonance, 70.0) << what;
                    EXPECT_LE(resonance, 130.0) << what;
                    // A peak position alone would also be found in a flat low end. Asking for 6 dB
                    // over the region below the resonance proves that there is a real hump.
                    EXPECT_GT(s.MaxDb(40.0, 250.0), s.MeanDb(30.0, 45.0) + 6.0) << what << ": no low resonance";
                    EXPECT_LE(Db(h, 10000.0), reference - 10.0) << what << ": too bright at 10 kHz";
                    // Positions 0 and 1 are the centre and the cap edge. Off axis, at a distance
                    // and in the room the top is softer, so the presence limits do not apply
                    // there.
                    if (position <= 1) { // close microphones: the cone's presence peak
                        EXPECT_GT(s.MaxDb(2000.0, 4000.0), s.MeanDb(600.0, 1200.0) + 2.0) << what << ": no presence";
                        // The presence peak must also stand clear of the band above it, which
                        // tells a peak from a treble that simply keeps rising.
                        EXPECT_GT(s.MaxDb(2000.0, 4000.0), s.MaxDb(7000.0, 9000.0) + 6.0) << what;
                    }
                }
            }
        }
    }
}

// Cone break-up: above 1 kHz the response is irregular, peaks and dips a few decibels deep within an octave.
TEST(CabinetVoicing, BreakUpIsIrregularAbove1kHz) {
    for (int cabinet = 0; cabinet < kCabinetCount; ++cabinet) {
        if (!IsGuitar(cabinet)) continue;
        const Spectrum s(ConvolutionResponse(cabinet, 0, 0));
        int turns = 0;
        // Both neighbours of a point are read, so the first and last grid points are left out. The
        // limits of 1 and 6 kHz leave about 41 points to examine.
        for (std::size_t i = 1; i + 1 < s.hz.size(); ++i) {
            if (s.hz[i] < 1000.0 || s.hz[i] > 6000.0) continue;
            const bool peak = s.magnitude[i] > s.magnitude[i - 1] && s.magnitude[i] > s.magnitude[i + 1];
            const bool dip = s.magnitude[i] < s.magnitude[i - 1] && s.magnitude[i] < s.magnitude[i + 1];
            // A peak or a dip each count as one turn. The comparisons are strict, so a plateau
            // counts as none.
            turns += peak || dip;
        }
        // A smooth curve with a single presence hump has one turn; four need at least two peaks
        // and two dips in alternation.
        EXPECT_GE(turns, 4) << kCabinetRows[cabinet].name;
    }
}

TEST(CabinetVoicing, AllCabinetsAreEquallyLoud) {
    // The sentinels lie far outside real levels, so the first measured response replaces both.
    double quietest = 1e9, loudest = -1e9;
    std::set<int> seen;
    for (int cabinet = 0; cabinet < kCabinetCount; ++cabinet)
        for (int microphone = 0; microphone < kMicrophoneCount; ++microphone)
            for (int position = 0; position < kPositionCount; ++position) {
                if (!seen.insert(EntryIndex(cabinet, microphone, position)).second) continue;
                // Filter and convolution forms share one pair of extremes, so switching between
                // the forms is held to the same spread as switching cabinets.
                for (const auto& h : {FilterResponse(cabinet, microphone, position),
                                      ConvolutionResponse(cabinet, microphone, position)}) {
                    const double l = Spectrum(h).Loudness();
                    quietest = std::min(quietest, l);
                    loudest = std::max(loudest, l);
                }
            }
    EXPECT_LE(loudest - quietest, 3.0);
    // The spread alone would accept a set that is uniformly too loud. With the midpoint within 1.5
    // dB of zero and a spread of at most 3 dB, every response lies within 3 dB of zero.
    EXPECT_NEAR(0.5 * (loudest + quietest), 0.0, 1.5);
}

// Each kind of difference a player listens for, as the level difference of two set-ups over a band.
TEST(CabinetVoicing, CabinetsMicrophonesAndPositionsSoundDifferent) {
    // A is the set-up expected to be stronger in the band. A text that calls something darker or
    // weaker therefore names B: the ribbon, microphone 4, is on the B side of its treble row and
    // on the A side of its bass row.
    struct Case {
        const char* what;
        int cabinetA, microphoneA, positionA;
        int cabinetB, microphoneB, positionB;
        double lo, hi;    // band, Hz
        double atLeastDb; // A minus B
    };
    // The numbers are table indices, so reordering the cabinet, microphone or position rows
    // changes what is compared here. The first row asks that cabinet 11 exceed cabinet 5 by 3 dB
    // on average from 50 to 70 Hz, with the same microphone and position.
    const Case cases[] = {
        {"a closed 4x12 has more low end than an open 2x12", 11, 0, 0, 5, 0, 0, 50, 70, 3.0},
        {"a closed 4x12 thumps in the low mids", 11, 0, 0, 2, 0, 0, 150, 250, 1.5},
        {"a bass cabinet reaches an octave lower", 17, 0, 0, 11, 0, 0, 35, 50, 6.0},
        {"the condenser hears more top than the large dynamic", 12, 2, 0, 12, 1, 0, 5000, 7000, 3.0},
        {"the ribbon is darker than the dynamic", 12, 0, 0, 12, 4, 0, 4000, 6000, 6.0},
        {"the ribbon close up has more bass", 12, 4, 0, 12, 0, 0, 40, 80, 3.0},
        {"on axis is brighter than off axis", 12, 0, 0, 12, 0, 2, 5000, 7000, 4.0},
        {"the cap edge is darker than the centre", 12, 0, 0, 12, 0, 1, 5000, 7000, 1.0},
        {"a distant microphone hears the floor", 12, 0, 0, 12, 0, 3, 380, 450, 3.0},
        {"the room is darker than the distant microphone", 12, 0, 3, 12, 0, 4, 3000, 5000, 4.0},
        {"the direct box is flat and bright", 27, 0, 0, 12, 0, 0, 8000, 12000, 15.0},
        {"the horn rotor has no bass", 11, 0, 0, 23, 0, 0, 80, 200, 20.0},
        {"the drum rotor has no treble", 11, 0, 0, 25, 0, 0, 2000, 4000, 20.0},
    };
    for (const Case& c : cases) {
        const Spectrum a(ConvolutionResponse(c.cabinetA, c.microphoneA, c.positionA));
        const Spectrum b(ConvolutionResponse(c.cabinetB, c.microphoneB, c.positionB));
        // The spectra are compared without levelling them first. That is meaningful because the
        // loudness test holds the set-ups to nearly equal levels; otherwise a louder cabinet would
        // win every band.
        EXPECT_GE(a.MeanDb(c.lo, c.hi) - b.MeanDb(c.lo, c.hi), c.atLeastDb) << c.what;
    }
    // A single open 12-inch speaker resonates higher than four in a closed box.
    EXPECT_GT(Spectrum(ConvolutionResponse(0, 0, 0)).PeakHz(40, 250),
              Spectrum(ConvolutionResponse(11, 0, 0)).PeakHz(40, 250) + 8.0);
}

// No energy before the response starts: the energy of a minimum-phase response builds up at least as fast as that
// of any response with the same spectrum, here its own time reverse.
TEST(CabinetVoicing, ResponsesAreMinimumPhaseAndRepeatable) {
    for (int cabinet : {0, 5, 11, 16, 17, 23, 25, 27}) {
        const auto h = ConvolutionResponse(cabinet, 0, 0);
        // Exact equality of all samples: rendering the same entry twice must not depend on
        // leftover state or on a random sequence that moves on between calls.
        EXPECT_EQ(h, ConvolutionResponse(cabinet, 0, 0));
        double total = 0.0, early = 0.0;
        for (float v : h)
            total += static_cast<double>(v) * v;
        // Running energies from the front and from the back. For the response {1, 0.5} they are 1
        // and 1.25 against 0.25 and 1.25, so the difference never goes below zero; for {0.5, 1} it
        // starts at -0.75 and the check fails.
        double forward = 0.0, reverse = 0.0, worst = 0.0;
        for (std::size_t t = 0; t < h.size(); ++t) {
            forward += static_cast<double>(h[t]) * h[t];
            reverse += static_cast<double>(h[h.size() - 1 - t]) * h[h.size() - 1 - t];
            worst = std::min(worst, forward - reverse);
            // Five milliseconds are 240 frames, so early ends as the energy of samples 0 to 239.
            if (t < static_cast<std::size_t>(0.005 * kRate)) early = forward;
        }
        // At the last sample both sums equal the total, and rounding may leave a tiny negative
        // difference there. The tolerance scales with the total energy so that it holds at any
        // level.
        EXPECT_GE(worst, -1e-6 * total) << kCabinetRows[cabinet].name;
        EXPECT_GT(early, 0.8 * total) << kCabinetRows[cabinet].name << ": slow to build up";
        // The lambda compares absolute values but returns the signed sample, hence the second fabs
        // below.
        const float peak =
            *std::max_element(h.begin(), h.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        // The last sample lies 80 dB under the peak, so cutting the response off at its end makes
        // no audible step.
        EXPECT_LT(std::fabs(h.back()), 1e-4f * std::fabs(peak)) << "the tail ends in silence";
    }
}

TEST(CabinetVoicing, SetupsPointAtRealCabinetsAndMicrophones) {
    for (const CabinetSetup& s : kCabinetSetups) {
        EXPECT_TRUE(s.microphoneCount == 6 || s.microphoneCount == 7) << s.name;
        EXPECT_TRUE(IsGuitar(s.cabinet)) << s.name;
        // Only the first microphoneCount entries are checked; a set-up of six leaves later slots
        // out of use.
        for (int i = 0; i < s.microphoneCount; ++i) {
            EXPECT_GE(s.microphones[i].microphone, 0);
            EXPECT_LT(s.microphones[i].microphone, kMicrophoneCount);
            EXPECT_GE(s.microphones[i].position, 0);
            EXPECT_LT(s.microphones[i].position, kPositionCount);
        }
    }
    EXPECT_STREQ(FindCabinetSetup(8).name, "MODERN 4X12 SM57");
    EXPECT_STREQ(FindCabinetSetup(42).name, "AMERICAN 2X12");
    // An unknown number yields record 0 rather than a failure, which is why the amplifier test
    // below compares the number it gets back.
    EXPECT_EQ(FindMatchedCabinet(-1).number, 0);
    // The length follows the sample rate, so a response lasts about 42.7 ms at each: 2048 * 44100
    // / 48000 is 1881.6, which becomes 1882 whole frames.
    EXPECT_EQ(ResponseFrames(96000.0f), 4096);
    EXPECT_EQ(ResponseFrames(48000.0f), 2048);
    EXPECT_EQ(ResponseFrames(44100.0f), 1882);
}

// The response a matched cabinet's microphone plays at 48 kHz, without the cabinet's gain.
std::vector<float> MatchedResponse(const MatchedCabinetRecord& r, MicrophonePlacement placement) {
    // At 48 kHz this is 2048 frames, half the length used for the entries above. Spectrum takes
    // any length, so the same measurements apply.
    std::vector<float> h(static_cast<std::size_t>(ResponseFrames(static_cast<float>(kRate))));
    RenderPlacement(r.cabinet, placement, static_cast<float>(kRate), h.data(), static_cast<int>(h.size()));
    return h;
}

// The number each amplifier asks for, and the box it must find there.
TEST(MatchedCabinets, EveryAmplifierFindsACabinetBuiltForIt) {
    struct Case {
        const char* amplifier;
        int number;
        Kind kind;
        Back back;
        int speakers;
        float inches;
    };
    using enum Kind;
    using enum Back;
    const Case cases[] = {
        {"Brandwerk", 1, Guitar, Closed, 4, 12},   {"Bass Pro", 11, Bass, Closed, 8, 10},
        {"Hot Plex", 12, Guitar, Closed, 4, 12},   {"Ultrasonic", 13, Guitar, Closed, 4, 12},
        {"Zodivezar", 14, Guitar, Closed, 4, 12},  {"Lead 800", 15, Guitar, Closed, 4, 12},
        {"Plex", 16, Guitar, Closed, 4, 12},       {"Citrus", 17, Guitar, Closed, 4, 12},
        {"High White", 18, Guitar, Closed, 4, 12}, {"Tweed Delight", 19, Guitar, Open, 1, 12},
        {"AC Box", 20, Guitar, Open, 2, 12},       {"Twang Reverb", 21, Guitar, Open, 2, 12},
        {"Tweedman", 22, Guitar, Open, 4, 10},     {"Jazz Amp", 23, Guitar, Open, 2, 12},
        {"Jump", 24, Guitar, Closed, 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplifier);
        const MatchedCabinetRecord& r = FindMatchedCabinet(c.number);
        // Without this check a missing record could go unnoticed, because the record returned in
        // its place may describe a similar box.
        EXPECT_EQ(r.number, c.number) << "fell back to another record";
        const CabinetRow& row = kCabinetRows[r.cabinet];
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(row.back, c.back);
        EXPECT_EQ(row.speakers, c.speakers);
        EXPECT_EQ(row.speakerInches, c.inches);
    }
    // The selector's whole range exists, each number once, each with an electrical response for the amplifiers.
    ASSERT_EQ(kMatchedCabinetCount, 25);
    std::set<std::string> names;
    for (int n = 0; n < kMatchedCabinetCount; ++n) {
        // Number and index must agree, because the tests below take a record's name straight from
        // its position in the table.
        EXPECT_EQ(kMatchedCabinets[n].number, n);
        EXPECT_TRUE(names.insert(kMatchedCabinets[n].name).second) << kMatchedCabinets[n].name;
        EXPECT_GE(kMatchedCabinets[n].cabinet, 0);
        // kNoCabinet is excluded because its electrical response is all zeros, which would leave
        // an amplifier without a load to follow.
        EXPECT_LT(kMatchedCabinets[n].cabinet, kNoCabinet);
        EXPECT_LE(std::fabs(kMatchedCabinets[n].gainDb), 12.0f) << "within the reach of the volume knob";
    }
}

TEST(MatchedCabinets, BothMicrophonesOfEveryRecordKeepTheVoicing) {
    for (const MatchedCabinetRecord& r : std::span(kMatchedCabinets, kMatchedCabinetCount)) {
        // Each microphone is checked alone, since the crossfader can be turned fully to either
        // one.
        for (MicrophonePlacement placement : {r.microphoneA, r.microphoneB}) {
            SCOPED_TRACE(std::string(r.name) + " / " + kMicrophoneRows[placement.microphone].name + " / " +
                         kPositionRows[placement.position].name);
            const Spectrum s(MatchedResponse(r, placement));
            const bool guitar = IsGuitar(r.cabinet);
            const double resonance = s.PeakHz(40.0, 250.0);
            // Bass boxes resonate lower, so their window runs from 35 to 100 Hz instead of 70 to
            // 130.
            EXPECT_GE(resonance, guitar ? 70.0 : 35.0);
            EXPECT_LE(resonance, guitar ? 130.0 : 100.0);
            // The highest point near 10 kHz is used here rather than the level at exactly 10 kHz,
            // so a narrow dip at that frequency cannot hide a bright top.
            EXPECT_LE(s.MaxDb(9500.0, 10500.0), s.MeanDb(200.0, 2000.0) - 10.0) << "too bright at 10 kHz";
            if (guitar && placement.position <= 1) {
                EXPECT_GT(s.MaxDb(2000.0, 4000.0), s.MeanDb(600.0, 1200.0) + 2.0) << "no presence";
            }
            // Measured before the record's own gain, which is a separate offset in decibels.
            EXPECT_NEAR(s.Loudness(), 0.0, 1.5);
        }
    }
}

// What an amplifier plays through its cabinet at the crossfader's default: both microphones at half, without the
// record's gain.
std::vector<float> PlayedResponse(const MatchedCabinetRecord& r) {
    auto a = MatchedResponse(r, r.microphoneA);
    const auto b = MatchedResponse(r, r.microphoneB);
    // The samples are added, not the spectra, so the two microphones reinforce or cancel each
    // other as they do in playback. Both responses have the same length, and the sum overwrites a.
    for (std::size_t k = 0; k < a.size(); ++k)
        a[k] = 0.5f * (a[k] + b[k]);
    return a;
}

// Sixth-octave band levels from `lo` up to `hi`, in dB.
std::vector<double> SixthOctaveBands(const Spectrum& s, double lo, double hi) {
    std::vector<double> levels;
    // The margin of 0.1 percent keeps the last centre when repeated multiplication rounds it
    // slightly above hi. Equal limits give exactly one band.
    for (double f = lo; f <= hi * 1.001; f *= std::exp2(1.0 / 6.0))
        levels.push_back(s.MeanDb(f * std::exp2(-1.0 / 12.0), f * std::exp2(1.0 / 12.0)));
    return levels;
}

// The top of every matched cabinet falls like a close-miked cone, not a brick wall: 18 to 40 dB from the presence
// peak to 10 kHz, never steeper than a cone's break-up (about 60 dB per octave). And no two records sound alike: the
// shape of their sixth-octave spectra over 80 Hz .. 8 kHz, level removed, differs by at least 1.5 dB RMS, the
// median pair by 4 dB.
TEST(MatchedCabinets, TopFallsLikeAConeAndNoTwoRecordsSoundAlike) {
    std::vector<std::vector<double>> shapes;
    std::printf("%-22s %8s %8s %8s %8s\n", "cabinet", "fall dB", "dB/oct", "level", "nearest");
    std::vector<double> falls, slopes, levels;
    for (const MatchedCabinetRecord& r : std::span(kMatchedCabinets, kMatchedCabinetCount)) {
        const Spectrum s(PlayedResponse(r));
        // Eleven bands, from 4 kHz to about 12.7 kHz. The upper edge of the last, near 13.5 kHz,
        // still lies inside the spectrum's grid.
        const auto top = SixthOctaveBands(s, 4000.0, 12700.0);
        const double tenK = SixthOctaveBands(s, 10000.0, 10000.0)[0];
        falls.push_back(s.MaxDb(2000.0, 4000.0) - tenK);
        double steepest = 0.0;
        // Neighbouring bands are a sixth of an octave apart, so six times their difference is a
        // slope in dB per octave: a drop of 3 dB counts as 18, and the limit of 60 allows 10.
        // Starting from zero ignores rises.
        for (std::size_t k = 0; k + 1 < top.size(); ++k)
            steepest = std::max(steepest, 6.0 * (top[k] - top[k + 1]));
        slopes.push_back(steepest);
        // PlayedResponse leaves the record's gain out, so it is added here in decibels. This level
        // is only printed.
        levels.push_back(s.Loudness() + r.gainDb);
        shapes.push_back(SixthOctaveBands(s, 80.0, 8000.0));
    }
    std::vector<double> nearest(shapes.size(), 1e9), pairs;
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            // The mean difference is the level offset between two records, and removing it leaves
            // the shape. Differences of 3, 3 and 3 dB give a distance of 0, so a louder copy
            // counts as identical; 2 and -2 give 2 dB.
            double mean = 0.0, square = 0.0;
            for (std::size_t k = 0; k < shapes[a].size(); ++k)
                mean += shapes[a][k] - shapes[b][k];
            mean /= static_cast<double>(shapes[a].size());
            for (std::size_t k = 0; k < shapes[a].size(); ++k)
                square += std::pow(shapes[a][k] - shapes[b][k] - mean, 2.0);
            const double distance = std::sqrt(square / static_cast<double>(shapes[a].size()));
            pairs.push_back(distance);
            // The loops visit each pair once, so the distance has to be offered to both records.
            nearest[a] = std::min(nearest[a], distance);
            nearest[b] = std::min(nearest[b], distance);
        }
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const char* name = kMatchedCabinets[i].name;
        std::printf("%-22s %8.1f %8.1f %8.1f %8.2f\n", name, falls[i], slopes[i], levels[i], nearest[i]);
        EXPECT_GE(falls[i], 18.0) << name;
        EXPECT_LE(falls[i], 40.0) << name;
        EXPECT_LE(slopes[i], 60.0) << name;
        EXPECT_GE(nearest[i], 1.5) << name;
    }
    // Only the middle element has to be in its sorted place. With 25 records there are 300 pairs,
    // and index 150 is the upper of the two middle ones.
    std::nth_element(pairs.begin(), pairs.begin() + static_cast<long>(pairs.size() / 2), pairs.end());
    std::printf("median pair %.2f dB\n", pairs[pairs.size() / 2]);
    EXPECT_GE(pairs[pairs.size() / 2], 4.0);
}

TEST(CabinetResponses, ElectricalResponsesAreLoudspeakerImpedances) {
    const CabinetResponseRecord& first = CabinetResponse(0);
    const float expected[24] = {0,           0,         -100000,      0,         -6.0475f,   52.2875f,
                                -6.0475f,    -52.2875f, 0.001165035f, 0,         0,          -100000,
                                0,           -12.4819f, 238.8537f,    -12.4819f, -238.8537f, 0.0001200835f,
                                -1042.6166f, 0,         -3066.0891f,  0,         2.84714f,   1};
    // Walks the record as 24 consecutive floats starting at zero1.re. The expected table follows
    // that memory order, so adding or moving a field in the record means changing the table as
    // well.
    const float* got = &first.zero1.re;
    // The tolerance is relative: -100000 may be off by 0.2, while an expected zero must be matched
    // exactly.
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(got[i], expected[i], 2e-6f * std::fabs(expected[i])) << "field " << i;

    // Starts at 1 because record 0 has just been compared field by field, and stops before
    // kNoCabinet, whose zeros would break these limits.
    for (int n = 1; n < kNoCabinet; ++n) {
        const CabinetResponseRecord& r = CabinetResponse(n);
        EXPECT_EQ(r.zero1.re, 0.0f);
        EXPECT_EQ(r.zero2.re, -100000.0f);
        for (float im : {r.pole1.im, r.pole3.im}) {
            EXPECT_GE(im, 17.0f) << n;
            EXPECT_LE(im, 1920.0f) << n;
        }
        // The imaginary parts mirror each other, as they must for a conjugate pair that describes
        // a real resonance.
        EXPECT_EQ(r.pole1.im, -r.pole2.im);
        // Negative real parts make both resonances die away; a positive one would grow without
        // limit.
        EXPECT_LT(r.pole1.re, 0.0f);
        EXPECT_LT(r.pole3.re, 0.0f);
        // An imaginary part over four times the real part means a quality factor above about 2, a
        // pronounced resonance.
        EXPECT_GT(r.pole1.im, -4.0f * r.pole1.re) << n << ": lightly damped";
        EXPECT_LE(r.zero5.re, -711.0f);
        EXPECT_GE(r.zero5.re, -6975.0f);
        EXPECT_LE(r.pole5.re, -1567.0f);
        EXPECT_GE(r.pole5.re, -15210.0f);
        // The zero lies closer to the origin than the pole, so the response climbs between the two
        // frequencies.
        EXPECT_LT(r.pole5.re, r.zero5.re) << "the voice coil's impedance rises";
        EXPECT_EQ(r.outputMultiplier, n == 14 ? 3.0f : n == 16 ? 2.0f : 1.0f);
    }
    const float* none = &CabinetResponse(kNoCabinet).zero1.re;
    EXPECT_TRUE(std::all_of(none, none + 24, [](float v) { return v == 0.0f; }));
    // Addresses are compared, not contents: a number out of range returns the very record that
    // stands for no cabinet.
    EXPECT_EQ(&CabinetResponse(99), &CabinetResponse(kNoCabinet));
}

} // namespace
} // namespace MV::DSP::Test
