// The controller list of the assignment layer: the foot controller's fixed elements, controllers added, learned,
// named, locked and deleted with undo, the menu's choices, and the list kept through save and load.

#include "rack/databases/RealTimeControlDB.h"

#include "gp/system/Version.h"
#include "support/RackRig.h"
#include "tests/support/XmlLibrarySuite.h"

#include <gtest/gtest.h>

namespace MV::TAV::DB::Test {
namespace {

// Each test works on the assignment layer of a fresh rack instance, which already holds the foot
// controller's fixed entries.
class ControllerListTest : public MV::TEST::XmlLibrarySuite {
protected:
    AELayer& Layer() { return in.realTime().GetLayer(); }
    // The entry most recently added, since new controllers go to the end. The fixed entries keep
    // the list from being empty, so the subtraction does not wrap round.
    ControllerEntry& Last() { return *Layer().GetController(Layer().GetControllerCount() - 1); }
    Instance in;
};

TEST_F(ControllerListTest, TheFootControllersElementsHeadTheListInTheirOwnOrder) {
    ASSERT_EQ(Layer().GetControllerCount(), static_cast<std::size_t>(AELayer::kFixedControllerCount));
    struct Row {
        std::int32_t controlIndex;
        int entry;
        const char16_t* name;
    };
    // The control index and the place in the list differ. The pedal, index 11, comes first and the
    // kick-down, index 8, second; switches 0 to 7 take places 2 to 9, and the two external pedals
    // 10 and 11.
    const Row rows[] = {{0, 2, u"Switch 1"},     {7, 9, u"Switch 8"},      {8, 1, u"Kick Down"},
                        {9, 10, u"Ext Pedal 1"}, {10, 11, u"Ext Pedal 2"}, {11, 0, u"Pedal"}};
    for (const Row& r : rows) {
        const ControllerEntry* entry = Layer().GetStompelController(r.controlIndex);
        ASSERT_NE(entry, nullptr) << r.controlIndex;
        EXPECT_EQ(Layer().IndexOf(entry), r.entry);
        EXPECT_EQ(ControllerNumberToControlIndex(r.entry), r.controlIndex);
        // The number its controller events carry.
        EXPECT_EQ(entry->GetNumber(), AELayer::kFootControllerBase + MapControlToEventNumber(r.controlIndex));
        EXPECT_EQ(Layer().GetControllerTitle(entry), r.name);
        EXPECT_EQ(Layer().GetControllerTarget(entry), u"");
    }
    // Valid control indexes run from 0 to 11, so the values just outside on both sides give no
    // entry.
    EXPECT_EQ(Layer().GetStompelController(12), nullptr);
    EXPECT_EQ(Layer().GetStompelController(-1), nullptr);
    EXPECT_EQ(ControllerNumberToControlIndex(12), AELayer::kNoControlIndex);

    // A foot switch's assignment names it; its press toggles a held switch and the entry remembers the state.
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    COMP::ParameterBase& scoop = in.Parameter(*drive, u"S");
    // Starts the parameter switched off, so that the first press is the one that turns it on.
    scoop.SetValueBool(false);
    ControllerEntry& switch1 = *Layer().GetStompelController(0);
    ASSERT_TRUE(Layer().AddAssignment(switch1.GetNumber(), scoop, 0.0f, 1.0f, true));
    // The number already belongs to a fixed entry, so the assignment uses that one and adds none
    // to the list.
    EXPECT_EQ(Layer().GetControllerCount(), static_cast<std::size_t>(AELayer::kFixedControllerCount));
    EXPECT_EQ(Layer().GetControllerTarget(&switch1), u"Scoop");
    // Until the first event arrives the switch's state counts as unknown, which is different from
    // being off.
    EXPECT_FALSE(switch1.stateKnown.load());
    Layer().HandleController(switch1.GetNumber(), 1.0f, false);
    EXPECT_TRUE(switch1.stateKnown.load());
    EXPECT_TRUE(switch1.stateOn.load());

    // Fixed elements are neither deleted nor relearned.
    Layer().SelectController(&switch1, false);
    Layer().DeleteSelectedController();
    // The deletion passes over the fixed entry without an error; it still has its place 2.
    EXPECT_EQ(Layer().IndexOf(&switch1), 2);
    EXPECT_FALSE(Layer().SetControllerNumber(switch1, 7));
}

TEST_F(ControllerListTest, AControllerIsAddedLearnedAndDeletedWithItsAssignmentsAndEachStepUndoes) {
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    COMP::ParameterBase& gain = in.Parameter(*drive, u"G");
    // The number of fixed entries, against which the later counts and places are checked.
    const std::size_t fixed = Layer().GetControllerCount();

    ASSERT_TRUE(Layer().AddNewController());
    EXPECT_EQ(in.undo().UndoName(), u"Add Controller");
    // A reference to the entry itself, used through the later delete, undo and redo. The test
    // depends on the object staying the same all the way.
    ControllerEntry& added = Last();
    EXPECT_FALSE(added.IsLearned());
    EXPECT_EQ(Layer().GetSelectedController(), &added);
    EXPECT_EQ(Layer().GetControllerTitle(&added), u"New Controller");
    // An unlearned controller takes no assignment from the menu.
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kAssignParameter, &gain, -1}, added);
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);

    // Learning: the next controller that moves becomes its number.
    Layer().SetLearnController(&added);
    // The event alone does not finish the learning. ProcessPending carries it out and returns true
    // when something was learned; with a locked controller, in the next test, it returns false.
    Layer().HandleController(21, 0.4f, false);
    ASSERT_TRUE(Layer().ProcessPending());
    EXPECT_EQ(added.GetNumber(), 21);
    EXPECT_EQ(in.undo().UndoName(), u"Learn Controller");
    // Without a label or an assignment, the title is made from the learned number.
    EXPECT_EQ(Layer().GetControllerTitle(&added), u"CC 21");

    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kAssignParameter, &gain, -1}, added);
    ASSERT_EQ(Layer().GetAssignmentsOf(added).size(), 1u);
    EXPECT_EQ(Layer().GetControllerTarget(&added), u"Gain");
    // The same parameter twice on one controller is refused.
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kAssignParameter, &gain, -1}, added);
    EXPECT_EQ(Layer().GetAssignmentCount(), 1u);

    // Learning again moves the assignments along; a number another controller has is refused.
    ASSERT_TRUE(Layer().AddNewController(30));
    // Both numbers are in use by now: 30 belongs to the controller just added and 21 to this one.
    // Numbers have to stay unique because events and assignments find their controller by them.
    EXPECT_FALSE(Layer().SetControllerNumber(added, 30));
    EXPECT_FALSE(Layer().AddNewController(21));
    ASSERT_TRUE(Layer().SetControllerNumber(added, 22));
    // The assignment stores the controller's number, so it has to be rewritten along with the
    // entry or it would go on listening to 21.
    EXPECT_EQ(Layer().GetAssignment(0).controller, 22);
    Layer().HandleController(22, 1.0f, false);
    EXPECT_NEAR(gain.GetNormalized(), 1.0f, 1e-6f);
    // A single undo puts back both the entry's number and the one in its assignment.
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(added.GetNumber(), 21);
    EXPECT_EQ(Layer().GetAssignment(0).controller, 21);

    // The false starts a new selection and the true below adds to it, so both controllers are
    // deleted in one step.
    Layer().SelectController(&added, false);
    Layer().SelectController(&Last(), true);
    Layer().DeleteSelectedController();
    EXPECT_EQ(in.undo().UndoName(), u"Delete Controller");
    EXPECT_EQ(Layer().GetControllerCount(), fixed);
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);
    EXPECT_EQ(Layer().IndexOf(&added), -1);

    // The undo brings back the same entry with its number and assignment.
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(Layer().GetControllerCount(), fixed + 2);
    // Back at its old place, the first one after the fixed entries, and still the same object.
    EXPECT_EQ(Layer().IndexOf(&added), static_cast<int>(fixed));
    EXPECT_EQ(added.GetNumber(), 21);
    ASSERT_EQ(Layer().GetAssignmentsOf(added).size(), 1u);
    EXPECT_EQ(Layer().GetAssignment(0).target, &gain);
    ASSERT_TRUE(in.undo().Redo());
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);
}

