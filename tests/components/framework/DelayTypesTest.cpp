// The delays' own facts: synced times against the host's tempo, tapped times that the knobs and the stored state
// read back (also while a chain runs), the tape echo's choice of head and speed for a tapped interval, and its
// motor's acceleration.

#include "support/Rig.h"

#include "components/effects/delays/DelayMan.h"
#include "components/effects/delays/DualDelay.h"
#include "components/effects/delays/PsycheDelayic.h"
#include "components/effects/delays/SpaceTape.h"
#include "components/effects/delays/TQ6Delay.h"
#include "dsp/base/TransportInfo.h"
#include "dsp/time/TimeInfoDispatcher.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

constexpr float kRate = 44100.0f;

ParameterBase& Param(Component& c, const std::u16string& id) {
    return *c.GetAudio()->FindParameterById(id);
}

std::u16string TextAt(Component& c, const std::u16string& id, float v) {
    std::u16string text;
    Param(c, id).GetTextFunction()(v, text, &c);
    return text;
}

// The first value whose text reads `note`, or -1.
float ValueReading(Component& c, const std::u16string& id, const std::u16string& note) {
    for (int k = 0; k <= 1000; ++k)
        if (TextAt(c, id, static_cast<float>(k) / 1000.0f) == note) return static_cast<float>(k) / 1000.0f;
    return -1.0f;
}

// The number a "%4.0f ms" text starts with.
float Milliseconds(const std::u16string& text) {
    EXPECT_NE(text.find(u" ms"), std::u16string::npos) << std::string(text.begin(), text.end());
    return std::stof(std::string(text.begin(), text.end()));
}

DSP::DualDelay& TwinOf(Component& c) {
    return static_cast<DualDelayAU&>(*c.GetAudio()).GetData();
}

TEST(DelaySyncTest, ASyncedTimeIsItsNoteAtTheHostsTempo) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kDualDelayType.typeId);
    DSP::DualDelay& twin = TwinOf(*c);
    DSP::TimeInfoDispatcher transport;
    transport.AddListener(&twin); // told the stored 120 BPM at once

    // Free: the text tells the delay.
    Param(*c, u"tl").SetValueFloat(0.3f);
    EXPECT_NEAR(twin.DelaySamples(DSP::DualDelay::kTimeLeft) / kRate * 1000.0f,
                Milliseconds(Param(*c, u"tl").GetValueText()), 0.51f);

    Param(*c, u"s").SetValueBool(true);
    const float quarter = ValueReading(*c, u"tl", u"1/4");
    const float dottedEighth = ValueReading(*c, u"tr", u"1/8.");
    ASSERT_GE(quarter, 0.0f);
    ASSERT_GE(dottedEighth, 0.0f);
    Param(*c, u"tl").SetValueFloat(quarter);
    Param(*c, u"tr").SetValueFloat(dottedEighth);
    EXPECT_EQ(Param(*c, u"tl").GetValueText(), u"1/4");
    for (float bpm : {120.0f, 90.0f, 150.0f}) {
        SCOPED_TRACE(bpm);
        DSP::TransportInfo record;
        record.flags = DSP::TransportInfo::kTempoValid;
        record.tempo = bpm;
        transport.Dispatch(&record);
        const float beat = 60.0f / bpm * kRate;
        EXPECT_NEAR(twin.DelaySamples(DSP::DualDelay::kTimeLeft), beat, 1.0f);
        EXPECT_NEAR(twin.DelaySamples(DSP::DualDelay::kTimeRight), 0.75f * beat, 1.0f);
        // The pre-delays have their own switch, still free.
        EXPECT_NE(Param(*c, u"pl").GetValueText().find(u" ms"), std::u16string::npos);
    }
}

void Tap(ParameterBase& button) {
    button.SetValueBool(true);
    button.SetValueBool(false);
}

// The span in which the time between two taps lies, in ms: the sleep between them may run long on a loaded
// machine, so a tapped time is checked against the clock around the taps, not against the sleep asked for. The
// tap clock counts whole milliseconds and the time texts round to them.
struct TapSpan {
    float shortest;
    float longest;
};
// `applied` returns once a tap has reached the effect: at once when the component applies values as they are
// written, after the audio thread's next blocks while a chain runs, since the effect reads the clock then.
template <class FirstTap, class Applied>
TapSpan TapTwiceAbout(ParameterBase& button, int milliseconds, FirstTap firstTap, Applied applied) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<float, std::milli>(d).count(); };
    constexpr float kClockStepMs = 2.0f;
    const Clock::time_point beforeFirst = Clock::now();
    firstTap();
    applied();
    const Clock::time_point afterFirst = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    const Clock::time_point beforeSecond = Clock::now();
    Tap(button);
    applied();
    const Clock::time_point afterSecond = Clock::now();
    return {ms(beforeSecond - afterFirst) - kClockStepMs, ms(afterSecond - beforeFirst) + kClockStepMs};
}
template <class FirstTap>
TapSpan TapTwiceAbout(ParameterBase& button, int milliseconds, FirstTap firstTap) {
    return TapTwiceAbout(button, milliseconds, firstTap, [] {});
}
TapSpan TapTwiceAbout(ParameterBase& button, int milliseconds) {
    return TapTwiceAbout(button, milliseconds, [&] { Tap(button); });
}
#define EXPECT_IN_SPAN(value, span)                                                                                    \
    do {                                                                                                               \
        EXPECT_GE(value, (span).shortest);                                                                             \
        EXPECT_LE(value, (span).longest);                                                                              \
    } while (false)

