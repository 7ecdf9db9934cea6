/*
 * Forms that log the event codes and points they receive are put into a form manager, and the logs
 * show how it stacks, limits and routes. Stacking is checked through entry rectangles and the
 * total extent. Pointer events go to one form, in that form's coordinates, while keys are offered
 * form after form until one takes them, and timer ticks reach them all.
 */
#include "tests/mgl/MglTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace MV::MGL::TEST {
namespace {

// A form that records what reaches it and where.
struct RecordingForm : Form {
    // Everything is logged before the base class sees it, so the log shows delivery even if Form
    // does nothing with the event. Codes 1000 to 1099 are read as carrying a point. Because
    // Form::HandleEvent stands first in the ||, it runs for key codes too, and takeKeys only
    // changes the answer.
    bool HandleEvent(std::uint32_t code, void* data) override {
        codes.push_back(code);
        if (code >= 1000 && code < 1100) points.push_back(*static_cast<GP::Point*>(data));
        if (code == UIA::Event::Timer && reenter) reenter();
        return Form::HandleEvent(code, data) || (code >= 1100 && code < 1200 && takeKeys);
    }
    std::vector<std::uint32_t> codes;
    std::vector<GP::Point> points;
    bool takeKeys = false;
    std::function<void()> reenter;
};

struct Sized : RecordingForm {
    explicit Sized(std::int32_t h) { SetSize({100, h}); }
};

TEST(FormContainerTest, AppendedFormsStackBelowTheShownOnes) {
    FormManager manager;
    Sized a(100), b(50), c(80);
    manager.AppendForm(&a, true);
    manager.AppendForm(&b, false);
    manager.AppendForm(&c, true);
    EXPECT_EQ(manager.GetEntry(&a)->rect.top, 0);
    EXPECT_EQ(manager.GetEntry(&b)->rect.top, 100);
    // The hidden b keeps its place in the order but takes no height, so c starts at 100 as well
    // and the extent is 100 + 80 = 180.
    EXPECT_EQ(manager.GetEntry(&c)->rect.top, 100);
    EXPECT_EQ(manager.GetFormsExtent(), (Size{100, 180}));
    manager.ShowForm(&b, true);
    // Showing b pushes c down by b's 50 rows, and the extent grows from 180 to 230.
    EXPECT_EQ(manager.GetEntry(&c)->rect.top, 150);
    EXPECT_EQ(manager.GetFormsExtent(), (Size{100, 230}));
    manager.RemoveForm(&b);
    EXPECT_EQ(manager.GetFormAt(0), &a);
    EXPECT_EQ(manager.GetFormAt(1), &c);
    EXPECT_EQ(manager.GetFormCount(), 2u);
}

TEST(FormContainerTest, AFullContainerRefusesFurtherForms) {
    FormManager manager;
    // One form more than the container holds. AddForm answers with the number of entries so far,
    // so form i gets i + 1.
    std::array<Form, FormContainer::kMaxForms + 1> forms;
    for (std::uint32_t i = 0; i < FormContainer::kMaxForms; ++i)
        ASSERT_EQ(manager.AddForm(&forms[i], 0, 0, 10, 10, false), i + 1);
    EXPECT_EQ(manager.AddForm(&forms.back(), 0, 0, 10, 10, true), FormContainer::kNoEntry);
    EXPECT_EQ(manager.GetFormCount(), FormContainer::kMaxForms);
    EXPECT_EQ(forms.back().GetHost(), nullptr);
    EXPECT_EQ(manager.AddForm(&forms[0], 0, 0, 10, 10, true), FormContainer::kNoEntry) << "one entry per form";
}

TEST(FormContainerTest, PointerMovesBetweenFormsInTheirOwnCoordinates) {
    FormManager manager;
    Sized top(50), bottom(50);
    manager.AppendForm(&top, true);
    manager.AppendForm(&bottom, true);
    UIA::MouseEventData move{10, 20, 0};
    manager.ProcessEvent(UIA::Event::MouseMove, &move);
    // The bottom form starts at row 50, so window row 70 is its row 20. The top form gets its
    // leave event (1005) with the point still in its own coordinates, and the bottom one gets
    // enter (1004) before the move (1002).
    move = {10, 70, 0};
    manager.ProcessEvent(UIA::Event::MouseMove, &move);
    EXPECT_EQ(top.codes, (std::vector<std::uint32_t>{1004, 1002, 1005}));
    EXPECT_EQ(top.points.back(), (GP::Point{10, 70}));
    EXPECT_EQ(bottom.codes, (std::vector<std::uint32_t>{1004, 1002}));
    EXPECT_EQ(bottom.points.back(), (GP::Point{10, 20}));
    EXPECT_EQ(move.y, 70) << "the sender's record is restored";
    EXPECT_EQ(manager.GetPointerForm(), &bottom);

    // While the top form holds the capture, events go to it alone, without enter or leave.
    top.codes.clear();
    bottom.codes.clear();
    EXPECT_TRUE(manager.CaptureMouse(&top));
    move = {10, 90, 0};
    manager.ProcessEvent(UIA::Event::MouseMove, &move);
    // Row 90 lies over the bottom form and outside the top one's 50 rows, yet the captured
    // position is passed on unclipped.
    EXPECT_EQ(top.codes, (std::vector<std::uint32_t>{1002}));
    EXPECT_EQ(top.points.back(), (GP::Point{10, 90}));
    EXPECT_TRUE(bottom.codes.empty());
}

TEST(FormContainerTest, KeysStopAtTheFirstTakerAndNestedTicksAreDropped) {
    FormManager manager;
    Sized a(10), b(10), c(10);
    manager.AppendForm(&a, true);
    manager.AppendForm(&b, true);
    manager.AppendForm(&c, true);
    b.takeKeys = true;
    UIA::KeyEventData key{'A'};
    EXPECT_TRUE(manager.ProcessEvent(UIA::Event::KeyDown, &key));
    EXPECT_EQ(a.codes.back(), UIA::Event::KeyDown);
    EXPECT_EQ(b.codes.back(), UIA::Event::KeyDown);
    EXPECT_TRUE(c.codes.empty());

    int nested = 0;
    // Runs inside a's own Timer handling and sends a second tick to the manager. The counter stops
    // endless recursion should that tick get through, in which case a and c would both log two
    // ticks instead of one.
    a.reenter = [&] {
        if (nested++ == 0) {
            UIA::TimerEventData inner{};
            manager.ProcessEvent(UIA::Event::Timer, &inner);
        }
    };
    UIA::TimerEventData tick{};
    manager.ProcessEvent(UIA::Event::Timer, &tick);
    EXPECT_EQ(std::count(a.codes.begin(), a.codes.end(), UIA::Event::Timer), 1);
    EXPECT_EQ(std::count(c.codes.begin(), c.codes.end(), UIA::Event::Timer), 1);
}

} // namespace
} // namespace MV::MGL::TEST
