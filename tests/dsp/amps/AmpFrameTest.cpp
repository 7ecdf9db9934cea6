// The shared parts of the valve models: the resampler's weights, the valve curves, and the output bank with a
// cabinet's electrical response.

#include "dsp/amps/AmpFrame.h"
#include "AmpProbe.h"
#include "dsp/amps/TavBassman.h"
#include "dsp/base/CatmullRom.h"
#include "dsp/curves/CurveRows.h"
#include "dsp/curves/Curves.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>

using namespace MV::DSP;
using namespace MV::DSP::Test;
namespace WST = MV::DSP::WaveShapingTables;

namespace {

TEST(Oversampler4x, WeightsAreUnityAtDcAndMatchTheCatmullRomKernel) {
    for (int k = 0; k < 4; ++k) {
        float sum = 0.0f;
        for (int t = 0; t < 4; ++t)
            sum += Oversampler4x::InterpolationWeight(k, t);
        EXPECT_FLOAT_EQ(sum, 1.0f) << "sub-sample " << k;
    }
    // At a quarter: -x(1-x)^2/2 for the newest tap and (2 - 5x^2 + 3x^3)/2 for the one it leaves.
    EXPECT_FLOAT_EQ(Oversampler4x::InterpolationWeight(0, 0), -0.0234375f);
    EXPECT_FLOAT_EQ(Oversampler4x::InterpolationWeight(0, 2), 0.8671875f);
    EXPECT_FLOAT_EQ(Oversampler4x::InterpolationWeight(3, 1), 1.0f);
    float sum = 0.0f;
    for (int lag = 0; lag < 16; ++lag)
        sum += Oversampler4x::DecimationWeight(lag);
    EXPECT_FLOAT_EQ(sum, 1.0f);
    EXPECT_FLOAT_EQ(Oversampler4x::DecimationWeight(7), 0.25f);

    Oversampler4x o;
    float y = 0.0f;
    for (int n = 0; n < 8; ++n)
        y = o.Decimate(o.Upsample(0.5f));
    EXPECT_NEAR(y, 0.5f, 1e-6f);
}

// The kernel off the quarter points too: its weights sum to 1, it passes through the samples at both ends of the
// interval, weighs nothing outside its four taps, and reproduces a quadratic exactly.
TEST(CatmullRomWeight, SumsToOneHitsTheSamplesAndReproducesAQuadratic) {
    EXPECT_EQ(CatmullRomWeight(0, 0.0f), 1.0L);
    EXPECT_EQ(CatmullRomWeight(1, 0.0f), 0.0L);
    EXPECT_EQ(CatmullRomWeight(-1, 1.0f), 1.0L);
    EXPECT_EQ(CatmullRomWeight(0, 1.0f), 0.0L);
    EXPECT_EQ(CatmullRomWeight(2, 0.3f), 0.0L);
    EXPECT_EQ(CatmullRomWeight(-3, 0.3f), 0.0L);
    for (const float x : {0.1f, 0.37f, 0.5f, 0.9f}) {
        long double sum = 0.0L, value = 0.0L;
        for (int t = -2; t <= 1; ++t) {
            sum += CatmullRomWeight(t, x);
            const long double sample = static_cast<long double>(-t) * -t; // s[n - t] with s[m] = m^2, n = 0
            value += CatmullRomWeight(t, x) * sample;
        }
        EXPECT_NEAR(static_cast<double>(sum), 1.0, 1e-15) << x;
        EXPECT_NEAR(static_cast<double>(value), static_cast<double>(x) * x, 1e-15) << x;
    }
}

TEST(ValveCurves, PassThroughTheirPointsWithTheirCourseFlatEndsAndNoKink) {
    for (int id = static_cast<int>(WST::CurveId::UeberschallInput); id < static_cast<int>(WST::CurveId::Count); ++id) {
        const WST::CurveRow& row = WST::CurveDefinition(static_cast<WST::CurveId>(id));
        SCOPED_TRACE(row.name);
        const double* q = WST::CurveSamples(row.id);
        for (const WST::CurvePoint& p : row.points)
            EXPECT_NEAR(q[p.index], p.value, 1e-4) << "point " << p.index;
        const double direction = q[255] > q[0] ? 1.0 : -1.0;
        // A kink shows as a change of step that is a good part of the steepest step.
        double largestBend = 0.0, largestStep = 0.0;
        for (int i = 1; i < 256; ++i) {
            EXPECT_GE(direction * (q[i] - q[i - 1]), 0.0) << "turns at " << i;
            largestStep = std::max(largestStep, std::fabs(q[i] - q[i - 1]));
            if (i > 1) largestBend = std::max(largestBend, std::fabs(q[i] - 2 * q[i - 1] + q[i - 2]));
        }
        EXPECT_LT(largestBend, 0.2 * largestStep);
        if (static_cast<int>(row.flat) & static_cast<int>(WST::FlatEnds::Low)) {
            EXPECT_EQ(q[1], q[0]);
        }
        if (static_cast<int>(row.flat) & static_cast<int>(WST::FlatEnds::High)) {
            EXPECT_EQ(q[254], q[255]);
        }
    }
}

TEST(ValveCurves, PowerValvesAreConvexThenStraight) {
    const double* q = WST::CurveSamples(WST::CurveId::PlexiG4toIA4);
    for (int i = 2; i < 210; ++i)
        EXPECT_GE(q[i] - 2 * q[i - 1] + q[i - 2], -4e-5) << i; // the 16-bit rounding
    EXPECT_NEAR(q[255] - q[254], 0.004873906, 2e-5);
    EXPECT_NEAR(q[220] - q[219], 0.004873906, 2e-4);
}

// The standard lookup, scalar and four lanes: 0 at the operating point, the last point reached exactly at `upper`,
// the end segments continued beyond either end (holding where the curve's end step is flat), and a non-finite
// position, which an upstream fault can hand on, read from inside the table.
TEST(ValveLookup, ScalarAndLanesAgreeContinueTheEndsAndStayInsideTheTable) {
    WST::PlexiInItoA1B flat;      // flat at both ends
    WST::UeberschallInput sloped; // no flat end
    for (WST::TableBase* table : {static_cast<WST::TableBase*>(&flat), static_cast<WST::TableBase*>(&sloped)}) {
        table->BuildWorkingTable(true, 0.5f, 1.0f, 0.01f, true);
        ValveStage stage;
        stage.Bind(*table);
        ValveLaneTables lanes;
        lanes.BindAll(*table);
        const double* q = table->GetCurve();
        const auto* e = table->WorkingTable();
        const float o = table->OperatingOutput();
        struct Case {
            float position, expected;
        };
        const Case cases[] = {
            {stage.operatingFraction, 0.0f},
            {stage.upper, static_cast<float>(q[255]) - o},
            {stage.lower, static_cast<float>(q[0]) - o},
            {stage.upper + 40.0f, e[255].value + 40.0f * e[255].slope},
            {stage.lower - 40.0f, e[0].value - 40.0f * e[0].slope},
        };
        for (const Case& c : cases) {
            EXPECT_NEAR(stage.Lookup(c.position), c.expected, 1e-5f) << c.position;
            EXPECT_EQ(lanes.Lanes().Lookup(Float4(c.position)).First(), stage.Lookup(c.position)) << c.position;
        }
        for (float bad : {NAN, INFINITY, -INFINITY}) {
            // Read from an entry of the table (the sanitizer build checks it) and passed on as non-finite.
            EXPECT_FALSE(std::isfinite(stage.Lookup(bad))) << bad;
            EXPECT_FALSE(std::isfinite(lanes.Lanes().Lookup(Float4(bad)).First())) << bad;
        }
    }
}

// The pair and single-lane lookups read only their own lanes, each on its own lane's table, exactly as the four-lane
// lookup does: lanes 0 and 1 for the pair, lanes 2 and 3 for the upper pair, any one lane alone, with positions
// inside, at and beyond the table.
TEST(ValveLookup, PairAndSingleLaneLookupsReadTheirOwnLanesTables) {
    WST::PlexiInItoA1B flat;
    WST::UeberschallInput sloped;
    flat.BuildWorkingTable(true, 0.5f, 1.0f, 0.01f, true);
    sloped.BuildWorkingTable(true, 0.5f, 1.0f, 0.01f, true);
    ValveLaneTables lanes;
    lanes.Bind(0, flat);
    lanes.Bind(1, sloped, 2.0f);
    lanes.Bind(2, sloped);
    lanes.Bind(3, flat, 0.5f);
    const ValveLanes& v = lanes.Lanes();
    const Float4 span = v.upper - v.lower;
    for (float f : {-0.3f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 1.4f}) {
        const Float4 point = span * Float4(f, 1.0f - f, 0.5f * f + 0.1f, 0.9f - f);
        const Float4 all = v.LookupFromStart(point);
        const Float4 pair = v.LookupPairFromStart(point);
        const Float4 upper = v.LookupUpperPairFromStart(point);
        EXPECT_EQ(pair.Get<0>(), all.Get<0>()) << f;
        EXPECT_EQ(pair.Get<1>(), all.Get<1>()) << f;
        EXPECT_EQ(upper.Get<2>(), all.Get<2>()) << f;
        EXPECT_EQ(upper.Get<3>(), all.Get<3>()) << f;
        EXPECT_EQ(v.LookupLaneFromStart<0>(point.Get<0>()), all.Get<0>()) << f;
        EXPECT_EQ(v.LookupLaneFromStart<1>(point.Get<1>()), all.Get<1>()) << f;
        EXPECT_EQ(v.LookupLaneFromStart<2>(point.Get<2>()), all.Get<2>()) << f;
        EXPECT_EQ(v.LookupLaneFromStart<3>(point.Get<3>()), all.Get<3>()) << f;
    }
    // A NaN position reads the first entry, as the four-lane lookup's clamp takes it (the sanitizer build checks the
    // read), and is passed on.
    EXPECT_TRUE(std::isnan(v.LookupLaneFromStart<1>(NAN)));
    EXPECT_TRUE(std::isnan(v.LookupLaneFromStart<3>(NAN)));
}

struct Bassman {
    TavBassman m;
    Bassman() {
        EXPECT_TRUE(m.Initialize());
        m.Prepare(48000.0f, 128);
        m.setParamVolNormal(0.2f);
        m.setParamVolBright(0.0f);
        m.SwitchOn(false);
    }
};

TEST(OutputBank, CarriesTheCabinetsFirstOrderSection) {
    constexpr double fs4 = 4 * 48000.0;
    const double c = fs4 / std::numbers::pi;
    auto map = [c](double s) { return (c + s) / (c - s); };
    const double z = map(kCabinet0.zero5.re), p = map(kCabinet0.pole5.re);
    auto expected = [&](double hz) {
        const std::complex<double> e = std::polar(1.0, -2 * std::numbers::pi * hz / fs4);
        return 20 * std::log10(std::abs(static_cast<double>(kCabinet0.gain3) * (1.0 - z * e) / (1.0 - p * e)));
    };
    for (float hz : {200.0f, 1000.0f, 5000.0f}) {
        Bassman plain, cabinet;
        cabinet.m.ApplySettings(0, &kCabinet0);
        const auto x = Sine(hz, 0.01f, 24000, 48000.0f);
        const double ratio = 20 * std::log10(Amplitude(Render(cabinet.m, x), hz, 48000, 12000) /
                                             Amplitude(Render(plain.m, x), hz, 48000, 12000));
        EXPECT_NEAR(ratio, expected(hz), 0.3) << hz << " Hz";
    }
}

TEST(OutputBank, NoCabinetRestoresThePlainGain) {
    Bassman plain, none, cleared;
    none.m.ApplySettings(kNoCabinet, &kCabinet0);
    cleared.m.ApplySettings(0, &kCabinet0);
    cleared.m.ApplySettings(5, nullptr);
    const auto x = Sine(440.0f, 0.05f, 4800, 48000.0f);
    const auto a = Render(plain.m, x), b = Render(none.m, x), c = Render(cleared.m, x);
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i], b[i]) << i;
        ASSERT_EQ(a[i], c[i]) << i;
    }
}

