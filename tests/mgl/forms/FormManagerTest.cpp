/*
 * These tests run the form manager against a headless window: input goes in as window events, and
 * the results are read from the window size, screen pixels and control logs. Shown forms set the
 * window's size, while a size-limited form follows the window instead. Painting is deferred: a
 * control invalidates itself, and the next tick brings the change to the screen. Keyboard capture
 * and the overlay change who receives an event before the normal routing applies.
 */
#include "tests/mgl/MglTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

// A form manager on a headless window, fed events as the window system delivers them.
struct FormManagerTest : ::testing::Test, HeadlessFixture {
    LibraryScope library;
    TestResources resources;
    // The window needs the resource manager before a test loads a form by its resource id.
    void SetUp() override { frame.SetResourceManager(&resources); }
    // The fixture owns the form. The returned pointer stays valid when the vector grows, because
    // only the unique_ptrs move.
    Form* MakeForm(std::uint32_t colour, std::int32_t w, std::int32_t h) {
        auto& f = forms.emplace_back(std::make_unique<Form>());
        f->SetBackgroundColour(colour);
        f->SetSize({w, h});
        f->OnLoaded();
        return f.get();
    }
    // Declared last, so the forms are destroyed first, while the resources, the library scope and
    // the fixture's window and manager still exist.
    std::vector<std::unique_ptr<Form>> forms;
};

TEST_F(FormManagerTest, TheWindowFollowsTheShownForms) {
    Form* a = MakeForm(0xFF202020, 200, 100);
    Form* b = MakeForm(0xFF404040, 150, 60);
    manager.AppendForm(a, true);
    manager.AppendForm(b, true);
    // The width is that of the widest shown form, the height the sum: 100 + 60 = 160. Hiding b
    // takes its 60 rows off again.
    EXPECT_EQ(frame.GetSize(true), (UIA::Size{200, 160}));
    manager.ShowForm(b, false);
    EXPECT_EQ(frame.GetSize(true), (UIA::Size{200, 100}));
}

TEST_F(FormManagerTest, AClickChangesWhatTheUserSees) {
    resources.Add(8, "FRM", [] {
        Bytes b = FormHeader(0xFF000000, 120, 80, 1);
        b.append(ControlFrame(3, "Probe", "", {10, 10, 40, 30}, false, 0, 3));
        return b;
    }());
    Form form;
    manager.LoadAndAppendForm(&form, 8, true);
    auto* probe = dynamic_cast<Probe*>(form.GetControl(3));
    ASSERT_NE(probe, nullptr);
    ListenerLog log;
    probe->AddListener(&log);
    probe->colour = 0xFF0000FF;
    probe->Invalidate();
    // On a click the probe changes its own colour, asks for a repaint and notifies its listeners,
    // as a real button would.
    probe->actOn = UIA::Event::MouseButton;
    probe->action = [&] {
        probe->colour = 0xFFFFFF00;
        probe->Invalidate();
        probe->NotifyListeners(Notify::Action, nullptr);
    };
    Tick();
    ASSERT_EQ(frame.GetSize(true), (UIA::Size{120, 80}));
    // Paints the whole window once, so that the later pixel checks start from a known picture.
    frame.Invalidate();
    UIA::PumpUI();
    EXPECT_EQ(ScreenPixel(20, 20), 0xFF0000FFu);
    EXPECT_EQ(ScreenPixel(60, 60), 0xFF000000u);

    // The point lies inside the probe's rectangle (10, 10) to (40, 30), while (60, 60) above
    // showed plain form background.
    Click(20, 20);
    EXPECT_EQ(ScreenPixel(20, 20), 0xFF0000FFu) << "nothing is painted before the tick";
    Tick();
    EXPECT_EQ(ScreenPixel(20, 20), 0xFFFFFF00u);
    EXPECT_EQ(log.events, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{3, Notify::Action}}));
}

