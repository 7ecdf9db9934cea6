/*
 * Builds selector control records byte by byte, loads them through the widget fixture and drives
 * the control with mouse, wheel, key and tick events. Selector writes a version 12 record from
 * SelectorOptions, Make loads it and attaches the log, and the tests compare position, value and
 * logged codes. Position is the raw place in the range and may leave 0..1, while the value is
 * rounded to a step and clamped. One log serves a whole test, so counts add up until it is
 * cleared. The last two tests feed other record versions to the same loader.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/SelectorControl.h"

#include <cmath>
#include <cstring>

namespace MV::MGL::TEST {
namespace {

constexpr std::int32_t kKnobStrip = 61;

// The defaults give a vertical slider over 0..1 in 100 steps with relative dragging (drag 0); drag
// 2 is rotary.
struct SelectorOptions {
    float minimum = 0.0f, maximum = 1.0f;
    std::uint32_t steps = 100;
    bool knob = false, vertical = true, keyboard = false;
    std::int32_t drag = 0;
    float sensitivity = 1.0f;
    bool wrap = false;
    std::int32_t reset = 0;
    float defaultValue = 0.0f;
    std::int32_t picture = 0;
};

Bytes Selector(std::int32_t id, GP::Rect bounds, const SelectorOptions& o) {
    Bytes b = Frame(id, "Selector", bounds);
    b.i32(12).i32(1).i32(o.picture).u32(1).u32(0).u32(0xFFB0B0B0).u32(1).u32(0);
    auto f32 = [&](float v) {
        // The record holds a float as its 32 bits, so they are copied into an integer without
        // conversion: 1.0f becomes 0x3F800000.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        b.u32(bits);
    };
    f32(o.minimum);
    f32(o.maximum);
    b.u32(o.steps).u8(o.knob).u8(o.vertical).u8(o.keyboard).u8(0).i32(o.drag);
    f32(o.sensitivity);
    b.i32(8).i32(2).i32(2).u8(o.wrap);
    f32(0.2f);
    f32(o.defaultValue);
    b.i32(o.reset);
    return b;
}

struct SelectorLog : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        codes.push_back(code);
        // The data pointer is read as SelectorEventData for Action alone; other codes are logged
        // without touching it.
        if (code == Notify::Action) values.push_back(static_cast<SelectorEventData*>(data)->value);
        return false;
    }
    std::size_t Count(std::uint32_t code) const {
        return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), code));
    }
    std::vector<std::uint32_t> codes;
    std::vector<float> values;
};

// A slider of 20 x 101 pixels at (50, 10): relative travel of 100 pixels.
struct SelectorTest : WidgetFixture {
    SelectorControl* Make(const SelectorOptions& o, GP::Rect bounds = {50, 10, 70, 111}) {
        Load(Selector(1, bounds, o), 1);
        auto* s = Get<SelectorControl>(1);
        if (s != nullptr) s->AddListener(&log);
        return s;
    }
    SelectorLog log;
};

TEST_F(SelectorTest, ValuesAreQuantisedAndClampedButPositionsAreNot) {
    SelectorControl fresh;
    // A fresh control behaves like a range of 0..1 with a single step, so the rounding border lies
    // at 0.5.
    fresh.SetValue(0.49f);
    EXPECT_EQ(fresh.GetValue(), 0.0f);
    fresh.SetValue(0.5f);
    EXPECT_EQ(fresh.GetValue(), 1.0f);

    SelectorControl s;
    s.SetMinimum(-10.0f);
    s.SetMaximum(10.0f);
    s.SetStepCount(20);
    // A step is 20 / 20 = 1 wide. 3.4 lies at position 13.4 / 20 = 0.67, which rounds to step 13,
    // and -10 + 13 gives 3.
    s.SetValue(3.4f);
    EXPECT_FLOAT_EQ(s.GetValue(), 3.0f);
    EXPECT_EQ(s.GetStepIndex(), 13);
    s.SetValue(25.0f); // outside: the position leaves 0..1, the value does not leave the range
    EXPECT_GT(s.GetPosition(), 1.0f);
    EXPECT_EQ(s.GetValue(), 10.0f);
    (void)s.TakeInvalidation();
    // The added 0.001 is 0.00005 of the range of 20. The invalidation was taken just before, so a
    // non-zero result could come from this call alone.
    s.SetValue(25.0f + 0.001f); // within 0.0001 of the position: nothing, not even a repaint
    EXPECT_EQ(s.GetInvalidation(), 0u);

    // A range of no width and a step count of 0 give numbers, not NaN.
    SelectorControl flat;
    flat.SetMinimum(5.0f);
    flat.SetMaximum(5.0f);
    flat.SetValue(7.0f);
    EXPECT_EQ(flat.GetPosition(), 0.0f);
    EXPECT_EQ(flat.GetValue(), 5.0f);
    flat.SetStepCount(0);
    flat.SetMaximum(6.0f);
    flat.SetValue(6.0f);
    EXPECT_EQ(flat.GetValue(), 6.0f);
}

TEST_F(SelectorTest, RelativeDragsStickAtTheEndUntilThePointerComesBack) {
    SelectorControl* s = Make({});
    ASSERT_NE(s, nullptr);
    s->SetValue(0.5f);
    Press(60, 60);
    Move(60, 40); // 20 pixels up: +0.2
    EXPECT_NEAR(s->GetPosition(), 0.7f, 1e-5);
    // From 0.7 at y = 40, 30 more pixels reach 1 at y = 10. Rows 0 and 5 lie above that, so the
    // way back to y = 45 gives 0.7 - 0.05 = 0.65.
    Move(60, 0); // beyond the top: 1, anchor kept at y = 40
    EXPECT_EQ(s->GetPosition(), 1.0f);
    Move(60, 5);
    EXPECT_EQ(s->GetPosition(), 1.0f); // still above the row where 1 was reached
    Move(60, 45);
    EXPECT_NEAR(s->GetPosition(), 0.65f, 1e-5);
    Move(60, 45);
    Move(60, 35);
    Button(60, 35, UIA::ButtonAction::Released);
    EXPECT_NEAR(s->GetValue(), 0.75f, 1e-5);
    EXPECT_EQ(log.Count(Notify::GestureBegin), 1u);
    EXPECT_EQ(log.Count(Notify::GestureEnd), 1u);
    // Shift drags at the fine factor.
    Press(60, 60);
    // 50 of 100 pixels, times the 0.2 stored in the record, add 0.1 to 0.75.
    Move(60, 10, UIA::Modifier::Shift);
    EXPECT_NEAR(s->GetPosition(), 0.85f, 1e-5);
    // A lost capture closes the gesture.
    form.ProcessEvent(MglEvent::CaptureLost, nullptr);
    EXPECT_EQ(s->GetGestureDepth(), 0);
    EXPECT_EQ(log.Count(Notify::GestureEnd), 2u);
    const std::size_t before = log.codes.size();
    Release(60, 10); // a release without the capture does nothing
    EXPECT_EQ(log.codes.size(), before);
}

TEST_F(SelectorTest, RotaryDragsDoNotJumpAcrossTheSeamUnlessTheyWrap) {
    SelectorOptions o;
    o.drag = 2;
    o.knob = true;
    SelectorControl* s = Make(o, {50, 10, 82, 42});
    // The centre lies at (50 + 14, 10 + 14); straight above it is half way.
    Press(64, 11);
    // The angle runs clockwise from straight below: left is 0.25, above 0.5 and right 0.75, with 0
    // and 1 meeting at the bottom.
    EXPECT_NEAR(s->GetPosition(), 0.5f, 1e-3);
    Move(50, 24); // left of the centre: a quarter
    EXPECT_NEAR(s->GetPosition(), 0.25f, 1e-3);
    Release(50, 24);
    s->SetValue(0.1f);
    // 2 pixels right and 16 below the centre is about 7 degrees short of a full turn, 353 / 360 =
    // 0.98. Without wrapping, such a leap from 0.1 is ignored.
    Press(66, 40); // just right of straight below: about 0.98, across the seam
    EXPECT_NEAR(s->GetPosition(), 0.1f, 1e-3);
    Release(66, 40);
    s->SetWrap(true);
    Press(66, 40);
    EXPECT_GT(s->GetPosition(), 0.9f);
    Release(66, 40);
}

TEST_F(SelectorTest, TheWheelStepsFineOrCoarseAndEndsItsGestureAfterTheTicks) {
    SelectorControl* s = Make({});
    Wheel(60, 60, 120);
    EXPECT_NEAR(s->GetPosition(), 0.1f, 1e-6);
    // Both wheel steps share one gesture, as the timer has not run out between them, yet each
    // sends its own Action.
    Wheel(60, 60, 120, UIA::Modifier::Shift);
    EXPECT_EQ(s->GetPosition(), 1.0f);
    EXPECT_EQ(log.Count(Notify::Action), 2u);
    EXPECT_EQ(log.Count(Notify::GestureBegin), 1u);
    // The wheel timer fires every other tick; the gesture ends 26 firings after the last step.
    Tick(2 * (SelectorControl::kWheelGestureTicks + 1) - 2);
    // With 26 firings at every other tick the end falls on tick 52: after 50 ticks 25 have passed
    // and the gesture is still open.
    EXPECT_EQ(log.Count(Notify::GestureEnd), 0u);
    Tick(2);
    EXPECT_EQ(log.Count(Notify::GestureEnd), 1u);
}

TEST_F(SelectorTest, ResetsAndKeysFollowTheirModes) {
    SelectorOptions o;
    o.keyboard = true;
    SelectorControl* s = Make(o);
    s->SetValue(0.4f);
    Button(60, 60, UIA::ButtonAction::DoubleClick); // range 0..1 holds no zero in its inside
    EXPECT_NEAR(s->GetValue(), 0.4f, 1e-6);
    // With -1..1 the zero lies inside the range, so the same double click now resets.
    s->SetMinimum(-1.0f);
    Button(60, 60, UIA::ButtonAction::DoubleClick);
    EXPECT_EQ(s->GetValue(), 0.0f);

    Press(60, 60); // focuses it
    Release(60, 60);
    ASSERT_TRUE(s->IsFocused());
    s->SetValue(1.0f);
    log.codes.clear();
    Key(14); // Up at the maximum: nothing
    EXPECT_EQ(log.Count(Notify::Action), 0u);
    Key(15); // Down: one step of (1 - -1) / 100
    EXPECT_NEAR(s->GetValue(), 0.98f, 1e-5);
    Key(0x800035); // keypad 5, reset mode 0, the range holds 0
    EXPECT_EQ(s->GetValue(), 0.0f);

    SelectorOptions r;
    r.reset = 4;
    r.defaultValue = 0.25f;
    SelectorControl* right = Make(r);
    Press(60, 60, UIA::MouseButtonBit::Right);
    EXPECT_NEAR(right->GetValue(), 0.25f, 1e-6);
}

TEST_F(SelectorTest, KnobsShowTheFrameOfTheirPosition) {
    // The strip is 16 x 80 pixels: five square frames below each other, frame n in colour
    // 0xFF000040 + n, so one pixel tells which frame is shown.
    resources.Add(kKnobStrip, "PICTURE", PictureBytes(16, 16 * 5, [](std::int32_t, std::int32_t y) {
                      return 0xFF000040u + static_cast<std::uint32_t>(y / 16);
                  }));
    Bytes map;
    map.u32(3).u32(1).i32(kKnobStrip).i32(1).u8(0).i32(1).i32(5).i32(0).i32(0).i32(0).i32(0).i32(0);
    resources.Add(1, "PM", map);
    resources.Add(1, "FM", Bytes{}.u32(3).u32(0));
    ASSERT_TRUE(resources.Init(1, 1));
    SelectorOptions o;
    o.knob = true;
    o.picture = kKnobStrip;
    SelectorControl* s = Make(o, {30, 30, 100, 100});
    EXPECT_EQ(s->GetBounds(), (GP::Rect{30, 30, 46, 46})); // fitted to one frame
    EXPECT_FALSE(s->IsTransparent());
    // Position 0.5 picks the middle frame 2 and position 1 the last, 4. The value 7 moves the
    // position past 1, where the frame stays at 4 instead of running off the strip.
    for (auto [value, frame] : {std::pair{0.0f, 0u}, {0.3f, 1u}, {0.5f, 2u}, {1.0f, 4u}, {7.0f, 4u}}) {
        SCOPED_TRACE(value);
        s->SetValue(value);
        EXPECT_EQ(Painted().GetPixel(35, 35), 0xFF000040u + frame);
    }
}

TEST_F(SelectorTest, RecordsSurviveAndOldOnesRead) {
    SelectorOptions o;
    o.minimum = -12.0f;
    o.maximum = 12.0f;
    o.steps = 48;
    o.drag = 1;
    o.reset = 3;
    o.defaultValue = 2.0f;
    SelectorControl* s = Make(o);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetMinimum(), -12.0f);
    EXPECT_EQ(s->GetStepCount(), 48u);
    EXPECT_EQ(s->GetDragMode(), 1);

    // Version 9 with a style outside 0..4 fails; version 13 ends the process.
    Bytes v9 = Frame(2, "selector.dll", {0, 0, 10, 10});
    v9.i32(9).u32(0).u32(0x3F800000).u32(10).i32(0).u8(0).i32(0).i32(2).i32(2).i32(7);
    v9.u8(0).u8(1).u8(0).i32(0).i32(8).u32(0x3F800000);
    resources.Add(80, "FRM", FormHeader(kFormColour, 10, 10, 1).append(v9));
    EXPECT_FALSE(form.LoadFromResource(80));
    Bytes v13 = Frame(2, "Selector", {0, 0, 10, 10});
    v13.i32(13);
    resources.Add(81, "FRM", FormHeader(kFormColour, 10, 10, 1).append(v13));
    // A version above 12 aborts with a message instead of returning false. EXPECT_DEATH runs the
    // load in a child process, so the form here is untouched.
    EXPECT_DEATH((void)form.LoadFromResource(81), "Invalid Selector control resource version!");
}

// The three older layouts: version 7's words, version 8's flags and version 9's style word.
TEST_F(SelectorTest, OlderLayoutsReadTheirKindDragAndDirection) {
    const auto words = [](std::initializer_list<std::pair<int, std::int32_t>> set) {
        // Words are numbered from 1 after the version, so index 0 stays unused and each case names
        // just the words it sets; the rest are 0.
        std::int32_t v[26] = {};
        for (const auto& [word, value] : set)
            v[word] = value;
        Bytes b;
        b.i32(7);
        for (int i = 1; i <= 25; ++i)
            b.i32(v[i]);
        return b;
    };
    // Version 8 and 9 share a head: minimum 0, maximum 1, steps, picture, knob, a skipped word, the centre.
    const auto head = [](std::int32_t version, std::uint32_t steps, bool knob) {
        Bytes b;
        b.i32(version).u32(0).u32(0x3F800000).u32(steps).i32(9).u8(knob).i32(0).i32(2).i32(3);
        return b;
    };
    struct Case {
        const char* what;
        Bytes record;
        bool knob;
        std::uint32_t steps;
        bool vertical;
        SelectorDrag drag;
    };
    // In version 7 a knob takes its picture from word 3 and its steps from word 5, a fader from
    // words 18 and 22; word 20 set makes a fader relative and word 25 vertical. In version 9 the
    // style word decides direction and drag together: 0 is vertical absolute, 3 horizontal
    // relative.
    const Case cases[] = {
        {"7 rotary knob", words({{1, 1}, {3, 9}, {5, 24}, {16, 1}, {20, 0}}), true, 24, true, SelectorDrag::Rotary},
        {"7 absolute fader", words({{18, 9}, {20, 0}, {22, 10}}), false, 10, false, SelectorDrag::Absolute},
        {"7 relative fader", words({{18, 9}, {20, 1}, {22, 10}, {25, 1}}), false, 10, true, SelectorDrag::Relative},
        {"8 rotary knob", head(8, 30, true).u8(1).u8(0).u8(0).u8(0).i32(0).i32(0).u8(0), true, 30, true,
         SelectorDrag::Rotary},
        {"8 relative fader", head(8, 30, false).u8(0).u8(0).u8(0).u8(0).i32(0).i32(0).u8(1), false, 30, false,
         SelectorDrag::Relative},
        {"9 horizontal relative", head(9, 40, false).i32(3).u8(0).u8(1).u8(0).i32(0).i32(0).u32(0x3F000000), false, 40,
         false, SelectorDrag::Relative},
        {"9 vertical absolute", head(9, 40, false).i32(0).u8(0).u8(0).u8(0).i32(0).i32(0).u32(0x3F000000), false, 40,
         true, SelectorDrag::Absolute},
    };
    std::int32_t formId = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes control = Frame(2, "Selector", {0, 0, 10, 10});
        control.append(c.record);
        resources.Add(formId, "FRM", FormHeader(kFormColour, 10, 10, 1).append(control));
        ASSERT_TRUE(form.LoadFromResource(formId++));
        const auto* s = Get<SelectorControl>(2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->IsKnob(), c.knob);
        EXPECT_EQ(s->GetStepCount(), c.steps);
        EXPECT_EQ(s->IsVertical(), c.vertical);
        EXPECT_EQ(s->GetDragMode(), static_cast<std::int32_t>(c.drag));
        // Every record above stores picture 9 in the place its layout uses.
        EXPECT_EQ(s->GetPictureId(), 9);
    }
}

} // namespace
} // namespace MV::MGL::TEST
