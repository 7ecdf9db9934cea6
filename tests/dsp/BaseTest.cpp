#include "dsp/base/EffectBase.h"
#include "dsp/base/Float4.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/Peak.h"
#include "dsp/base/TableClipper.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace MV::DSP;

namespace {

// Records which hooks ran.
class Probe : public EffectBase {
public:
    std::string log;
    bool ProcessControl() { return true; }

protected:
    bool DoInit() override { return log += "I", true; }
    void DoRelease() override { log += "R"; }
    void DoSetup() override { log += "S"; }
    void DoReset() override { log += "Z"; }
    void DoSwitchOn(bool smooth) override { log += smooth ? "n" : "N"; }
    void DoSwitchOff(bool smooth) override { log += smooth ? "f" : "F"; }
};

} // namespace

TEST(EffectBase, LifecycleCallsEachHookOnlyWhenItMust) {
    Probe p;
    p.Release();
    EXPECT_EQ(p.log, "");
    EXPECT_TRUE(p.Initialize());
    EXPECT_FALSE(p.Initialize());
    EXPECT_EQ(p.log, "IF");
    p.Prepare(48000.0f, 128);
    p.Prepare(48000.0f, 128);
    p.Prepare(48000.0f, 64);
    p.Prepare(NAN, 64);
    EXPECT_EQ(p.log, "IFSZZSZSZ");

    p.log.clear();
    p.SwitchOn(true);
    p.SwitchOn(true);
    p.SwitchOff(true);
    EXPECT_EQ(p.GetOnOff(), OnOff::FadingOut);
    p.SwitchOff(true);
    p.SwitchOn(false);
    p.SwitchOff(true);
    p.SwitchOff(false);
    p.SwitchOff(false);
    EXPECT_EQ(p.log, "nfNfF");
    EXPECT_TRUE(p.IsOff());
    p.Release();
    p.Release();
    EXPECT_EQ(p.log, "nfNfFR");
}

TEST(ParamRamp, ReachesItsTargetExactlyAtTheLastBlockAndReportsOnce) {
    ParamRampGroup2 r;
    r.Configure(48000.0f, 128); // 7.5 + 0.5 -> 8 blocks
    EXPECT_EQ(r.blockCount, 8);
    r.Request(5, 1.0f);
    std::vector<RampState> states;
    for (int block = 0; block < 10; ++block) {
        r.Tick();
        states.push_back(r.state);
        for (int n = 0; n < 128; ++n)
            r.Advance();
    }
    EXPECT_EQ(r.Current(5), 1.0f);
    EXPECT_EQ(states[0], RampState::Started);
    EXPECT_EQ(states[1], RampState::Running);
    EXPECT_EQ(states[8], RampState::Finished);
    EXPECT_EQ(states[9], RampState::Idle);

    // Nothing to move finishes in the same tick.
    r.MarkPending();
    r.Tick();
    EXPECT_EQ(r.state, RampState::Finished);
    // An idle ramp never counts down, however long it idles.
    for (int i = 0; i < 1000; ++i)
        r.Tick();
    EXPECT_EQ(r.countdown, 0);
    EXPECT_EQ(r.state, RampState::Idle);
}

// A lane already within the snap threshold lands on its target at once while its neighbours glide; a request during
// a glide starts it again from where it stands with a fresh count; a one-block glide ends at the next tick; a jump
// puts every lane on its target and clears the steps.
TEST(ParamRamp, SnapsNearLanesRestartsOnRequestAndEndsOneBlockGlidesAtTheNextTick) {
    ParamRampGroup3 r;
    r.Configure(48000.0f, 128); // 8 blocks
    r.SetCurrent(1, 0.5f);
    r.SetTarget(1, 0.5f + 1e-6f); // its step squared lies far below 1e-15
    r.Request(2, 1.0f);
    r.Tick();
    EXPECT_EQ(r.Current(1), 0.5f + 1e-6f);
    EXPECT_EQ(r.step[0][1], 0.0f);
    EXPECT_GT(r.step[0][2], 0.0f);
    for (int block = 0; block < 3; ++block) {
        for (int n = 0; n < 128; ++n)
            r.Advance();
        r.Tick();
    }
    const float midway = r.Current(2);
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 0.5f);
    r.Request(2, 0.0f);
    r.Tick();
    EXPECT_EQ(r.state, RampState::Started);
    EXPECT_EQ(r.countdown, r.blockCount);
    EXPECT_NEAR(r.step[0][2] * 128.0f * static_cast<float>(r.blockCount), -midway, 1e-6f);

    r.JumpToTarget();
    EXPECT_EQ(r.Current(2), 0.0f);
    EXPECT_EQ(r.step[0][2], 0.0f);
    EXPECT_FALSE(r.running);

    ParamRampGroup3 once;
    once.Configure(48000.0f, 4096); // longer than the glide: one block
    EXPECT_EQ(once.blockCount, 1);
    once.Request(11, 2.0f);
    once.Tick();
    for (int n = 0; n < 4096; ++n)
        once.Advance();
    once.Tick();
    EXPECT_EQ(once.state, RampState::Finished);
    EXPECT_EQ(once.Current(11), 2.0f);
}