TEST_F(ControllerListTest, ALearnedParameterBringsItsControllerAndALockedControllerTakesNoEdits) {
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    COMP::ParameterBase& gain = in.Parameter(*drive, u"G");
    COMP::ParameterBase& scoop = in.Parameter(*drive, u"S");
    // Learning from the parameter's side: the next controller to move gets an assignment to gain.
    // Number 7 has no entry yet, so one is created with it.
    Layer().SetLearnTarget(&gain);
    Layer().HandleController(7, 0.0f, false);
    ASSERT_TRUE(Layer().ProcessPending());
    ControllerEntry* cc7 = Layer().FindController(7);
    ASSERT_NE(cc7, nullptr);
    // With an assignment and no label, the title names the component that is controlled, and the
    // target names its parameter.
    EXPECT_EQ(Layer().GetControllerTitle(cc7), u"Drive"); // the rig's drive type
    EXPECT_EQ(Layer().GetControllerTarget(cc7), u"Gain");
    // One undo step takes both the assignment and the controller it brought.
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(Layer().FindController(7), nullptr);
    ASSERT_TRUE(in.undo().Redo());
    // Looked up again, because the undo took the entry out of the list and the earlier pointer is
    // not relied on.
    cc7 = Layer().FindController(7);
    ASSERT_NE(cc7, nullptr);

    ASSERT_TRUE(Layer().SetControllerLabel(*cc7, u"Expression"));
    EXPECT_EQ(Layer().GetControllerTitle(cc7), u"Expression");
    // A label takes the place of the automatic title, and the target text is then left empty.
    EXPECT_EQ(Layer().GetControllerTarget(cc7), u"");

    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kToggleLock, nullptr, -1}, *cc7);
    ASSERT_TRUE(cc7->IsLocked());
    EXPECT_EQ(in.undo().UndoName(), u"Lock Controller");
    // Locked: no rename, no range, no hold, no clearing, no new assignment, no learning, no deletion.
    EXPECT_FALSE(Layer().SetControllerLabel(*cc7, u"Other"));
    Layer().SetAssignmentRange(0, 0.3f, 0.4f);
    // The learned assignment covers 0 to 1, so an unchanged maximum shows that the range of 0.3 to
    // 0.4 was refused.
    EXPECT_FLOAT_EQ(Layer().GetAssignment(0).maximum, 1.0f);
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kToggleHold, nullptr, -1}, *cc7);
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kClearAll, nullptr, -1}, *cc7);
    EXPECT_FALSE(Layer().AddAssignment(7, scoop, 0.0f, 1.0f, false));
    Layer().SetLearnTarget(&scoop);
    Layer().HandleController(7, 0.0f, false);
    // The event comes from the locked controller, so there is nothing to learn and scoop gets no
    // assignment.
    EXPECT_FALSE(Layer().ProcessPending());
    Layer().SelectController(cc7, false);
    Layer().DeleteSelectedController();
    // Only the assignment to gain is left, which shows that clearing, adding, learning and
    // deleting all came to nothing.
    ASSERT_EQ(Layer().GetAssignmentCount(), 1u);
    EXPECT_FALSE(Layer().GetAssignment(0).hold);
    EXPECT_NE(Layer().FindController(7), nullptr);

    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kToggleLock, nullptr, -1}, *cc7);
    EXPECT_FALSE(cc7->IsLocked());
    // The hold mode of every assignment of the controller turns in one step.
    ASSERT_TRUE(Layer().AddAssignment(7, scoop, 0.0f, 1.0f, false));
    // Assignment 0 is the learned one to gain and 1 the new one to scoop. Both start without hold,
    // so one command turns both on and one undo turns both off.
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kToggleHold, nullptr, -1}, *cc7);
    EXPECT_TRUE(Layer().GetAssignment(0).hold);
    EXPECT_TRUE(Layer().GetAssignment(1).hold);
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_FALSE(Layer().GetAssignment(0).hold);
    EXPECT_FALSE(Layer().GetAssignment(1).hold);
    ASSERT_TRUE(in.undo().Redo());
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kClearAll, nullptr, -1}, *cc7);
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);
    EXPECT_EQ(in.undo().UndoName(), u"Clear All");
}