// The plain gain skips its sections only from rest: a cabinet taken away mid-signal still rings out of the states it
// left (one sub-sample through s1, one through s2), and a reset settles the bank into the plain gain.
TEST(OutputBank, ACabinetTakenAwayRingsOutOfItsStatesBeforeThePlainGainTakesOver) {
    constexpr float kLevel = 0.5f;
    OutputBank bank;
    bank.Apply(0, &kCabinet0, 4 * 48000.0f, kLevel, {});
    bank.ResetState();
    for (int n = 0; n < 200; ++n)
        bank.Process(0.3f * std::sin(0.05f * static_cast<float>(n)));
    const float s1 = HorizontalSum(bank.s1), s2 = HorizontalSum(bank.s2);
    ASSERT_NE(s1, 0.0f);
    ASSERT_NE(s2, 0.0f);
    bank.Apply(kNoCabinet, nullptr, 4 * 48000.0f, kLevel, {});
    EXPECT_FLOAT_EQ(bank.Process(0.25f), kLevel * 0.25f + s1);
    EXPECT_FLOAT_EQ(bank.Process(-0.25f), -kLevel * 0.25f + s2);
    EXPECT_EQ(bank.Process(0.125f), kLevel * 0.125f);
    bank.ResetState();
    for (float x : {0.0f, -0.0f, 1.0f, -3.0f}) {
        const float y = bank.Process(x);
        EXPECT_EQ(y, kLevel * x) << x;
        EXPECT_FALSE(std::signbit(y) && x == 0.0f) << "the sections' sum is +0 at rest";
    }
    EXPECT_TRUE(AllBitsZero(bank.s1) && AllBitsZero(bank.s2));
}

