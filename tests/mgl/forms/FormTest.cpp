/*
 * A form with probe controls, which log events, points and paint calls, is driven through a form
 * manager. Controls live in one list ordered by layer, and that order decides both what is painted
 * over what and who is asked first about clicks and keys. Hover, focus, capture and timers all
 * refer to controls, so several tests delete a control in the middle of things and check that no
 * reference to it is used. Size-limited forms also move their controls when they are resized.
 */
#include "tests/mgl/MglTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

// A loaded, shown form of 100 x 60 on a form manager without a window.
struct FormTest : ::testing::Test {
    void SetUp() override {
        form.SetBackgroundColour(0xFF000000);
        form.OnLoaded();
        form.SetSize({100, 60});
        ASSERT_EQ(manager.AddForm(&form, 0, 0, 100, 60, true), 1u);
    }
    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        for (const Control* c : form.GetControls())
            ids.push_back(c->GetId());
        return ids;
    }
    // Invalidates the whole form first, so that each call paints a complete picture and not just
    // what changed since the last one.
    UIA::Picture Painted() {
        UIA::Picture picture;
        EXPECT_TRUE(picture.SetSize(100, 60));
        picture.Clear(0);
        form.InvalidateAll();
        EXPECT_TRUE(manager.PaintTo(picture, true));
        return picture;
    }
    // Sends a press without a release and returns whether anyone took it.
    bool Press(std::int32_t x, std::int32_t y, std::int32_t button = UIA::MouseButtonBit::Left) {
        UIA::MouseButtonEventData click;
        click.x = x;
        click.y = y;
        click.button = button;
        click.action = UIA::ButtonAction::Pressed;
        return manager.ProcessEvent(UIA::Event::MouseButton, &click);
    }
    void MoveTo(std::int32_t x, std::int32_t y) {
        UIA::MouseEventData move{x, y, 0};
        manager.ProcessEvent(UIA::Event::MouseMove, &move);
    }
    void Tick() {
        UIA::TimerEventData tick{};
        manager.ProcessEvent(UIA::Event::Timer, &tick);
    }
    FormManager manager;
    // Declared after the manager, so the form is destroyed first and its host is still alive at
    // that moment.
    Form form;
};

TEST_F(FormTest, ControlsAreKeptByLayerAndBroughtToTheTopOfTheirs) {
    AddProbe(form, 1, {}, 3);
    AddProbe(form, 2, {}, 1);
    Probe* third = AddProbe(form, 3, {}, 3);
    AddProbe(form, 4, {}, 0);
    // Sorted by layer (0, 1, 3, 3); within layer 3 the control added later stands on top.
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{4, 2, 1, 3}));
    third->BringToFront(); // already the top of layer 3
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{4, 2, 1, 3}));
    // Moves control 1 past control 3, its only neighbour in layer 3. It would not rise above a
    // higher layer.
    form.GetControl(1)->BringToFront();
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{4, 2, 3, 1}));
    // A control that changes its layer goes to the top of the new one, so 3 lands behind 4, the
    // only control in layer 0.
    third->SetLayer(0);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{4, 3, 2, 1}));
    form.RemoveControl(77); // no such id: nothing
    EXPECT_EQ(Ids().size(), 4u);
}

