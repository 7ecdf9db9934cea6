// The controller settings: the assignment editor lists the controllers, adds, learns, locks and deletes them,
// shows the chosen one's assignments with their ranges, and follows every change, undo and redo included; the foot
// controller's assignment panel is drawn to assignment_panel.png in the build folder.

#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "gui/editor/assignments/ControlAssignment.h"
#include "gui/editor/assignments/ControlEditor.h"
#include "gui/editor/assignments/ControlElement.h"
#include "gui/editor/assignments/ControlHead.h"
#include "gui/editor/assignments/StompelAssignmentForm.h"
#include "gui/editor/forms/ManagerFootControllerViews.h"
#include "gui/editor/menus/AssignmentMenu.h"
#include "gui/editor/preferences/ControllerPreferences.h"
#include "gui/editor/preferences/PreferencesForm.h"

#include "browser/rightframe/FootControllerViews.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "components/modulators/footcontrollers/StompelMidView.h"
#include "gui/controls/faders/AELMinMaxSlider.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace MV::TAV::GUI::TEST {
namespace {

std::u16string Text(const MGL::Form& form, std::int32_t id) {
    const auto* label = dynamic_cast<const MGL::LabelControl*>(form.GetControl(id));
    return label != nullptr ? label->GetText() : u"<none>";
}

struct ControllerPreferencesTest : PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        Open();
        // Shown panels get the timer.
        if (!manager->IsPreferencesShown()) manager->TogglePreferences();
        ASSERT_TRUE(manager->IsPreferencesShown());
        auto* form = dynamic_cast<PreferencesForm*>(manager->GetPreferencesForm());
        ASSERT_NE(form, nullptr);
        form->SelectPage(PreferencesForm::kControllerPage);
        page = dynamic_cast<ControllerPreferences*>(form->GetControllerPage());
        ASSERT_NE(page, nullptr);
        editor = page->GetEditor();
        ASSERT_NE(editor, nullptr);
        drive = model->InsertComponent(model->GetRegistry().FindTypeByName(u"Demon"));
        ASSERT_NE(drive, nullptr);
        Tick();
    }
    DB::AELayer& Layer() { return GetDatabase().GetRealTimeControlDB()->GetLayer(); }
    PM::UndoBuffer& Undo() { return *GetDatabase().GetUndoBuffer(); }
    COMP::ParameterBase& Parameter(const char16_t* name) { return *drive->GetAudio()->FindParameterByName(name); }
    // The list row that shows the entry; null when none does.
    ControlElement* RowOf(const DB::ControllerEntry* entry) {
        for (ControlElement* row : editor->GetElements())
            if (row->GetEntry() == entry) return row;
        return nullptr;
    }

    ControllerPreferences* page = nullptr;
    ControlEditor* editor = nullptr;
    COMP::Component* drive = nullptr;
};

