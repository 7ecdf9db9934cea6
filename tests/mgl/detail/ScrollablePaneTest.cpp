/*
 * Drives a scrollable pane through layout, scrolling, mouse, wheel, drawing and its stored record,
 * without a window. TestPane stands in for the owner: it supplies bounds and content size, and
 * records capture, timer and redraw calls in plain fields. Input goes through HandleEvent as it
 * would from a form, and the effect is read back from offsets, part rectangles and press state.
 * Content has to be set first, because that is what runs the layout the hit tests and thumb
 * positions depend on. Offsets are zero or negative: scrolling down by 100 pixels gives -100.
 */
#include "mgl/src/Detail/ScrollablePane.h"

#include "tests/mgl/MglTestSupport.h"

#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

using DETAIL::PanePart;

// Tell gives the record's length only while the position is still at the end of the write, so the
// buffer is sized before seeking back to the start.
std::vector<unsigned char> Written(DETAIL::ScrollablePane& pane) {
    GP::MemoryStream out;
    EXPECT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    EXPECT_TRUE(pane.WriteToStream(out));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(out.GetMemoryStorage().Tell()));
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    (void)out.Read(bytes.data(), bytes.size());
    return bytes;
}

bool ReadInto(DETAIL::ScrollablePane& pane, const std::vector<unsigned char>& bytes) {
    TestResources resources;
    resources.Add(1, "PANE", Bytes{bytes});
    const auto in = resources.OpenResource(1, "PANE");
    return in != nullptr && pane.ReadFromStream(*in);
}
using DETAIL::PanePress;

// A pane over a 100 x 100 owner with the default look (bars 12 wide, paddings 3, thumbs inset by 2).
struct OwnerBounds {
    GP::Rect bounds{0, 0, 100, 100};
};
// OwnerBounds comes first among the bases because bases are constructed in that order: bounds must
// hold its values before the ScrollablePane constructor receives it.
class TestPane : public OwnerBounds, public DETAIL::ScrollablePane {
public:
    TestPane()
        : ScrollablePane(bounds) {}
    void SetCapture() override { captured = true; }
    [[nodiscard]] bool HasCapture() const override { return captured; }
    void ReleaseCapture() override { captured = false; }
    void StartTimer(std::int32_t, std::int32_t) override { ++timerStarts; }
    void StopTimer(std::int32_t) override { ++timerStops; }
    void GetContentSize(std::int32_t& w, std::int32_t& h) override {
        w = content.width;
        h = content.height;
    }
    void Redraw() override { ++redraws; }

    // The pane asks for the content size through GetContentSize, so a new size shows in bars and
    // offsets only after Layout has run.
    void SetContent(std::int32_t w, std::int32_t h) {
        content = {w, h};
        Layout();
    }
    // Returns whether the pane consumed the event; the tests use false to tell that the owner
    // would get it.
    bool Mouse(std::int32_t x, std::int32_t y, std::int32_t action, std::uint32_t modifiers = 0) {
        UIA::MouseButtonEventData m;
        m.x = x;
        m.y = y;
        m.modifiers = modifiers;
        m.button = UIA::MouseButtonBit::Left;
        m.action = action;
        return HandleEvent(UIA::Event::MouseButton, &m);
    }
    bool Move(std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0) {
        UIA::MouseEventData m{x, y, modifiers};
        return HandleEvent(UIA::Event::MouseMove, &m);
    }
    bool Wheel(std::int32_t delta, std::uint32_t modifiers = 0) {
        UIA::WheelEventData w;
        w.delta = delta;
        w.modifiers = modifiers;
        return HandleEvent(UIA::Event::MouseWheel, &w);
    }
    // Ticks are sent by hand, so paging is counted in timer events and does not depend on real
    // time. Each one must be consumed, which holds only while the pane has a use for the timer.
    void Tick(int n) {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(HandleEvent(UIA::Event::Timer, nullptr));
    }

    Size content{0, 0};
    bool captured = false;
    int timerStarts = 0;
    int timerStops = 0;
    int redraws = 0;
};