// A mapping that gives the second-order sections no gain runs as one scalar section with the bank's own samples, and
// hands its state back to the bank; any other mapping, or none, keeps the full bank.
TEST(OutputBank, AFirstOrderOnlyMappingRunsAsOneSectionWithTheSameSamples) {
    constexpr float kRate = 4 * 48000.0f, kLevel = 0.7f;
    const OutputBank::Factors firstOrderOnly{0.0f, 0.0f, 0.6f};
    OutputBank bank, plain, full;
    plain.Apply(kNoCabinet, nullptr, kRate, kLevel, firstOrderOnly);
    full.Apply(0, &kCabinet0, kRate, kLevel, {});
    EXPECT_FALSE(plain.FirstOrderOnly());
    EXPECT_FALSE(full.FirstOrderOnly());
    bank.Apply(0, &kCabinet0, kRate, kLevel, firstOrderOnly);
    bank.ResetState();
    ASSERT_TRUE(bank.FirstOrderOnly());
    FirstOrderBank first = FirstOrderBank::From(bank);
    OutputBank reference = bank;
    for (int n = 0; n < 2000; ++n) {
        const float x = 0.4f * std::sin(0.031f * static_cast<float>(n)) + (n % 97 == 0 ? 1.0f : 0.0f);
        ASSERT_EQ(first.Process(x), reference.Process(x)) << n;
    }
    first.StoreTo(bank);
    EXPECT_EQ(bank.Process(0.2f), reference.Process(0.2f));
}

