// The reel selector: vertical drags step through the values and wrap, menu entries stand for parameter values, and
// a mirrored reel is drawn upside down between its bands.

#include "gui/controls/reel/OneArmedBanditControl.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "mgl/src/Menus/PopupMenu.h"

namespace MV::TAV::GUI::TEST {
namespace {

constexpr std::int32_t kKnobMedium = 1002;

TEST(OneArmedBandit, DragsStepByTwentyFivePixelsAndWrap) {
    struct Case {
        float atPress;
        std::int32_t dy;
        std::int32_t n;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0, 30, 8, 7},   // down past the first value wraps to the last
        {6, -60, 8, 0},  // up past the last wraps to the first
        {3, -25, 8, 4},  // 25 pixels up is one step
        {3, -24, 8, 3},  // less is none
        {0, -400, 8, 0}, // two whole turns
        {2, 0, 1, 0},    // a single value stays
        {0, 30, 0, -1},  // no values: nothing to turn to
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneArmedBanditControl::DraggedValue(c.atPress, c.dy, c.n), c.expected)
            << c.atPress << " " << c.dy << " " << c.n;
}

TEST(OneArmedBandit, MenuEntriesStandForParameterValues) {
    MGL::PopupMenu menu;
    for (int id : {10, 20, 30})
        (void)menu.AppendItem(u"entry", nullptr, id);
    EXPECT_EQ(OneArmedBanditControl::EntryIndexOf(menu, 20.4f), 1);
    EXPECT_EQ(OneArmedBanditControl::EntryIndexOf(menu, 29.6f), 2);
    EXPECT_EQ(OneArmedBanditControl::EntryIndexOf(menu, 25.0f), 0);
    MGL::PopupMenu empty;
    EXPECT_EQ(OneArmedBanditControl::EntryIndexOf(empty, 10.0f), 0);
}

struct ReelFixture : SkinFormFixture {
    OneArmedBanditControl& AddReel(float maximum) {
        auto& reel = Add<OneArmedBanditControl>({40, 40, 88, 88});
        reel.SetPicture(kKnobMedium);
        reel.SetKnob(true);
        reel.SetMinimum(0.0f);
        reel.SetMaximum(maximum);
        reel.SetStepCount(static_cast<std::uint32_t>(maximum));
        reel.SetValue(0.0f);
        return reel;
    }
};

TEST_F(ReelFixture, AMouseDragTurnsTheReelAndReportsEachStep) {
    OneArmedBanditControl& reel = AddReel(7.0f);
    ControlLog log;
    reel.AddListener(&log);
    Press(60, 60);
    Move(60, 90);
    EXPECT_EQ(reel.GetValue(), 7.0f);
    Move(60, 60 - 25 * 3);
    EXPECT_EQ(reel.GetValue(), 3.0f);
    Release(60, 60 - 25 * 3);
    EXPECT_FALSE(reel.HasCapture());
    EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), 100001u), log.codes.end());
    // The menu's entries are the values: three of them wrap at three.
    MGL::PopupMenu menu;
    for (int id : {10, 20, 30})
        (void)menu.AppendItem(u"entry", nullptr, id);
    reel.SetEntryMenu(&menu);
    reel.SetValue(0.0f);
    Press(60, 60);
    Move(60, 60 - 25 * 4);
    Release(60, 60 - 25 * 4);
    EXPECT_EQ(reel.GetValue(), 1.0f);
}

TEST_F(ReelFixture, AMirroredReelIsUpsideDownBetweenItsBands) {
    OneArmedBanditControl& reel = AddReel(7.0f);
    reel.SetValue(2.0f);
    const UIA::Picture upright = DrawnAlone(reel);
    reel.mirrored = true;
    reel.topBand = 5;
    reel.bottomBand = 5;
    const UIA::Picture mirrored = DrawnAlone(reel);
    const GP::Rect b = reel.GetBounds();
    int differing = 0;
    for (std::int32_t y = b.top; y < b.bottom; ++y) {
        for (std::int32_t x = b.left; x < b.right; ++x) {
            const bool inBand = y < b.top + 5 || y >= b.bottom - 5;
            const std::int32_t source = inBand ? y : b.top + b.bottom - 1 - y;
            EXPECT_EQ(Rgb(mirrored, x, y), Rgb(upright, x, source)) << x << "," << y;
            differing += Rgb(upright, x, y) != Rgb(upright, x, source) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 0) << "the knob must not read the same upside down";
}

} // namespace
} // namespace MV::TAV::GUI::TEST
