/*
 * Tests how transport data reaches listeners and turns into tempo-synced rates and phases. A
 * recording listener writes its callbacks down in one short string, so a single comparison covers
 * which callbacks came, in what order and with which values. The dispatcher tests empty that log
 * after registration, because joining already reports the current state. The helpers behind tap
 * tempo, note rates and oscillator phase are driven directly with hand-worked numbers, and one
 * test changes the listener lists while a second thread dispatches.
 */
#include "dsp/time/SyncHelper.h"
#include "dsp/time/TempoTap.h"
#include "dsp/time/TimeInfoDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

using namespace MV::DSP;

namespace {
struct Recorder : TimeInfoListener {
    int flags;
    std::string log;
    // Starts as an address that is not null and is never dereferenced, so a later null proves that
    // OnTimeInfo was called with null.
    const TransportInfo* lastRecord = reinterpret_cast<const TransportInfo*>(1);
    explicit Recorder(int f)
        : flags(f) {}
    int GetTimeInfoFlags() override { return flags; }
    void OnTempo(double bpm) override { log += "T" + std::to_string(static_cast<int>(bpm)); }
    void OnPosition(double beats, bool playing) override {
        log += "P" + std::to_string(static_cast<int>(beats)) + (playing ? "+" : "-");
    }
    void OnTimeInfo(const TransportInfo* t) override {
        log += "R";
        lastRecord = t;
    }
};
} // namespace

TEST(TimeInfoDispatcher, InformsOnRegistrationAndForwardsOnlyChanges) {
    TimeInfoDispatcher d;
    Recorder all(7);
    d.AddListener(&all);
    EXPECT_EQ(all.log, "T120P0-R");
    EXPECT_EQ(all.lastRecord, nullptr);
    all.log.clear();

    // A default record equals the dispatcher's starting values, 120 and beat 0 stopped, so just
    // the record callback fires.
    TransportInfo t;
    d.Dispatch(&t);
    EXPECT_EQ(all.log, "R"); // unchanged tempo and position
    t.tempo = 90.0f;
    t.flags = TransportInfo::kPlaying;
    t.SetPosition(4.0);
    d.Dispatch(&t);
    EXPECT_EQ(all.log, "RT90P4+R");

    Recorder late(3);
    d.AddListener(&late);
    EXPECT_EQ(late.log, "T90P4+");
    // One listener leaves; the other goes on hearing.
    d.RemoveListener(&late);
    late.log.clear();
    all.log.clear();
    t.tempo = 95.0f;
    d.Dispatch(&t);
    EXPECT_EQ(all.log, "T95R");
    EXPECT_EQ(late.log, "");
    d.RemoveAllListeners();
    all.log.clear();
    t.tempo = 100.0f;
    d.Dispatch(&t);
    EXPECT_EQ(all.log, "");
}

// A record that only the listener that made it would hear is not made: the dispatcher keeps its values as Dispatch
// would, for the listeners that join later. While another listener hears, or one waits to join, it must go out.
TEST(TimeInfoDispatcher, KeepsTheValuesOfARecordOnlyItsMakerWouldHear) {
    TransportInfo t;
    t.flags = TransportInfo::kPlaying;
    t.tempo = 90.0f;
    t.SetPosition(4.5);
    Recorder clock(TimeInfoListener::kWantsTransport);
    TimeInfoDispatcher kept, sent;
    for (TimeInfoDispatcher* d : {&kept, &sent})
        d->AddListener(&clock);
    ASSERT_TRUE(kept.KeepUnheard(&clock, t.Playing(), t.tempo, t.position));
    sent.Dispatch(&t);
    for (TimeInfoDispatcher* d : {&kept, &sent}) {
        Recorder late(TimeInfoListener::kWantsTempo | TimeInfoListener::kWantsPosition);
        d->AddListener(&late);
        EXPECT_EQ(late.log, "T90P4+");
        d->RemoveListener(&late);
    }
    // The log cuts 4.5 to 4, so the exact positions are compared here as well.
    EXPECT_EQ(kept.Position(), sent.Position());
    struct Case {
        const char* what;
        int flags;
        bool joins; // added for the next dispatch
    };
    for (const Case c : {Case{"tempo", TimeInfoListener::kWantsTempo, false},
                         Case{"position", TimeInfoListener::kWantsPosition, false},
                         Case{"record", TimeInfoListener::kWantsTransport, false},
                         Case{"joiner", TimeInfoListener::kWantsTransport, true}}) {
        SCOPED_TRACE(c.what);
        TimeInfoDispatcher d;
        d.AddListener(&clock);
        Recorder other(c.flags);
        if (c.joins)
            d.AddListenerForNextDispatch(&other);
        else
            d.AddListener(&other);
        other.log.clear();
        t.SetPosition(8.0);
        EXPECT_FALSE(d.KeepUnheard(&clock, t.Playing(), t.tempo, t.position));
        EXPECT_EQ(other.log, "");
        // A refused call must leave no trace: 8.0 was offered, the position is still the initial
        // 0.
        EXPECT_EQ(d.Position(), 0.0);
    }
}