struct TapCase {
    int typeId;
    std::u16string tap;
    std::u16string time;
};

// Two taps 200 ms apart make a 200 ms delay, which the time knob and its text then read; the first tap alone
// changes nothing, and the button is never stored.
TEST(DelayTapTest, TheSecondTapSetsTheTimeThatTheKnobReadsBack) {
    const TapCase cases[] = {
        {kDualDelayType.typeId, u"tp", u"tl"},
        {kTQ6DelayType.typeId, u"TTap", u"T"},
        {kPsycheDelayicType.typeId, u"TTap", u"T"},
        {kDelayManType.typeId, u"tp", u"d"},
    };
    constexpr int kIntervalMs = 200;
    Instance instance;
    for (const TapCase& t : cases) {
        SCOPED_TRACE(t.typeId);
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase& button = Param(*c, t.tap);
        ParameterBase& time = Param(*c, t.time);
        EXPECT_TRUE(button.HasFlag(ParameterFlag::kTwoState | ParameterFlag::kMomentary));
        EXPECT_FALSE(button.HasFlag(ParameterFlag::kStored));
        time.SetValueFloat(0.9f);
        // Writing the held button again, as a reapplied value is written, is no second tap.
        const TapSpan span = TapTwiceAbout(button, kIntervalMs, [&] {
            button.SetValueBool(true);
            button.Reapply();
            button.SetValueBool(false);
            EXPECT_FLOAT_EQ(time.GetValueFloat(), 0.9f);
        });
        EXPECT_NE(time.GetValueFloat(), 0.9f);
        EXPECT_IN_SPAN(Milliseconds(time.GetValueText()), span);
    }
}

TEST(DelayTapTest, TappingTheTwinDelaySetsBothMainTimesButNoPreDelay) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kDualDelayType.typeId);
    DSP::DualDelay& twin = TwinOf(*c);
    const float preLeft = twin.DelaySamples(DSP::DualDelay::kPreDelayLeft);
    const float preRight = twin.DelaySamples(DSP::DualDelay::kPreDelayRight);
    const TapSpan span = TapTwiceAbout(Param(*c, u"tp"), 150);
    for (auto which : {DSP::DualDelay::kTimeLeft, DSP::DualDelay::kTimeRight})
        EXPECT_IN_SPAN(twin.DelaySamples(which) / kRate * 1000.0f, span);
    EXPECT_EQ(twin.DelaySamples(DSP::DualDelay::kPreDelayLeft), preLeft);
    EXPECT_EQ(twin.DelaySamples(DSP::DualDelay::kPreDelayRight), preRight);
    // The tapped times are what the stored state keeps.
    std::unique_ptr<Component> copy = instance.Make(kDualDelayType.typeId);
    GP::XmlDocument doc;
    GP::XmlNode root, element;
    ASSERT_TRUE(doc.Create("rack") && doc.GetRootElement(root));
    c->WriteState(root);
    ASSERT_TRUE(GP::FindKeyedChild(root, u"component", element));
    copy->ReadState(element);
    EXPECT_NEAR(TwinOf(*copy).DelaySamples(DSP::DualDelay::kTimeLeft), twin.DelaySamples(DSP::DualDelay::kTimeLeft),
                1.0f);
}

// While a chain runs the knob reads what was last written until the audio thread has applied it, and afterwards
// what the effect reports, a tapped time included.
TEST(DelayReadBackThreadsTest, TheKnobReadsItsWriteThenTheEffectsValue) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kDualDelayType.typeId);
    c->SwitchOnAudio(false);
    ParameterBase& time = Param(*c, u"tl");
    ChainRunner runner(*c->GetAudio());
    runner.Start();
    for (float v : {0.3f, 0.7f, 0.2f}) {
        time.SetValueFloat(v);
        EXPECT_FLOAT_EQ(time.GetValueFloat(), v);
        runner.WaitBlocks(3);
        EXPECT_FLOAT_EQ(time.GetValueFloat(), v);
    }
    ParameterBase& button = Param(*c, u"tp");
    const TapSpan span = TapTwiceAbout(
        button, 150, [&] { Tap(button); }, [&] { runner.WaitBlocks(2); });
    runner.WaitBlocks(3);
    EXPECT_NE(time.GetValueFloat(), 0.2f);
    EXPECT_IN_SPAN(Milliseconds(time.GetValueText()), span);
    runner.Stop();
    EXPECT_IN_SPAN(TwinOf(*c).DelaySamples(DSP::DualDelay::kTimeLeft) / kRate * 1000.0f, span);
}

