/*
 * Works a scroll bar through its two step buttons, its slider and direct calls, and compares the
 * values it reports with the expected sequence. A report is logged only when a value really
 * changes, and SetValue with false moves the bar without one, which lets a test choose its start
 * and keep the log empty.
 */
#include "ControlTest.h"

#include "driver/mwl/controls/Scrollbar.h"

namespace MV::MWL {
namespace {

// A vertical scroll bar at (0, 0), 16 x 100, inside the column's free area.
class ScrollbarTest : public Support::ControlTest {
protected:
    // Range 100 with page 10 puts the highest value at 90.
    ScrollbarTest() {
        bar = new Scrollbar();
        bar->Init(false, 100, 10, nullptr);
        bar->onValueChanged = [this](std::int32_t v) { values.push_back(v); };
        Place(bar, 0, 0, 16, 100);
    }
    Scrollbar* bar = nullptr;
    std::vector<std::int32_t> values;
};

TEST_F(ScrollbarTest, ChildrenAndTheirLayout) {
    ASSERT_EQ(bar->GetChildCount(), 3);
    EXPECT_EQ(bar->FindChildByName(u"dec"), bar->GetDecButton());
    EXPECT_EQ(bar->FindChildByName(u"value"), bar->GetSlider());
    EXPECT_EQ(bar->FindChildByName(u"inc"), bar->GetIncButton());
    EXPECT_EQ(bar->GetDecButton()->GetPosition().y, 0);
    EXPECT_EQ(bar->GetIncButton()->GetPosition().y + bar->GetIncButton()->GetHeight(), 100);
    EXPECT_EQ(bar->GetSlider()->GetHeight(), 100 - 2 * 18); // the slider stretches
    EXPECT_GE(bar->GetMinimumSize().height, 3 * 18);
}

TEST_F(ScrollbarTest, StepButtonsRepeatWhileHeld) {
    Click(8, 5); // "dec" at value 0: no change, no report
    EXPECT_TRUE(values.empty());
    // The press steps to 1 at once, and the seven ticks while the button is held add 2, 3 and 4.
    // The three ticks after the release add nothing.
    Press(8, 95);
    Tick(5);
    Tick(2);
    Release(8, 95);
    Tick(3);
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(ScrollbarTest, ScrollIntoViewMovesLeast) {
    bar->SetValue(5, false);
    // With value 5 and page 4, items 5 to 8 are in view. -1 is ignored and 7 is already visible; 9
    // needs 6 to 9, so the value becomes 6, and 2 then becomes the first item.
    bar->SetRange(100, 4);
    bar->ScrollIntoView(-1);
    bar->ScrollIntoView(7);
    EXPECT_TRUE(values.empty());
    bar->ScrollIntoView(9);
    bar->ScrollIntoView(2);
    EXPECT_EQ(values, (std::vector<std::int32_t>{6, 2}));
}

TEST_F(ScrollbarTest, AutoHideGivesTheRoomBack) {
    bar->SetAutoHide(true);
    bar->SetRange(10, 10);
    EXPECT_EQ(bar->GetMaxValue(), 0);
    EXPECT_FALSE(bar->IsShown());
    bar->SetRange(11, 10);
    EXPECT_TRUE(bar->IsShown());
    bar->SetRange(10, 10);
    bar->SetAutoHide(false);
    bar->SetRange(50, 10);
    EXPECT_FALSE(bar->IsShown()); // off leaves it as it was
}

TEST_F(ScrollbarTest, WheelOverTheButtonsFollowsTheDirection) {
    bar->SetValue(5, false);
    Wheel(8, 5, 1); // over "dec", one notch away from the user
    EXPECT_EQ(bar->GetValue(), 4);
    Wheel(8, 50, 1); // over the slider, which takes it itself
    EXPECT_EQ(bar->GetValue(), 3);

    auto* across = new Scrollbar();
    across->Init(true, 100, 10, nullptr);
    Place(across, 40, 0, 100, 16);
    across->SetValue(5, false);
    // The pointer is over the "dec" button here too, yet the value rises: the orientation decides
    // the direction, not the button.
    Wheel(45, 8, 1);
    EXPECT_EQ(across->GetValue(), 6);
}

} // namespace
} // namespace MV::MWL