TEST(GainTable, ReadingsMatchTheirFormulas) {
    EXPECT_EQ(DbGain(0.0f), 1.0f);
    EXPECT_NEAR(DbGain(-6.0206f), 0.5f, 1e-4f);
    EXPECT_EQ(DbGain(-130.0f), 0.0f);
    EXPECT_EQ(DbGain(130.0f), std::exp2(20.0f));
    EXPECT_EQ(DbGain(NAN), 0.0f);
    for (float db = -100.0f; db <= 100.0f; db += 7.3f)
        EXPECT_NEAR(DbGain(db) / std::pow(10.0f, db / 20.0f), 1.0f, 1e-4f) << db;
    EXPECT_NEAR(NoteHz(69.0f), 440.0f, 0.01f);
    EXPECT_NEAR(NoteHz(57.0f), 220.0f, 0.01f);
    EXPECT_EQ(FaderGain(1.0f), 1.0f);
    EXPECT_NEAR(FaderGain(0.5f), 0.1f, 1e-5f);
    EXPECT_NEAR(FaderGain(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(FaderGain(-5.0f), -0.0125f, 1e-6f);
}

TEST(GainTable, RotaryGridCornersAndEdges) {
    EXPECT_EQ(RotaryGridRow(1.0f).offset, 99);
    EXPECT_EQ(RotaryGridRow(1.0f).fraction, 1.0f);
    const auto column = RotaryGridColumn(150.0f, 2.0f / 48000.0f); // far above Nyquist
    EXPECT_EQ(column.offset, 9);
    EXPECT_EQ(column.fraction, 1.0f);
    const auto top = RotaryGridLookup(column, RotaryGridRow(1.0f));
    EXPECT_FLOAT_EQ(top.g1, 1.0f);
    EXPECT_FLOAT_EQ(top.g2, 1.0f);
    const auto origin = RotaryGridLookup({0, 0.0f}, RotaryGridRow(0.0f));
    EXPECT_FLOAT_EQ(origin.g1, 0.0f);
    EXPECT_FLOAT_EQ(origin.g2, 2.0f);
}

TEST(Curves, TS9PassesItsPointsAndIsSmoothAndMonotone) {
    const auto& row = WaveShapingTables::CurveDefinition(WaveShapingTables::CurveId::TS9);
    const double* q = WaveShapingTables::CurveSamples(WaveShapingTables::CurveId::TS9);
    for (const auto& p : row.points)
        EXPECT_NEAR(q[p.index], p.value, 0.5 / 65536.0 + 1e-9) << p.index;
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(q[i], q[i - 1]) << i;
        EXPECT_EQ(q[i] * 65536.0, std::round(q[i] * 65536.0)) << i;
    }
    // Steep at the centre, flat at the ends.
    EXPECT_NEAR(q[129] - q[128], 0.0485, 0.002);
    EXPECT_LT(q[255] - q[254], 0.001);
    EXPECT_LT(q[1] - q[0], 0.002);
}

TEST(TableBase, OperatingPointWithAndWithoutSolving) {
    WaveShapingTables::TS9 t;
    t.BuildWorkingTable(false, 0.5f, 1.0f, 0.0f, false);
    EXPECT_EQ(t.CentreIndex(), 128);
    EXPECT_EQ(t.OperatingOutput(), 0.0f);
    // A strong load line through a steep curve: the search must end on the curve, not run for ever.
    t.BuildWorkingTable(true, 0.5f, 1.0f, -0.2f, true);
    const double* q = t.GetCurve();
    const float x0 = static_cast<float>(t.CentreIndex()) + t.CentreFraction();
    const int i = static_cast<int>(x0);
    const double onCurve = q[i] + (x0 - i) * (q[i + 1] - q[i]);
    EXPECT_NEAR(t.OperatingOutput(), onCurve, 1e-3);
}

TEST(Float4, FloorMatchesTheLibraryOnBothSidesOfZero) {
    const float values[] = {0.0f, 0.25f, 1.0f, 1.75f, -0.25f, -1.0f, -1.5f, -2.0f, 1e6f + 0.5f, -1e6f - 0.5f};
    for (float v : values)
        EXPECT_EQ(Floor(Float4(v)).First(), std::floor(v)) << v;
    EXPECT_EQ(LaneBits(Float4(1.0f, -1.0f, 2.0f, -2.0f) > Float4(0.0f)), 0b0101);
}

TEST(TableClipper, ExtendsTheEndSegmentsAndDelaysByTwoAndThreeQuarterSamples) {
    WaveShapingTables::TS9 t;
    t.BuildWorkingTable(true, 0.5f, 1.0f, 0.0f, true);
    TableClipper4x c;
    c.Bind(t);
    const Float4 far = c.Shape(Float4(-400.0f, 400.0f, 0.0f, -128.0f));
    const auto* w = t.WorkingTable();
    EXPECT_NEAR(far[0], w[0].value + (-400.0f + 128.0f) * w[0].slope, 1e-4f);
    EXPECT_NEAR(far[1], w[255].value + (400.0f - 127.0f) * w[255].slope, 1e-4f);
    EXPECT_EQ(far[2], 0.0f);
    (void)c.Shape(Float4(NAN)); // reads a valid entry: the sanitizer build checks it

    // A slow ramp in the linear region comes out scaled by the centre slope and 2.75 samples late.
    c.Reset();
    std::vector<float> y;
    for (int n = 0; n < 40; ++n)
        y.push_back(c.Run(0.01f * n));
    const float slope = w[128].slope;
    EXPECT_NEAR(y[30], slope * 0.01f * (30 - 2.75f), 1e-5f);
}

// Four samples at a time must be four single samples, bit for bit, whichever way the calls alternate: a table
// centred on an entry and one whose operating point falls between entries, driven past both ends.
TEST(TableClipper, FourAtATimeGivesTheSamplesOfOneAtATime) {
    WaveShapingTables::TS9 overdrive;
    overdrive.BuildWorkingTable(true, 0.5f, 1.0f, 0.0f, true);
    WaveShapingTables::FuzzFace fuzz;
    fuzz.BuildWorkingTable(true, 0.49f, 1.0f, 0.0f, true);
    for (const WaveShapingTables::TableBase* table : {static_cast<const WaveShapingTables::TableBase*>(&overdrive),
                                                      static_cast<const WaveShapingTables::TableBase*>(&fuzz)}) {
        TableClipper4x single, grouped;
        single.Bind(*table);
        grouped.Bind(*table);
        alignas(16) float u[64];
        for (int n = 0; n < 64; ++n)
            u[n] = 300.0f * std::sin(0.21f * static_cast<float>(n)) + 0.37f * static_cast<float>(n % 5);
        // Every third call a single sample between groups, so that the history passes over both ways.
        for (int n = 0, call = 0; n + 4 <= 64; ++call) {
            if (call % 3 == 2) {
                EXPECT_EQ(grouped.Run(u[n]), single.Run(u[n])) << n;
                ++n;
                continue;
            }
            const Float4 four = grouped.RunFour(Float4::LoadUnaligned(u + n));
            for (int k = 0; k < 4; ++k, ++n)
                EXPECT_EQ(four[k], single.Run(u[n])) << n;
        }
    }
}

TEST(Float4, LanesSetAndReadByIndexTouchOnlyTheirOwnLane) {
    for (int lane = 0; lane < 4; ++lane) {
        Float4 v(1.0f, 2.0f, 3.0f, 4.0f);
        v.Set(lane, -9.0f);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(v[other], other == lane ? -9.0f : static_cast<float>(other + 1)) << lane << " " << other;
    }
}

// The chosen lanes follow the comparison's mask, a NaN on either side giving the second value, as the mask and
// Select give them.
TEST(Float4, SelectAboveChoosesAsTheComparisonsMaskDoes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Float4 x(1.0f, -2.0f, nan, 3.0f), t(0.5f, -2.0f, 0.0f, nan), a(10.0f, 20.0f, 30.0f, 40.0f), b(-1.0f);
    const Float4 chosen = SelectAbove(x, t, a, b), reference = Select(x > t, a, b);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(chosen[lane], reference[lane]) << lane;
    EXPECT_EQ(chosen[0], 10.0f);
    EXPECT_EQ(chosen[1], -1.0f);
    EXPECT_EQ(chosen[2], -1.0f);
    EXPECT_EQ(chosen[3], -1.0f);
}

TEST(Float4, ScalarReciprocalIsCloseToTheQuotient) {
    for (float x : {0.01f, 0.37f, 1.0f, 470.0f, 12345.0f})
        EXPECT_NEAR(Reciprocal(x) * x, 1.0f, 1e-6f) << x;
}

// The held peaks rise, reset on a read, and stop being wanted once nobody has read them for a while; a read makes
// them wanted again at once.
TEST(HeldPeaks, AreMeasuredOnlyWhileSomeoneReadsThem) {
    HeldPeaks peaks;
    EXPECT_TRUE(peaks.Wanted());
    peaks.Raise(0.5f, 0.25f);
    peaks.Raise(0.25f, 0.75f);
    EXPECT_EQ(peaks.Read(0, false), 0.5f);
    EXPECT_EQ(peaks.Read(0, true), 0.5f);
    EXPECT_EQ(peaks.Read(0, true), 0.0f);
    EXPECT_EQ(peaks.Read(1, true), 0.75f);
    for (int step = 1; step < HeldPeaks::kUnreadSteps; ++step)
        peaks.CountStep();
    EXPECT_TRUE(peaks.Wanted());
    peaks.CountStep();
    EXPECT_FALSE(peaks.Wanted());
    for (int step = 0; step < 3 * HeldPeaks::kUnreadSteps; ++step)
        peaks.CountStep(); // no further count once unwanted
    (void)peaks.Read(1, false);
    EXPECT_TRUE(peaks.Wanted());
}

TEST(PeakOf, FindsTheLargestMagnitudeWhereverItLiesAndPassesOverNaN) {
    for (const VectorUnit unit : {VectorUnit::Baseline, DetectedVectorUnit()}) {
        const VectorUnitScope scope(unit);
        struct Case {
            int frames;
            int at; // where the peak sits, or -1 for none
        };
        for (const Case c : {Case{0, -1}, Case{1, 0}, Case{3, 2}, Case{4, 1}, Case{5, 4}, Case{17, 16}, Case{17, 6},
                             Case{64, 2}, Case{64, 7}, Case{64, 41}, Case{64, 63}, Case{37, 35}, Case{37, 29}}) {
            std::vector<float> x(static_cast<std::size_t>(c.frames) + 1, 0.0f);
            for (int n = 0; n < c.frames; ++n)
                x[static_cast<std::size_t>(n)] = 0.01f * static_cast<float>(n % 3);
            if (c.at >= 0) x[static_cast<std::size_t>(c.at)] = -0.75f;
            x[static_cast<std::size_t>(c.frames)] = 9.0f; // just past the run
            EXPECT_EQ(PeakOf(x.data(), c.frames), c.at >= 0 ? 0.75f : (c.frames > 2 ? 0.02f : 0.0f))
                << c.frames << " " << c.at;
        }
        std::vector<float> withNaN = {0.1f, std::nanf(""), -0.3f, 0.2f, std::nanf(""), 0.05f};
        EXPECT_EQ(PeakOf(withNaN.data(), static_cast<int>(withNaN.size())), 0.3f);
        std::vector<float> longWithNaN(40, 0.1f);
        for (const std::size_t n : {0u, 5u, 10u, 15u, 33u})
            longWithNaN[n] = std::nanf("");
        longWithNaN[14] = -0.6f;
        EXPECT_EQ(PeakOf(longWithNaN.data(), static_cast<int>(longWithNaN.size())), 0.6f);
    }
}
