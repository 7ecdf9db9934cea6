/*
 * Tests a single bank against real files in a temporary folder. Owner plays the preset manager: it
 * lends the undo buffer and the folder, gives the scripted answer to questions, and records what
 * was asked and which bank was selected. The fixture's bank pointer is borrowed from owner.banks.
 * Save derives the file name from the bank's name, so tests name the bank first and then find,
 * damage or block that file in the folder.
 */
#include "presets/banks/Bank.h"

#include "BankTestSupport.h"
#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace MV;
using BankTest::Bank;
using BankTest::ContentBytes;
using BankTest::MakePreset;

namespace {

struct BankFixture : ::testing::Test {
    BankTest::Owner owner;
    Bank* bank = nullptr;
    std::filesystem::path folder;

    void SetUp() override {
        char pattern[] = "/tmp/tolvar-banks-XXXXXX";
        // mkdtemp writes the real name over the X's, so the pattern has to be a writable array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        owner.folder.SetDirectory(GP::Utf8ToWString(folder.string() + "/"), true);
        bank = owner.NewBank();
    }
    void TearDown() override {
        // The banks go while their folder still stands; the bank pointer must not be used after
        // this.
        owner.banks.clear();
        std::filesystem::remove_all(folder);
    }
    // Presets in the slots of the range.
    void Occupy(int first, int last) {
        // Both ends are included. Assigning to the slots directly bypasses the undo buffer, and a
        // preset already in a slot is destroyed.
        for (int i = first; i <= last; ++i)
            bank->slots[std::size_t(i)] = MakePreset(u"P" + GP::Utf8ToWString(std::to_string(i)));
    }
    GP::FilePath File(const std::string& name) const {
        GP::FilePath path;
        path.Set(GP::Utf8ToWString((folder / name).string()));
        return path;
    }
};

} // namespace

TEST_F(BankFixture, StoresAfterTheLastPresetAndAsksForAnOverflowBankWhenFull) {
    Occupy(0, 9);
    // Slots 3 and 4 are free, yet the new preset lands in slot 10, behind the last one in slot 9:
    // gaps are not filled.
    bank->slots[3].reset();
    bank->slots[4].reset();
    ASSERT_TRUE(bank->StorePreset(MakePreset(u"Next")));
    EXPECT_EQ(bank->GetSlot(10)->GetName(), u"Next");

    Occupy(0, 126);
    ASSERT_TRUE(bank->StorePreset(MakePreset(u"Last")));
    EXPECT_EQ(bank->GetSlot(127)->GetName(), u"Last");
    EXPECT_TRUE(owner.questions.empty());

    // The owner's answer is still false, so the question is declined and no bank is added.
    EXPECT_FALSE(bank->StorePreset(MakePreset(u"Declined")));
    EXPECT_EQ(owner.questions, std::vector<std::string>{"AskForCreateNewBanks"});
    EXPECT_EQ(owner.banks.size(), 1u);

    owner.answer = true;
    ASSERT_TRUE(bank->StorePreset(MakePreset(u"Overflow")));
    ASSERT_EQ(owner.banks.size(), 2u);
    Bank* overflow = bank->GetOverflowBank();
    ASSERT_EQ(overflow, owner.banks[1].get());
    EXPECT_EQ(overflow->GetName(), u"New Bank 2");
    EXPECT_EQ(overflow->GetSelectedPreset()->GetName(), u"Overflow");
    EXPECT_EQ(owner.selectedBank, overflow);
}

TEST_F(BankFixture, ProvideSpaceShiftsPresetsUpInsideTheSlots) {
    Occupy(0, 9);
    // Two slots open at 5, so P5 moves to 7 and P9 to 11.
    ASSERT_TRUE(bank->ProvideSpace(5, 2));
    EXPECT_EQ(BankTest::Names(*bank).substr(0, 40), "P0 P1 P2 P3 P4 - - P5 P6 P7 P8 P9 - - - ");
    // Room for 200 is more than the 128 slots hold. The slot count is fixed, so inserting and
    // removing slots is refused as well.
    EXPECT_FALSE(bank->ProvideSpace(0, 200));
    EXPECT_FALSE(bank->InsertSlots(0, 1));
    EXPECT_FALSE(bank->RemoveSlots(0, 1));
    EXPECT_EQ(bank->GetSlotCount(), Bank::kSlotCount);
}

