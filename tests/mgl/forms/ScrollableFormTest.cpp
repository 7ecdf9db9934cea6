/*
 * Checks scrolling forms and panes by sending mouse events and comparing positions, update regions
 * and painted pixels. A form manager holds a form larger than its window, and a point travels from
 * window coordinates through the scroll offset to content coordinates before it reaches a control
 * or a hook. Scroll offsets are zero or negative, so content = window - scroll. The pane control
 * is tested without a manager, and the last test follows one captured mouse gesture from press to
 * release.
 */
#include "mgl/src/Forms/ScrollableForm.h"
#include "mgl/src/Controls/ScrollablePaneControl.h"
#include "mgl/src/Forms/EasyScrollableForm.h"

#include "tests/mgl/MglTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace MV::MGL::TEST {
namespace {

constexpr std::uint32_t kProbeColour = 0xFF20A040;
constexpr std::uint32_t kBackground = 0xFF000000;

// A 300 x 200 form shown through a 100 x 80 window: both bars show and the view is 88 x 68.
struct ScrollableFormFixture : ::testing::Test {
    ScrollableFormFixture() {
        // The content size comes from the form header, while the visible 100 x 80 is given to
        // AddForm. Each bar is 12 px thick, which leaves 100 - 12 = 88 by 80 - 12 = 68 for the
        // view.
        Bytes frm = FormHeader(kBackground, 300, 200, 1);
        frm.append(ControlFrame(7, "Probe", "", {40, 50, 60, 70}, false, 0, 3));
        resources.Add(100, "FRM", frm);
        form.SetResourceManager(&resources);
        EXPECT_TRUE(form.LoadFromResource(100));
        EXPECT_EQ(manager.AddForm(&form, 0, 0, 100, 80, true), 1u);
        probe = dynamic_cast<Probe*>(form.GetControl(7));
        probe->colour = kProbeColour;
    }
    // Members are destroyed in reverse order, so the form goes before the manager. Emptying the
    // manager here keeps it from holding a pointer to a destroyed form.
    ~ScrollableFormFixture() override { manager.RemoveAllForms(); }

    bool Button(std::int32_t x, std::int32_t y, std::int32_t action) {
        UIA::MouseButtonEventData click;
        click.x = x;
        click.y = y;
        click.button = UIA::MouseButtonBit::Left;
        click.action = action;
        return manager.ProcessEvent(UIA::Event::MouseButton, &click);
    }
    bool Move(std::int32_t x, std::int32_t y) {
        UIA::MouseEventData move{x, y, 0};
        return manager.ProcessEvent(UIA::Event::MouseMove, &move);
    }

    LibraryScope library;
    TestResources resources;
    FormManager manager;
    ScrollableForm form;
    Probe* probe = nullptr;
};

TEST_F(ScrollableFormFixture, ReportsTheVisibleSizeAndKeepsTheContentSize) {
    EXPECT_EQ(form.GetSize(), (Size{100, 80}));
    EXPECT_EQ(form.GetContentExtent(), (Size{300, 200}));
    EXPECT_TRUE(form.IsVerticalBarShown());
    EXPECT_TRUE(form.IsHorizontalBarShown());
    EXPECT_EQ(form.GetViewRect(), (GP::Rect{0, 0, 88, 68}));

    // This first call takes away what loading and adding left to repaint, so the later answers
    // depend on SetViewSize alone.
    GP::Region region;
    (void)form.GetUpdateRegion(region);
    form.SetViewSize({100, 80}); // the same size again changes nothing
    EXPECT_FALSE(form.GetUpdateRegion(region));
    form.SetViewSize({120, 80});
    EXPECT_TRUE(form.GetUpdateRegion(region));
    // Only the width grew: 120 - 12 = 108, and the height stays 80 - 12 = 68.
    EXPECT_EQ(form.GetViewRect(), (GP::Rect{0, 0, 108, 68}));
}

TEST_F(ScrollableFormFixture, ScrolledContentMeetsClicksAndRepaintsWhereItShows) {
    form.ScrollTo(-30, -40, false);
    ASSERT_EQ(form.GetScrollX(), -30);
    ASSERT_EQ(form.GetScrollY(), -40);
    // The press may be answered with false when the probe hears it but does not take it. What
    // counts is that the point arrived, and Button runs first in either case.
    ASSERT_TRUE(Button(10, 10, UIA::ButtonAction::Pressed) || !probe->points.empty());
    ASSERT_FALSE(probe->points.empty());
    // Window (10, 10) minus the scroll (-30, -40) is content (40, 50), the probe's top left
    // corner.
    EXPECT_EQ(probe->points.back(), (GP::Point{40, 50}));

    GP::Region region;
    (void)form.GetUpdateRegion(region);
    probe->Invalidate();
    ASSERT_TRUE(form.GetUpdateRegion(region));
    // The region is in window coordinates: the probe's 40..60 by 50..70 moved by (-30, -40) gives
    // 10..30 on both axes.
    EXPECT_EQ(region.bounds(), (GP::Rect{10, 10, 30, 30}));

    GP::Point p{40, 50};
    form.PointToWindow(p);
    EXPECT_EQ(p, (GP::Point{10, 10}));

    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(100, 80));
    picture.Clear(0);
    // The picture was just cleared, so the whole form has to be painted, not only what changed
    // since the last update region was taken.
    form.InvalidateAll();
    ASSERT_TRUE(manager.PaintTo(picture, true));
    EXPECT_EQ(picture.GetPixel(10, 10), kProbeColour);
    EXPECT_EQ(picture.GetPixel(29, 29), kProbeColour);
    // Right and bottom edges are exclusive: 29 is the probe's last pixel and 30 is already
    // background.
    EXPECT_EQ(picture.GetPixel(30, 30), kBackground);
    EXPECT_EQ(picture.GetPixel(94, 74), DETAIL::ScrollablePane::kDefaultTrackColour); // the corner
}

