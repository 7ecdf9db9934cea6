// Presets brought into a bank from outside: dropped onto a slot or before it, pasted, appended. What a drop moves
// must arrive whole, in the order it was taken, and go back whole with one undo.

#include "BankTestSupport.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

using namespace MV;
using BankTest::MakePreset;
using PM::MGR::Bank;
using PM::MGR::DropMode;
using PM::MGR::Preset;
using PM::MGR::PresetDragData;

namespace {

struct DropFixture : ::testing::Test {
    BankTest::Owner owner;
    Bank* bank = nullptr;
    Bank* other = nullptr;
    std::vector<std::unique_ptr<Preset>> loose;

    void SetUp() override {
        bank = owner.NewBank();
        other = owner.NewBank();
        for (Bank* b : {bank, other})
            b->MakeFullSize();
        owner.answer = true;
    }
    void Put(Bank* b, int slot, const std::u16string& name) { b->slots[std::size_t(slot)] = MakePreset(name); }
    // The names of the slots from first to last, "-" for an empty slot.
    std::string Names(const Bank* b, int first, int last) const {
        std::string names;
        for (int i = first; i <= last; ++i) {
            const Preset* p = b->GetSlot(i);
            names += (i > first ? " " : "") + (p ? GP::WStringToUtf8(p->GetName()) : std::string("-"));
        }
        return names;
    }
    PresetDragData Payload(Bank* source, std::initializer_list<int> slots) {
        PresetDragData data;
        data.source = source;
        for (int slot : slots)
            data.presets.push_back(source->GetSlot(slot));
        return data;
    }
};

} // namespace

TEST_F(DropFixture, DroppedPresetsArriveInTheirOrderAndOneUndoTakesThemBack) {
    for (int i = 0; i < 3; ++i)
        Put(other, i, u"S" + BankTest::Decimal(i));
    Put(bank, 4, u"Kept");
    PresetDragData data = Payload(other, {0, 1, 2});
    // Onto an empty run: no question, the run is filled in the payload's order.
    ASSERT_TRUE(bank->DropPresets(data, DropMode::Onto, 1, false));
    EXPECT_EQ(Names(bank, 0, 5), "- S0 S1 S2 Kept -");
    EXPECT_TRUE(owner.questions.empty());
    // Presets dragged from another bank stay there: the target only copies.
    EXPECT_EQ(Names(other, 0, 2), "S0 S1 S2");
    owner.buffer.Lock();
    ASSERT_TRUE(owner.buffer.Undo());
    owner.buffer.Unlock();
    EXPECT_EQ(Names(bank, 0, 5), "- - - - Kept -");
}

TEST_F(DropFixture, AnInsertThatShiftsPresetsAsksAndARefusalChangesNothing) {
    Put(other, 0, u"A");
    Put(other, 1, u"B");
    Put(bank, 0, u"X");
    Put(bank, 1, u"Y");
    PresetDragData data = Payload(other, {0, 1});
    owner.answer = false;
    EXPECT_FALSE(bank->DropPresets(data, DropMode::Before, 1, false));
    EXPECT_EQ(owner.questions, std::vector<std::string>{"ASK_IF_INSERT"});
    EXPECT_EQ(Names(bank, 0, 3), "X Y - -");
    owner.answer = true;
    ASSERT_TRUE(bank->DropPresets(data, DropMode::Before, 1, false));
    EXPECT_EQ(Names(bank, 0, 4), "X A B Y -");
    // After slot 0 is before slot 1.
    PresetDragData again = Payload(other, {0});
    ASSERT_TRUE(bank->DropPresets(again, DropMode::After, 0, false));
    EXPECT_EQ(Names(bank, 0, 5), "X A A B Y -");
}

TEST_F(DropFixture, PresetsDraggedWithinTheirBankMoveUnlessKept) {
    Put(bank, 0, u"A");
    Put(bank, 1, u"B");
    PresetDragData move = Payload(bank, {0});
    ASSERT_TRUE(bank->DropPresets(move, DropMode::Onto, 5, false));
    EXPECT_EQ(Names(bank, 0, 5), "- B - - - A");
    PresetDragData copy = Payload(bank, {1});
    ASSERT_TRUE(bank->DropPresets(copy, DropMode::Onto, 6, true));
    EXPECT_EQ(Names(bank, 0, 6), "- B - - - A B");
}

TEST_F(DropFixture, AFullBankPushesItsLastPresetIntoTheOverflowBankOnlyWhenAllowed) {
    for (int i = 0; i < Bank::kSlotCount; ++i)
        Put(bank, i, u"P" + BankTest::Decimal(i));
    Put(other, 0, u"New");
    PresetDragData data = Payload(other, {0});
    owner.answer = false;
    EXPECT_FALSE(bank->DropPresets(data, DropMode::Before, 0, false));
    EXPECT_EQ(Names(bank, 0, 1), "P0 P1");
    owner.answer = true;
    ASSERT_TRUE(bank->DropPresets(data, DropMode::Before, 127, false));
    ASSERT_NE(bank->GetOverflowBank(), nullptr);
    EXPECT_EQ(Names(bank, 126, 127), "P126 P127");
    EXPECT_EQ(Names(bank->GetOverflowBank(), 0, 0), "New");
    // After the last slot is past the bank: the overflow bank takes it too.
    PresetDragData after = Payload(other, {0});
    ASSERT_TRUE(bank->DropPresets(after, DropMode::After, 127, false));
    EXPECT_EQ(Names(bank->GetOverflowBank(), 0, 1), "New New");
}

TEST_F(DropFixture, AProtectedBankTakesNothing) {
    Put(other, 0, u"A");
    ASSERT_TRUE(bank->Protect());
    PresetDragData data = Payload(other, {0});
    EXPECT_FALSE(bank->DropPresets(data, DropMode::Onto, 0, false));
    EXPECT_FALSE(bank->Append(data.presets));
    EXPECT_FALSE(bank->StoreAt(MakePreset(u"B"), 0));
    EXPECT_EQ(Names(bank, 0, 0), "-");
}
