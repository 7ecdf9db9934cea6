/*
 * Drives the undo buffer with a command that swaps a value in a small model, so that values, call
 * order and discards can all be checked from outside. An owner submits commands, the buffer
 * applies them and keeps them as steps, and undo or redo applies them again in the other
 * direction. The tests cover grouping, merging, trimming by step count and by size, cancelling,
 * and refusal of a command submitted from inside another.
 */
#include "rack/undo/UndoBuffer.h"

#include "gp/memory/RegularAllocator.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using namespace MV::PM;

namespace {

// Shared by all commands of a test and held by reference, so it must be declared before the owner
// whose buffer keeps them. Discards made by the buffer's destructor are still counted here.
struct Model {
    std::map<int, int> values;
    std::string log;
    int discards = 0;
};

// Sets one slot of the model, exchanging the stored value with the model's on every application.
class SetValue : public UndoCommand {
public:
    SetValue(Model& m, int slot, int value, bool mergeable = false, int size = kBaseSize)
        : model(m)
        , slot(slot)
        , value(value)
        , mergeable(mergeable)
        , size(size) {
        // The name shows only the last digit of the slot: slot 13 is called "set 3".
        SetName(u"set " + std::u16string(1, static_cast<char16_t>(u'0' + slot % 10)));
    }
    bool Apply(bool forward, UndoPhase phase) override {
        // One swap serves both directions. With slot 1 at 0 and a stored 10, executing leaves 10
        // in the model and 0 in the command; undoing swaps them back. A slot not seen before is
        // created with 0, so undo leaves a zero entry and does not erase it.
        std::swap(model.values[slot], value);
        // The sign gives the direction, and an apostrophe marks any phase other than the first
        // execution: "+3" is executed, "-3'" undone, "+3'" redone.
        model.log += (forward ? "+" : "-") + std::to_string(slot) + (phase == UndoPhase::Execute ? "" : "'");
        return true;
    }
    bool OnDiscard() override {
        ++model.discards;
        // Catches a second discard of the same command, which the total alone could hide behind
        // one that was missed.
        EXPECT_FALSE(discarded) << "discarded twice";
        discarded = true;
        return true;
    }
    bool IsMergeable() const override { return mergeable; }
    // Asked of the older command. Nothing has to be copied from the newer one, because the older
    // already stores the value from before the first edit, and its next swap picks up the latest
    // value from the model.
    bool CanMergeWith(const UndoCommand& newer) const override {
        const auto* other = dynamic_cast<const SetValue*>(&newer);
        return other != nullptr && other->slot == slot && other->mergeable;
    }
    int GetSize() const override { return size; }

private:
    Model& model;
    int slot;
    int value;
    bool mergeable;
    int size;
    bool discarded = false;
};

class Owner : public UndoSubscriber {
public:
    UndoBuffer buffer;
    UndoBuffer* GetUndoBuffer() override { return &buffer; }
};

struct UndoTest : ::testing::Test {
    // Runs once, before the first test of the suite creates any command.
    static void SetUpTestSuite() { ASSERT_TRUE(MV::GP::InitSmallBlockAllocator()); }
};

} // namespace

TEST_F(UndoTest, GroupsUndoInReverseAndRedoInOrder) {
    Model m;
    Owner o;
    o.SubmitCommand(std::make_unique<SetValue>(m, 1, 10));
    {
        UndoScope scope(o, u"two at once");
        o.SubmitCommand(std::make_unique<SetValue>(m, 2, 20));
        o.SubmitCommand(std::make_unique<SetValue>(m, 3, 30));
    }
    EXPECT_EQ(o.buffer.UndoStepCount(), 2);
    EXPECT_EQ(o.buffer.UndoName(), u"two at once");
    // Drops the entries of the first execution, so the log holds only what undo writes.
    m.log.clear();
    EXPECT_TRUE(o.buffer.Undo());
    EXPECT_EQ(m.log, "-3'-2'");
    EXPECT_TRUE(o.buffer.Undo());
    EXPECT_FALSE(o.buffer.Undo());
    EXPECT_EQ(m.values, (std::map<int, int>{{1, 0}, {2, 0}, {3, 0}}));
    m.log.clear();
    EXPECT_TRUE(o.buffer.Redo());
    EXPECT_TRUE(o.buffer.Redo());
    EXPECT_EQ(m.log, "+1'+2'+3'");
    EXPECT_EQ(m.values[3], 30);
}

TEST_F(UndoTest, MergedEditsUndoToTheFirstValue) {
    Model m;
    Owner o;
    // The first command stays and absorbs the four after it, which are discarded: one step and 4
    // discards. Undo swaps 5 for the original 0, and redo swaps it back.
    for (int v = 1; v <= 5; ++v)
        o.SubmitCommand(std::make_unique<SetValue>(m, 7, v, true));
    EXPECT_EQ(o.buffer.UndoStepCount(), 1);
    EXPECT_EQ(m.discards, 4);
    EXPECT_TRUE(o.buffer.Undo());
    EXPECT_EQ(m.values[7], 0);
    EXPECT_TRUE(o.buffer.Redo());
    EXPECT_EQ(m.values[7], 5);
}