TEST_F(ControllerPreferencesTest, AControllerIsAddedLearnedAssignedAndLimitedFromTheEditor) {
    // The foot controller's elements are listed first, each by its number and name.
    ASSERT_FALSE(editor->GetElements().empty());
    EXPECT_EQ(Text(*editor->GetElements()[0], ControlElement::kNumber), u"1");
    EXPECT_EQ(Text(*editor->GetElements()[0], ControlElement::kTitle), u"Pedal");
    EXPECT_EQ(Text(*editor->GetElements()[0], ControlElement::kSource), u"Foot controller");

    ASSERT_TRUE(Click(*page, ControllerPreferences::kAddController, 1));
    Tick();
    DB::ControllerEntry* added = Layer().GetController(Layer().GetControllerCount() - 1);
    ASSERT_NE(added, nullptr);
    // The new controller is chosen and scrolled into view; the head shows it.
    ControlElement* row = RowOf(added);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->GetControl(ControlElement::kSelection)->IsVisible());
    ControlHead* head = editor->GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetEntry(), added);
    EXPECT_EQ(Text(*head, ControlHead::kSource), u"Not learned yet");

    // Learn: the next controller moved becomes its number.
    ASSERT_TRUE(Click(*head, ControlHead::kLearn, 1));
    EXPECT_EQ(Layer().GetLearnController(), added);
    Layer().HandleController(21, 0.5f, true);
    EXPECT_TRUE(Layer().ProcessPending());
    Tick();
    EXPECT_EQ(Text(*head, ControlHead::kSource), u"MIDI CC 21");
    EXPECT_EQ(Text(*RowOf(added), ControlElement::kTitle), u"CC 21");
    EXPECT_EQ(Text(*RowOf(added), ControlElement::kSource), u"MIDI CC 21");

    // The menu assigns it to the drive's gain; its row shows the whole range.
    COMP::ParameterBase& gain = Parameter(u"Gain");
    Layer().ExecuteMenuCommand({DB::AssignmentMenuCommand::kAssignParameter, &gain, -1}, *added);
    Tick();
    auto rows = editor->GetAssignmentRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(Text(*rows[0], ControlAssignment::kTarget), u"Demon: Gain");
    EXPECT_EQ(Text(*rows[0], ControlAssignment::kRange), u"0% \u2013 100%");
    EXPECT_EQ(Text(*RowOf(added), ControlElement::kSource), u"Demon: Gain");

    // A range drag: the parameter's range follows at once, the history gets one step when it ends.
    AELMinMaxSliderEventData move{100001, nullptr, 0.2f, 1.0f, AELMinMaxSliderEventData::kMinimumMoved};
    EXPECT_TRUE(rows[0]->OnControlEvent(ControlAssignment::kSlider, MGL::Notify::Action, &move));
    EXPECT_FLOAT_EQ(gain.GetRemoteMin(), 0.2f);
    EXPECT_FLOAT_EQ(Layer().GetAssignment(0).minimum, 0.0f);
    AELMinMaxSliderEventData end{100001, nullptr, 0.2f, 0.6f, AELMinMaxSliderEventData::kDragEnded};
    EXPECT_TRUE(rows[0]->OnControlEvent(ControlAssignment::kSlider, MGL::Notify::Action, &end));
    EXPECT_FLOAT_EQ(Layer().GetAssignment(0).maximum, 0.6f);
    EXPECT_EQ(Undo().UndoName(), u"Set Assignment Range");
    Layer().HandleController(21, 1.0f, true);
    EXPECT_NEAR(gain.GetNormalized(), 0.6f, 1e-6f);
    Tick();
    EXPECT_EQ(Text(*editor->GetAssignmentRows()[0], ControlAssignment::kRange), u"20% \u2013 60%");

    // An undo from anywhere shows at the next tick.
    ASSERT_EQ(Undo().UndoName(), u"Set Assignment Range");
    ASSERT_TRUE(Undo().Undo());
    ASSERT_FLOAT_EQ(Layer().GetAssignment(0).maximum, 1.0f);
    Tick();
    EXPECT_EQ(Text(*editor->GetAssignmentRows()[0], ControlAssignment::kRange), u"0% \u2013 100%");
    EXPECT_FLOAT_EQ(editor->GetAssignmentRows()[0]->GetSlider()->GetMaxValue(), 1.0f);

    // A name typed into the head.
    auto* name = dynamic_cast<MGL::TextEditControl*>(head->GetControl(ControlHead::kName));
    ASSERT_NE(name, nullptr);
    const std::u16string typed = u"Expression";
    MGL::TextEditEventData edit{1100, nullptr, typed.c_str()};
    EXPECT_TRUE(head->OnControlEvent(ControlHead::kName, MGL::Notify::Action, &edit));
    Tick();
    EXPECT_EQ(Text(*RowOf(added), ControlElement::kTitle), u"Expression");
}