TEST_F(ScrollableFormFixture, APressOnABarNeverReachesTheControlsBeneath) {
    form.ScrollTo(-50, 0, false); // the probe shows at -10..10, 50..70
    (void)Move(5, 55);
    ASSERT_EQ(form.GetHoverControl(), probe);
    // Forgets the enter and move events from the hover, so the counts below cover the press alone.
    probe->codes.clear();
    // x = 92 lies in the 12 px strip from 88 to 100 that the vertical bar takes.
    EXPECT_TRUE(Button(92, 55, UIA::ButtonAction::Pressed)); // on the vertical track
    EXPECT_EQ(std::count(probe->codes.begin(), probe->codes.end(), UIA::Event::MouseButton), 0);
    // The press moves the pointer off the probe without a mouse move, so the probe must be told
    // once that it left.
    EXPECT_EQ(std::count(probe->codes.begin(), probe->codes.end(), UIA::Event::MouseLeave), 1);
    EXPECT_NE(form.GetScrollY(), 0); // the track paged instead
    EXPECT_TRUE(Button(92, 55, UIA::ButtonAction::Released));
    EXPECT_EQ(form.GetPressState(), DETAIL::PanePress::None);
}

// A control whose content is 400 pixels tall.
class TallControl : public ScrollablePaneControl {
public:
    void GetContentSize(std::int32_t& w, std::int32_t& h) override {
        w = 10;
        h = 400;
    }
};

// A control under the pointer hears it leave, whether the pointer goes straight on to another form or out of the
// container: by then the point lies outside the scrolled view.
TEST_F(ScrollableFormFixture, TheControlUnderThePointerHearsItLeave) {
    Form beside;
    ASSERT_NE(manager.AddForm(&beside, 100, 0, 200, 80, true), 0u);
    // Counts over the whole test, as the codes are not cleared in between: 1 after the first
    // leave, 2 after the second.
    const auto left = [&] { return std::count(probe->codes.begin(), probe->codes.end(), UIA::Event::MouseLeave); };
    (void)Move(45, 55);
    ASSERT_EQ(std::count(probe->codes.begin(), probe->codes.end(), UIA::Event::MouseEnter), 1);
    (void)Move(150, 40); // onto the form beside
    EXPECT_EQ(left(), 1);

    (void)Move(45, 55);
    UIA::MouseEventData out{300, 300, 0};
    (void)manager.ProcessEvent(UIA::Event::MouseLeave, &out); // out of the window
    EXPECT_EQ(left(), 2);
    // This form is a local of the test and is gone before the fixture's destructor empties the
    // manager, so it has to be removed here.
    manager.RemoveForm(&beside);
}

TEST(ScrollablePaneControl, ScrollsItsContentWithinItsOwnRectangle) {
    TallControl control;
    control.SetBounds({10, 10, 60, 110});
    EXPECT_TRUE(control.IsVerticalBarShown());
    // The bar takes the right 12 px of the control, 60 - 12 = 48, and the track starts and ends 3
    // px inside its height of 10..110.
    EXPECT_EQ(control.GetPartRect(DETAIL::PanePart::VerticalTrack), (GP::Rect{48, 13, 60, 107}));
    UIA::WheelEventData wheel;
    wheel.x = 20;
    wheel.y = 20;
    // 360 units of wheel delta are expected to scroll 30 px, so 12 units make one pixel. The
    // scroll goes negative as the content moves up.
    wheel.delta = -360;
    EXPECT_TRUE(control.HandleEvent(UIA::Event::MouseWheel, &wheel));
    EXPECT_EQ(control.GetScrollY(), -30);
    EXPECT_NE(control.GetInvalidation(), 0u);

    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(100, 120));
    picture.Clear(0);
    control.Paint(picture);
    // The thumb, 90 px of track showing 100 of 400 px, has moved down by 30 * 68 / 300 px.
    EXPECT_EQ(picture.GetPixel(54, 15 + 6), DETAIL::ScrollablePane::kDefaultPartColour);
    // The thumb is 90 * 100 / 400 = 22 px long, leaving 68 px of travel for 300 px of scrolling.
    // An offset of 30 moves it 6 px, from 15 to 21. Row 19 belonged to the thumb at rest and must
    // now be untouched.
    EXPECT_EQ(picture.GetPixel(54, 15 + 6 - 2), 0u);
    EXPECT_EQ(picture.GetPixel(30, 30), 0u);
}

} // namespace
} // namespace MV::MGL::TEST