TEST_F(ControllerListTest, ControllersComeBackFromTheDocumentAndOlderDocumentsGetTheirs) {
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    COMP::ParameterBase& gain = in.Parameter(*drive, u"G");
    ASSERT_TRUE(Layer().AddNewController());
    // Last is still the unlearned controller here. The assignment to number 11 on the next line
    // appends an entry, so the lock after it falls on that one.
    ASSERT_TRUE(Layer().SetControllerLabel(Last(), u"Unlearned"));
    ASSERT_TRUE(Layer().AddAssignment(11, gain, 0.25f, 0.75f, false));
    ASSERT_TRUE(Layer().SetControllerLocked(Last(), true));
    // Here 11 is a control index and means the foot controller's pedal, not the entry with
    // controller number 11.
    ASSERT_TRUE(Layer().SetControllerLabel(*Layer().GetStompelController(11), u"Wah"));

    const std::string saved = in.Document();
    Instance other;
    ASSERT_TRUE(other.Read(saved));
    // Saving again must give the same text, so nothing may be lost or altered by reading the
    // document.
    EXPECT_EQ(other.Document(), saved);
    AELayer& layer = other.realTime().GetLayer();
    ASSERT_EQ(layer.GetControllerCount(), static_cast<std::size_t>(AELayer::kFixedControllerCount + 2));
    EXPECT_EQ(layer.GetControllerTitle(layer.GetStompelController(11)), u"Wah");
    // The unlearned controller was added first and follows directly after the fixed entries.
    const ControllerEntry* unlearned = layer.GetController(AELayer::kFixedControllerCount);
    EXPECT_FALSE(unlearned->IsLearned());
    EXPECT_EQ(unlearned->settings.label, u"Unlearned");
    const ControllerEntry* cc11 = layer.FindController(11);
    ASSERT_NE(cc11, nullptr);
    EXPECT_TRUE(cc11->IsLocked());
    ASSERT_EQ(layer.GetAssignmentsOf(*cc11).size(), 1u);

    // A document from before the controller list: its assignments' MIDI controllers become entries.
    std::string older = saved;
    // Cuts out each controller element, from its opening bracket through the "/>" that ends it,
    // for which the 2 is added. The check after the loop searches without the space, so it would
    // also find a differently written tag.
    for (std::size_t at; (at = older.find("<controller ")) != std::string::npos;)
        older.erase(at, older.find("/>", at) + 2 - at);
    ASSERT_EQ(older.find("<controller"), std::string::npos);
    Instance third;
    ASSERT_TRUE(third.Read(older));
    AELayer& oldLayer = third.realTime().GetLayer();
    // Only number 11 is named by an assignment. The unlearned controller had none, so nothing in
    // the older document brings it back.
    EXPECT_EQ(oldLayer.GetControllerCount(), static_cast<std::size_t>(AELayer::kFixedControllerCount + 1));
    ASSERT_NE(oldLayer.FindController(11), nullptr);
    // The lock was stored in the removed element, so the entry built from the assignment starts
    // unlocked.
    EXPECT_FALSE(oldLayer.FindController(11)->IsLocked());
}

