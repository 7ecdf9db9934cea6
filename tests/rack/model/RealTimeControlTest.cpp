// What moves parameters while the sound plays: learned controllers within their range, switches by hold mode,
// modulation offsets, host-automation slots; and each kept through save, load and removal with undo.

#include "rack/databases/RealTimeControlDB.h"

#include "gp/system/Version.h"
#include "support/RackRig.h"
#include "tests/support/XmlLibrarySuite.h"

#include <gtest/gtest.h>

namespace MV::TAV::DB::Test {
namespace {

class RealTimeControlTest : public MV::TEST::XmlLibrarySuite {
protected:
    AELayer& Layer() { return in.realTime().GetLayer(); }
    // Arms the parameter, moves the controller, and lets the update step make the assignment.
    void Learn(COMP::ParameterBase& p, int controller) {
        Layer().SetLearnTarget(&p);
        Layer().HandleController(controller, 0.0f, false);
        ASSERT_TRUE(Layer().ProcessPending());
    }
    Instance in;
};

TEST_F(RealTimeControlTest, LearnedControllerMovesItsParameterWithinItsRangeAfterSaveAndLoad) {
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    COMP::ParameterBase& gain = in.Parameter(*drive, u"G");
    Learn(gain, 7);
    EXPECT_FALSE(Layer().IsLearning());
    ASSERT_EQ(Layer().GetAssignmentCount(), 1u);
    EXPECT_EQ(in.undo().UndoName(), u"Add Assignment");
    EXPECT_TRUE(in.database.GetSoundDatabase()->IsModified());

    Layer().SetAssignmentRange(0, 0.2f, 0.6f);
    EXPECT_FLOAT_EQ(gain.GetRemoteMin(), 0.2f);
    for (float value : {0.0f, 0.5f, 1.0f}) {
        Layer().HandleController(7, value, false);
        EXPECT_NEAR(gain.GetNormalized(), 0.2f + 0.4f * value, 1e-6f) << value;
    }
    Layer().HandleController(8, 0.0f, false); // another controller: nothing
    EXPECT_NEAR(gain.GetNormalized(), 0.6f, 1e-6f);

    // The assignment goes with its component and comes back with the undo.
    (void)in.rack().RemoveComponent(*drive);
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);
    Layer().HandleController(7, 0.0f, false);
    ASSERT_TRUE(in.undo().Undo());
    ASSERT_EQ(Layer().GetAssignmentCount(), 1u);
    EXPECT_EQ(Layer().GetAssignment(0).target, &gain);
    EXPECT_NEAR(gain.GetNormalized(), 0.6f, 1e-6f);