TEST(ScrollablePane, ShowsTheBarsTheContentNeeds) {
    struct Case {
        Size content;
        bool vertical;
        bool horizontal;
        GP::Rect view;
    };
    // One bar can force the other. With 100 x 300 the vertical bar leaves 88 of 100 columns, too
    // few for a width of 100; with 300 x 95 the horizontal bar leaves 88 rows, too few for 95.
    const Case cases[] = {
        {{100, 100}, false, false, {0, 0, 100, 100}}, // exactly as large as the view: no bar
        {{80, 300}, true, false, {0, 0, 88, 100}},    // taller only
        {{100, 300}, true, true, {0, 0, 88, 88}},     // wider only once the vertical bar took its width
        {{300, 95}, true, true, {0, 0, 88, 88}},      // the horizontal bar makes it too tall
        {{300, 80}, false, true, {0, 0, 100, 88}},
    };
    for (const Case& c : cases) {
        TestPane pane;
        pane.SetContent(c.content.width, c.content.height);
        EXPECT_EQ(pane.IsVerticalBarShown(), c.vertical) << c.content.width << "x" << c.content.height;
        EXPECT_EQ(pane.IsHorizontalBarShown(), c.horizontal) << c.content.width << "x" << c.content.height;
        EXPECT_EQ(pane.GetViewRect(), c.view) << c.content.width << "x" << c.content.height;
    }
}

TEST(ScrollablePane, LayoutClampsTheOffsetWhenTheContentShrinks) {
    TestPane pane;
    pane.SetContent(80, 300);
    pane.ScrollTo(0, -150, false);
    EXPECT_EQ(pane.GetScrollY(), -150);
    // A height of 100 just fits the view, so the lowest allowed offset rises from -200 to 0 and
    // the old -150 can't stay.
    pane.SetContent(80, 100);
    EXPECT_FALSE(pane.IsVerticalBarShown());
    EXPECT_EQ(pane.GetScrollY(), 0);
}

TEST(ScrollablePane, ThumbLengthAndPositionFollowTheViewAndTheOffset) {
    TestPane pane;
    pane.SetContent(80, 300);
    // Track (88, 3)-(100, 97); the thumb runs inside it 2 pixels in, over 90 pixels, and shows 100 of 300.
    EXPECT_EQ(pane.GetPartRect(PanePart::VerticalTrack), (GP::Rect{88, 3, 100, 97}));
    // The thumb length is 90 * 100 / 300 = 30, so it runs from 5 to 35. At the far end, -200, it
    // has moved by the remaining 90 - 30 = 60 pixels, to 65.
    EXPECT_EQ(pane.GetPartRect(PanePart::VerticalThumb), (GP::Rect{90, 5, 98, 35}));
    pane.ScrollTo(0, -200, false);
    EXPECT_EQ(pane.GetPartRect(PanePart::VerticalThumb), (GP::Rect{90, 65, 98, 95}));

    TestPane shallow; // a track shorter than the smallest thumb gets none
    // The track is only 12 - 2 * 3 = 6 pixels high here, and 2 after the thumb insets.
    shallow.bounds = {0, 0, 100, 12};
    shallow.SetContent(80, 300);
    EXPECT_EQ(shallow.GetPartRect(PanePart::VerticalThumb).Height(), 0);
}

TEST(ScrollablePane, ScrollToClampsUnlessExact) {
    TestPane pane;
    pane.SetContent(80, 300);
    // The limit is view minus content: 100 - 300 = -200.
    pane.ScrollTo(0, -5000, false);
    EXPECT_EQ(pane.GetScrollY(), -200);
    pane.ScrollTo(40, 30, false); // no horizontal overflow: x stays 0
    EXPECT_EQ(pane.GetScrollX(), 0);
    EXPECT_EQ(pane.GetScrollY(), 0);
    // The last argument set to true skips the clamping, so an offset far outside the content is
    // kept as given.
    pane.ScrollTo(0, -5000, true);
    EXPECT_EQ(pane.GetScrollY(), -5000);
    const int redraws = pane.redraws;
    // Scrolling to the offset already in force must not cause a redraw.
    pane.ScrollTo(0, -5000, true);
    EXPECT_EQ(pane.redraws, redraws);
}