namespace MV::MGL::TEST {
namespace {

// Records what reaches the hooks; takes left presses.
class HookForm : public EasyScrollableForm {
public:
    bool OnLeftPress(GP::Point p, std::uint32_t state) override { return Log('P', p, state); }
    bool OnLeftDrag(GP::Point p, std::uint32_t state) override { return Log('D', p, state); }
    bool OnLeftRelease(GP::Point p, std::uint32_t state) override { return Log('R', p, state); }
    bool OnMouseMove(GP::Point p, std::uint32_t state) override { return Log('M', p, state); }
    // Returning true claims the event. For a press this is what starts the captured gesture that
    // the test checks.
    bool Log(char what, GP::Point p, std::uint32_t state) {
        calls.push_back({what, p, state});
        return true;
    }
    struct Call {
        char what;
        GP::Point p;
        std::uint32_t state;
        // Lets the test compare whole vectors, which checks the number and order of the calls as
        // well as their contents.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

TEST(EasyScrollableForm, HookGestureKeepsTheMouseUntilItsRelease) {
    LibraryScope library;
    TestResources resources;
    FormManager manager;
    HookForm form;
    Bytes frm = FormHeader(0xFF000000, 300, 200, 1);
    frm.append(ControlFrame(7, "Probe", "", {40, 50, 60, 70}, false, 0, 3));
    resources.Add(100, "FRM", frm);
    form.SetResourceManager(&resources);
    ASSERT_TRUE(form.LoadFromResource(100));
    ASSERT_EQ(manager.AddForm(&form, 0, 0, 100, 80, true), 1u);
    // The probe takes its press itself, so the form's hooks must stay silent for it.
    dynamic_cast<Probe*>(form.GetControl(7))->takeAll = true;
    form.ScrollTo(-10, -20, false);

    auto button = [&](std::int32_t x, std::int32_t y, std::int32_t action, std::uint32_t modifiers = 0) {
        UIA::MouseButtonEventData m;
        m.x = x;
        m.y = y;
        m.modifiers = modifiers;
        m.button = UIA::MouseButtonBit::Left;
        m.action = action;
        return manager.ProcessEvent(UIA::Event::MouseButton, &m);
    };
    auto move = [&](std::int32_t x, std::int32_t y) {
        UIA::MouseEventData m{x, y, 0};
        return manager.ProcessEvent(UIA::Event::MouseMove, &m);
    };
    EXPECT_TRUE(button(35, 35, UIA::ButtonAction::Pressed)); // on the probe, at content (45, 55)
    EXPECT_TRUE(form.calls.empty());
    // Ends the probe's press before the hook gesture starts, so the two do not mix.
    EXPECT_TRUE(button(35, 35, UIA::ButtonAction::Released));

    // Window (5, 5) is content (15, 25) under the scroll (-10, -20). That misses the probe, so the
    // press goes to the hook.
    EXPECT_TRUE(button(5, 5, UIA::ButtonAction::Pressed, UIA::Modifier::Ctrl));
    EXPECT_TRUE(form.IsGestureCaptured());
    EXPECT_TRUE(move(95, 75)); // over the corner, still the gesture's
    EXPECT_TRUE(button(95, 75, UIA::ButtonAction::Released));
    EXPECT_FALSE(form.IsGestureCaptured());
    using C = HookForm::Call;
    // A captured move arrives as a drag, not as a plain move, and its point is not clamped to the
    // view: (95, 75) becomes (105, 95). Ctrl appears only in the press because the later events
    // carry no modifiers.
    const std::vector<C> expected = {
        {'P', {15, 25}, MouseState::Left | MouseState::Ctrl},
        {'D', {105, 95}, MouseState::Left},
        {'R', {105, 95}, MouseState::Left},
    };
    EXPECT_EQ(form.calls, expected);
    // The drag and the release leave the remembered press position alone.
    EXPECT_EQ(form.GetLastPressPosition(), (GP::Point{15, 25}));
}

} // namespace
} // namespace MV::MGL::TEST