TEST_F(FormTest, CoveredControlsAreSkippedOnlyInTheCoveringMode) {
    // This rectangle lies wholly inside that of the opaque control 2 on a higher layer, which
    // makes it a candidate for skipping.
    Probe* low = AddProbe(form, 1, {10, 10, 30, 30}, 2, 0xFFFF0000);
    AddProbe(form, 2, {5, 5, 40, 40}, 5, 0xFF00FF00);
    // Covered just as completely, by control 4 with the same rectangle, but in layer 6, where
    // covering does not count.
    Probe* top1 = AddProbe(form, 3, {50, 10, 70, 30}, 6, 0xFF0000FF);
    AddProbe(form, 4, {50, 10, 70, 30}, 6, 0xFFFFFFFF);
    struct Case {
        DrawingMode mode;
        bool lowPainted;
    };
    for (Case c : {Case{DrawingMode::SkipCovered, false}, Case{DrawingMode::SkipCoveredBackground, true},
                   Case{DrawingMode::BackgroundEverywhere, true}}) {
        form.SetDrawingMode(c.mode);
        // The counters are reset for each mode. The pixels must be the same in all three, as the
        // mode changes the work done and not the picture.
        low->paints = 0;
        top1->paints = 0;
        UIA::Picture picture = Painted();
        EXPECT_EQ(low->paints > 0, c.lowPainted) << int(c.mode);
        EXPECT_GT(top1->paints, 0) << "layer 6 is always drawn";
        EXPECT_EQ(picture.GetPixel(20, 20), 0xFF00FF00u);
        EXPECT_EQ(picture.GetPixel(60, 20), 0xFFFFFFFFu);
        EXPECT_EQ(picture.GetPixel(90, 50), 0xFF000000u); // background
    }
}

TEST_F(FormTest, UpdateRegionsCollectWhatChanged) {
    Probe* shown = AddProbe(form, 1, {0, 0, 10, 10}, 3);
    Probe* hidden = AddProbe(form, 2, {50, 50, 60, 60}, 3);
    hidden->SetVisible(false);
    GP::Region r;
    form.InvalidateAll();
    ASSERT_TRUE(form.GetUpdateRegion(r));
    EXPECT_EQ(r.bounds(), (GP::Rect{0, 0, 100, 60}));
    // Fetching the region also empties it, so a second call has nothing to report.
    EXPECT_FALSE(form.GetUpdateRegion(r));
    // The hidden control's request adds nothing to the region now, but it is remembered and comes
    // out once the control is shown.
    hidden->Invalidate();
    shown->Invalidate();
    ASSERT_TRUE(form.GetUpdateRegion(r));
    EXPECT_EQ(r.bounds(), (GP::Rect{0, 0, 10, 10}));
    hidden->SetVisible(true); // shows it, and its old flags come along
    ASSERT_TRUE(form.GetUpdateRegion(r));
    EXPECT_EQ(r.bounds(), (GP::Rect{50, 50, 60, 60}));
}

TEST_F(FormTest, ClicksReachVisibleEnabledControlsTopFirst) {
    Probe* lower = AddProbe(form, 1, {0, 0, 50, 50}, 3);
    Probe* upper = AddProbe(form, 2, {0, 0, 50, 50}, 4);
    Probe* hidden = AddProbe(form, 3, {0, 0, 50, 50}, 5);
    Probe* disabled = AddProbe(form, 4, {0, 0, 50, 50}, 5);
    hidden->SetVisible(false);
    hidden->takeAll = true;
    disabled->SetEnabled(false);
    disabled->SetHintText(u"greyed");

    upper->takeAll = true;
    EXPECT_TRUE(Press(10, 10));
    EXPECT_TRUE(lower->codes.empty());
    EXPECT_EQ(form.GetHoverControl(), upper);
    // A control that does not take the click lets it through to the one below, and with no taker
    // at all the press returns false.
    upper->takeAll = false;
    upper->codes.clear();
    EXPECT_FALSE(Press(10, 10));
    EXPECT_EQ(upper->codes, (std::vector<std::uint32_t>{UIA::Event::MouseButton}));
    EXPECT_EQ(lower->codes, (std::vector<std::uint32_t>{UIA::Event::MouseButton}));
    EXPECT_TRUE(hidden->codes.empty()) << "a hidden control takes no clicks";
    EXPECT_TRUE(disabled->codes.empty());
    // Unlike clicks, hint requests do reach a disabled control, so the user can still read what a
    // greyed button is for.
    HintRequest hint{10, 10};
    EXPECT_TRUE(form.ProcessEvent(MglEvent::HintRequest, &hint));
    EXPECT_EQ(hint.text, u"greyed");
}