TEST(TransportInfo, SplitBeatsFloorsTheBeatAndRoundsTheTick) {
    constexpr double kTick = 1.0 / TransportInfo::kTicksPerBeat;
    constexpr std::int32_t kLimit = std::numeric_limits<std::int32_t>::max() - 1;
    struct Case {
        double beats;
        std::int32_t whole, ticks;
    };
    // A beat has 240000 ticks here, so 2.5 splits into beat 2 and 120000; -0.25 floors to beat -1
    // with the remaining 0.75 beat, 180000 ticks.
    const Case cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {2.5, 2, 120000},
        {-0.25, -1, 180000},
        {-3.0, -3, 0},
        {3.0 + 1.0 / 256, 3, 938},   // 937.5 ticks, exactly: half a tick goes up
        {-1.0 + 1.0 / 256, -1, 938}, // the fraction above the floor rounds, below zero as well
        {7.0 + 0.49 * kTick, 7, 0},  // less than half stays
        {5.0 - 0.4 * kTick, 5, 0},   // rounds up to the next whole beat
        {-1e-12, 0, 0},              // just below zero: the floor is -1, the tick rounds onto beat 0
        {1e12, kLimit, 0},           // held inside the 32-bit range
        {-1e12, -kLimit, 0},
        {std::nan(""), 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const Case& c : cases) {
        // -99 is no expected result, so an output left unwritten fails even where zero is wanted.
        std::int32_t whole = -99, ticks = -99;
        TransportInfo::SplitBeats(c.beats, whole, ticks);
        EXPECT_EQ(whole, c.whole) << c.beats;
        EXPECT_EQ(ticks, c.ticks) << c.beats;
    }
}

TEST(TimeInfoDispatcherThreads, ListsChangeWhileTheAudioThreadDispatches) {
    TimeInfoDispatcher d;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        TransportInfo t;
        for (int n = 0; !stop; ++n) {
            t.SetPosition(n);
            d.Dispatch(&t);
        }
    });
    Recorder listeners[8] = {Recorder(7), Recorder(7), Recorder(7), Recorder(7),
                             Recorder(7), Recorder(7), Recorder(7), Recorder(7)};
    for (int round = 0; round < 20; ++round) {
        for (auto& l : listeners)
            d.AddListener(&l);
        // Emptying the list in each round also ensures that no recorder is still registered when
        // the array goes out of scope.
        d.RemoveAllListeners();
    }
    stop = true;
    audio.join();
}

TEST(TempoTap, SeriesWindowsAndLimits) {
    TempoTap tap(20);
    tap.TapAt(1000);
    EXPECT_FALSE(tap.HasTempo());
    EXPECT_EQ(tap.GetTempo(), 0.0); // one tap: no division by zero
    tap.TapAt(1500);
    EXPECT_DOUBLE_EQ(tap.GetTempo(), 120.0);
    // The interval of 500 ms gives 60000 / 500 = 120; the window reaches 25 ms beyond it, so the
    // next tap, 520 ms later, still joins the series.
    EXPECT_DOUBLE_EQ(tap.GetTapWindow(), 525.0);
    tap.TapAt(2020);
    EXPECT_EQ(tap.TapCount(), 3);

    TempoTap late(20);
    late.TapAt(0);
    late.TapAt(500);
    // 530 ms after the last tap is outside the window of 525: the series starts again with this
    // tap alone, and the one at 1530 gives it a tempo.
    late.TapAt(1030);
    EXPECT_FALSE(late.HasTempo());
    late.TapAt(1530);
    EXPECT_TRUE(late.HasTempo());

    TempoTap slow(20);
    slow.TapAt(0);
    // 60000 / 3001 falls just short of 20, the number given to the constructor, and no tempo
    // results.
    slow.TapAt(3001);
    EXPECT_FALSE(slow.HasTempo());
}