TEST(ScrollablePane, HoldingTheTrackPagesUntilTheThumbReachesThePointer) {
    TestPane pane;
    pane.SetContent(80, 1000); // thumb 9 of 90 pixels; a page is 100 pixels
    // The thumb covers rows 5 to 14 at this point, so row 80 lies on the track below it and the
    // press pages down.
    ASSERT_TRUE(pane.Mouse(94, 80, UIA::ButtonAction::Pressed));
    EXPECT_EQ(pane.GetPressState(), PanePress::PageDown);
    EXPECT_TRUE(pane.captured);
    EXPECT_EQ(pane.GetScrollY(), -100); // the first page at once
    pane.Tick(9);
    EXPECT_EQ(pane.GetScrollY(), -100); // then a pause
    pane.Tick(1);
    EXPECT_EQ(pane.GetScrollY(), -200);
    // More ticks than needed: paging must stop by itself at the pointer and not run on to the
    // limit of -900. The press stays active after that, until the button is released.
    pane.Tick(50);
    // The thumb starts at 5 + 81 * -scroll / 900: at -800 its bottom (77 + 9) passed row 80, at -700 it did not.
    EXPECT_EQ(pane.GetScrollY(), -800);
    EXPECT_GE(pane.GetPartRect(PanePart::VerticalThumb).bottom, 80);
    EXPECT_EQ(pane.GetPressState(), PanePress::PageDown);
    ASSERT_TRUE(pane.Mouse(94, 80, UIA::ButtonAction::Released));
    EXPECT_EQ(pane.GetPressState(), PanePress::None);
    EXPECT_FALSE(pane.captured);
    EXPECT_EQ(pane.timerStops, 1);
    EXPECT_FALSE(pane.Mouse(94, 80, UIA::ButtonAction::Released)); // no press left to end
}

TEST(ScrollablePane, ThumbDragFollowsThePointerAndShiftRestartsWithoutAJump) {
    TestPane pane;
    pane.SetContent(80, 300);
    // Row 10 is inside the thumb, which spans 5 to 35, so this starts a drag and not a page step.
    ASSERT_TRUE(pane.Mouse(94, 10, UIA::ButtonAction::Pressed));
    ASSERT_EQ(pane.GetPressState(), PanePress::VerticalThumb);
    ASSERT_TRUE(pane.Move(94, 40));
    EXPECT_EQ(pane.GetScrollY(), -90); // 30 pixels at a view ratio of 1/3
    // Pressing Shift in mid-drag makes the current pointer and offset the new starting point. If
    // the old start were kept, the 30 pixels already moved would count at the fine rate, 30 x 3 x
    // 0.1 = 9, and the content would jump from -90 to -9.
    ASSERT_TRUE(pane.Move(94, 40, UIA::Modifier::Shift));
    EXPECT_EQ(pane.GetScrollY(), -90);
    ASSERT_TRUE(pane.Move(94, 50, UIA::Modifier::Shift));
    EXPECT_EQ(pane.GetScrollY(), -93); // fine: 10 pixels x 3 x 0.1
    ASSERT_TRUE(pane.Mouse(94, 50, UIA::ButtonAction::Released));
    EXPECT_FALSE(pane.Move(94, 60)); // moves without a press are not the pane's
}

TEST(ScrollablePane, WheelScrollsByLinesOrPagesAndShiftTurnsIt) {
    TestPane pane;
    pane.SetContent(300, 300); // view 88 x 88
    // A delta of 120 is one step of 10 pixels. With Ctrl a step is a page, the 88 pixels of the
    // view: -10 - 88 = -98. With Shift the two steps of -240 go to the horizontal offset instead.
    EXPECT_TRUE(pane.Wheel(-120));
    EXPECT_EQ(pane.GetScrollY(), -10);
    EXPECT_TRUE(pane.Wheel(-120, UIA::Modifier::Ctrl));
    EXPECT_EQ(pane.GetScrollY(), -98);
    EXPECT_TRUE(pane.Wheel(-240, UIA::Modifier::Shift));
    EXPECT_EQ(pane.GetScrollX(), -20);
    // Wheel mode 0 leaves the event unconsumed, even though the content could still scroll.
    pane.SetWheelMode(0);
    EXPECT_FALSE(pane.Wheel(-120));
}