    const std::string saved = in.Document();
    Instance other;
    ASSERT_TRUE(other.Read(saved));
    EXPECT_EQ(other.Document(), saved);
    AELayer& layer = other.realTime().GetLayer();
    ASSERT_EQ(layer.GetAssignmentCount(), 1u);
    COMP::Component* loaded = other.rack().FindComponent(drive->GetUuid());
    ASSERT_NE(loaded, nullptr);
    COMP::ParameterBase& loadedGain = other.Parameter(*loaded, u"G");
    EXPECT_EQ(layer.GetAssignment(0).target, &loadedGain);
    layer.HandleController(7, 0.25f, false);
    EXPECT_NEAR(loadedGain.GetNormalized(), 0.3f, 1e-6f);
}

TEST_F(RealTimeControlTest, SwitchesFollowOrToggleByHoldMode) {
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    COMP::ParameterBase& scoop = in.Parameter(*drive, u"S");
    scoop.SetValueBool(false);
    Learn(scoop, 20);
    struct Step {
        float value;
        bool hold;
        bool expected;
    };
    // Without hold the switch follows the controller; with hold each press (a rising edge over the threshold)
    // flips it and the release does nothing.
    const Step steps[] = {{0.9f, false, true}, {0.1f, false, false}, {0.6f, false, true}, {0.0f, false, false},
                          {1.0f, true, true},  {0.0f, true, true},   {0.8f, true, false}, {0.9f, true, false},
                          {0.2f, true, false}, {0.7f, true, true}};
    for (const Step& s : steps) {
        if (Layer().GetAssignment(0).hold != s.hold) Layer().SetAssignmentHold(0, s.hold);
        Layer().HandleController(20, s.value, false);
        EXPECT_EQ(scoop.GetValueBool(), s.expected) << s.value << " hold " << s.hold;
    }
}

// The foot controller's lamps hear of every remembered state a toggling assignment leaves and of the states a
// cleared layer forgets, from the sink that is set, and from no sink once it is let go.
TEST_F(RealTimeControlTest, TheRememberedStatesSinkHearsOfEachToggleAndOfTheForgettingUntilItIsLetGo) {
    struct Sink final : RememberedStateSink {
        void OnRememberedStateChanged() noexcept override { ++calls; }
        int calls = 0;
    } sink, other;
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    COMP::ParameterBase& scoop = in.Parameter(*drive, u"S");
    const ControllerEntry* entry = Layer().GetStompelController(2);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(Layer().AddAssignment(entry->GetNumber(), scoop, 0.0f, 1.0f, true));
    Layer().SetRememberedStateSink(&sink);
    Layer().HandleController(entry->GetNumber(), 1.0f, false);
    EXPECT_EQ(Layer().GetRememberedState(2), scoop.GetValueBool());
    EXPECT_EQ(sink.calls, 1);
    Layer().SetAssignmentHold(0, false);
    Layer().HandleController(entry->GetNumber(), 0.0f, false); // follows the switch: nothing to remember
    EXPECT_EQ(sink.calls, 1);
    Layer().Clear();
    EXPECT_EQ(Layer().GetRememberedState(2), std::nullopt);
    EXPECT_EQ(sink.calls, 2);
    Layer().ReleaseRememberedStateSink(&other); // not the one set: it stays
    Layer().Clear();
    EXPECT_EQ(sink.calls, 3);
    Layer().ReleaseRememberedStateSink(&sink);
    Layer().Clear();
    EXPECT_EQ(sink.calls, 3);
    EXPECT_EQ(other.calls, 0);
}

TEST_F(RealTimeControlTest, ModulationMovesTheOffsetOnlyWhileTheSourceRuns) {
    auto* source = static_cast<Source*>(in.rack().InsertNewComponent(31000, {}, false));
    COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
    auto& modulator = static_cast<SourceAU*>(source->GetAudio())->output;
    COMP::ParameterBase& volume = in.Parameter(*drive, u"V");
    ModulationDatabase& modulation = in.realTime().GetModulation();

    modulation.SetConnection(modulator, volume, 0.5f);
    modulator.value = 0.4f;
    source->GetAudio()->SetupData(44100.0f, 128);
    source->SwitchOnAudio(false);
    {
        // This thread runs the chain that holds the source.
        source->GetAudio()->OnChainAttached();
        COMP::AudioThread::Scope audioThread;
        modulation.ApplyModulation();
        EXPECT_FLOAT_EQ(volume.GetModulationOffset(), 0.2f);
    }
    source->GetAudio()->ReleaseFromChain();
    modulation.ApplyModulation(); // out of the chain the source counts 0
    EXPECT_FLOAT_EQ(volume.GetModulationOffset(), 0.0f);

    const std::string connected = in.Document();
    modulation.RemoveConnectionsTo(volume);
    EXPECT_EQ(modulation.CountConnections(), 0);
    EXPECT_EQ(in.undo().UndoName(), u"Remove Connections to Modulation Target");
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_FLOAT_EQ(modulation.GetAmount(modulator, volume), 0.5f);
    EXPECT_EQ(in.Document(), connected);

    // Removing the target's component drops its connections in the same step; undo brings both back.
    (void)in.rack().RemoveComponent(*drive);
    EXPECT_EQ(modulation.CountConnections(), 0);
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(modulation.CountConnections(), 1);
    EXPECT_EQ(in.Document(), connected);
}

TEST_F(RealTimeControlTest, AutomationSlotsStayWithTheirParameters) {
    struct Host final : HostAutomationListener {
        void OnAutomationSetChanged() override { ++changes; }
        void OnAutomationValue(int index, float value) override {
            lastIndex = index;
            lastValue = value;
        }
        int changes = 0;
        int lastIndex = -1;
        float lastValue = -1.0f;
    } host;
    HostAutomationDB& automation = in.realTime().GetHostAutomation();
    automation.SetHostListener(&host);
    COMP::Component* first = in.rack().InsertNewComponent(44000, {}, false);
    COMP::Component* second = in.rack().InsertNewComponent(44000, {}, false);
    first->GetAudio()->SetHostAutomated(true);
    second->GetAudio()->SetHostAutomated(true);
    const int perUnit = automation.GetSlotCount() / 2;
    ASSERT_GT(perUnit, 0);
    COMP::ParameterBase& gain = in.Parameter(*second, u"G");
    const int index = automation.GetAutomationIndex(gain);
    EXPECT_GE(index, perUnit);
    gain.SetNormalized(0.3f);
    EXPECT_EQ(host.lastIndex, index);
    EXPECT_FLOAT_EQ(host.lastValue, 0.3f);

    // Out of the rack the slot keeps its mapping, and undo binds it again; clean-up frees what is gone.
    (void)in.rack().RemoveComponent(*second);
    EXPECT_EQ(automation.GetAutomationIndex(gain), -1);
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(automation.GetAutomationIndex(gain), index);
    ASSERT_TRUE(in.undo().Redo());
    automation.CleanUp(in.rack());
    EXPECT_EQ(automation.GetSlotCount(), perUnit);
    EXPECT_GT(host.changes, 0);
    automation.SetHostListener(nullptr);
}

// Inside a container a component's modulation, automation and assignment come back with a saved sound, and leave
// with it when it is taken out of the container, as they do for a component of the rack's own list.
TEST_F(RealTimeControlTest, ContentsOfAContainerKeepTheirControls) {
    auto* box = static_cast<Box*>(in.rack().InsertNewComponent(kBoxRow.typeId, {}, false));
    ASSERT_NE(box, nullptr);
    auto* source = static_cast<Source*>(
        box->InsertContained(in.database.GetComponentsDatabase()->CreateComponent(31000), nullptr));
    COMP::Component* drive = box->InsertContained(in.database.GetComponentsDatabase()->CreateComponent(44000), nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(drive, nullptr);
    auto& modulator = static_cast<SourceAU*>(source->GetAudio())->output;
    ModulationDatabase& modulation = in.realTime().GetModulation();
    HostAutomationDB& automation = in.realTime().GetHostAutomation();
    modulation.SetConnection(modulator, in.Parameter(*drive, u"V"), 0.5f);
    Learn(in.Parameter(*drive, u"G"), 7);
    drive->GetAudio()->SetHostAutomated(true);
    ASSERT_GE(automation.GetAutomationIndex(in.Parameter(*drive, u"S")), 0);

    const std::string saved = in.Document();
    Instance other;
    ASSERT_TRUE(other.Read(saved));
    EXPECT_EQ(other.Document(), saved);
    COMP::Component* loadedSource = other.rack().FindComponent(source->GetUuid());
    COMP::Component* loadedDrive = other.rack().FindComponent(drive->GetUuid());
    ASSERT_NE(loadedSource, nullptr);
    ASSERT_NE(loadedDrive, nullptr);
    RealTimeControlDB& rt = other.realTime();
    EXPECT_FLOAT_EQ(rt.GetModulation().GetAmount(static_cast<SourceAU*>(loadedSource->GetAudio())->output,
                                                 other.Parameter(*loadedDrive, u"V")),
                    0.5f);
    ASSERT_EQ(rt.GetLayer().GetAssignmentCount(), 1u);
    EXPECT_EQ(rt.GetLayer().GetAssignment(0).target, &other.Parameter(*loadedDrive, u"G"));
    EXPECT_GE(rt.GetHostAutomation().GetAutomationIndex(other.Parameter(*loadedDrive, u"S")), 0);

    // Taken out of the container, the drive leaves nothing behind that points at it; undo brings it all back.
    box->RemoveContained(*drive);
    EXPECT_EQ(modulation.CountConnections(), 0);
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);
    EXPECT_EQ(automation.GetAutomationIndex(in.Parameter(*drive, u"S")), -1);
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(modulation.CountConnections(), 1);
    EXPECT_EQ(Layer().GetAssignmentCount(), 1u);
    EXPECT_EQ(in.Document(), saved);

    // The container's own removal takes its contents' controls along.
    (void)in.rack().RemoveComponent(*box);
    EXPECT_EQ(modulation.CountConnections(), 0);
    EXPECT_EQ(Layer().GetAssignmentCount(), 0u);
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(in.Document(), saved);
}

} // namespace
} // namespace MV::TAV::DB::Test
