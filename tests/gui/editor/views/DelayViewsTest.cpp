// What the delays' faces do beyond their tables: a tap button taps on its press and springs back, so that two
// clicks a beat apart set the delay, which the time knob and the window then show; the tape echo's taps pick its
// heads and speed, whose delays its readouts show; the readouts take no input; the input mutes carry their hint.

#include "components/effects/delays/DelayViews.h"
#include "components/effects/delays/DelayMan.h"
#include "components/effects/delays/DualDelay.h"
#include "components/effects/delays/PsycheDelayic.h"
#include "components/effects/delays/SpaceTape.h"
#include "components/effects/delays/TQ6Delay.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "components/framework/Parameter.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "rack/model/Rack.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace MV::TAV {
namespace {

using namespace std::chrono_literals;

// A beat at 240 bpm: the second tap of a series sets the delay to it.
constexpr auto kBeat = 250ms;
constexpr float kBeatMs = 250.0f;
// The sleep between two clicks runs late by the scheduler's whim, never early: a tapped time lies between the
// beat and the time the two clicks took, as the clock measured it, within the tap clock's whole milliseconds.
constexpr float kTapClockMs = 1.0f;

struct DelayViews : TEST::ViewsRig {
    COMP::ComponentUI& Open(COMP::Component& c, bool big) {
        return ViewsRig::Open(big ? c.GetBigView() : c.GetMidView(), big ? c.GetBigFormNumber() : c.GetMidFormNumber());
    }
    static void Tick(COMP::ComponentUI& view) { TimerTick(view); }
    static void Press(COMP::ComponentUI& view, std::int32_t id, std::int32_t action) {
        const MGL::Control* c = view.GetControl(id);
        ASSERT_NE(c, nullptr) << "no control " << id;
        const GP::Rect b = c->GetBounds();
        UIA::MouseButtonEventData m{};
        m.x = (b.left + b.right) / 2;
        m.y = (b.top + b.bottom) / 2;
        m.button = UIA::MouseButtonBit::Left;
        m.action = action;
        (void)view.HandleEvent(UIA::Event::MouseButton, &m);
    }
    // Two clicks a beat apart; the button is down while pressed and up again after each release. Returns the
    // longest the interval can have been, in ms.
    static float TapTwice(COMP::ComponentUI& view, std::int32_t id, COMP::ParameterBase& tap) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 2; ++n) {
            if (n > 0) std::this_thread::sleep_for(kBeat);
            Press(view, id, UIA::ButtonAction::Pressed);
            EXPECT_GE(tap.GetNormalized(), 0.5f) << "a press taps";
            Press(view, id, UIA::ButtonAction::Released);
            EXPECT_LT(tap.GetNormalized(), 0.5f) << "the tap button springs back";
        }
        const float longest =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
        Tick(view);
        return longest + kTapClockMs;
    }
    static COMP::ParameterBase& Parameter(COMP::Component& c, std::u16string_view name) {
        COMP::ParameterBase* p = c.GetAudio()->FindParameterByName(name);
        EXPECT_NE(p, nullptr) << std::string(name.begin(), name.end());
        return *p;
    }
};

std::u16string TextOf(COMP::ComponentUI& view, std::int32_t id) {
    auto* label = dynamic_cast<MGL::LabelControl*>(view.GetControl(id));
    return label != nullptr ? label->GetText() : u"(no label)";
}

float KnobPosition(COMP::ComponentUI& view, std::int32_t id) {
    auto* knob = dynamic_cast<MGL::SelectorControl*>(view.GetControl(id));
    return knob != nullptr ? knob->GetPosition() : -1.0f;
}

// The milliseconds of a time text such as " 250 ms".
float Milliseconds(const std::u16string& text) {
    const std::string narrow(text.begin(), text.end());
    EXPECT_NE(narrow.find(" ms"), std::string::npos) << narrow;
    return std::stof(narrow);
}

struct TapCase {
    int typeId;
    std::int32_t tapButton;
    std::u16string_view tapParameter;
    std::int32_t timeKnob;
    std::u16string_view timeParameter;
    std::int32_t window; // -1: the unit shows its time on the knob alone
};

TEST_F(DelayViews, TwoTapsABeatApartSetTheDelayThatTheKnobAndTheWindowShow) {
    const TapCase cases[] = {
        {COMP::kDualDelayType.typeId, 88, u"Time Tap", 8, u"Time Left", 40},
        {COMP::kTQ6DelayType.typeId, 3, u"Time Tap", 37, u"Delay Time", 60},
        {COMP::kPsycheDelayicType.typeId, 88, u"Time Tap", 26, u"Delay Time", 60},
        {COMP::kDelayManType.typeId, 30, u"Tap Time", 22, u"Delay", -1},
    };
    for (const TapCase& k : cases) {
        COMP::Component* c = model->GetRack().InsertNewComponent(k.typeId, u"", false);
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(k.typeId);
        COMP::ComponentUI& view = Open(*c, false);
        COMP::ParameterBase& time = Parameter(*c, k.timeParameter);
        const float before = time.GetNormalized();

        const float longest = TapTwice(view, k.tapButton, Parameter(*c, k.tapParameter));
        EXPECT_NE(time.GetNormalized(), before) << "the taps do not reach the delay";
        const float ms = Milliseconds(time.GetValueText());
        EXPECT_GE(ms, kBeatMs - kTapClockMs);
        EXPECT_LE(ms, longest);
        EXPECT_NEAR(KnobPosition(view, k.timeKnob), time.GetNormalized(), 1e-3f) << "the knob shows the tapped time";
        if (k.window >= 0) {
            EXPECT_EQ(TextOf(view, k.window), time.GetValueText()) << "the window shows it too";
        }
    }
}