TEST(ScrollablePane, ButtonsStepByLinesAndHookButtonsCallTheirHooks) {
    struct HookPane : TestPane {
        bool OnDownButton() override {
            ++downs;
            return true;
        }
        int downs = 0;
    };
    HookPane pane;
    pane.SetScrollBarLayout(DETAIL::PaneButtons::Scroll);
    pane.SetContent(80, 300);
    // One button at each end of the track: the down button sits at the bottom, 12 pixels high.
    const GP::Rect down = pane.GetPartRect(PanePart::DownButton);
    // The button ends where the bottom padding starts: 100 - 3 = 97, and 97 - 12 = 85. A gap of 3
    // separates it from the track, which thus ends at 82; at the top, 3 + 12 + 3 = 18.
    EXPECT_EQ(down, (GP::Rect{88, 85, 100, 97}));
    EXPECT_EQ(pane.GetPartRect(PanePart::VerticalTrack), (GP::Rect{88, 18, 100, 82}));
    ASSERT_TRUE(pane.Mouse(94, 90, UIA::ButtonAction::Pressed));
    EXPECT_EQ(pane.GetScrollY(), -10);
    ASSERT_TRUE(pane.Mouse(94, 90, UIA::ButtonAction::Released));

    pane.SetScrollBarLayout(3); // buttons that only report
    // In this mode the press only arms the button. The hook runs once on release, and the offset
    // stays at the -10 left by the earlier step.
    ASSERT_TRUE(pane.Mouse(94, 90, UIA::ButtonAction::Pressed));
    EXPECT_EQ(pane.GetPressState(), PanePress::DownHook);
    EXPECT_EQ(pane.downs, 0);
    ASSERT_TRUE(pane.Mouse(94, 90, UIA::ButtonAction::Released));
    EXPECT_EQ(pane.downs, 1);
    EXPECT_EQ(pane.GetScrollY(), -10);
}

TEST(ScrollablePane, CornerPressIsConsumedOnlyBetweenTwoBars) {
    TestPane both;
    both.SetContent(100, 300);
    // The point lies in the 12 x 12 square where the two bars meet. It is swallowed without
    // starting a press, so no paging or drag follows. With a single bar there is no such square,
    // and the same point is left to the owner.
    EXPECT_TRUE(both.Mouse(94, 98, UIA::ButtonAction::Pressed));
    EXPECT_EQ(both.GetPressState(), PanePress::None);
    TestPane one;
    one.SetContent(80, 300);
    EXPECT_FALSE(one.Mouse(94, 98, UIA::ButtonAction::Pressed));
    EXPECT_FALSE(one.Mouse(40, 40, UIA::ButtonAction::Pressed)); // the content is the owner's
}

TEST(ScrollablePane, DrawsTrackOutlineAndThumbInThePartColour) {
    TestPane pane;
    pane.SetContent(80, 300);
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(100, 100));
    picture.Clear(0);
    pane.DrawScrollBars(picture, GP::Region(GP::Rect{0, 0, 100, 100}));
    const std::uint32_t part = DETAIL::ScrollablePane::kDefaultPartColour;
    EXPECT_EQ(picture.GetPixel(94, 20), part); // thumb
    // Row 60 is below the thumb, which ends at 35, so only the bare track is sampled here.
    EXPECT_EQ(picture.GetPixel(94, 60), 0u);   // the track itself has no fill by default
    EXPECT_EQ(picture.GetPixel(88, 60), part); // its outline
    EXPECT_EQ(picture.GetPixel(88, 3), 0u);    // with cut corners
    EXPECT_EQ(picture.GetPixel(50, 50), 0u);   // the view is left alone
}