// The spread form of each bank, fed its input in every lane, gives the scalar form's output in every lane and leaves
// the same states behind: with a cabinet, as its first-order section alone, and as the plain gain at rest.
TEST(OutputBank, TheSpreadFormGivesTheSamplesOfTheScalarForm) {
    constexpr float kRate = 4 * 48000.0f, kLevel = 0.7f;
    auto input = [](int n) { return 0.4f * std::sin(0.031f * static_cast<float>(n)) + (n % 97 == 0 ? 1.0f : 0.0f); };
    auto expectSpread = [](float scalar, Float4 spread, int n) {
        alignas(16) float lanes[4];
        spread.Store(lanes);
        for (float lane : lanes)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(lane), std::bit_cast<std::uint32_t>(scalar)) << n;
    };
    const struct {
        int type;
        const CabinetResponseRecord* record;
        OutputBank::Factors factors;
    } cases[] = {{0, &kCabinet0, {}}, {0, &kCabinet0, {0.0f, 0.0f, 0.6f}}, {kNoCabinet, nullptr, {}}};
    for (const auto& c : cases) {
        OutputBank bank;
        bank.Apply(c.type, c.record, kRate, kLevel, c.factors);
        bank.ResetState();
        OutputBank spread = bank;
        for (int n = 0; n < 500; ++n)
            expectSpread(bank.Process(input(n)), spread.ProcessSpread(Float4(input(n))), n);
        EXPECT_EQ(bank.Process(0.2f), spread.Process(0.2f)) << c.type;
        if (!bank.FirstOrderOnly()) continue;
        FirstOrderBank first = FirstOrderBank::From(bank), firstSpread = first;
        for (int n = 0; n < 500; ++n)
            expectSpread(first.Process(input(n)), firstSpread.ProcessSpread(Float4(input(n))), n);
        EXPECT_EQ(first.s1, firstSpread.s1);
    }
}

