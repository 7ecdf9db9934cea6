#include "dsp/delays/MemoryMan.h"

#include "Render.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "tests/support/SampleDigest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

// Free delay times are 20 ms + x * 980 ms.
float TimeFor(float ms) {
    return (ms - 20.0f) / 980.0f;
}

struct Fixture {
    MemoryMan m;
    Fixture() {
        EXPECT_TRUE(m.Initialize());
        m.Prepare(kRate, 128);
        m.setParamDelayTime(TimeFor(100.0f));
        m.setParamLevel(0.5f); // 0 dB, the input low-pass wide open
        m.setParamBandwidth(1.0f);
        m.setParamBass(1.0f);
        m.setParamAcceleration(1.0f);
        m.SwitchOn(false);
        m.setParamDryWet(1.0f);
    }
};

std::vector<float> Pulse(int frames, int at, float level = 0.2f) {
    std::vector<float> x(static_cast<std::size_t>(frames), 0.0f);
    for (int i = 0; i < 48; ++i)
        x[static_cast<std::size_t>(at + i)] = level * 0.5f * (1.0f - std::cos(6.2831853f * i / 48.0f));
    return x;
}

} // namespace

// The compander follows its envelopes at 16 Hz, so a click comes back reshaped; a steady signal comes back as it
// went in. The delay is where the input and the wet output correlate best.
TEST(MemoryMan, EchoesAtTheDelayTime) {
    Fixture f;
    EXPECT_NEAR(f.m.DelaySamples(), 0.1f * kRate, 0.5f);
    std::mt19937 random(4);
    std::vector<float> x(48000);
    for (auto& v : x)
        v = std::uniform_real_distribution<float>(-0.1f, 0.1f)(random);
    const Stereo y = Render(f.m, x);
    const int d = static_cast<int>(std::lround(0.1 * kRate));
    int best = 0;
    double bestCorrelation = 0.0;
    for (int lag = d - 50; lag <= d + 50; ++lag) {
        double c = 0.0;
        for (int i = 24000; i < 48000; ++i)
            c += static_cast<double>(y.left[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i - lag)];
        if (std::fabs(c) > std::fabs(bestCorrelation)) bestCorrelation = c, best = lag;
    }
    // One frame of de-emphasis pipeline; the wide-open filters add a few more of group delay.
    EXPECT_GE(best, d);
    EXPECT_LE(best, d + 4);
}

TEST(MemoryMan, FeedbackKeepsATailThatDecays) {
    FlushDenormals flush;
    Fixture f;
    f.m.setParamFeedback(0.6f);
    std::vector<float> x(48000 * 2, 0.0f);
    for (int i = 0; i < 24000; ++i)
        x[static_cast<std::size_t>(i)] = 0.2f * std::sin(0.05f * static_cast<float>(i));
    const Stereo y = Render(f.m, x);
    // After the input stops, the repeats carry on for several delay times and fade (the expander speeds the fade
    // as the level falls).
    const float first = PeakValue(y.left, 24000 + 4800, 24000 + 9600);
    const float later = PeakValue(y.left, 24000 + 19200, 24000 + 24000);
    EXPECT_GT(first, 0.001f);
    EXPECT_GT(later, 0.0f);
    EXPECT_LT(later, first);
    EXPECT_TRUE(CleanTail(y.left));
}

TEST(MemoryMan, DryWetZeroIsTheDryInputAndResetClears) {
    Fixture f;
    f.m.setParamDryWet(0.0f);
    std::vector<float> x(4800);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    Stereo y = Render(f.m, x);
    for (std::size_t i = 2400; i < x.size(); ++i)
        ASSERT_NEAR(y.left[i], x[i], 1e-3f) << i;

    f.m.setParamDryWet(1.0f);
    f.m.setParamFeedback(0.8f);
    Render(f.m, Pulse(9600, 100));
    f.m.Reset();
    y = Render(f.m, std::vector<float>(24000, 0.0f));
    EXPECT_LT(PeakValue(y.left), 1e-6f);
}