TEST_F(BankFixture, SavedAndLoadedBankGivesBackEveryPreset) {
    Occupy(0, 127);
    ASSERT_TRUE(bank->SetName(u"Rock"));
    EXPECT_EQ(bank->GetName(), u"Rock");
    ASSERT_TRUE(bank->Save(true));
    EXPECT_FALSE(bank->IsModified());
    EXPECT_EQ(bank->GetFilePath().GetFileName(true), u"Rock.bnk");
    EXPECT_EQ(*bank->GetBusyCount(), 0);

    Bank* loaded = owner.NewBank();
    ASSERT_TRUE(loaded->Load(File("Rock.bnk")));
    EXPECT_EQ(loaded->GetName(), u"Rock");
    ASSERT_EQ(loaded->GetSlotCount(), 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(ContentBytes(*loaded->GetSlot(i)), ContentBytes(*bank->GetSlot(i))) << i;
}

TEST_F(BankFixture, DamagedFileIsRefusedAndTheBankKeepsItsContentAndFile) {
    Occupy(0, 1);
    ASSERT_TRUE(bank->SetName(u"Kept"));
    ASSERT_TRUE(bank->Save(true));
    // Emptied after the save, so that memory and file differ: "P0 - -" shows that the refused
    // loads changed nothing, and "P0 P1" that the reload came from the file.
    ASSERT_TRUE(bank->EmptySound(1));
    std::ofstream(folder / "Damaged.bnk") << "not a bank";
    EXPECT_FALSE(bank->Load(File("Damaged.bnk")));
    EXPECT_FALSE(bank->Load(File("Missing.bnk")));
    EXPECT_EQ(BankTest::Names(*bank).substr(0, 6), "P0 - -");
    EXPECT_EQ(bank->GetName(), u"Kept");
    EXPECT_TRUE(owner.buffer.CanUndo());
    ASSERT_TRUE(bank->ReloadFromFile());
    EXPECT_EQ(BankTest::Names(*bank).substr(0, 6), "P0 P1 ");
    EXPECT_FALSE(owner.buffer.CanUndo()); // its commands pointed into the slots just replaced
}

TEST_F(BankFixture, NamesThatCannotBeFileNamesAreRefused) {
    EXPECT_EQ(bank->GetName(), u"New Bank");
    // The name becomes a file name, so one with a slash could lead out of the folder.
    for (const char16_t* name : {u"", u".", u"..", u"../Escape", u"a/b", u"tab\there"}) {
        EXPECT_FALSE(bank->SetName(name));
        EXPECT_EQ(bank->GetName(), u"New Bank");
    }
    EXPECT_TRUE(bank->SetName(u"Caf\u00e9 (live)"));
}

TEST_F(BankFixture, FailedSaveIsReportedAndKeepsTheModifiedMark) {
    Occupy(0, 5);
    ASSERT_TRUE(bank->SetName(u"Busy"));
    // What stands at the bank's file name cannot be replaced by a file.
    std::filesystem::create_directory(folder / "Busy.bnk");
    // The file inside keeps the folder from being removed or replaced as an empty one.
    std::ofstream(folder / "Busy.bnk" / "inside") << "kept";
    // Set by hand, so that the check after the failed save looks at a mark known to have been
    // there.
    bank->SetModified(true, true);
    EXPECT_FALSE(bank->Save(true));
    EXPECT_TRUE(bank->IsModified());
    EXPECT_EQ(*bank->GetBusyCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "Busy.bnk" / "inside"));
}