TEST_F(ControllerPreferencesTest, ALockedControllerOffersOnlyItsUnlockAndDeletingTakesItsAssignments) {
    ASSERT_TRUE(Layer().AddNewController(7));
    DB::ControllerEntry* cc7 = Layer().FindController(7);
    COMP::ParameterBase& gain = Parameter(u"Gain");
    COMP::ParameterBase& volume = Parameter(u"Volume");
    ASSERT_TRUE(Layer().AddAssignment(7, gain, 0.0f, 1.0f, false));
    ASSERT_TRUE(Layer().AddAssignment(7, volume, 0.0f, 1.0f, false));
    Tick();
    EXPECT_EQ(Text(*RowOf(cc7), ControlElement::kCount), u"2");

    AssignmentMenu menu;
    menu.SetDatabase(&GetDatabase());
    menu.Build(*cc7);
    EXPECT_EQ(menu.CommandAt({0}).code, DB::AssignmentMenuCommand::kToggleLock);
    EXPECT_EQ(menu.CommandAt({2}).code, DB::AssignmentMenuCommand::kClearAll);
    EXPECT_EQ(menu.CommandAt({4}).code, DB::AssignmentMenuCommand::kToggleHold);
    // One sub-menu per component with automatable parameters; the drive's lists its gain.
    bool offersGain = false;
    for (std::int32_t sub = 6; sub < menu.GetEntryCount({}); ++sub)
        for (std::int32_t i = 0; i < menu.GetEntryCount({sub}); ++i)
            offersGain = offersGain || menu.CommandAt({sub, i}).parameter == &gain;
    EXPECT_TRUE(offersGain);

    ASSERT_TRUE(Click(*editor->GetHead(), ControlHead::kLock, 1));
    ASSERT_TRUE(cc7->IsLocked());
    Tick();
    EXPECT_TRUE(RowOf(cc7)->GetControl(ControlElement::kLocked)->IsVisible());
    EXPECT_FALSE(editor->GetAssignmentRows()[0]->GetSlider()->IsEnabled());
    EXPECT_FALSE(editor->GetHead()->GetControl(ControlHead::kLearn)->IsEnabled());
    menu.Build(*cc7);
    EXPECT_EQ(menu.GetEntryCount({}), 1);
    EXPECT_EQ(menu.GetEntry({0})->text, u"Unlock");

    // Locked, it stays; unlocked, it goes with both assignments, and comes back with the undo.
    ASSERT_TRUE(Click(*page, ControllerPreferences::kDeleteController, 1));
    EXPECT_NE(Layer().FindController(7), nullptr);
    ASSERT_TRUE(Click(*editor->GetHead(), ControlHead::kLock, 0));
    ASSERT_TRUE(Click(*page, ControllerPreferences::kDeleteController, 1));
    EXPECT_EQ(Layer().FindController(7), nullptr);
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);
    Tick();
    EXPECT_EQ(RowOf(cc7), nullptr);
    ASSERT_TRUE(Undo().Undo());
    Tick();
    EXPECT_EQ(Layer().GetAssignmentCount(), 2u);
    EXPECT_EQ(Layer().IndexOf(cc7), DB::AELayer::kFixedControllerCount);
}

TEST_F(ControllerPreferencesTest, TheFootControllersPanelShowsTheChosenControllerAndOpensTheSettingsForTheRest) {
    auto* panel = dynamic_cast<StompelAssignmentForm*>(manager->GetStompelAssignmentForm());
    ASSERT_NE(panel, nullptr);
    DB::ControllerEntry* pedal = Layer().GetStompelController(11);
    for (const char16_t* name : {u"Gain", u"Bass", u"Mid", u"Treble"})
        ASSERT_TRUE(Layer().AddAssignment(pedal->GetNumber(), Parameter(name), 0.0f, 1.0f, false));
    Layer().SetAssignmentRange(0, 0.25f, 0.75f);
    panel->SelectController(pedal);
    EXPECT_EQ(panel->GetSelectedController(), pedal);
    EXPECT_EQ(Layer().GetSelectedController(), pedal);
    ASSERT_NE(panel->GetHead(), nullptr);
    EXPECT_EQ(panel->GetHead()->GetEntry(), pedal);
    EXPECT_EQ(Text(*panel, StompelAssignmentForm::kFirstLine), u"Demon: Gain  25% \u2013 75%");
    EXPECT_EQ(Text(*panel, StompelAssignmentForm::kMore), u"and 1 more");
    // The settings' editor shows the same controller.
    Tick();
    {
        // Drawn for a person to look at: assignment_panel.png in the build folder.
        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(580, 110));
        GP::Region all(GP::Rect{0, 0, 580, 110});
        panel->InvalidateAll();
        (void)panel->Draw(picture, all);
        const auto path = std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / "assignment_panel.png";
        EXPECT_TRUE(SkinFormFixture::WritePng(picture, path.string().c_str()));
    }
    EXPECT_EQ(editor->GetHead()->GetEntry(), pedal);

    manager->TogglePreferences();
    ASSERT_FALSE(manager->IsPreferencesShown());
    auto* preferences = dynamic_cast<PreferencesForm*>(manager->GetPreferencesForm());
    preferences->SelectPage(PreferencesForm::kGlobalPage);
    EXPECT_TRUE(Click(*panel, StompelAssignmentForm::kEdit, 1));
    EXPECT_TRUE(manager->IsPreferencesShown());
    EXPECT_EQ(preferences->GetPage(), PreferencesForm::kControllerPage);
}

