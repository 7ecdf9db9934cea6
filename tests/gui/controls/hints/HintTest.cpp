// Tooltips as a user meets them: resting on a control, leaving it, the edges of the editor, the setting.

#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/controls/hints/HintControls.h"
#include "tests/mgl/MglTestSupport.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace MV::TAV::GUI {
namespace {

using MGL::TEST::HeadlessFixture;

// The base with the panel operations answered trivially; forms are stacked as the library does.
class TestFormManager final : public TolvarFormManagerBase {
public:
    void ToggleLiveMode() override {}
    void SetStompelPanelStyle(std::int32_t) override {}
    void SetFocusedPanelKind(std::int32_t) override {}
    [[nodiscard]] const AppStartCheck* GetAppStartCheck() const override { return nullptr; }
    // Calls the library's base version by its qualified name, so virtual dispatch is bypassed and
    // no override between that class and this one runs.
    void UpdateLayout() override { MGL::FormManager::OnFormsChanged(nullptr); }
};

// Member order matters here. Members are destroyed in reverse, so the library scope outlives the
// resources, the manager and the form, while the form goes before the manager that was shown it.
struct HintTest : ::testing::Test, HeadlessFixture {
    MGL::TEST::LibraryScope library;
    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    TestFormManager hints;
    MGL::Form form;
    HintSwitch* sw = nullptr;

    void SetUp() override {
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        frame.SetResourceManager(&resources);
        // Frame and manager are introduced to each other in both directions before the form is
        // appended at the end.
        frame.SetFormManager(&hints, false);
        hints.SetFrame(&frame);
        form.SetBackgroundColour(0xFF202020);
        form.SetSize({300, 200});
        form.OnLoaded();
        auto control = std::make_unique<HintSwitch>();
        sw = control.get();
        sw->SetId(4);
        sw->SetBounds({20, 20, 60, 40});
        sw->SetEnabled(true);
        sw->SetVisible(true);
        sw->SetHint(u"Bypass");
        // The form receives the released pointer; `sw` stays behind as a plain pointer for the
        // tests to steer the control with.
        form.AddControl(control.release());
        hints.AppendForm(&form, true);
    }
    // The manager lets go of the form first, because the form member is destroyed before the
    // manager. The resources are released last, after the frame that was given a pointer to them
    // is closed.
    void TearDown() override {
        hints.RemoveAllForms();
        frame.Close();
        resources.Release();
    }
    // A move as the window delivers it: to the manager first, then to the control under the pointer.
    void MoveTo(std::int32_t x, std::int32_t y) {
        UIA::MouseEventData move{x, y, 0};
        (void)hints.ProcessEvent(UIA::Event::MouseMove, &move);
    }
    // Delivers timer events by hand, so delays are counted in ticks and do not depend on a clock.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            (void)hints.ProcessEvent(UIA::Event::Timer, nullptr);
    }
    void Press(std::int32_t x, std::int32_t y, std::int32_t action) {
        UIA::MouseButtonEventData b{};
        b.x = x;
        b.y = y;
        b.button = UIA::MouseButtonBit::Left;
        b.action = action;
        (void)hints.ProcessEvent(UIA::Event::MouseButton, &b);
    }
};

TEST_F(HintTest, RestingOnAControlShowsItsTipAfterTheDelayBelowThePointer) {
    // The point lies inside the switch, which covers 20 to 60 across and 20 to 40 down.
    MoveTo(30, 25);
    EXPECT_EQ(hints.GetHintOwner(), sw);
    // One tick short of the delay, so that the single tick after it pins the exact moment of
    // showing.
    Ticks(TolvarFormManagerBase::kHintDelayTicks - 1);
    EXPECT_FALSE(hints.IsHintShown());
    Ticks(1);
    ASSERT_TRUE(hints.IsHintShown());
    const GP::Rect r = hints.GetHintControl().GetBounds();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 25 + TolvarFormManagerBase::kHintOffsetY);
    EXPECT_EQ(hints.GetHintControl().GetText(), u"Bypass");

    // Outside the switch but still inside the 300 x 200 form.
    MoveTo(200, 150);
    EXPECT_FALSE(hints.IsHintShown()) << "leaving the control ends its tip";
}