TEST(ScrollablePane, RecordMatchesItsFormatAndSurvivesWriteReadWrite) {
    // Spells out the default record field by field: a version, nine panel items of five 32-bit
    // values, then the layout numbers. A change in field order, width or default value breaks the
    // comparison.
    Bytes expected;
    expected.i32(1);
    const std::uint32_t kinds[] = {1, 0, 1, 0, 1, 1, 1, 1, 1};
    const std::uint32_t colours[] = {0xFF516861, 0xFFB0B0B0, 0xFF516861, 0xFFB0B0B0, 0xFF516861,
                                     0xFF516861, 0xFF516861, 0xFF516861, 0xFFB0B0B0};
    for (int i = 0; i < 9; ++i)
        expected.u32(1).u32(kinds[i]).u32(colours[i]).u32(1).u32(0);
    expected.i32(12).i32(3).i32(2).i32(2); // thickness, gap, thumb insets
    expected.i32(3).i32(3).i32(3).i32(3);  // bar paddings
    expected.i32(0).i32(0).i32(0).i32(0);  // margins
    expected.i32(0).i32(0).i32(0).i32(0);  // content insets
    expected.i32(0).i32(1).i32(1).i32(1);  // button mode, bar modes, corner mode

    TestPane pane;
    EXPECT_EQ(Written(pane), expected.data);

    TestPane changed;
    // The values differ from the defaults, so a field lost in reading shows up when the second
    // write is compared byte for byte. That comparison also covers the margins, which are not
    // checked one by one.
    changed.SetScrollBarThicknessAndLayout(9);
    changed.SetScrollBarLayout(DETAIL::PaneButtons::PlusMinus);
    changed.SetMargins(1, 2, 3, 4);
    changed.SetPartColour(PanePart::Corner, 0x80112233);
    const auto written = Written(changed);
    TestPane read;
    ASSERT_TRUE(ReadInto(read, written));
    EXPECT_EQ(read.GetThickness(), 9);
    EXPECT_EQ(read.GetButtonMode(), DETAIL::PaneButtons::PlusMinus);
    EXPECT_EQ(read.GetPartItem(PanePart::Corner).GetColour(), 0x80112233u);
    EXPECT_EQ(Written(read), written);

    std::vector<unsigned char> wrongVersion = expected.data;
    wrongVersion[0] = 2;
    EXPECT_FALSE(ReadInto(read, wrongVersion));
    // Cutting 3 bytes damages only the last field. All the others can be read, and still none may
    // reach the pane, so the reader must not apply values as it goes.
    const std::vector<unsigned char> truncated(expected.data.begin(), expected.data.end() - 3);
    EXPECT_FALSE(ReadInto(read, truncated));
    EXPECT_EQ(Written(read), written); // a damaged record changes nothing
}

TEST(ScrollablePane, LibraryDefaultsCopyTheTemplateLook) {
    LibraryScope library;
    DETAIL::ScrollablePane* look = DETAIL::ScrollablePane::GetLibraryTemplate();
    ASSERT_NE(look, nullptr);
    look->SetScrollBarThickness(16);
    look->SetScrollBarLayout(DETAIL::PaneButtons::Scroll);
    // Only the vertical thumb is coloured, yet the down button is expected to show the same colour
    // in the pane that copies this look.
    look->SetPartColour(PanePart::VerticalThumb, 0xFF102030);
    TestPane pane;
    // The look is copied before the content is set, so the layout already uses the thickness of 16
    // and leaves a view 100 - 16 = 84 wide.
    pane.ApplyLibraryDefaults();
    pane.SetContent(80, 300);
    EXPECT_EQ(pane.GetThickness(), 16);
    EXPECT_EQ(pane.GetButtonMode(), DETAIL::PaneButtons::Scroll);
    EXPECT_EQ(pane.GetPartItem(PanePart::DownButton).GetColour(), 0xFF102030u);
    EXPECT_EQ(pane.GetViewRect().Width(), 84);
}

} // namespace
} // namespace MV::MGL::TEST
