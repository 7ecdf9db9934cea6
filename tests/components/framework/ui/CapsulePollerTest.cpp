// The poller on its own: bits, change reports, the undo path, host touch and the drops it takes.

#include "components/framework/ui/CapsulePoller.h"
#include "rack/databases/AELayer.h"
#include "tests/components/framework/ui/support/ViewRig.h"

#include "mgl/src/Controls/Control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace MV::TAV::TEST {
namespace {

class TestPoller final : public GUI::CapsulePoller {
public:
    MGL::Control* GetControl() override { return &control; }
    void Refresh() override { ++refreshes; }
    MGL::GenericControl control;
    int refreshes = 0;
};

struct CapsulePollerTest : ::testing::Test {
    ViewRig rig;
};

TEST_F(CapsulePollerTest, EveryPollerOfAParameterSeesEachChangeOnce) {
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    TestPoller a, b;
    a.SetCapsule(&gain);
    b.SetCapsule(&gain);
    EXPECT_EQ(a.refreshes, 1);
    EXPECT_NE(a.GetPollBit(), b.GetPollBit());
    // Attaching marks every poller changed, so each draws once.
    EXPECT_TRUE(a.PollChanged());
    EXPECT_TRUE(b.PollChanged());
    EXPECT_FALSE(a.PollChanged());

    gain.SetValueFloat(0.25f);
    EXPECT_TRUE(a.PollChanged());
    EXPECT_FALSE(a.PollChanged());
    EXPECT_TRUE(b.PollChanged());
    EXPECT_FLOAT_EQ(a.GetValue(), 0.25f);

    // Bits go back on detach: the next poller gets the lowest again.
    const std::int32_t first = a.GetPollBit();
    a.DetachCapsule();
    EXPECT_FALSE(a.PollChanged());
    EXPECT_EQ(a.GetValue(), 0.0f);
    TestPoller c;
    c.SetCapsule(&gain);
    EXPECT_EQ(c.GetPollBit(), first);
}

// A display that the effect moves by itself (the drive lamp) is read back by each poll: after polls that found it
// still, the first poll after the effect moved it reports the change and the new value.
TEST_F(CapsulePollerTest, ADisplayTheEffectMovesIsReportedByTheNextPoll) {
    COMP::ParameterBase& lamp = rig.Parameter(u"Lamp");
    ASSERT_TRUE(lamp.ReadsData());
    TestPoller p;
    p.SetCapsule(&lamp);
    EXPECT_TRUE(p.PollChanged());
    EXPECT_FALSE(p.PollChanged());
    EXPECT_FALSE(p.PollChanged());
    const float dark = p.GetValue();
    COMP::Test::ChainRunner runner(*rig.demon->GetAudio());
    runner.Start();
    runner.WaitBlocks(200);
    runner.Stop();
    EXPECT_TRUE(p.PollChanged());
    EXPECT_NE(p.GetValue(), dark);
    EXPECT_FALSE(p.PollChanged());
}

TEST_F(CapsulePollerTest, PastThirtyOneBitsAPollerNeverReports) {
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    std::vector<TestPoller> pollers(32);
    for (TestPoller& p : pollers)
        p.SetCapsule(&gain);
    EXPECT_NE(pollers[30].GetPollBit(), 0);
    EXPECT_EQ(pollers[31].GetPollBit(), 0);
    gain.SetValueFloat(0.9f);
    EXPECT_TRUE(pollers[30].PollChanged());
    EXPECT_FALSE(pollers[31].PollChanged());
}

TEST_F(CapsulePollerTest, AChangeWhileHeldIsShownByTheFirstPollAfterTheHold) {
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    TestPoller p;
    p.SetCapsule(&gain);
    (void)p.PollChanged();
    gain.SetValueFloat(0.1f);
    bool changed = false;
    EXPECT_FALSE(p.PollForDisplay(true, &changed));
    EXPECT_TRUE(changed);
    EXPECT_FALSE(p.PollForDisplay(true));
    EXPECT_TRUE(p.PollForDisplay(false));
    EXPECT_FALSE(p.PollForDisplay(false));
}

TEST_F(CapsulePollerTest, UserChangesAreUndoableRecordsOfTheParametersOwnType) {
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    COMP::ParameterBase& scoop = rig.Parameter(u"Scoop");
    const float before = gain.GetValueFloat();
    TestPoller p;
    p.SetCapsule(&gain);
    ASSERT_TRUE(p.SubmitFloat(0.8f));
    ASSERT_TRUE(p.SubmitFloat(0.9f));
    EXPECT_FLOAT_EQ(gain.GetValueFloat(), 0.9f);
    EXPECT_FALSE(p.SubmitFloat(std::nanf("")));
    // Both edits of one knob are one step.
    ASSERT_TRUE(rig.Undo().Undo());
    EXPECT_FLOAT_EQ(gain.GetValueFloat(), before);
    ASSERT_TRUE(rig.Undo().Redo());
    EXPECT_FLOAT_EQ(gain.GetValueFloat(), 0.9f);

    p.SetCapsule(&scoop);
    const bool wasOn = scoop.GetValueBool();
    ASSERT_TRUE(p.SubmitFloat(wasOn ? 0.2f : 0.7f));
    EXPECT_EQ(scoop.GetValueBool(), !wasOn);
    ASSERT_TRUE(p.SubmitInt(wasOn ? 1 : 0));
    EXPECT_EQ(scoop.GetValueBool(), wasOn);

    TestPoller unbound;
    EXPECT_FALSE(unbound.SubmitFloat(0.5f));
    EXPECT_FALSE(unbound.SubmitBool(true));
}

TEST_F(CapsulePollerTest, HostHearsOneBeginAndOneEndPerEditEvenWhenThePollerLetsGo) {
    const int slot = rig.SlotOf(u"Gain");
    ASSERT_GE(slot, 0);
    TestPoller p;
    p.BeginTouch(); // no parameter: nothing
    p.SetCapsule(&rig.Parameter(u"Gain"));
    p.BeginTouch();
    p.BeginTouch();
    p.EndTouch();
    p.EndTouch();
    p.BeginTouch();
    p.DetachCapsule();
    const std::vector<std::pair<int, bool>> expected = {{slot, true}, {slot, false}, {slot, true}, {slot, false}};
    EXPECT_EQ(rig.touch.touches, expected);
}

TEST_F(CapsulePollerTest, DropsAreTakenByTheirRules) {
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    TestPoller plain, element5, slot12;
    plain.SetCapsule(&gain);
    element5.SetCapsule(&gain);
    element5.SetControllerSlot(5, true);
    slot12.SetCapsule(&gain);
    slot12.SetControllerSlot(12, true);
    // Slots 12 and 13 are MIDI controllers 0 and 7, slot 14 one still to be learned.
    DB::AELayer& layer = rig.database.GetRealTimeControlDB()->GetLayer();
    ASSERT_TRUE(layer.AddNewController(0));
    ASSERT_TRUE(layer.AddNewController(7));
    ASSERT_TRUE(layer.AddNewController());

    struct Case {
        GUI::CapsulePoller* target;
        std::int32_t slot;
        bool accepted;
    };
    const Case cases[] = {
        {&plain, 3, true},      // an element onto an ordinary control
        {&plain, 12, true},     // a MIDI controller onto an ordinary control
        {&element5, 3, false},  // one element onto another
        {&element5, 5, false},  // onto itself
        {&element5, 12, false}, // moving a controller onto an element is not kept by the model
        {&slot12, 12, false},   // onto its own slot
        {&slot12, 3, false},    // an element onto a controller's control
        {&slot12, 13, true},    // another controller
        {&plain, 14, false},    // one that has not learned its controller yet
        {&plain, 15, false}     // past the controllers
    };
    for (const Case& c : cases) {
        GUI::DragDropControlAssignmentData payload(c.slot, nullptr);
        EXPECT_EQ(c.target->Accepts(payload, false), c.accepted) << "slot " << c.slot;
    }

    GUI::DragDropControlAssignmentData midi(13, nullptr);
    ASSERT_TRUE(plain.DropPayload(midi));
    ASSERT_EQ(layer.GetAssignmentCount(), 1u);
    EXPECT_EQ(layer.GetAssignment(0).controller, 7);
    EXPECT_EQ(layer.GetAssignment(0).target, &gain);
    // The same controller twice on one parameter is one assignment.
    (void)plain.DropPayload(midi);
    EXPECT_EQ(layer.GetAssignmentCount(), 1u);

    COMP::Modulator source;
    GUI::DragDropModulationConnectionData modulation;
    modulation.source = &source;
    EXPECT_TRUE(plain.Accepts(modulation, false));
    gain.ClearFlags(COMP::ParameterFlag::kDrawsRange);
    EXPECT_FALSE(plain.Accepts(modulation, false));

    // A press starts a drag only on a control that stands for a controller slot.
    UIA::MouseButtonEventData press;
    press.button = UIA::MouseButtonBit::Left;
    press.action = UIA::ButtonAction::Pressed;
    EXPECT_FALSE(plain.HandleAssignmentEvent(UIA::Event::MouseButton, &press));
}

// Values written by another thread while the GUI thread polls: the poller's bit is taken in one atomic step, so
// the last change is always reported and read.
TEST(CapsulePollerThreads, ChangesFromAnotherThreadAreNeverLost) {
    ViewRig rig;
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    TestPoller a, b;
    a.SetCapsule(&gain);
    b.SetCapsule(&gain);
    constexpr int kWrites = 4000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= kWrites; ++i)
            gain.SetValueFloat(static_cast<float>(i) / kWrites);
        done.store(true);
    });
    float seenA = -1.0f, seenB = -1.0f;
    while (!done.load()) {
        if (a.PollChanged()) seenA = a.GetValue();
        if (b.PollChanged()) seenB = b.GetValue();
    }
    writer.join();
    if (a.PollChanged()) seenA = a.GetValue();
    if (b.PollChanged()) seenB = b.GetValue();
    EXPECT_FLOAT_EQ(seenA, 1.0f);
    EXPECT_FLOAT_EQ(seenB, 1.0f);
}

} // namespace
} // namespace MV::TAV::TEST
