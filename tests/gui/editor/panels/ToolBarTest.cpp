// The toolbar: its switches act through the form manager and the rack view and show what they control; clearing
// the rack is one undo step, and any step of the history refreshes the bar on the next tick; the bar lets go of
// the history when the editor closes.

#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "gui/editor/panels/ToolBar.h"

#include "components/framework/Component.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

namespace MV::TAV::GUI::TEST {
namespace {

// Checks the toolbar from both sides: a click on a switch must reach the rack or the left column,
// and a change made elsewhere must show in the switch. A test opens the editor through the
// fixture, takes the bar from the form manager and looks controls up by id. Open(true) gives the
// tests a rack that counts the commands it receives. The history tests rest on the bar's dirty
// flag: a step sets it at once and the next tick clears it, so a tick has to come before a new
// step can be told apart from an older one.
constexpr int kLead800 = 56000;

ToolBar& Bar(TolvarFormManagerTV& m) {
    auto* bar = dynamic_cast<ToolBar*>(m.GetToolBar());
    EXPECT_NE(bar, nullptr);
    return *bar;
}

// 99 is neither on nor off, so an id that leads to no switch fails a comparison with 0 or 1
// instead of passing as "off".
std::uint32_t ValueOf(const MGL::Form& form, std::int32_t id) {
    auto* s = dynamic_cast<const MGL::SwitchControl*>(form.GetControl(id));
    return s != nullptr ? s->GetValue() : 99;
}

using ToolBarTest = PanelFixture;

TEST_F(ToolBarTest, EachToolSwitchReachesItsRackCommandAndShowsTheComponentsVisibility) {
    TolvarFormManagerTV& m = Open(true);
    ToolBar& bar = Bar(m);
    CountingRack* rack = GetCountingRack();
    ASSERT_NE(rack, nullptr);
    struct Case {
        std::int32_t id;
        int type;
        // A pointer to a member lets each row name the counter its switch must raise. A switch
        // wired to another tool's command would leave its own counter at 0.
        int CountingRack::*count;
    };
    const Case cases[] = {
        {ToolBar::kTapeDeck1, ToolBar::kTapeDeck1Type, &CountingRack::tapeDeck1},
        {ToolBar::kTapeDeck2, ToolBar::kTapeDeck2Type, &CountingRack::tapeDeck2},
        {ToolBar::kTuner, ToolBar::kTunerType, &CountingRack::tuner},
        {ToolBar::kMetronome, ToolBar::kMetronomeType, &CountingRack::metronome},
        {ToolBar::kPresetVolume, ToolBar::kPresetVolumeType, &CountingRack::presetVolume},
        {ToolBar::kGlobalFx, ToolBar::kGlobalFxType, &CountingRack::globalFx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        COMP::Component* component = GetDatabase().GetRack()->GetComponentOfType(c.type);
        ASSERT_NE(component, nullptr) << "the catalogue gives every fixed tool";
        EXPECT_TRUE(Click(bar, c.id, 1));
        EXPECT_EQ(rack->*c.count, 1);
        // The switch shows the component's flag, whatever the click made of it.
        for (bool visible : {false, true}) {
            // The flag is set behind the bar's back and both values are tried, so a switch stuck
            // in either state fails one of the two rounds.
            component->SetVisible(visible);
            bar.UpdateButtons();
            EXPECT_EQ(ValueOf(bar, c.id), visible ? 1u : 0u);
        }
    }
    // The views switch restores when it turns on and collapses when it turns off.
    EXPECT_TRUE(Click(bar, ToolBar::kRestoreViews, 0));
    // The switch starts on, so off goes first. Each direction has its own counter, and both must
    // end at exactly 1.
    EXPECT_TRUE(Click(bar, ToolBar::kRestoreViews, 1));
    EXPECT_EQ(rack->collapsed, 1);
    EXPECT_EQ(rack->restored, 1);
}

TEST_F(ToolBarTest, WithTheRackViewTheTunerSwitchShowsAndHidesTheTuner) {
    TolvarFormManagerTV& m = Open(false);
    ToolBar& bar = Bar(m);
    ASSERT_NE(dynamic_cast<RackToolbarCommands*>(m.GetRack()), nullptr);
    COMP::Component* tuner = GetDatabase().GetRack()->GetTuner();
    ASSERT_NE(tuner, nullptr);
    ASSERT_TRUE(bar.GetControl(ToolBar::kTuner)->IsVisible());
    // The starting state is read, not assumed. For a visible tuner the clicks are 0, then 1; for a
    // hidden one 1, then 0, so both clicks are real changes.
    const bool before = tuner->IsVisible();
    EXPECT_TRUE(Click(bar, ToolBar::kTuner, before ? 0 : 1));
    EXPECT_EQ(tuner->IsVisible(), !before);
    EXPECT_EQ(ValueOf(bar, ToolBar::kTuner), before ? 0u : 1u);
    EXPECT_TRUE(Click(bar, ToolBar::kTuner, before ? 1 : 0));
    EXPECT_EQ(tuner->IsVisible(), before);
}

TEST_F(ToolBarTest, TheLeftFrameSwitchTogglesTheColumnThroughTheFormManager) {
    TolvarFormManagerTV& m = Open();
    ToolBar& bar = Bar(m);
    const bool shown = m.IsLeftFrameMenuShown();
    // The order makes every click a change: a column shown at the start goes off, on, off.
    for (bool on : {!shown, shown, !shown}) {
        EXPECT_TRUE(Click(bar, ToolBar::kLeftFrame, on ? 1 : 0));
        EXPECT_EQ(m.IsLeftFrameMenuShown(), on);
        EXPECT_EQ(ValueOf(bar, ToolBar::kLeftFrame), on ? 1u : 0u);
        // This binds only when the column is on: it must then hold at least one of the three
        // panels, not stand empty.
        EXPECT_TRUE(!on || m.IsPresetManagerShown() || m.IsPreferencesShown() || m.IsComponentBoxShown());
    }
}

TEST_F(ToolBarTest, ClearRackIsOneUndoStepAndEveryStepOfTheHistoryRefreshesTheBarOnTheNextTick) {
    TolvarFormManagerTV& m = Open();
    ToolBar& bar = Bar(m);
    DB::Rack& rack = *GetDatabase().GetRack();
    PM::UndoBuffer& undo = *GetDatabase().GetUndoBuffer();
    ASSERT_NE(model->InsertComponent(kLead800), nullptr);
    auto countAll = [&rack] {
        int n = 0;
        for (const COMP::Component* c = rack.GetFirst(); c != nullptr; c = c->next)
            ++n;
        return n;
    };
    // The list holds user and fixed components together, so the fixed ones are the difference.
    // With 8 in all and 1 from the user, 7 must remain after the clear.
    const int fixed = countAll() - rack.CountUserComponents();
    ASSERT_GT(rack.CountUserComponents(), 0);
    const int users = rack.CountUserComponents();
    // The tick clears whatever mark the insertion left, so the mark found after the click comes
    // from the clearing.
    Tick();
    EXPECT_FALSE(bar.IsDirty());

    EXPECT_TRUE(Click(bar, ToolBar::kClearRack, 1));
    EXPECT_EQ(rack.CountUserComponents(), 0);
    EXPECT_EQ(countAll(), fixed) << "the fixed components stay";
    EXPECT_TRUE(bar.IsDirty()) << "the step marks the bar";
    Tick();
    EXPECT_FALSE(bar.IsDirty());

    // A single Undo must bring back the full user count; a clear recorded component by component
    // could need several.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(rack.CountUserComponents(), users);
    EXPECT_TRUE(bar.IsDirty());
    Tick();
    EXPECT_FALSE(bar.IsDirty());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(rack.CountUserComponents(), 0);
    EXPECT_TRUE(bar.IsDirty());
}

TEST_F(ToolBarTest, TheBarLetsGoOfTheHistoryWhenTheEditorCloses) {
    Open();
    ASSERT_NE(model->InsertComponent(kLead800), nullptr);
    CloseManager();
    // A step after the editor closed reaches no bar (ASan reports a listener left behind).
    GetDatabase().GetRack()->ClearRack();
    EXPECT_TRUE(GetDatabase().GetUndoBuffer()->Undo());
    // Attached again, to another history and back, it listens to one history at a time.
    TolvarFormManagerTV& m = Open();
    ToolBar& bar = Bar(m);
    // Detaching with null and attaching again must leave the bar listening. The rack is then
    // cleared on the model, not by a click, so the mark can only arrive through the history.
    bar.SetDatabase(nullptr);
    bar.SetDatabase(&GetDatabase());
    Tick();
    EXPECT_FALSE(bar.IsDirty());
    GetDatabase().GetRack()->ClearRack();
    EXPECT_TRUE(bar.IsDirty());
}

TEST_F(ToolBarTest, HintsNameWhatEachSwitchDoes) {
    TolvarFormManagerTV& m = Open(true);
    ToolBar& bar = Bar(m);
    const std::pair<std::int32_t, const char16_t*> hints[] = {
        {ToolBar::kLeftFrame, u"Show/Hide Left Frame"},
        {ToolBar::kTuner, u"Show/Hide Tuner"},
        {ToolBar::kClearRack, u"Clear Rack"},
        {ToolBar::kRestoreViews, u"Restore /Minimize View of all Components"},
    };
    for (const auto& [id, text] : hints) {
        // Hints come through an interface of their own beside the control class, hence the cast.
        // The string is declared inside the loop so that no earlier text can satisfy a later row.
        auto* owner = dynamic_cast<HintOwner*>(bar.GetControl(id));
        ASSERT_NE(owner, nullptr) << id;
        std::u16string hint;
        EXPECT_TRUE(owner->GetHintText(hint));
        EXPECT_EQ(hint, text);
    }
    EXPECT_EQ(ValueOf(bar, ToolBar::kRestoreViews), 1u) << "views start restored";
}

} // namespace
} // namespace MV::TAV::GUI::TEST