TEST(AmpFrame, SwitchedOffPassesTheInputAndSmoothSwitchingTakesOneGlide) {
    Bassman b; // switched on without a fade by the fixture
    b.m.SwitchOff(false);
    const auto x = Sine(300.0f, 0.2f, 1280, 48000.0f);
    const auto dry = Render(b.m, x);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(dry[i], x[i]);
    b.m.SwitchOn(true);
    Render(b.m, std::vector<float>(960, 0.0f)); // 20 ms: the glide has ended by the next block
    b.m.ProcessControl();
    EXPECT_TRUE(b.m.IsOn());
    b.m.SwitchOff(true);
    Render(b.m, std::vector<float>(1280, 0.0f));
    b.m.ProcessControl();
    EXPECT_TRUE(b.m.IsOff());
}

// The three-pass loop hands every sub-sample to the stage chain in the same order, with the ramp at the same place,
// as the frame-by-frame loop: the same samples over blocks that end inside a chunk, while the ramp (the switch mix
// among its lanes) glides, and with the output written over the input.
TEST(AmpFrame, TheLoopInPassesGivesTheFrameByFrameLoopsSamples) {
    constexpr int kMixLane = 3;
    struct Run {
        Oversampler4x resampler;
        ParamRamp ramp;
        float state = 0.0f;
    };
    auto start = [] {
        Run r;
        r.ramp.Configure(48000.0f, 64, 0.01f, 4);
        r.ramp.JumpToTarget();
        r.ramp.Request(0, 3.0f);
        r.ramp.Request(kMixLane, 1.0f);
        return r;
    };
    // A stateful, nonlinear chain that reads the ramp, so that any sub-sample out of order or ramp step out of place
    // shows in every later sample.
    auto chain = [](Run& r) {
        return [&r](float u) {
            r.state = std::tanh(r.ramp.current[0].First() * u + 0.5f * r.state);
            return r.state;
        };
    };
    for (const int frames : {1, 64, 150, 300}) {
        const auto x = Sine(440.0f, 0.4f, 2 * 300, 48000.0f);
        Run a = start(), b = start();
        std::vector<float> expected[2] = {x, x}, got[2] = {x, x};
        for (std::size_t at = 0; at + static_cast<std::size_t>(frames) <= x.size(); at += frames) {
            a.ramp.Tick();
            b.ramp.Tick();
            const float* in[2] = {x.data() + at, x.data() + at};
            float* out[2] = {expected[0].data() + at, expected[1].data() + at};
            RunOversampled(in, out, frames, a.resampler, a.ramp, kMixLane, chain(a));
            float* inPlace[2] = {got[0].data() + at, got[1].data() + at};
            RunOversampledInPasses(inPlace, inPlace, frames, b.resampler, b.ramp, kMixLane, chain(b));
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_EQ(got[0][i], expected[0][i]) << frames << " frames a block, sample " << i;
            ASSERT_EQ(got[1][i], expected[1][i]) << frames << " frames a block, sample " << i;
        }
    }
}