// The on-screen board under the rack shows the locks the assignment editor set, on the editor's own tick.
TEST_F(ControllerPreferencesTest, TheBoardUnderTheRackShowsTheLocksOfTheEditor) {
    // The editor opened again with the boards of the rack's manager, as the editor's libraries install them.
    CloseManager();
    ManagerFootControllerViews views;
    InstallFootControllerViews(&views);
    Open();
    if (!manager->IsStompelPanelShown()) manager->ToggleStompelPanel();
    COMP::StompelManagerComponent* stompels = COMP::FindStompelManagerComponent(&GetDatabase());
    ASSERT_NE(stompels, nullptr);
    auto* board = dynamic_cast<COMP::StompelMidView*>(stompels->GetCurrentView());
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->IsLoaded());
    const auto locks = [&] {
        std::vector<int> shown;
        for (const COMP::StompelViewControls& c : COMP::kStompel3Controls)
            if (board->GetControl(c.lock)->IsVisible()) shown.push_back(c.code);
        return shown;
    };
    Tick();
    EXPECT_EQ(locks(), std::vector<int>{});

    ASSERT_TRUE(Layer().SetControllerLocked(*Layer().GetStompelController(COMP::kManagerPedal), true));
    ASSERT_TRUE(Layer().SetControllerLocked(*Layer().GetStompelController(3), true));
    ASSERT_TRUE(Layer().SetControllerLabel(*Layer().GetStompelController(0), u"Boost"));
    Tick();
    EXPECT_EQ(locks(), (std::vector<int>{3, COMP::kManagerPedal}));
    {
        // Drawn for a person to look at: stompel_board.png in the build folder.
        const MGL::Size size = board->GetDefaultSize();
        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(size.width, size.height));
        GP::Region all(GP::Rect{0, 0, size.width, size.height});
        board->InvalidateAll();
        (void)board->Draw(picture, all);
        const auto path = std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / "stompel_board.png";
        EXPECT_TRUE(SkinFormFixture::WritePng(picture, path.string().c_str()));
    }
    // An undo from anywhere takes the lock off the board too.
    ASSERT_TRUE(Undo().Undo()); // the name
    ASSERT_TRUE(Undo().Undo()); // switch 4's lock
    Tick();
    EXPECT_EQ(locks(), std::vector<int>{COMP::kManagerPedal});
    CloseManager();
    InstallFootControllerViews(nullptr);
}

TEST_F(ControllerPreferencesTest, TheBarBetweenTheListAndTheAssignmentsSharesTheHeightWithinItsBounds) {
    const std::size_t rows = editor->GetElements().size();
    const std::size_t assignmentRows = editor->GetAssignmentRows().size();
    const MGL::Control* bar = editor->GetControl(ControlEditor::kSplitBar);
    ASSERT_NE(bar, nullptr);
    // Down: more controllers, fewer assignments; far down or up: the bounds.
    editor->SetSplit(bar->GetBounds().top + 3 * ControlEditor::kElementHeight);
    EXPECT_EQ(editor->GetElements().size(), rows + 3);
    EXPECT_LT(editor->GetAssignmentRows().size(), assignmentRows);
    editor->SetSplit(10000);
    EXPECT_FLOAT_EQ(editor->GetListShare(), ControlEditor::kMaximumListShare);
    editor->SetSplit(-10000);
    EXPECT_FLOAT_EQ(editor->GetListShare(), ControlEditor::kMinimumListShare);
    EXPECT_GE(editor->GetElements().size(), 1u);
}

} // namespace
} // namespace MV::TAV::GUI::TEST
