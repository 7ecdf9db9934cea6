#include "mgl/src/Controls/LevelMonitorControl.h"
#include "mgl/src/Controls/ScopeControl.h"
#include "mgl/src/Controls/ShadeAreaControl.h"

#include "tests/mgl/controls/WidgetFixture.h"

namespace MV::MGL::TEST {
namespace {

constexpr std::uint32_t kTrace = 0xFFE0E040;
constexpr std::uint32_t kStrip = 60;

// A scope at (10, 10), 6 x 8 pixels, with a version 4 record: no background.
Bytes Scope(std::int32_t mode) {
    return Frame(1, "Scope", {10, 10, 16, 18})
        .i32(4)
        .u32(kTrace)
        .u32(kTrace)
        .i32(mode)
        .append(Bytes{}.u32(1).u32(0).u32(0xFFB0B0B0).u32(1).u32(0));
}

struct DisplayTest : WidgetFixture {
    // The column x of the scope as painted: which of its 8 rows (top first) show the trace.
    std::string Column(const UIA::Picture& p, std::int32_t x) {
        std::string rows;
        for (std::int32_t y = 10; y < 18; ++y)
            rows += p.GetPixel(10 + x, y) == kTrace ? '#' : '.';
        return rows;
    }
    // A strip of n 10 x 10 frames stacked vertically, frame i in colour 0xFF000010 + i, described by map 1.
    void AddStrip(std::int32_t frames) {
        resources.Add(kStrip, "PICTURE", PictureBytes(10, 10 * frames, [](std::int32_t, std::int32_t y) {
                          return 0xFF000010u + static_cast<std::uint32_t>(y / 10);
                      }));
        Bytes map;
        map.u32(3).u32(1).i32(kStrip).i32(1).u8(0).i32(1).i32(frames).i32(0).i32(0).i32(0).i32(0).i32(0);
        resources.Add(1, "PM", map);
        resources.Add(1, "FM", Bytes{}.u32(3).u32(0));
        ASSERT_TRUE(resources.Init(1, 1));
    }
};

TEST_F(DisplayTest, ScopeDrawsBarsGapsAndLinesByColumn) {
    Load(Scope(1), 1);
    auto* scope = Get<ScopeControl>(1);
    ASSERT_NE(scope, nullptr);
    auto& columns = scope->GetColumns();
    ASSERT_EQ(columns.size(), 6u); // one per pixel column, each at half the height
    EXPECT_EQ(columns[0], 4);
    columns = {0, 1, 3, 8, 20, -1};
    UIA::Picture bars = Painted();
    EXPECT_EQ(Column(bars, 0), "........"); // 0: no bar
    EXPECT_EQ(Column(bars, 1), "......##");
    EXPECT_EQ(Column(bars, 2), "....####");
    EXPECT_EQ(Column(bars, 3), "########"); // at or above the height: full height
    EXPECT_EQ(Column(bars, 4), "########");
    EXPECT_EQ(Column(bars, 5), "........");

    scope->SetDrawMode(static_cast<std::int32_t>(ScopeMode::Line));
    columns = {2, -1, -1, 5, 5, -1};
    UIA::Picture line = Painted();
    EXPECT_EQ(Column(line, 0), ".....#.."); // its neighbour is a gap: one pixel
    EXPECT_EQ(Column(line, 1), "........"); // two gaps: nothing
    EXPECT_EQ(Column(line, 2), "........");
    EXPECT_EQ(Column(line, 3), "..#.....");
    EXPECT_EQ(Column(line, 4), "..#.....");

    scope->SetDrawMode(static_cast<std::int32_t>(ScopeMode::MiddleBarsAndLine));
    scope->SetLineColour(0xFF0000FF);
    columns = {6, 6, 6, 2, 2, 2};
    UIA::Picture middle = Painted();
    EXPECT_EQ(Column(middle, 0), "..##...."); // from the value (row 1, under the line) up to the middle (row 4)
    EXPECT_EQ(middle.GetPixel(10, 11), 0xFF0000FFu);
    EXPECT_EQ(Column(middle, 4), "....#..."); // from the middle down to the value (row 5, under the line)
    columns.assign(6, 4);
    EXPECT_FALSE(Shows(Painted(), {10, 10, 16, 18}, kTrace)); // at the middle: no bar
}

TEST_F(DisplayTest, ScopeNeverDrawsPastItsColumnsWhenItGrows) {
    Load(Scope(1), 1);
    auto* scope = Get<ScopeControl>(1);
    scope->GetColumns().assign(6, 8);
    scope->SetBounds({10, 10, 40, 18});
    UIA::Picture p = Painted();
    EXPECT_EQ(Column(p, 5), "########");
    EXPECT_EQ(Column(p, 6), "........");

    ScopeControl detached; // never attached: only its background
    detached.SetBounds({0, 0, 6, 8});
    UIA::Picture blank;
    ASSERT_TRUE(blank.SetSize(6, 8));
    blank.Clear(0);
    detached.Paint(blank);
    EXPECT_FALSE(Shows(blank, {0, 0, 6, 8}, 0xFFFFFFFF));
}

TEST_F(DisplayTest, LevelMonitorMapsValuesToFramesOfItsTwoGroups) {
    AddStrip(8);
    // Version 3: picture 60, maximum 100, three hold frames.
    Load(Frame(1, "LevelMonitor", {5, 5, 50, 50}).i32(3).i32(1).i32(kStrip).u32(100).u32(3), 1);
    auto* meter = Get<LevelMonitorControl>(1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetBounds(), (GP::Rect{5, 5, 15, 15})); // one frame
    EXPECT_EQ(meter->GetLevelFrames(), 5u);
    EXPECT_EQ(meter->GetHoldFrames(), 3u);
    struct Case {
        std::uint32_t level, hold, levelFrame, holdFrame;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{50, 50, 2, 1}, Case{100, 100, 4, 2}, Case{4000000000u, 7, 4, 0}}) {
        meter->SetValues(c.level, c.hold);
        (void)meter->UpdateFrames();
        EXPECT_EQ(meter->GetLevelFrame(), c.levelFrame) << c.level;
        EXPECT_EQ(meter->GetHoldFrame(), c.holdFrame) << c.hold;
    }
    meter->SetValues(50, 0);
    (void)meter->UpdateFrames();
    const UIA::Picture p = Painted();
    EXPECT_EQ(p.GetPixel(8, 8), 0xFF000010u + 5u); // the hold frame 0, drawn over level frame 2
}

TEST_F(DisplayTest, LevelMonitorCopesWithTooManyHoldFramesAndAZeroMaximum) {
    AddStrip(4);
    Load(Frame(1, "LevelMonitor", {5, 5, 50, 50}).i32(3).i32(1).i32(kStrip).u32(0).u32(9), 1);
    auto* meter = Get<LevelMonitorControl>(1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetLevelFrames(), 0u);
    EXPECT_EQ(meter->GetHoldFrames(), 4u);
    meter->SetValues(10, 10);
    (void)meter->UpdateFrames();
    EXPECT_EQ(meter->GetLevelFrame(), 0u);
    EXPECT_EQ(meter->GetHoldFrame(), 3u);
    EXPECT_EQ(Painted().GetPixel(8, 8), 0xFF000010u + 3u);
}

TEST_F(DisplayTest, ShadeAreaFillsAboveTheUsualLayerAndIsOpaqueOnlyWhenItsColourIs) {
    Load(Frame(1, "ShadeArea", {0, 0, 10, 10}).i32(1).u32(0xFF112233), 1);
    auto* shade = Get<ShadeAreaControl>(1);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(ShadeAreaControl{}.GetLayer(), ShadeAreaControl::kShadeLayer); // the record's layer wins when loaded
    EXPECT_FALSE(shade->IsTransparent());
    EXPECT_EQ(Painted().GetPixel(5, 5), 0xFF112233u);
    shade->SetColour(0xFE112233);
    EXPECT_TRUE(shade->IsTransparent());
    shade->SetFilled(false);
    EXPECT_EQ(Painted().GetPixel(5, 5), kFormColour);
}

} // namespace
} // namespace MV::MGL::TEST
