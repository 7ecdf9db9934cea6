/*
 * Loads switch controls from hand-built records and checks what presses, releases, ticks and the
 * pointer do to their value, their notifications and the picture frame or caption they show.
 * Switch writes a version 11 record from SwitchOptions, and Make loads it at (20, 20)-(60, 40) and
 * attaches the log. The log keeps codes with cause and value, so tests can compare whole sequences
 * and not just counts. Because the log belongs to the fixture, a test that makes several switches
 * clears it in between.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/SwitchControl.h"

namespace MV::MGL::TEST {
namespace {

constexpr std::int32_t kStrip = 60;

// Modes as the tests show them: 0 notifies once per click, 1 on press and release, 2 repeats on
// ticks while held, 3 passes button events on without changing the value, 4 acts when released
// inside.
struct SwitchOptions {
    std::uint32_t value = 0;
    bool toggle = true, hover = false, pressedGroup = false, disabledFrame = false, leftOnly = true;
    std::int32_t mode = 0, period = 0, delay = 1;
    bool doubleIsPress = true;
    std::int32_t picture = 0;
};

Bytes Switch(std::int32_t id, GP::Rect bounds, const SwitchOptions& o, std::string_view caption = "") {
    Bytes b = Frame(id, "Switch", bounds, false);
    b.i32(11).i32(2).i32(1);
    b.append(TextPanel(o.picture != 0 ? 2 : 1, 0xFF808080, o.picture, kTestFont, caption));
    b.u32(o.value).u8(o.toggle).u8(o.hover).u8(o.pressedGroup).u8(o.disabledFrame).u8(o.leftOnly);
    return b.i32(o.mode).i32(o.period).i32(o.delay).u8(o.doubleIsPress).str("");
}

// What listeners are told: code, and for 100001 the cause and the value.
struct SwitchLog : ControlListener {
    struct Entry {
        std::uint32_t code;
        std::int32_t cause;
        std::uint32_t value;
        bool operator==(const Entry&) const = default;
    };
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        // The pointer is read as SwitchEventData for Action alone; for other codes it is left
        // untouched and cause and value are logged as 0.
        if (code == Notify::Action) {
            const auto* e = static_cast<SwitchEventData*>(data);
            entries.push_back({code, e->cause, e->value});
        } else {
            entries.push_back({code, 0, 0});
        }
        return false;
    }
    std::vector<Entry> Actions() const {
        std::vector<Entry> out;
        for (const Entry& e : entries)
            if (e.code == Notify::Action) out.push_back(e);
        return out;
    }
    std::size_t Count(std::uint32_t code) const {
        return static_cast<std::size_t>(
            std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.code == code; }));
    }
    std::vector<Entry> entries;
};

struct SwitchTest : WidgetFixture {
    SwitchControl* Make(const SwitchOptions& o, std::string_view caption = "") {
        Load(Switch(1, {20, 20, 60, 40}, o, caption), 1);
        auto* s = Get<SwitchControl>(1);
        if (s != nullptr) s->AddListener(&log);
        return s;
    }
    // A strip of n 10 x 10 frames stacked vertically, frame i in colour 0xFF000010 + i, described by map 1.
    void AddStrip(std::int32_t frames) {
        resources.Add(kStrip, "PICTURE", PictureBytes(10, 10 * frames, [](std::int32_t, std::int32_t y) {
                          return 0xFF000010u + static_cast<std::uint32_t>(y / 10);
                      }));
        // The map names the strip's picture id and gives its number of frames, from which the
        // control can tell one frame's size.
        Bytes map;
        map.u32(3).u32(1).i32(kStrip).i32(1).u8(0).i32(1).i32(frames).i32(0).i32(0).i32(0).i32(0).i32(0);
        resources.Add(1, "PM", map);
        resources.Add(1, "FM", Bytes{}.u32(3).u32(0));
        ASSERT_TRUE(resources.Init(1, 1));
    }
    // (25, 25) lies inside the control both at its loaded size and after it is fitted to a 10 x 10
    // frame.
    std::uint32_t Shown() { return Painted().GetPixel(25, 25); }
    SwitchLog log;
};

TEST_F(SwitchTest, FrameGroupsFollowTheStateOfTheSwitch) {
    // Seven frames are three groups of two plus the disabled one: 0-1 normal, 2-3 pressed, 4-5
    // hover, 6 disabled. (7 - 1) / 3 gives 2 per group, and a group's first frame plus the value
    // is the one shown.
    AddStrip(7);
    SwitchOptions o;
    o.picture = kStrip;
    o.hover = o.pressedGroup = o.disabledFrame = true;
    o.mode = 1;
    // Without toggling the value stays 0 through the press, so the frame changes by group alone.
    o.toggle = false;
    auto* s = Make(o);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetBounds(), (GP::Rect{20, 20, 30, 30})); // fitted to one frame
    EXPECT_EQ(s->GetFramesPerGroup(), 2u);
    s->SetValue(1);
    EXPECT_EQ(Shown(), 0xFF000011u);
    s->SetValue(5); // clamped into its group
    EXPECT_EQ(Shown(), 0xFF000011u);
    s->SetValue(0);
    Move(25, 25);
    EXPECT_EQ(Shown(), 0xFF000014u); // hover group
    Press(25, 25);
    EXPECT_EQ(Shown(), 0xFF000012u); // pressed group
    Release(25, 25);
    EXPECT_EQ(Shown(), 0xFF000014u);
    s->SetEnabled(false);
    EXPECT_EQ(Shown(), 0xFF000016u); // the disabled frame
    // One frame: always frame 0.
    s->SetHoverGroup(false);
    s->SetPressedGroup(false);
    s->SetDisabledFrame(false);
    EXPECT_EQ(s->GetFramesPerGroup(), 7u);
}

TEST_F(SwitchTest, ModesNotifyOnPressReleaseAndTicks) {
    using E = SwitchLog::Entry;
    // Presses and releases report cause 1000, repeats from the ticks cause 2.
    constexpr std::int32_t kMouse = 1000;
    {
        SCOPED_TRACE("press and release with a pressed group inverts while held");
        SwitchOptions o;
        o.mode = 1;
        o.pressedGroup = true;
        auto* s = Make(o);
        // The press turns 0 into 1 and the release turns it back, each with its own notification,
        // within one gesture.
        Press(25, 25);
        EXPECT_EQ(s->GetValue(), 1u);
        Release(25, 25);
        EXPECT_EQ(s->GetValue(), 0u);
        EXPECT_EQ(log.Actions(), (std::vector<E>{{Notify::Action, kMouse, 1}, {Notify::Action, kMouse, 0}}));
        EXPECT_EQ(log.Count(Notify::GestureBegin), 1u);
        EXPECT_EQ(log.Count(Notify::GestureEnd), 1u);
    }
    log.entries.clear();
    {
        SCOPED_TRACE("plain: one notification, the value toggled once");
        auto* s = Make({});
        Press(25, 25);
        Release(25, 25);
        EXPECT_EQ(s->GetValue(), 1u);
        EXPECT_EQ(log.Actions(), (std::vector<E>{{Notify::Action, kMouse, 1}}));
    }
    log.entries.clear();
    {
        SCOPED_TRACE("release inside: nothing when released outside");
        SwitchOptions o;
        o.mode = 4;
        o.pressedGroup = true;
        auto* s = Make(o);
        Press(25, 25);
        // (150, 100) is outside the 40 x 20 control; the later release at (26, 26) is inside and
        // changes the value.
        Release(150, 100);
        EXPECT_EQ(s->GetValue(), 0u);
        EXPECT_TRUE(log.Actions().empty());
        Press(25, 25);
        Release(26, 26);
        EXPECT_EQ(log.Actions(), (std::vector<E>{{Notify::Action, kMouse, 1}}));
    }
    log.entries.clear();
    {
        SCOPED_TRACE("auto-repeat: a delay of one tick, then every tick until the release");
        SwitchOptions o;
        o.mode = 2;
        o.toggle = false;
        Make(o);
        Press(25, 25);
        // The press notifies at once, the first tick is the delay and the next two each repeat,
        // which makes three. The two ticks after the release add nothing.
        Tick(3);
        Release(25, 25);
        Tick(2);
        EXPECT_EQ(log.Actions(),
                  (std::vector<E>{{Notify::Action, kMouse, 0}, {Notify::Action, 2, 0}, {Notify::Action, 2, 0}}));
    }
    log.entries.clear();
    {
        SCOPED_TRACE("pass-through: every button event as it is");
        SwitchOptions o;
        o.mode = 3;
        auto* s = Make(o);
        Press(25, 25);
        Release(25, 25);
        // The press and the release each notify, yet the value stays 0 although toggle is set, as
        // this mode leaves it alone.
        EXPECT_EQ(log.Actions().size(), 2u);
        EXPECT_EQ(s->GetValue(), 0u);
    }
}

TEST_F(SwitchTest, ButtonsDoubleClicksSilenceAndLostCaptures) {
    SwitchOptions o;
    o.mode = 1;
    auto* s = Make(o);
    // The right button does not arm a left-button switch.
    EXPECT_FALSE(Press(25, 25, UIA::MouseButtonBit::Right));
    EXPECT_FALSE(s->IsPressed());
    EXPECT_TRUE(log.entries.empty());
    // A double click is a second press.
    Press(25, 25);
    Release(25, 25);
    // The click before made the value 1, at its press; the double click toggles it back to 0.
    Button(25, 25, UIA::ButtonAction::DoubleClick);
    EXPECT_TRUE(s->IsPressed());
    EXPECT_EQ(s->GetValue(), 0u);
    // Losing the capture ends the press and the gesture.
    const std::size_t ends = log.Count(Notify::GestureEnd);
    form.ProcessEvent(MglEvent::CaptureLost, nullptr);
    EXPECT_FALSE(s->IsPressed());
    EXPECT_EQ(log.Count(Notify::GestureEnd), ends + 1);
    EXPECT_EQ(s->GetGestureDepth(), 0);

    // Silent: no value notifications, gestures all the same.
    log.entries.clear();
    s->SetSilent(true);
    Press(25, 25);
    Release(25, 25);
    EXPECT_TRUE(log.Actions().empty());
    EXPECT_EQ(log.Count(Notify::GestureBegin), 1u);
    EXPECT_EQ(log.Count(Notify::GestureEnd), 1u);
}

TEST_F(SwitchTest, CaptionsAreDrawnAndShiftedWhilePressed) {
    SwitchOptions o;
    o.pressedGroup = true;
    o.mode = 1;
    Make(o, "On");
    EXPECT_TRUE(Shows(Painted(), {21, 21, 22, 22}, kInk));
    Press(25, 25);
    const UIA::Picture pressed = Painted();
    // At rest there is ink at (21, 21), one pixel inside the corner at (20, 20). Shifted by (2, 1)
    // it is at (23, 22), so columns 21 and 22 of row 21 must be empty.
    EXPECT_FALSE(Shows(pressed, {21, 21, 23, 22}, kInk)); // moved right by 2 and down by 1
    EXPECT_TRUE(Shows(pressed, {23, 22, 24, 23}, kInk));
}

TEST_F(SwitchTest, RecordsOfEveryVersionRead) {
    SwitchOptions o;
    o.value = 1;
    o.mode = 5;
    auto* s = Make(o, "Caption");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetMode(), 5);
    EXPECT_EQ(s->GetText(), u"Caption");

    // Version 8: a picture frame with the stored picture.
    Bytes v8 = Frame(2, "switch.dll", {0, 0, 10, 10});
    // Version 8 stores the picture id, 77, right after the value and has no text panel; the five
    // flags, mode, period, delay and double-click byte then follow in the version 11 order.
    v8.i32(8).u32(1).i32(77).u8(1).u8(0).u8(1).u8(0).u8(1).i32(4).i32(0).i32(1).u8(1);
    Bytes v4 = Frame(3, "Switch", {0, 0, 10, 10});
    v4.i32(4);
    Load(v8, 1);
    auto* old = Get<SwitchControl>(2);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetClassName(), "switch.dll");
    EXPECT_EQ(old->GetPicture(), 77);
    EXPECT_EQ(old->GetItem().GetKind(), static_cast<std::uint32_t>(DETAIL::PanelKind::PictureFrame));
    EXPECT_EQ(old->GetMode(), 4);
    EXPECT_EQ(old->GetValue(), 1u);
    resources.Add(70, "FRM", FormHeader(kFormColour, 10, 10, 1).append(v4));
    // Version 4 makes the load return false, while a version above 11 ends the process with a
    // message.
    EXPECT_FALSE(form.LoadFromResource(70));
    Bytes v12 = Frame(3, "Switch", {0, 0, 10, 10});
    v12.i32(12);
    resources.Add(71, "FRM", FormHeader(kFormColour, 10, 10, 1).append(v12));
    EXPECT_DEATH((void)form.LoadFromResource(71), "Invalid Switch control resource version!");
}

} // namespace
} // namespace MV::MGL::TEST