// Without modulation, at a delay that stays put, the clock stands still and its law has nothing to follow. These
// renders pin the samples of such a clock, on both units: once settled on its first time; after the delay moved and the
// clock settled on its new time; with the phrase loud enough that the clipping follows its peaks; once every entry of
// the line has been written; and, beside them, a swept clock in either mode, and swept over a full line. Digests of the
// code before its still clock and its resting clipping took shorter paths. Built with the sanitizers, the compiler
// contracts no multiply-add in the wide unit's loop, which then gives the baseline's samples, bit for bit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kWideUnitFuses = false;
#else
constexpr bool kWideUnitFuses = true;
#endif

TEST(MemoryMan, AStillClockKeepsItsSamples) {
    struct Case {
        const char* name;
        float peakDecibels, feedback, firstMs, laterMs, intensity, laterIntensity;
        bool vibrato;
        int laps; // of the phrase: two fill the whole line
        std::uint64_t baseline, wide;
    };
    const Case cases[] = {
        {"settled on its first time", -12.0f, 0.5f, 100.0f, 100.0f, 0.0f, 0.0f, false, 1, 0x8fd142f50bddd7c5ull,
         0x2b03368ceb0a4addull},
        {"settled after a move", -12.0f, 0.7f, 260.0f, 90.0f, 0.0f, 0.0f, false, 1, 0x45f0eb1f4e5acd19ull,
         0xe5bdff547dcf9af9ull},
        {"loud", 0.0f, 0.9f, 40.0f, 40.0f, 0.0f, 0.0f, false, 1, 0x9abf795f08262d79ull, 0x4ab565615fd6393dull},
        {"chorus", -6.0f, 0.6f, 300.0f, 120.0f, 0.7f, 0.7f, false, 1, 0x1bc8fba84d793f75ull, 0x7832313e4f66c991ull},
        {"the line full", -12.0f, 0.5f, 150.0f, 150.0f, 0.0f, 0.0f, false, 2, 0xc8255e5a5cad53a1ull,
         0x444fac56914247e1ull},
        {"a sweep after a still clock", -12.0f, 0.5f, 200.0f, 200.0f, 0.0f, 0.8f, false, 1, 0xf220f0c1400c2ac5ull,
         0x4dfb7690d643e099ull},
        {"vibrato", -6.0f, 0.3f, 80.0f, 80.0f, 1.0f, 1.0f, true, 1, 0x470f878ccdb4589ull, 0x208ef4993b4e7bd5ull},
        {"swept, the line full", -6.0f, 0.6f, 150.0f, 150.0f, 0.7f, 0.7f, false, 2, 0xe9eb2e10cb30b559ull,
         0xa9befa5c030c78f1ull},
    };
    for (const VectorUnit unit : {VectorUnit::Baseline, VectorUnit::Wide}) {
        if (unit == VectorUnit::Wide && DetectedVectorUnit() != VectorUnit::Wide) continue;
        const VectorUnitScope scope(unit);
        for (const Case& c : cases) {
            const std::vector<float> phrase = MakeGuitarPhrase({.sampleRate = kRate, .peakDecibels = c.peakDecibels});
            std::vector<float> x;
            for (int lap = 0; lap < c.laps; ++lap)
                x.insert(x.end(), phrase.begin(), phrase.end());
            Fixture f;
            f.m.setParamChorusRate(0.6f);
            f.m.setParamVibratoRate(0.5f);
            f.m.setParamChorVibIntens(c.intensity);
            f.m.setParamChorVib(c.vibrato);
            f.m.setParamDryWet(0.5f);
            f.m.setParamFeedback(c.feedback);
            f.m.setParamDelayTime(TimeFor(c.firstMs));
            const std::size_t half = x.size() / 2;
            const std::vector<float> first(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(half));
            const std::vector<float> later(x.begin() + static_cast<std::ptrdiff_t>(half), x.end());
            MV::TEST::SampleDigest digest;
            const Stereo a = Render(f.m, first, 37);
            f.m.setParamDelayTime(TimeFor(c.laterMs));
            f.m.setParamChorVibIntens(c.laterIntensity);
            const Stereo b = Render(f.m, later, 64);
            for (const Stereo* y : {&a, &b}) {
                digest.Add(y->left.data(), static_cast<int>(y->left.size()));
                digest.Add(y->right.data(), static_cast<int>(y->right.size()));
            }
            const std::uint64_t expected = unit == VectorUnit::Wide && kWideUnitFuses ? c.wide : c.baseline;
            EXPECT_EQ(digest.value, expected)
                << c.name << (unit == VectorUnit::Wide ? ", wide" : ", baseline") << std::hex << ": 0x" << digest.value;
        }
    }
}

