/*
 * Runs a child frame window and a dialog on a headless platform and checks that both size
 * themselves to their forms and pass events and painting through. In each test the form is loaded
 * and appended to the window's form manager first, so that its extent is known when the window is
 * made.
 */
#include "tests/mgl/MglTestSupport.h"

#include "mgl/src/Forms/FrameWindow.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

struct FrameWindowTest : ::testing::Test, HeadlessFixture {
    LibraryScope library;
};

TEST_F(FrameWindowTest, AFrameWindowShowsItsFormsAndFeedsThemItsEvents) {
    ChildFrameWindow window;
    // Without a platform window: closed, nothing to release, cursor resets ignored.
    EXPECT_TRUE(window.IsClosed());
    EXPECT_FALSE(window.ReleaseMouse());
    window.ResetCursor();

    Form form;
    form.SetBackgroundColour(0xFF336699);
    form.SetSize({90, 40});
    form.OnLoaded();
    Probe* probe = AddProbe(form, 4, {10, 10, 30, 20}, 3, 0xFFFF0000);
    window.GetFormManager()->AppendForm(&form, true);

    UIA::WindowParams p;
    // Parent and position are flagged as given but no size is, which leaves the window to take 90
    // x 40 from the form.
    p.flags = UIA::WindowParams::ParentGiven | UIA::WindowParams::PositionGiven;
    p.parent = &attached;
    ASSERT_TRUE(window.Create(p));
    EXPECT_FALSE(window.IsClosed());
    EXPECT_EQ(window.GetSize(true), (UIA::Size{90, 40})); // the forms' extent

    // A click reaches the control through the window; the update timer paints; the paint shows the back buffer.
    UIA::MouseButtonEventData click;
    click.x = 15;
    click.y = 15;
    click.button = UIA::MouseButtonBit::Left;
    click.action = UIA::ButtonAction::Pressed;
    (void)ws->Send(window.GetHandle(), UIA::Event::MouseButton, &click);
    EXPECT_NE(std::find(probe->codes.begin(), probe->codes.end(), UIA::Event::MouseButton), probe->codes.end());
    UIA::TimerEventData tick{};
    (void)ws->Send(window.GetHandle(), UIA::Event::Timer, &tick);
    UIA::PumpUI();
    const UIA::Picture& shown = window.GetPlatformWindow()->GetBackBuffer();
    EXPECT_EQ(shown.GetPixel(15, 15), 0xFFFF0000u);
    // (60, 30) misses the probe but is still inside the 90 x 40 form, so the background shows
    // there.
    EXPECT_EQ(shown.GetPixel(60, 30), 0xFF336699u);
    // The form was declared after the window and is destroyed before it, so the manager must let
    // go of it first.
    window.GetFormManager()->RemoveAllForms();
    window.Close();
}

// A dialog that looks at itself once it is made, then ends.
struct LookingDialog : Dialog {
    bool HandleEvent(std::uint32_t code, void* data) override {
        // The base class handles the event first, so the child frame is measured after the
        // dialog's own work on Created.
        const bool answer = Dialog::HandleEvent(code, data);
        if (code == UIA::Event::Created) {
            childSize = GetChildFrame().UIA::ChildWindow::GetSize(true);
            SetSize({120, 70}, true);
            // The event keeps its default values, so the 120 x 70 expected of the child comes from
            // SetSize above.
            UIA::SizeEventData sized{};
            (void)Dialog::HandleEvent(UIA::Event::Sized, &sized);
            resizedChild = GetChildFrame().UIA::ChildWindow::GetSize(true);
            EndDialog();
        }
        return answer;
    }
    UIA::Size childSize{};
    UIA::Size resizedChild{};
};

TEST_F(FrameWindowTest, ADialogShowsItsFormsInAChildFrameThatFollowsItsSize) {
    LookingDialog dialog;
    Form form;
    form.SetSize({80, 40});
    form.OnLoaded();
    dialog.GetFormManager()->AppendForm(&form, true);
    EXPECT_EQ(dialog.GetChildFrame().GetFormManager(), dialog.GetFormManager());
    EXPECT_TRUE(dialog.Run({}));
    EXPECT_EQ(dialog.childSize, (UIA::Size{80, 40}));
    EXPECT_EQ(dialog.resizedChild, (UIA::Size{120, 70}));
    dialog.GetFormManager()->RemoveAllForms();
}

} // namespace
} // namespace MV::MGL::TEST