TEST(SyncHelper, NoteRatesTextsAndPositions) {
    SyncHelper s;
    s.SetRange(0.0f, 1000.0f);
    s.SetSync(true);
    EXPECT_DOUBLE_EQ(s.GetNoteRate(22), 2.0);
    // The factor is the float 2/3 widened to double; the double 2.0 / 3.0 would miss by more than
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(s.GetNoteRate(24), 2.0 * 0.6666666865348816);
    EXPECT_DOUBLE_EQ(s.GetNoteRate(1), 256.0);
    EXPECT_DOUBLE_EQ(s.GetNoteRate(39), 2.0 / 48.0 * (2.0f / 3.0f) * 1.5);
    s.SetNoteRange(10, 37);
    std::u16string text;
    s.GetValueText(1.0f, text);
    EXPECT_EQ(text, u"1/64");
    s.GetValueText(0.0f, text);
    EXPECT_EQ(text, u"8/1");
    EXPECT_EQ(std::u16string(SyncHelper::NoteText(40)), u"Error!");

    // Positions run against the indices: 1 is index 10, 0 is index 37, and 12 of the 27 steps down
    // from 1 is 10 + 12 = 22.
    s.SetNormalised(1.0 - 12.0 / 27.0); // index 22, a quarter note
    EXPECT_DOUBLE_EQ(s.GetRate(), 2.0);
    s.OnTempo(60.0);
    EXPECT_DOUBLE_EQ(s.GetRate(), 1.0); // the note value follows the tempo
    s.OnTempo(0.0);
    EXPECT_TRUE(std::isfinite(s.GetRate()));

    SyncHelper single;
    single.SetRange(0.0f, 100.0f);
    single.SetNoteRange(5, 5);
    single.SetSync(true);
    single.SetNormalised(0.3);
    // A range of one note has no width to divide by; the position is then 1 whatever was set.
    EXPECT_EQ(single.GetValue(SyncHelper::kPosition), 1.0);
}

TEST(SyncHelper, FreeCurvesInvertAndRiseWithTheValue) {
    for (int curve : {0, 1, 2, 3, 4, 6, 7}) {
        SyncHelper s;
        s.SetRange(0.1f, 20.0f);
        s.SetCurve(curve, curve == 2 ? 14.1421f : 2.0f);
        double previous = 0;
        for (double x = 0.0; x <= 1.0001; x += 0.125) {
            const double f = s.GetFreeRate(x);
            EXPECT_GT(f, previous) << curve;
            EXPECT_NEAR(s.GetFreePosition(f), x, 1e-9) << curve;
            previous = f;
        }
    }
}

TEST(LFOHelper, PhaseLocksToThePositionAndAdvances) {
    LFOHelper l;
    l.SetRange(0.0f, 100.0f);
    l.SetSampleRate(48000.0f, 128);
    l.SetNoteRange(1, 39);
    l.SetSync(true);
    l.SetNormalised(1.0 - 21.0 / 38.0); // index 22: one cycle per beat
    l.OnTempo(120.0);
    l.OnPosition(10.25, true);
    // A cycle spans 2 phase units from -1 to 1, so a quarter of a beat past 10 is 0.5.
    EXPECT_NEAR(l.Phase(), 0.5, 1e-12);
    // A stopped transport does not move the phase, although beat 10.5 would lie elsewhere.
    l.OnPosition(10.5, false);
    EXPECT_NEAR(l.Phase(), 0.5, 1e-12);
    l.SetPhaseOffset(0.0f);
    const double p = l.AdvancePhase(12000); // a quarter of a second: half a cycle
    EXPECT_NEAR(p, -0.5 + 1.0, 1e-9);       // the offset adds half a cycle
    // 0.5 plus the 1.0 of half a cycle is 1.5, which wraps to -0.5.
    EXPECT_NEAR(l.Phase(), -0.5, 1e-9);
}

TEST(LFOHelper, AdvanceWrapsIntoRangeAndRecoversFromNaN) {
    LFOHelper l;
    l.SetPhaseOffset(0.0f);
    // The range is [-1, 1): 1.0 itself becomes -1.0, and 5.5 loses three cycles of 2 to become
    // -0.5.
    struct Case {
        double start, expected; // after advancing by nothing
    } cases[] = {{0.25, 0.25}, {-1.0, -1.0}, {1.0, -1.0}, {1.75, -0.25}, {-1.25, 0.75}, {5.5, -0.5}};
    for (const Case& c : cases) {
        l.SetPhase(c.start);
        l.AdvancePhase(0);
        EXPECT_DOUBLE_EQ(l.Phase(), c.expected) << "from " << c.start;
    }
    l.SetPhase(std::nan(""));
    l.AdvancePhase(0);
    EXPECT_EQ(l.Phase(), 0.0);
    l.SetPhase(INFINITY);
    l.AdvancePhase(0);
    EXPECT_EQ(l.Phase(), 0.0);
}
