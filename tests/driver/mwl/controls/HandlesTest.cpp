/*
 * Drags three kinds of handle through the Pane and checks the resulting geometry together with the
 * number of reports. The sizer and the mover act on a separate target and do nothing until
 * SetTarget names one, while the grip moves itself within its parent. Travel is measured from the
 * point of the press, not from the previous drag, so each expected value is the starting geometry
 * plus the whole offset, cut to the limits. A drag that leaves the geometry as it was makes no
 * report.
 */
#include "ControlTest.h"

#include "driver/mwl/controls/Grip.h"
#include "driver/mwl/controls/Mover.h"
#include "driver/mwl/controls/Sizer.h"

namespace MV::MWL {
namespace {

using HandlesTest = Support::ControlTest;

TEST_F(HandlesTest, SizerGrowsItsTargetWithinItsLimits) {
    auto* target = Place(new Bar(), 20, 20, 60, 50);
    // Place has set the minimum to 60 x 50, which would stop the drag below from shrinking the
    // height to 40.
    target->SetMinimumSize(10, 10);
    target->SetMaximumSize(100, 100);
    auto* sizer = new Sizer();
    sizer->Init(nullptr);
    int resized = 0;
    int released = 0;
    sizer->onResized = [&] { ++resized; };
    sizer->onReleased = [&](const UIA::MouseEventData*) { ++released; };
    Place(sizer, 150, 90, 10, 10);

    Press(155, 95); // no target: nothing
    DragTo(185, 85);
    Release(185, 85);
    EXPECT_EQ(target->GetSize(), (WidgetSize{60, 50}));
    EXPECT_EQ(released, 0);

    sizer->SetTarget(target);
    Press(155, 95);
    DragTo(185, 85); // 30 right, 10 up
    EXPECT_EQ(target->GetSize(), (WidgetSize{90, 40}));
    // 255 - 155 = 100 to the right would make the width 160; the maximum cuts it to 100.
    DragTo(255, 85);
    EXPECT_EQ(target->GetSize(), (WidgetSize{100, 40}));
    DragTo(265, 85); // the limit holds the size: no report
    EXPECT_EQ(resized, 2);
    Release(265, 85);
    EXPECT_EQ(released, 1);
    // The sizer has stayed at (150, 90), so this release lands on it and onReleased is silent. The
    // release at (265, 85) was off the sizer and did report.
    Press(155, 95);
    Release(155, 95); // over the sizer
    EXPECT_EQ(released, 1);
}

TEST_F(HandlesTest, GripStaysInsideTheMoveBorders) {
    StyleSheet sheet(&library.Resources());
    // The specific border wins over the general one, so "slot" gets 7 on the left and 3 on the
    // other sides.
    ASSERT_TRUE(sheet.ParseText("Grip.slot { move-border: 3; move-border-left: 7 }"
                                "Grip.column { move-border-top: 4; move-border-bottom: 6 }",
                                false));
    pane.SetStyleSheet(&sheet);
    auto* track = Place(new Bar(), 0, 0, 30, 100);
    auto* grip = new Grip();
    grip->Init(GripMode::Vertical, "column");
    grip->SetFlags(WidgetFlag::SkippedByBar);
    // Added by hand because Place would make it a child of the root, and it is the parent's height
    // of 100 that bounds the grip here.
    track->AddChild(grip, u"g");
    grip->SetMinimumSize(10, 10);
    grip->SetSize(10, 10);
    auto* slot = new Grip();
    slot->Init(GripMode::Horizontal, "slot");
    Place(slot, 100, 100, 10, 10);
    Support::Settle(pane);
    EXPECT_EQ(slot->GetMoveBorders(), (GP::Rect{7, 3, 3, 3}));

    std::vector<std::int32_t> moves;
    grip->onMoved = [&] { moves.push_back(grip->GetPosition().y); };
    Press(5, 5);
    DragTo(25, 40); // the sideways travel is ignored
    EXPECT_EQ(grip->GetPosition(), (GP::Point{0, 35}));
    DragTo(5, 500);
    // The lowest place is the track's height less the bottom border and the grip's own height: 100
    // - 6 - 10 = 84.
    EXPECT_EQ(grip->GetPosition().y, 84);
    DragTo(5, -50);
    EXPECT_EQ(grip->GetPosition().y, 4);
    DragTo(5, -60); // already there: no report
    Release(5, -60);
    EXPECT_EQ(moves, (std::vector<std::int32_t>{35, 84, 4}));
    // The sheet is a local of this test and ends before the fixture's Pane does, so the Pane must
    // let go of it here.
    pane.SetStyleSheet(nullptr);
}

TEST_F(HandlesTest, MoverKeepsTheTargetsCornerInsideTheParent) {
    auto* panel = Place(new Bar(), 100, 50, 60, 40);
    auto* other = Place(new Bar(), 120, 60, 20, 20); // a floating sibling in front of the panel
    auto* mover = new Mover();
    mover->Init(u"Move", nullptr);
    mover->SetFlags(WidgetFlag::SkippedByBar);
    panel->AddChild(mover, u"mover");
    mover->SetPosition(0, 0);
    int moved = 0;
    int released = 0;
    mover->onMoved = [&] { ++moved; };
    mover->onReleased = [&](const UIA::MouseEventData*) { ++released; };
    Support::Settle(pane);

    Press(105, 55); // no target: nothing happens
    DragTo(10, 10);
    Release(10, 10);
    EXPECT_EQ(panel->GetPosition(), (GP::Point{100, 50}));
    EXPECT_EQ(released, 0);

    mover->SetTarget(panel);
    Press(105, 55);
    EXPECT_EQ(root->GetChildren().back(), panel); // brought in front of its sibling
    EXPECT_NE(root->GetChildren().back(), other);
    DragTo(35, 45); // 70 left, 10 up
    EXPECT_EQ(panel->GetPosition(), (GP::Point{30, 40}));
    // From the press at (105, 55) the travel is 105 left and 55 up, which would put the panel at
    // (-5, -5); it is held at (0, 0).
    DragTo(0, 0); // the corner stays inside
    EXPECT_EQ(panel->GetPosition(), (GP::Point{0, 0}));
    DragTo(-5, -5); // held in place: no report
    DragTo(400, 400);
    EXPECT_EQ(panel->GetPosition(), (GP::Point{200 - 10, 120 - 10}));
    Release(400, 400);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(released, 1);

    // With keepInside empty the limits are gone: from (190, 110), a drag of 50 each way ends at
    // (240, 160), outside the 200 x 120 parent.
    mover->keepInside = {};
    const GP::Point grab{panel->GetAbsolutePosition().x + 2, panel->GetAbsolutePosition().y + 2};
    Press(grab.x, grab.y);
    DragTo(grab.x + 50, grab.y + 50);
    EXPECT_EQ(panel->GetPosition(), (GP::Point{240, 160})); // anywhere
    Release(grab.x + 50, grab.y + 50);
}

} // namespace
} // namespace MV::MWL