// Settled at either end, the switch crossfade hands on that signal itself: a quiet model under a loud input keeps its
// own resolution rather than the input's (dry + (wet - dry) would give 0 for the first row).
TEST(AmpFrame, TheSwitchCrossfadePassesEachEndExactly) {
    struct Case {
        float dry, wet, mix, expected;
    } const cases[] = {
        {0.9f, 1e-9f, 1.0f, 1e-9f},    {0.3f, -2.5e-7f, 1.0f, -2.5e-7f}, {0.9f, 1e-9f, 0.0f, 0.9f},
        {-0.5f, 0.25f, 0.5f, -0.125f}, {0.0f, 0.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwitchCrossfade(c.dry, c.wet, c.mix), c.expected) << c.dry << " " << c.wet << " " << c.mix;
}

// Under a steady load the reservoir charges once in each half of the mains cycle: its ripple lies at twice the mains
// frequency (100 or 120 Hz), with nothing at the mains frequency itself.
TEST(PowerSection, TheReservoirRipplesAtTwiceTheMainsFrequency) {
    constexpr float kFs4 = 4.0f * 48000.0f;
    for (const bool sixty : {false, true}) {
        SCOPED_TRACE(sixty ? "60 Hz" : "50 Hz");
        // A reservoir charged at 1000 T and drawn at T per unit of current.
        PowerSection power({1.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
        power.SetRate(kFs4);
        power.SetHz(sixty);
        Reservoir r;
        r.voltage = 1.0f;
        std::vector<float> voltage;
        for (int n = 0; n < static_cast<int>(kFs4); ++n) {
            r.Step(power.RippleIncrement(), 1.0f, power.KCharge(), power.KLoad(), 0.5f);
            voltage.push_back(r.voltage);
        }
        const double mains = sixty ? 60.0 : 50.0;
        const double twice = Amplitude(voltage, 2.0 * mains, kFs4, voltage.size() / 2);
        EXPECT_GT(twice, 1e-4);
        EXPECT_LT(Amplitude(voltage, mains, kFs4, voltage.size() / 2), 0.01 * twice);
    }
}

} // namespace

namespace {

// A section that passes its input straight to the bend: below the threshold the output is kl x, above it the line
// ka x + kb that meets it at the threshold, and the grid-current term B feeds the state.
TEST(GridConductionSection, BendsContinuouslyAtTheThresholdAndLoadsTheStateAbove) {
    GridConductionSection g;
    g.b0 = Float4(1.0f);
    g.threshold = Float4(1.0f);
    g.linearSlope = Float4(0.5f);
    g.conductingSlope = Float4(0.1f);
    g.conductingOffset = Float4(0.4f); // 0.1 + 0.4 = 0.5 x 1 at the threshold
    g.loadSlope = Float4(1.0f);
    g.loadOffset = Float4(-1.0f);
    g.c1 = Float4(0.25f);
    Float4 internal;
    const Float4 out = g.Process(Float4(0.5f, 1.0f, 1.0001f, 3.0f), internal);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_NEAR(out[2], 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(out[3], 0.7f);
    EXPECT_FLOAT_EQ(internal[3], 3.0f);
    // Only the conducting lane carries grid current into the next state: 0.25 x (3 - 1).
    EXPECT_FLOAT_EQ(g.s1[0], 0.0f);
    EXPECT_FLOAT_EQ(g.s1[3], 0.5f);
}

} // namespace
