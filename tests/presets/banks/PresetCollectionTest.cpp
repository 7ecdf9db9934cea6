/*
 * Tests the edits of a preset collection together with the undo history they feed. Edits leave
 * their steps in the owner's buffer, so the typical test makes an edit, compares the slots as one
 * string of names, then undoes or redoes it and compares again. Fill turns a pattern into slots,
 * and Names turns slots back into such a string. The last two tests cover unique names and the
 * clipboard.
 */
#include "presets/banks/PresetCollection.h"
#include "presets/banks/PresetCommands.h"

#include "BankTestSupport.h"

#include <gtest/gtest.h>

using namespace MV;
using BankTest::MakePreset;
using BankTest::Names;
using PM::MGR::PresetCollection;

namespace {

struct CollectionTest : ::testing::Test {
    BankTest::Owner owner;
    // Held by pointer so that a test can destroy the collection before the owner and then look at
    // the history.
    std::unique_ptr<PresetCollection> collection = std::make_unique<PresetCollection>();

    // Slots from a pattern: a letter is a preset of that name, "-" an empty slot.
    void Fill(const std::string& pattern) {
        // Edits need the owner's buffer, so Fill comes before the first edit of a test. The slots
        // are filled without commands, which leaves the history empty.
        collection->SetOwner(&owner);
        for (const char c : pattern)
            collection->slots.push_back(c == '-' ? nullptr : MakePreset(std::u16string(1, char16_t(c))));
    }
    // The collection goes while the owner still stands, because its destruction resets the owner's
    // buffer.
    ~CollectionTest() override { collection.reset(); }
};

} // namespace

TEST_F(CollectionTest, EditsMoveAndPackPresetsAndUndoWhole) {
    Fill("P-Q-R");
    ASSERT_TRUE(collection->CleanUp());
    EXPECT_EQ(Names(*collection), "P Q R - -");
    EXPECT_TRUE(collection->IsModified());
    ASSERT_TRUE(owner.buffer.Undo());
    EXPECT_EQ(Names(*collection), "P - Q - R");
    ASSERT_TRUE(owner.buffer.Redo());
    EXPECT_EQ(Names(*collection), "P Q R - -");

    // CleanUp kept all five slots and only moved the empty ones to the end; RemoveTail now cuts
    // those, leaving three.
    ASSERT_TRUE(collection->RemoveTail());
    EXPECT_EQ(Names(*collection), "P Q R");
    // With no free slot behind R the collection grows by one, where a full Bank would ask for an
    // overflow bank.
    ASSERT_TRUE(collection->StorePreset(MakePreset(u"S")));
    EXPECT_EQ(Names(*collection), "P Q R S");
    // P replaces S in slot 3 and leaves slot 0 empty.
    ASSERT_TRUE(collection->MoveSound(0, 3));
    EXPECT_EQ(Names(*collection), "- Q R P");
}

TEST_F(CollectionTest, MoveOntoItsOwnSlotKeepsThePreset) {
    Fill("AB");
    // Source and target are the same slot, so a move that emptied the source last would lose B.
    EXPECT_TRUE(collection->MoveSound(1, 1));
    EXPECT_EQ(Names(*collection), "A B");
}

TEST_F(CollectionTest, CompoundEditMarksModifiedOnceAndUndoLeavesItSet) {
    Fill("AB");
    ASSERT_TRUE(collection->OverwriteSound(0, MakePreset(u"C")));
    EXPECT_EQ(Names(*collection), "C B");
    // Replacing a preset must count as one step, so that a single Undo brings A back.
    EXPECT_EQ(owner.buffer.UndoStepCount(), 1);
    EXPECT_TRUE(collection->IsModified());
    ASSERT_TRUE(owner.buffer.Undo());
    EXPECT_EQ(Names(*collection), "A B");
    EXPECT_TRUE(collection->IsModified());
}

TEST_F(CollectionTest, EmptiedPresetLivesOnlyWhileTheHistoryCanBringItBack) {
    Fill("AB");
    // The address is kept to show that Undo returns the same object and not a copy.
    PM::MGR::Preset* a = collection->GetSlot(0);
    ASSERT_TRUE(collection->EmptySound(0));
    EXPECT_EQ(Names(*collection), "- B");
    ASSERT_TRUE(owner.buffer.Undo());
    EXPECT_EQ(collection->GetSlot(0), a);
    // Once undone, the slot owns the preset again. If the reset freed it, the name below would be
    // read from freed memory.
    owner.buffer.Reset(); // discarded undone: the preset is the slot's again
    EXPECT_EQ(collection->GetSlot(0)->GetName(), u"A");
}