TEST_F(UndoTest, EveryDroppedCommandIsDiscardedOnce) {
    Model m;
    {
        Owner o;
        // Each slot gets a different nonzero value. With 20 steps kept, the oldest 10 commands are
        // discarded.
        for (int i = 0; i < 30; ++i) // 10 beyond the step limit
            o.SubmitCommand(std::make_unique<SetValue>(m, i, i + 1));
        EXPECT_EQ(o.buffer.UndoStepCount(), UndoBuffer::kMaxSteps);
        EXPECT_EQ(m.discards, 10);
        o.buffer.Undo();
        o.buffer.Undo();
        // Replaces the two undone steps, which brings the discards from 10 to 12 and leaves 19
        // steps.
        o.SubmitCommand(std::make_unique<SetValue>(m, 99, 1)); // drops the redo branch
        EXPECT_EQ(m.discards, 12);
        o.SetRecording(false);
        o.SubmitCommand(std::make_unique<SetValue>(m, 98, 1)); // executed, not kept
        EXPECT_EQ(m.values[98], 1);
        EXPECT_EQ(m.discards, 13);
    }
    // The 13 so far and the 19 still in the history when the owner was destroyed make 32.
    EXPECT_EQ(m.discards, 32); // every one of the 32 commands, once
}

TEST_F(UndoTest, TheMemoryLimitTrimsTheOldestSteps) {
    Model m;
    Owner o;
    // Each command reports 0x80000 bytes. Four of them come to 0x200000, and the two oldest of the
    // six are trimmed.
    for (int i = 0; i < 6; ++i)
        o.SubmitCommand(std::make_unique<SetValue>(m, i, 1, false, 0x80000));
    EXPECT_LE(o.buffer.ByteCount(), UndoBuffer::kMaxBytes);
    EXPECT_EQ(o.buffer.UndoStepCount(), 4);
}

TEST_F(UndoTest, CancelRollsBackAndNestedSubmissionIsRefused) {
    Model m;
    Owner o;
    {
        UndoScope scope(o, u"abandoned");
        o.SubmitCommand(std::make_unique<SetValue>(m, 1, 5));
        o.SubmitCommand(std::make_unique<SetValue>(m, 2, 6));
        // Both commands have already been applied, so cancelling has to undo them. The checks wait
        // until the scope has closed.
        scope.Cancel();
    }
    EXPECT_EQ(m.values[1], 0);
    EXPECT_EQ(m.values[2], 0);
    EXPECT_FALSE(o.buffer.CanUndo());

    // Submits another command from within its own Apply, while the buffer is still applying it.
    // The error passes out through the outer submission.
    class Reentrant : public UndoCommand {
    public:
        Owner& owner;
        Model& model;
        Reentrant(Owner& o, Model& m)
            : owner(o)
            , model(m) {}
        bool Apply(bool, UndoPhase) override {
            owner.SubmitCommand(std::make_unique<SetValue>(model, 3, 1));
            return true;
        }
    };
    EXPECT_THROW(o.SubmitCommand(std::make_unique<Reentrant>(o, m)), UndoSyncError);
}

TEST_F(UndoTest, RandomEditsAllUndoneGiveBackTheFirstState) {
    Model m;
    Owner o;
    // A fixed seed repeats the same edits on every run, so a failure can be reproduced.
    std::mt19937 random(3);
    // At most 15 steps arise, fewer than the limit, so none is trimmed and every edit can still be
    // undone.
    for (int i = 0; i < 15; ++i) {
        if (random() % 3 == 0) {
            UndoScope scope(o, u"group");
            for (int k = 0; k < 3; ++k)
                o.SubmitCommand(std::make_unique<SetValue>(m, random() % 5, static_cast<int>(random() % 100)));
        } else {
            o.SubmitCommand(std::make_unique<SetValue>(m, random() % 5, static_cast<int>(random() % 100), true));
        }
        // An undone step is dropped by the next submission, which mixes abandoned redo branches
        // into the history.
        if (random() % 4 == 0) o.buffer.Undo();
    }
    while (o.buffer.Undo()) {
    }
    // Every slot began at 0, so 0 is the value that complete undoing must restore.
    for (const auto& [slot, value] : m.values)
        EXPECT_EQ(value, 0) << slot;
}

// A step that replaces the whole sound takes the steps recorded after it along when it is undone: they point at
// components that are gone. What came before it stays.
TEST_F(UndoTest, UndoingAWholeSoundStepDropsTheStepsAfterIt) {
    class WholeSound final : public SetValue {
    public:
        using SetValue::SetValue;
        bool ReplacesWholeSound() const override { return true; }
    };
    Model m;
    Owner o;
    o.SubmitCommand(std::make_unique<SetValue>(m, 1, 10));
    o.SubmitCommand(std::make_unique<WholeSound>(m, 2, 20));
    o.SubmitCommand(std::make_unique<SetValue>(m, 3, 30));
    o.SubmitCommand(std::make_unique<SetValue>(m, 4, 40));
    // Undoes slots 4 and 3, which can still be redone until the whole-sound step itself is undone.
    EXPECT_TRUE(o.buffer.Undo());
    EXPECT_TRUE(o.buffer.Undo());
    EXPECT_TRUE(o.buffer.CanRedo());
    EXPECT_TRUE(o.buffer.Undo()); // the whole sound
    EXPECT_EQ(m.discards, 2);
    EXPECT_EQ(o.buffer.UndoStepCount(), 1);
    // The whole-sound step stays redoable; only the two after it were discarded. Slots 3 and 4
    // therefore keep the zeros from their undo.
    EXPECT_TRUE(o.buffer.Redo());
    EXPECT_FALSE(o.buffer.CanRedo());
    EXPECT_EQ(m.values, (std::map<int, int>{{1, 10}, {2, 20}, {3, 0}, {4, 0}}));
}