TEST_F(FormTest, FocusFollowsLeftClicksOnFocusableControls) {
    Probe* edit = AddProbe(form, 1, {0, 0, 20, 20}, 3);
    Probe* plain = AddProbe(form, 2, {30, 0, 50, 20}, 3);
    edit->SetFocusable(true);
    ListenerLog log;
    edit->AddListener(&log);
    Press(5, 5, UIA::MouseButtonBit::Right);
    EXPECT_FALSE(edit->IsFocused());
    Press(5, 5);
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_EQ(manager.GetFocusedControl(), edit);
    Press(35, 5); // a control that takes no focus clears it
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_EQ(manager.GetFocusedControl(), nullptr);
    // One notification for gaining the focus and one for losing it. The right click caused none.
    EXPECT_EQ(log.events, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{1, Notify::FocusChanged},
                                                                               {1, Notify::FocusChanged}}));
    (void)plain;
    // Nobody under the point answers a hint request: the form's own text does.
    form.SetHintText(u"form");
    HintRequest hint{90, 50};
    EXPECT_TRUE(form.ProcessEvent(MglEvent::HintRequest, &hint));
    EXPECT_EQ(hint.text, u"form");
}

TEST_F(FormTest, HoverAndCapture) {
    Probe* a = AddProbe(form, 1, {0, 0, 20, 20}, 3);
    Probe* b = AddProbe(form, 2, {30, 0, 50, 20}, 3);
    // Puts the hover on a, so that the next move has a control to leave.
    MoveTo(5, 5);
    a->codes.clear();
    MoveTo(35, 5);
    EXPECT_EQ(a->codes, (std::vector<std::uint32_t>{UIA::Event::MouseLeave}));
    // The new control gets the move before its enter event.
    EXPECT_EQ(b->codes, (std::vector<std::uint32_t>{UIA::Event::MouseMove, UIA::Event::MouseEnter}));
    b->codes.clear();
    a->codes.clear();
    a->SetCapture();
    // The point is outside a, which still gets the move and no leave event.
    MoveTo(90, 50);
    EXPECT_EQ(a->codes, (std::vector<std::uint32_t>{UIA::Event::MouseMove}));
    EXPECT_EQ(a->points.back(), (GP::Point{90, 50}));
    EXPECT_TRUE(b->codes.empty());
    // Both the form's capture control and the manager's capture form have to be let go, or later
    // mouse events would go to a deleted object.
    form.DeleteControl(1); // a removed control holds nothing any more
    EXPECT_EQ(form.GetCaptureControl(), nullptr);
    EXPECT_EQ(manager.GetCaptureForm(), nullptr);
}

TEST_F(FormTest, TimerDividersAndControlsThatLeave) {
    Probe* every = AddProbe(form, 1, {}, 3);
    Probe* second = AddProbe(form, 2, {}, 3);
    Probe* leaving = AddProbe(form, 3, {}, 3);
    every->StartTimer(1, 0);
    // The second argument is the number of ticks left out between two calls: with 1, six ticks
    // give 6 / 2 = 3 calls, and with 0 each tick counts.
    second->StartTimer(1, 1);
    leaving->StartTimer(1, 0);
    auto ticks = [](const Probe* p) { return std::count(p->codes.begin(), p->codes.end(), UIA::Event::Timer); };
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_EQ(ticks(every), 6);
    EXPECT_EQ(ticks(second), 3);
    // A control deleted from its form gets no further ticks (under the address sanitizer a tick to it would be
    // a use after free), and a control that deletes a later subscriber during its tick ends that one's ticks.
    form.DeleteControl(3);
    Probe* victim = AddProbe(form, 4, {}, 3);
    victim->StartTimer(2, 0);
    every->actOn = UIA::Event::Timer;
    // Deletes a control that subscribed later while the tick is still being handed out, so the
    // walk over the subscribers must cope with an entry going away. The count goes on from 6 to 8.
    every->action = [&] { form.DeleteControl(4); };
    Tick();
    Tick();
    EXPECT_EQ(ticks(every), 8);
}