TEST_F(CollectionTest, ProtectedCollectionRefusesEveryEdit) {
    Fill("A-B");
    ASSERT_TRUE(collection->Protect());
    EXPECT_FALSE(collection->EmptySound(0));
    EXPECT_FALSE(collection->OverwriteSound(1, MakePreset(u"C")));
    EXPECT_FALSE(collection->MoveSound(0, 1));
    EXPECT_FALSE(collection->CleanUp());
    EXPECT_FALSE(collection->RemoveTail());
    EXPECT_FALSE(collection->InsertSlots(0, 1));
    EXPECT_EQ(Names(*collection), "A - B");
    // Protection does not block its own removal, and the EmptySound refused above then goes
    // through.
    ASSERT_TRUE(collection->Unprotect());
    EXPECT_TRUE(collection->EmptySound(0));
}

TEST_F(CollectionTest, SelectionIsClampedAndUndoneStepByStep) {
    Fill("ABC");
    // With three slots, -1 is raised to 0 and 9 is lowered to 2.
    ASSERT_TRUE(collection->SelectSound(-1, false));
    EXPECT_EQ(collection->GetSelectedIndex(), 0);
    ASSERT_TRUE(collection->SelectSound(9, false));
    EXPECT_EQ(collection->GetSelectedIndex(), 2);
    ASSERT_TRUE(owner.buffer.Undo());
    EXPECT_EQ(collection->GetSelectedIndex(), 0);
    ASSERT_TRUE(owner.buffer.Undo()); // no selection is put back as slot 0 of a collection with slots
    EXPECT_EQ(collection->GetSelectedIndex(), 0);
    ASSERT_TRUE(owner.buffer.Redo());
    ASSERT_TRUE(owner.buffer.Redo());
    EXPECT_EQ(collection->GetSelectedIndex(), 2);

    // Without slots there is nothing to clamp to, so the index stays at -1.
    PresetCollection empty;
    empty.SetOwner(&owner);
    ASSERT_TRUE(empty.SelectSound(-1, false));
    EXPECT_EQ(empty.GetSelectedIndex(), -1);
}

TEST_F(CollectionTest, RenameIsUndoneWithItsSnapshot) {
    Fill("A");
    // RenameSound takes no index and works on the selected slot, so a selection has to come first.
    ASSERT_TRUE(collection->SelectSound(0, false));
    ASSERT_TRUE(collection->RenameSound(u"Lead"));
    EXPECT_EQ(collection->GetSlot(0)->GetName(), u"Lead");
    ASSERT_TRUE(owner.buffer.Undo());
    EXPECT_EQ(collection->GetSlot(0)->GetName(), u"A");
    EXPECT_EQ(collection->GetSlot(0)->GetStateChunk().GetBytes(), "state of A");
    ASSERT_TRUE(owner.buffer.Redo());
    EXPECT_EQ(collection->GetSlot(0)->GetName(), u"Lead");
}

TEST_F(CollectionTest, ClearIsUndoneAndTheHistoryOutlivesNoCollection) {
    Fill("AB");
    collection->Clear();
    EXPECT_EQ(collection->GetSlotCount(), 0);
    ASSERT_TRUE(owner.buffer.Undo());
    EXPECT_EQ(Names(*collection), "A B");
    // The commands refer to this collection's slots, so none may stay behind once it is gone.
    collection.reset();
    EXPECT_FALSE(owner.buffer.CanUndo());
}

TEST(PresetCollectionNames, UniqueNameCountsPastTheHighest) {
    BankTest::Owner owner;
    PresetCollection collection;
    collection.SetOwner(&owner);
    for (const char16_t* name : {u"Lead(1)", u"\x1fLead(2)", u"Bass(7)", u"Lead"})
        collection.slots.push_back(MakePreset(name));
    struct Case {
        std::u16string name, unique;
    };
    // The result is one past the highest number in use for the same base name. The leading \x1f of
    // a stored name is ignored, so Lead goes to 3, and a number in the requested name counts too:
    // Lead(5) gives Lead(6).
    for (const Case& c : {Case{u"Lead", u"Lead(3)"}, Case{u"Lead(1)", u"Lead(3)"}, Case{u"Lead(5)", u"Lead(6)"},
                          Case{u"Bass", u"Bass(8)"}, Case{u"Pad", u"Pad(1)"}, Case{u"\x1f", u"\x1f(1)"}})
        EXPECT_EQ(collection.MakeUniqueName(c.name), c.unique);
}

TEST(PresetClipboardTest, TakeAtStepsTheCallersIndexBack) {
    auto& clipboard = PM::MGR::PresetClipboard::Get();
    clipboard.Append(MakePreset(u"A"));
    clipboard.Append(MakePreset(u"B"));
    int index = 1;
    // Taking entry 1 sets the index to 0, so a loop that then adds one does not skip the entry
    // that slid into the gap.
    EXPECT_EQ(clipboard.TakeAt(index)->GetName(), u"B");
    EXPECT_EQ(index, 0);
    index = 5;
    EXPECT_EQ(clipboard.TakeAt(index), nullptr);
    // The clipboard is shared, so it is emptied for the tests that follow.
    clipboard.Clear();
    EXPECT_EQ(clipboard.Count(), 0);
}