// The sound does not depend on the host's block: a block longer than a control period, or one of a few frames (in a
// still block the record side runs a few frames behind the playback side, which such a block leaves no room for), gives
// the samples of 64-frame blocks, on either unit, the clock standing still and swept.
TEST(MemoryMan, LongAndShortBlocksGiveTheSamplesOf64FrameOnes) {
    const std::vector<float> phrase = MakeGuitarPhrase({.sampleRate = kRate, .peakDecibels = -6.0f});
    constexpr int kBlocks[] = {64, 3 * 128 + 17, 3, 5};
    for (const VectorUnit unit : {VectorUnit::Baseline, VectorUnit::Wide}) {
        if (unit == VectorUnit::Wide && DetectedVectorUnit() != VectorUnit::Wide) continue;
        const VectorUnitScope scope(unit);
        for (const float intensity : {0.0f, 0.6f}) {
            Stereo y[std::size(kBlocks)];
            for (std::size_t i = 0; i < std::size(kBlocks); ++i) {
                MemoryMan m;
                ASSERT_TRUE(m.Initialize());
                m.Prepare(kRate, 512);
                m.setParamLevel(0.5f);
                m.setParamFeedback(0.7f);
                m.setParamDelayTime(TimeFor(120.0f));
                m.setParamChorVibIntens(intensity);
                m.setParamDryWet(0.5f);
                m.SwitchOn(false); // at its targets: no ramp moves, whatever the block
                y[i] = Render(m, phrase, kBlocks[i]);
            }
            for (std::size_t i = 1; i < std::size(kBlocks); ++i)
                for (std::size_t k = 0; k < phrase.size(); ++k) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(y[0].left[k]), std::bit_cast<std::uint32_t>(y[i].left[k]))
                        << k << (unit == VectorUnit::Wide ? ", wide" : ", baseline") << ", intensity " << intensity
                        << ", blocks of " << kBlocks[i];
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(y[0].right[k]), std::bit_cast<std::uint32_t>(y[i].right[k]))
                        << k;
                }
        }
    }
}

// A sweep locked to the tempo takes its phase from the song position, in either mode; a free one runs on its own, where
// the position says nothing.
TEST(MemoryMan, OnlyALockedSweepFollowsTheSongPosition) {
    const std::vector<float> phrase = MakeGuitarPhrase({.sampleRate = kRate});
    const std::vector<float> x(phrase.begin(), phrase.begin() + 24000);
    for (const bool vibrato : {false, true})
        for (const bool locked : {false, true}) {
            Stereo y[2];
            for (int i = 0; i < 2; ++i) {
                Fixture f;
                f.m.setParamSyncLfo(locked);
                f.m.setParamChorVib(vibrato);
                f.m.setParamChorVibIntens(0.8f);
                f.m.OnTempo(120.0);
                f.m.OnPosition(i == 0 ? 0.0 : 0.375, true);
                y[i] = Render(f.m, x);
            }
            EXPECT_EQ(y[0].left != y[1].left, locked) << (vibrato ? "vibrato" : "chorus");
        }
}