TEST_F(DelayViews, TheTwinDelaysTapSetsBothSidesAndLeavesThePreDelays) {
    COMP::Component* c = model->GetRack().InsertNewComponent(COMP::kDualDelayType.typeId, u"", false);
    ASSERT_NE(c, nullptr);
    COMP::ComponentUI& view = Open(*c, true);
    const float preLeft = Parameter(*c, u"PreDelay Left").GetNormalized();
    const float preRight = Parameter(*c, u"PreDelay Right").GetNormalized();
    TapTwice(view, 88, Parameter(*c, u"Time Tap"));
    EXPECT_EQ(TextOf(view, 40), TextOf(view, 42)) << "both sides take the tapped time";
    EXPECT_EQ(TextOf(view, 42), Parameter(*c, u"Time Right").GetValueText());
    EXPECT_EQ(Parameter(*c, u"PreDelay Left").GetNormalized(), preLeft);
    EXPECT_EQ(Parameter(*c, u"PreDelay Right").GetNormalized(), preRight);
    EXPECT_EQ(TextOf(view, 41), Parameter(*c, u"PreDelay Left").GetValueText());

    // With the main times synced the windows read note values, the pre-delays' stay in milliseconds.
    Parameter(*c, u"Sync Main-Delays").SetNormalized(1.0f);
    Tick(view);
    EXPECT_EQ(TextOf(view, 40).find(u" ms"), std::u16string::npos) << "a synced time reads as a note value";
    EXPECT_NE(TextOf(view, 41).find(u" ms"), std::u16string::npos);
}

TEST_F(DelayViews, TheTapeEchosTapsPickHeadAndSpeedWhoseDelayItsReadoutsShow) {
    COMP::Component* c = model->GetRack().InsertNewComponent(COMP::kSpaceTapeType.typeId, u"", false);
    ASSERT_NE(c, nullptr);
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big view" : "normal view");
        COMP::ComponentUI& view = Open(*c, big);
        const std::int32_t timeA = big ? 6 : 7;
        const float longest = TapTwice(view, 3, Parameter(*c, u"Tap Tempo"));
        // A beat between 240 and 480 ms is head 2 at the speed that makes it.
        EXPECT_EQ(Parameter(*c, u"Head A").GetValueInt(), 2);
        EXPECT_EQ(Parameter(*c, u"Head B").GetValueInt(), 2);
        EXPECT_NEAR(KnobPosition(view, 19), 0.5f, 1e-3f) << "the head switch stands at head 2 of 0..4";
        EXPECT_NEAR(KnobPosition(view, 21), Parameter(*c, u"Speed").GetNormalized(), 1e-3f);
        const float readout = Parameter(*c, u"TimeA").GetValueFloat();
        EXPECT_GE(readout, kBeatMs - kTapClockMs);
        EXPECT_LE(readout, longest);
        for (const std::int32_t id : {timeA, 8, big ? 43 : 54})
            EXPECT_FALSE(view.GetControl(id)->IsEnabled()) << "readout " << id << " takes no input";
        // The next series starts afresh.
        std::this_thread::sleep_for(kBeat * 2);
    }
}

TEST_F(DelayViews, TheDriveLedTakesNoInputAndTheInputMutesCarryTheirHint) {
    COMP::Component* delayMan = model->GetRack().InsertNewComponent(COMP::kDelayManType.typeId, u"", false);
    COMP::Component* quad = model->GetRack().InsertNewComponent(COMP::kTQ6DelayType.typeId, u"", false);
    COMP::Component* psyche = model->GetRack().InsertNewComponent(COMP::kPsycheDelayicType.typeId, u"", false);
    ASSERT_TRUE(delayMan != nullptr && quad != nullptr && psyche != nullptr);
    for (const bool big : {false, true}) {
        EXPECT_FALSE(Open(*delayMan, big).GetControl(63)->IsEnabled());
        EXPECT_EQ(Open(*quad, big).GetControl(COMP::kTQ6DelayMuteControl)->GetHintText(), COMP::kInputMuteHint);
        EXPECT_EQ(Open(*psyche, big).GetControl(COMP::kPsycheDelayicMuteControl)->GetHintText(), COMP::kInputMuteHint);
    }
}

} // namespace
} // namespace MV::TAV