TEST_F(FormManagerTest, ALimitedFormFollowsTheWindowAndAnswersItsSizeQueries) {
    Form* form = MakeForm(0xFF000000, 345, 180);
    form->SetMinimumSize(true, {339, 136});
    form->SetDefaultSize({345, 180});
    manager.AppendForm(form, true);
    // Here the window leads: it is resized by hand to more than the minimum, and the form takes on
    // the new size.
    frame.SetSize({500, 300}, true);
    UIA::PumpUI();
    EXPECT_EQ(form->GetSize(), (Size{500, 300}));
    UIA::SizeLimitsData limits;
    EXPECT_TRUE(manager.ProcessEvent(UIA::Event::QuerySizeLimits, &limits));
    // Masked, because the answer may carry other flags besides the minimum.
    EXPECT_EQ(limits.flags & UIA::SizeLimitsData::MinimumGiven, UIA::SizeLimitsData::MinimumGiven);
    EXPECT_EQ(limits.minWidth, 339);
    EXPECT_EQ(limits.minHeight, 136);
}

TEST_F(FormManagerTest, AClickOutsideEndsTheKeyboardCapture) {
    Form* form = MakeForm(0xFF000000, 100, 100);
    manager.AppendForm(form, true);
    Probe* edit = AddProbe(*form, 1, {0, 0, 50, 20}, 3);
    edit->SetFocusable(true);
    edit->GrabKeyboard();
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_EQ(manager.GetFocusObject(), edit);
    UIA::KeyEventData key{'A'};
    edit->takeAll = true;
    EXPECT_TRUE(manager.ProcessEvent(UIA::Event::KeyDown, &key));
    // Cleared so that the log holds just what the click causes: FocusLost, and not the click
    // itself, since (80, 80) is outside the 50 x 20 probe.
    edit->codes.clear();
    Click(80, 80);
    EXPECT_EQ(edit->codes, (std::vector<std::uint32_t>{MglEvent::FocusLost}));
    EXPECT_EQ(manager.GetFocusObject(), nullptr);
}

TEST_F(FormManagerTest, RelayoutIsNotLockedOutByAClosedWindow) {
    Form* a = MakeForm(0xFF000000, 100, 40);
    Form* b = MakeForm(0xFF000000, 100, 40);
    // The first append happens while the window reports itself closed. If that layout attempt left
    // a guard set, the second append would not resize the window to 40 + 40 = 80 rows.
    frame.forceClosed = true;
    manager.AppendForm(a, true);
    frame.forceClosed = false;
    manager.AppendForm(b, true);
    EXPECT_EQ(frame.GetSize(true), (UIA::Size{100, 80}));
}

TEST_F(FormManagerTest, TheOverlayTakesEventsFirst) {
    Form* form = MakeForm(0xFF000000, 100, 100);
    manager.AppendForm(form, true);
    Probe* under = AddProbe(*form, 1, {0, 0, 100, 100}, 3);
    under->takeAll = true;
    // The test keeps ownership of the overlay control: it hides it first and then deletes it, so
    // the manager is left with no pointer to a dead control.
    auto* popup = new Probe();
    popup->SetId(9);
    popup->SetBounds({10, 10, 30, 30});
    popup->takeAll = true;
    popup->SetHintText(u"popup");
    under->SetHintText(u"under");
    manager.ShowOverlay(popup);
    Click(20, 20);
    EXPECT_NE(std::find(popup->codes.begin(), popup->codes.end(), UIA::Event::MouseButton), popup->codes.end());
    EXPECT_TRUE(under->codes.empty());
    // The point is outside the popup but over the control below, which has a hint text of its own,
    // so a false answer shows that the form was not asked.
    HintRequest hint{50, 50};
    EXPECT_FALSE(manager.ProcessEvent(MglEvent::HintRequest, &hint)) << "only the overlay answers";
    manager.HideOverlay();
    delete popup;
    Click(20, 20);
    EXPECT_NE(std::find(under->codes.begin(), under->codes.end(), UIA::Event::MouseButton), under->codes.end());
}

} // namespace
} // namespace MV::MGL::TEST