// Delay Man's LED follows the drive while a chain runs, with nothing written after the start: the first publish
// in the chain finds it dark, and it then shows the level that the effect settles at.
TEST(DelayReadBackThreadsTest, DelayMansLedFollowsTheDriveWithoutAWrite) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kDelayManType.typeId);
    c->SwitchOnAudio(false);
    Param(*c, u"lvl").SetValueFloat(0.7f);
    ParameterBase& led = Param(*c, u"l");
    auto& effect = static_cast<DelayManAU&>(*c->GetAudio()).GetData();
    ChainRunner runner(*c->GetAudio());
    runner.Start();
    runner.WaitBlocks(200);
    const float settled = led.GetValueFloat();
    runner.Stop();
    EXPECT_GT(settled, 0.1f);
    EXPECT_LT(settled, 0.9f);
    EXPECT_NEAR(settled, effect.getDriveLamp(), 1e-3f);
}

struct TapeTapCase {
    std::uint32_t intervalMs;
    int head;
    float speed;
    float headDelayMs; // the interval as the heads can give it
};

TEST(TapeEchoTapTest, TheTappedIntervalPicksHeadAndSpeed) {
    const float log4 = std::log(4.0f);
    const TapeTapCase cases[] = {
        {100, 1, 1.0f + std::log(0.6f) / log4, 100.0f},
        {300, 2, 1.0f + std::log(0.4f) / log4, 300.0f},
        {1500, 4, 0.0f, 960.0f},
        {40, 1, 1.0f, 60.0f},
    };
    Instance instance;
    for (const TapeTapCase& t : cases) {
        SCOPED_TRACE(t.intervalMs);
        std::unique_ptr<Component> c = instance.Make(kSpaceTapeType.typeId);
        auto& tape = static_cast<SpaceTapeAU&>(*c->GetAudio());
        std::uint64_t now = 1000000;
        tape.TapAt(now);
        EXPECT_EQ(Param(*c, u"h1").GetValueInt(), 1);
        EXPECT_FLOAT_EQ(Param(*c, u"s").GetValueFloat(), 0.5f);
        for (int k = 0; k < 3; ++k)
            tape.TapAt(now += t.intervalMs);
        EXPECT_EQ(Param(*c, u"h1").GetValueInt(), t.head);
        EXPECT_EQ(Param(*c, u"h2").GetValueInt(), t.head);
        EXPECT_NEAR(Param(*c, u"s").GetValueFloat(), t.speed, 1e-5f);
        EXPECT_NEAR(Param(*c, u"tmA").GetValueFloat(), t.headDelayMs, 0.5f);
    }
    // The button taps on the thread that presses it and is never stored.
    std::unique_ptr<Component> c = instance.Make(kSpaceTapeType.typeId);
    ParameterBase& button = Param(*c, u"tp");
    EXPECT_TRUE(button.HasFlag(ParameterFlag::kTwoState | ParameterFlag::kMomentary));
    EXPECT_FALSE(button.HasFlag(ParameterFlag::kStored));
    const TapSpan span = TapTwiceAbout(button, 120);
    // A head's delay at the speed the beat asks for, within the motor's range.
    EXPECT_GE(Param(*c, u"tmA").GetValueFloat(), span.shortest - 20.0f);
    EXPECT_LE(Param(*c, u"tmA").GetValueFloat(), span.longest + 20.0f);
}

// The motor's acceleration decides how fast the tape reaches a new speed.
TEST(TapeEchoTest, AccelerationShapesTheGlideToANewSpeed) {
    Instance instance;
    auto render = [&](float acceleration) {
        std::unique_ptr<Component> c = instance.Make(kSpaceTapeType.typeId);
        Param(*c, u"a").SetValueFloat(acceleration);
        c->SwitchOnAudio(false);
        std::vector<float> l(128), r(128), out;
        AudioBufferSet scratch;
        for (int b = 0; b < 400; ++b) {
            if (b == 100) Param(*c, u"s").SetValueFloat(1.0f);
            for (int n = 0; n < 128; ++n)
                l[n] = r[n] = 0.3f * std::sin(0.03f * static_cast<float>(b * 128 + n));
            float* io[2] = {l.data(), r.data()};
            c->GetAudio()->RunControl();
            c->GetAudio()->RunProcess(io, 2, 128, scratch);
            out.insert(out.end(), l.begin(), l.end());
        }
        return out;
    };
    EXPECT_NE(render(0.0f), render(1.0f));
}

} // namespace
} // namespace MV::TAV::COMP::Test