// The menu's Previous and Next make a foot switch step the preset browser: one step per press, none while it is
// held or released; the choice is an undo step, kept in the document, and choosing it again lets it go.
TEST_F(ControllerListTest, AFootSwitchStepsThePresetBrowserOncePerPress) {
    struct Steps final : PresetStepSink {
        std::vector<int> posted;
        void PostPresetStep(int step) noexcept override { posted.push_back(step); }
    } steps;
    // Room is made beforehand so that the push_back in the noexcept function does not have to
    // allocate; an exception there would end the program.
    steps.posted.reserve(8);
    Layer().SetPresetStepSink(&steps);
    ControllerEntry& next = *Layer().GetStompelController(0);
    ControllerEntry& previous = *Layer().GetStompelController(1);
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kNextPreset, nullptr, -1}, next);
    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kPreviousPreset, nullptr, -1}, previous);
    for (float value : {1.0f, 1.0f, 0.0f, 0.8f, 0.2f})
        Layer().HandleController(next.GetNumber(), value, false);
    Layer().HandleController(previous.GetNumber(), 1.0f, false);
    // Of the values 1, 1, 0, 0.8 and 0.2, the first 1 is a press, the second finds the switch held
    // and 0 releases it. Then 0.8 is a new press and 0.2 a release. That makes two steps of 1, and
    // the other switch adds -1.
    EXPECT_EQ(steps.posted, (std::vector<int>{1, 1, -1}));

    const std::string saved = in.Document();
    Instance other;
    ASSERT_TRUE(other.Read(saved));
    // The stored choice is the step itself: 1 for the next preset, -1 for the previous one and 0
    // for none.
    EXPECT_EQ(other.realTime().GetLayer().GetStompelController(0)->settings.presetStep, 1);
    EXPECT_EQ(other.realTime().GetLayer().GetStompelController(1)->settings.presetStep, -1);

    Layer().ExecuteMenuCommand({AssignmentMenuCommand::kNextPreset, nullptr, -1}, next);
    EXPECT_EQ(next.settings.presetStep, 0) << "chosen again, it lets go";
    ASSERT_TRUE(in.undo().Undo());
    // The switch is set to step again, so the presses below test the removed sink and not a
    // missing choice.
    EXPECT_EQ(next.settings.presetStep, 1);
    // The layer holds a pointer to the local steps object, which is destroyed before the fixture's
    // instance, so it is taken away here. A press without a sink must pass without effect.
    Layer().SetPresetStepSink(nullptr);
    // A release first, so that the 1 that follows counts as a new press.
    Layer().HandleController(next.GetNumber(), 0.0f, false);
    Layer().HandleController(next.GetNumber(), 1.0f, false);
    EXPECT_EQ(steps.posted.size(), 3u);
}

} // namespace
} // namespace MV::TAV::DB::Test
