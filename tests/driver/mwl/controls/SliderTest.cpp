/*
 * Checks how a slider turns range, page and track length into a thumb, and how presses, held
 * ticks, drags and the wheel turn back into values. Values run from 0 to range - page. Each report
 * carries the value and a fraction, which is the value over range - 1.
 */
#include "ControlTest.h"

#include "driver/mwl/controls/Slider.h"
#include "driver/mwl/style/StyleSelector.h"

namespace MV::MWL {
namespace {

// Sliders at (0, 0), 16 across, with their reports logged; the thumb is at least 18 long.
class SliderTest : public Support::ControlTest {
protected:
    // The length goes to the width or the height according to the orientation. LayoutThumb runs
    // after Place, so the thumb is worked out from the final length.
    Slider* Make(bool horizontal, std::int32_t range, std::int32_t page, std::int32_t length) {
        auto* s = new Slider();
        s->Init(horizontal, range, page, nullptr);
        s->onValueChanged = [this](std::int32_t v, float f) { reports.push_back({v, f}); };
        if (horizontal)
            Place(s, 0, 0, length, 16);
        else
            Place(s, 0, 0, 16, length);
        s->LayoutThumb();
        return s;
    }
    std::vector<std::pair<std::int32_t, float>> reports;
};

TEST_F(SliderTest, ThumbLengthAndPositionFollowTheModel) {
    Slider* s = Make(true, 100, 10, 200);
    EXPECT_EQ(s->GetTrackLength(), 200);
    EXPECT_EQ(s->GetThumbLength(), 20);
    // The thumb is 200 * 10 / 100 = 20 long, which leaves 180 of travel for 90 values. Each value
    // is thus worth 2, and 45 sits at 90.
    for (auto [value, at] : {std::pair{90, 180}, std::pair{45, 90}, std::pair{0, 0}}) {
        s->SetValue(value, false);
        EXPECT_EQ(s->GetThumbPosition(), at) << value;
        EXPECT_EQ(s->GetValueAtThumb(), value);
    }
    s->SetValue(500, false);
    EXPECT_EQ(s->GetValue(), 90); // clamped to range - page
    EXPECT_TRUE(reports.empty());
}

// A stylesheet's "isHorizontal" reads the slider's orientation, as it reads a bar's direction.
TEST_F(SliderTest, ItsOrientationIsAStyleAttribute) {
    for (bool horizontal : {true, false}) {
        Slider* s = Make(horizontal, 100, 10, 200);
        EXPECT_EQ(GetWidgetAttribute(*s, "isHorizontal"), WidgetAttributeValue(horizontal)) << horizontal;
    }
}

TEST_F(SliderTest, RangesWithNothingToScroll) {
    Slider* s = Make(false, 10, 1, 100);
    s->SetRange(0, 1);
    EXPECT_EQ(s->GetThumbLength(), 100);
    EXPECT_FALSE(s->IsEnabled());
    // A page larger than the range leaves nowhere to scroll, so the slider is disabled with value
    // 0. A page of 0 is raised to 1, which for range 4 leaves values 0 to 3.
    s->SetRange(5, 10);
    EXPECT_EQ(s->GetValue(), 0);
    EXPECT_FALSE(s->IsEnabled());
    s->SetRange(4, 0);
    EXPECT_EQ(s->GetPage(), 1);
    EXPECT_TRUE(s->IsEnabled());
    s->SetRange(-3, 1);
    EXPECT_EQ(s->GetRange(), 0);

    // One position: the fraction is 0, not 0 / 0.
    s->SetStepRange(1.0f, 1.0f);
    EXPECT_EQ(s->GetRange(), 2);
    s->SetValue(1, true);
    // The range shrinks to 1 while the value is 1, so the value falls to 0, and that change makes
    // the second report.
    s->SetStepRange(0.0f, 0.0f);
    EXPECT_EQ(s->GetRange(), 1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].first, 0);
    EXPECT_EQ(reports[1].second, 0.0f);
    s->SetStepRange(1e30f, std::numeric_limits<float>::quiet_NaN()); // no overflow into a negative range
    EXPECT_GT(s->GetRange(), 1);
}

TEST_F(SliderTest, HeldTrackPagesTowardThePointer) {
    Slider* s = Make(false, 100, 10, 200);
    s->SetValue(30, false);
    ASSERT_EQ(s->GetThumbPosition(), 60);
    // The thumb covers 60 to 80, so this press is before it and takes off one page of 10 at once.
    // The next page waits for the fifth tick, then one follows per tick until the thumb at 0 lies
    // under the pointer.
    Press(8, 1);
    EXPECT_EQ(s->GetValue(), 20);
    Tick(4);
    EXPECT_EQ(s->GetValue(), 20);
    Tick();
    EXPECT_EQ(s->GetValue(), 10);
    Tick();
    EXPECT_EQ(s->GetValue(), 0);
    Tick(3); // at the pointer: ticks without effect
    Release(8, 1);
    EXPECT_EQ(s->GetValue(), 0);
    EXPECT_EQ(pane.GetTimerInterval(s), 0);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FLOAT_EQ(reports[0].second, 20.0f / 99.0f);

    // A press on the thumb changes nothing and starts no timer.
    reports.clear();
    Press(8, s->GetThumbPosition() + 2);
    EXPECT_EQ(pane.GetTimerInterval(s), 0);
    Release(8, s->GetThumbPosition() + 2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SliderTest, DraggingTheThumbToTheEndGivesTheLastValue) {
    Slider* s = Make(false, 100, 10, 200);
    Press(8, 5); // on the thumb at 0..20
    // The pointer travels 95 - 5 = 90, so the thumb moves from 0 to 90, which is value 45. The
    // drag to 400 is cut at 180, the end of the travel.
    DragTo(8, 95);
    EXPECT_EQ(s->GetValue(), 45);
    DragTo(8, 400);
    EXPECT_EQ(s->GetThumbPosition(), 180);
    EXPECT_EQ(s->GetValue(), 90);
    Release(8, 400);
    EXPECT_EQ(s->GetThumbPosition(), 180);
}

TEST_F(SliderTest, WheelStepsByOneAgainstTheAxis) {
    Slider* v = Make(false, 100, 10, 200);
    v->SetValue(5, false);
    Wheel(8, 50, 1); // one notch away from the user
    EXPECT_EQ(v->GetValue(), 4);
    // RemoveChild only detaches the slider, so the test deletes it; detaching first keeps the root
    // from holding a dead child.
    root->RemoveChild(v);
    delete v;
    Slider* h = Make(true, 100, 10, 200);
    h->SetValue(5, false);
    Wheel(50, 8, 1);
    EXPECT_EQ(h->GetValue(), 6);
}

} // namespace
} // namespace MV::MWL