// The still-clock check's neighbour of a float is the library's, for every kind of value and both directions: the
// ends of the binades, the subnormals, the largest float, the zeros, the infinities and NaN.
TEST(MemoryMan, NeighbourFloatIsTheLibrarysNextAfter) {
    const float values[] = {0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            2.0f * std::numeric_limits<float>::denorm_min(),
                            std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                            std::numeric_limits<float>::min(),
                            std::nextafter(1.0f, 0.0f),
                            1.0f,
                            std::nextafter(1.0f, 2.0f),
                            4800.0f,
                            std::nextafter(std::numeric_limits<float>::max(), 0.0f),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float magnitude : values)
        for (float x : {magnitude, -magnitude})
            for (bool up : {false, true}) {
                SCOPED_TRACE(testing::Message() << x << (up ? " up" : " down"));
                const float expected = std::nextafter(x, up ? HUGE_VALF : -HUGE_VALF);
                const float got = NeighbourFloat(x, up);
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(got));
                else
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected));
            }
}

// A still block moves its sweep's phase on by the block's steps at once: the same bits as stepping it frame by frame,
// where the sums stay in one binade and where they leave it, at its floor, or round a tie by parity.
TEST(MemoryMan, SteppedSumIsTheSumOfItsSteps) {
    const auto stepped = [](double x, double step, int count) {
        for (int k = 0; k < count; ++k)
            x += step;
        return x;
    };
    const double ulpAtHalf = std::ldexp(1.0, -53); // the spacing of [0.5, 1)
    struct Case {
        double start, step;
        int count;
    };
    const Case cases[] = {
        {0.3, 2.6e-5, 128},                                 // a sweep's phase within its binade
        {-0.7, 2.6e-5, 4096},                               // negative, moving towards zero
        {-0.26, 3e-4, 128},                                 // crossing binades and zero
        {0.49999, 2.6e-5, 64},                              // into the binade above
        {0.75, 3.0 * ulpAtHalf + 0.5 * ulpAtHalf, 100},     // a tie, rounded by parity
        {0.5 + ulpAtHalf, -1.4 * ulpAtHalf, 1},             // onto the binade's floor, where the spacing halves
        {0.5 + 3.0 * ulpAtHalf, -1.4 * ulpAtHalf, 3},       // the same after some steps
        {0.5, -0.3 * ulpAtHalf, 5},                         // from the floor, a step under half an ulp
        {0.9, 0.2 * ulpAtHalf, 1000},                       // steps too small to move it
        {0.0, 1e-5, 10},                                    // from zero
        {1e-310, 1e-5, 10},                                 // from a subnormal
        {0.6, std::numeric_limits<double>::quiet_NaN(), 3}, // not finite
        {0.6, std::numeric_limits<double>::infinity(), 3},
        {0.6, 1e-3, 0},
        {0.6, 1e-9, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.step << " x " << c.count);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(SteppedSum(c.start, c.step, c.count)),
                  std::bit_cast<std::uint64_t>(stepped(c.start, c.step, c.count)));
    }
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> phase(-1.0, 1.0), exponent(-60.0, -6.0);
    std::uniform_int_distribution<int> count(1, 512), binade(-8, -1);
    for (int n = 0; n < 20000; ++n) {
        // Half of them start a few ulps from a power of two, where the binade ends.
        double start = phase(random);
        if (n % 2 == 1)
            start = std::copysign(std::ldexp(1.0, binade(random)), start) + (n % 7 - 3) * std::ldexp(1.0, -58);
        const double step = std::copysign(std::exp2(exponent(random)), phase(random));
        const int k = count(random);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(SteppedSum(start, step, k)),
                  std::bit_cast<std::uint64_t>(stepped(start, step, k)))
            << start << " + " << step << " x " << k;
    }
}