TEST_F(HintTest, APressDoesNotShowThePlainControlsTipAtOnce) {
    MoveTo(30, 25);
    Press(30, 25, UIA::ButtonAction::Pressed);
    EXPECT_FALSE(hints.IsHintShown());
    Press(30, 25, UIA::ButtonAction::Released);
    EXPECT_EQ(hints.GetHintOwner(), nullptr) << "the release cancels the pending tip";
}

TEST_F(HintTest, ATipThatWouldLeaveTheEditorIsMovedBackInside) {
    sw->SetBounds({250, 170, 300, 200});
    sw->SetHint(u"A long explanation of what this control does to the sound");
    // Close to the lower right corner: a tip placed at the pointer would start at x = 290 with 10
    // pixels left, and below y = 195 with 5 left, so both directions need correcting.
    MoveTo(290, 195);
    Ticks(TolvarFormManagerBase::kHintDelayTicks);
    ASSERT_TRUE(hints.IsHintShown());
    const GP::Rect r = hints.GetHintControl().GetBounds();
    // Up to 5 pixels of overhang are accepted at the right edge, none at the bottom.
    EXPECT_LE(r.right, 300 + 5);
    EXPECT_LE(r.bottom, 200);
    EXPECT_LT(r.left, 290);
}

TEST_F(HintTest, ANewTextIsShownOnTheNextTickAndASlightlyNarrowerOneDoesNotMoveTheTip) {
    sw->SetHint(u"Bypass the effect");
    MoveTo(30, 25);
    Ticks(TolvarFormManagerBase::kHintDelayTicks);
    ASSERT_TRUE(hints.IsHintShown());
    const GP::Rect before = hints.GetHintControl().GetBounds();
    sw->SetHint(u"Bypass the effec");
    // One tick is enough: a tip already on show takes the new text without another delay.
    Ticks(1);
    EXPECT_EQ(hints.GetHintControl().GetText(), u"Bypass the effec");
    // The whole rectangle is compared, so neither position nor width may react to one character
    // less.
    EXPECT_EQ(hints.GetHintControl().GetBounds(), before);
    sw->SetHint(u"Bypass");
    Ticks(1);
    EXPECT_LT(hints.GetHintControl().GetBounds().Width(), before.Width());
}

TEST_F(HintTest, AnEmptyTextNeverStartsACountdownAndADetachedControlEndsItsTip) {
    sw->SetHint(u"");
    MoveTo(30, 25);
    EXPECT_EQ(hints.GetHintOwner(), nullptr);
    // -1 is the countdown's idle value.
    EXPECT_EQ(hints.GetHintCountdown(), -1);

    sw->SetHint(u"Bypass");
    // The text is set before this move, so the move finds something to show and starts the
    // countdown.
    MoveTo(31, 25);
    Ticks(TolvarFormManagerBase::kHintDelayTicks);
    ASSERT_TRUE(hints.IsHintShown());
    sw->DetachFromForm();
    EXPECT_FALSE(hints.IsHintShown());
    EXPECT_EQ(hints.GetHintOwner(), nullptr);
    // Joins the switch to its form again before TearDown runs.
    sw->SetForm(&form);
}

// A plain TEST, because the setting has to be written before the fixture is set up. The process id
// in the folder name keeps simultaneous runs apart.
TEST(HintSettingTest, WithTooltipsOffNothingIsShownAndTheManagerRetriesLater) {
    const auto folder = std::filesystem::temp_directory_path() / ("tolvar-hint-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    GP::SettingsLocations locations;
    locations.userFolder = folder.string();
    ASSERT_TRUE(GP::InitRegistry("Tolvar Test", locations));
    ASSERT_TRUE(GP::WriteRegistryBool("ShowTooltips", false));
    {
        // The fixture is run by hand: the empty TestBody makes the class concrete, and the
        // enclosing block destroys it before the registry is closed.
        struct Run : HintTest {
            void TestBody() override {}
        } run;
        run.SetUp();
        run.MoveTo(30, 25);
        run.Ticks(TolvarFormManagerBase::kHintDelayTicks);
        EXPECT_FALSE(run.hints.IsHintShown());
        // The countdown is back at its full length instead of idle, which is the retry. The second
        // round of ticks lets that one run out too.
        EXPECT_EQ(run.hints.GetHintCountdown(), TolvarFormManagerBase::kHintDelayTicks);
        run.Ticks(TolvarFormManagerBase::kHintDelayTicks);
        EXPECT_FALSE(run.hints.IsHintShown());
        run.TearDown();
    }
    GP::ExitRegistry();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace MV::TAV::GUI