TEST_F(FormTest, ABroadcastGoesOnWhenAReceiverRemovesControls) {
    Probe* bottom = AddProbe(form, 1, {}, 1);
    Probe* middle = AddProbe(form, 2, {}, 2);
    Probe* top = AddProbe(form, 3, {}, 3);
    top->actOn = UIA::Event::Command;
    // Shrinks the control list while the broadcast is still going round. The bottom control must
    // nevertheless get the command exactly once.
    top->action = [&] { form.DeleteControl(2); };
    UIA::CommandEventData command{5};
    form.ProcessEvent(UIA::Event::Command, &command);
    EXPECT_EQ(bottom->codes, (std::vector<std::uint32_t>{UIA::Event::Command}));
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 3}));
    (void)middle;
    // Key events stop at the first enabled, visible taker.
    top->takeAll = true;
    UIA::KeyEventData key{'A'};
    EXPECT_TRUE(form.ProcessEvent(UIA::Event::KeyDown, &key));
    // Still the one command from before: the key was taken by the top control and did not reach
    // this one.
    EXPECT_EQ(bottom->codes.size(), 1u);
}

TEST_F(FormTest, LimitedFormsMoveTheirControlsOnResize) {
    form.SetSize({345, 180});
    form.SetMinimumSize(true, {339, 136});
    Probe* stretch = AddProbe(form, 1, {10, 10, 100, 100}, 3);
    stretch->SetResizeFlags(0x11);
    Probe* centred = AddProbe(form, 2, {100, 0, 120, 10}, 3);
    centred->SetResizeFlags(0x3);
    Probe* fixed = AddProbe(form, 3, {0, 0, 5, 5}, 3);
    // Less than the minimum is raised to 339 x 136, a change of -6 and -44. With flags 0x11 the
    // right and bottom edges follow: 100 - 6 = 94 and 100 - 44 = 56.
    form.SetSize({300, 100});
    EXPECT_EQ(form.GetSize(), (Size{339, 136}));
    EXPECT_EQ(stretch->GetBounds(), (GP::Rect{10, 10, 94, 56}));
    form.SetSize({345, 180});
    form.SetSize({400, 180});
    // Each width is halved with rounding down before subtracting: 200 - 172 = 28. Half of the
    // difference, 55 / 2, would give 27. The trip to 339 and back moves it by -3 and +3, so no
    // error builds up.
    EXPECT_EQ(centred->GetBounds().left, 100 + 28); // 400 / 2 - 345 / 2, after going to 339 and back
    EXPECT_EQ(fixed->GetBounds(), (GP::Rect{0, 0, 5, 5}));

    // Without a minimum size the form is not limited, and the resize flags have no effect.
    Form loose;
    Probe* p = AddProbe(loose, 1, {10, 10, 20, 20}, 3);
    p->SetResizeFlags(0x22);
    loose.SetSize({500, 500});
    EXPECT_EQ(p->GetBounds(), (GP::Rect{10, 10, 20, 20}));
}

// A control that adds one of its own while it attaches (as a drop-down adds its name editor) leaves every control the
// form was loaded with attached, the added one too.
TEST(FormLoading, AControlAddingAnotherWhileItAttachesLeavesNoControlUnattached) {
    struct Adding final : Control {
        void SetForm(Form* f) override {
            Control::SetForm(f);
            // SetForm is also called with null on detaching. The check for id 99 keeps a second
            // attach from adding another one.
            if (f == nullptr || f->GetControl(99) != nullptr) return;
            auto* extra = new Control();
            extra->SetId(99);
            f->AddControl(extra); // the form owns it
        }
    };
    Form loading;
    auto* adding = new Adding();
    adding->SetId(1);
    loading.AddControl(adding);
    // Ten more controls that still wait to be attached when the first one changes the list under
    // the loop.
    for (std::int32_t id = 2; id < 12; ++id) {
        auto* c = new Control();
        c->SetId(id);
        c->SetLayer(5);
        loading.AddControl(c);
    }
    // Attaches the controls, and with that triggers the addition of 99. A loop that goes by
    // position in the list could pass over one when the insertion shifts the rest.
    loading.OnLoaded();
    for (const Control* c : loading.GetControls())
        EXPECT_EQ(c->GetForm(), &loading) << c->GetId();
    EXPECT_NE(loading.GetControl(99), nullptr);
}

} // namespace
} // namespace MV::MGL::TEST
