#include "presets/banks/PresetManager.h"

#include "BankTestSupport.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace MV;
using BankTest::MakePreset;
using PM::MGR::Bank;
using PM::MGR::PresetManager;

namespace {

struct ManagerFixture : ::testing::Test {
    std::filesystem::path folder;
    std::unique_ptr<PresetManager> manager;

    void SetUp() override {
        char pattern[] = "/tmp/tolvar-manager-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        manager = std::make_unique<PresetManager>(nullptr);
        GP::FilePath path;
        path.SetDirectory(GP::Utf8ToWString(folder.string() + "/"), true);
        manager->SetPresetFolder(path);
    }
    void TearDown() override {
        manager.reset();
        std::filesystem::remove_all(folder);
    }
    // A bank file of the name holding one preset of the same name.
    void WriteBankFile(const std::u16string& name) {
        Bank* bank = manager->NewBank();
        ASSERT_TRUE(bank->SetName(name));
        bank->slots[0] = MakePreset(name);
        ASSERT_TRUE(bank->Save(true));
        ASSERT_TRUE(manager->RemoveBank(bank));
    }
    std::string BankNames() const {
        std::string names;
        for (int i = 0; i < manager->GetBankCount(); ++i)
            names += (i ? " " : "") + GP::WStringToUtf8(manager->GetBankAt(i)->GetName());
        return names;
    }
};

} // namespace

TEST_F(ManagerFixture, RefreshFindsEachBankFileOnceAndSkipsDamagedOnes) {
    for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"})
        WriteBankFile(name);
    std::ofstream(folder / "Broken.bnk") << "not a bank";
    std::ofstream(folder / "notes.txt") << "not a bank either";
    manager->GetUndoBuffer()->Reset();
    manager->RefreshBanks();
    ASSERT_EQ(manager->GetBankCount(), 3);
    EXPECT_EQ(manager->GetBankAt(1)->GetSlot(0)->GetName(), manager->GetBankAt(1)->GetName());
    manager->RefreshBanks();
    EXPECT_EQ(manager->GetBankCount(), 3);
}

TEST_F(ManagerFixture, RefreshResetsTheHistoryThatPointedIntoTheBanks) {
    WriteBankFile(u"Alpha");
    manager->RefreshBanks();
    Bank* bank = manager->GetBankAt(0);
    ASSERT_TRUE(bank->OverwriteSound(5, MakePreset(u"New")));
    ASSERT_TRUE(bank->EmptySound(0));
    ASSERT_TRUE(manager->GetUndoBuffer()->CanUndo());
    manager->RefreshBanks(); // the file still holds slot 0 and no slot 5
    EXPECT_FALSE(manager->GetUndoBuffer()->CanUndo());
    EXPECT_FALSE(manager->GetUndoBuffer()->Undo());
    EXPECT_EQ(bank->GetSlot(0)->GetName(), u"Alpha");
    EXPECT_EQ(bank->GetSlot(5), nullptr);
}

TEST_F(ManagerFixture, CurrentBankPastTheEndBecomesTheLast) {
    for (int i = 0; i < 6; ++i)
        (void)manager->NewBank();
    ASSERT_TRUE(manager->SelectBankAt(5, false));
    for (int i = 5; i >= 3; --i)
        ASSERT_TRUE(manager->RemoveBank(manager->GetBankAt(i)));
    manager->RefreshBanks();
    EXPECT_EQ(manager->GetCurrentBankIndex(), 2);
}

TEST_F(ManagerFixture, BankOrderAndRemovalAreUndone) {
    for (const char16_t* name : {u"A", u"B", u"C"})
        ASSERT_TRUE(manager->NewBank()->SetName(name));
    ASSERT_TRUE(manager->ChangeBankOrder(manager->GetBankAt(2), 0));
    EXPECT_EQ(BankNames(), "C A B");
    ASSERT_TRUE(manager->ChangeBankOrder(manager->GetBankAt(0), 99));
    EXPECT_EQ(BankNames(), "A B C");
    ASSERT_TRUE(manager->GetUndoBuffer()->Undo());
    EXPECT_EQ(BankNames(), "C A B");

    Bank* b = manager->GetBankAt(2);
    ASSERT_TRUE(manager->RemoveBank(b));
    EXPECT_EQ(BankNames(), "C A");
    ASSERT_TRUE(manager->GetUndoBuffer()->Undo());
    EXPECT_EQ(BankNames(), "C A B");
    EXPECT_EQ(manager->GetBankAt(2), b);
    EXPECT_TRUE(b->IsModified());
    ASSERT_TRUE(manager->GetUndoBuffer()->Redo());
    manager->GetUndoBuffer()->Reset(); // the removed bank goes with its command
    EXPECT_EQ(BankNames(), "C A");
}

TEST_F(ManagerFixture, DeletedBankComesBackWithoutItsFile) {
    WriteBankFile(u"Gone");
    manager->RefreshBanks();
    ASSERT_TRUE(manager->DeleteBank(manager->GetBankAt(0)));
    EXPECT_EQ(manager->GetBankCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "Gone.bnk"));
    ASSERT_TRUE(manager->GetUndoBuffer()->Undo());
    ASSERT_EQ(manager->GetBankCount(), 1);
    EXPECT_EQ(manager->GetBankAt(0)->GetSlot(0)->GetName(), u"Gone");
    EXPECT_FALSE(std::filesystem::exists(folder / "Gone.bnk"));
}

TEST_F(ManagerFixture, OverflowBankIsNumberedAfterTheHighest) {
    for (const char16_t* name : {u"Rock", u"Rock2", u"Jazz9"})
        ASSERT_TRUE(manager->NewBank()->SetName(name));
    Bank* overflow = manager->NewBank();
    manager->NameOverflowBank(*overflow, *manager->GetBankAt(0));
    EXPECT_EQ(overflow->GetName(), u"Rock3");
    manager->NameOverflowBank(*overflow, *manager->GetBankAt(2));
    EXPECT_EQ(overflow->GetName(), u"Jazz10");
}

TEST(PresetManagerNames, NumberedAndValidFileNames) {
    EXPECT_EQ(PresetManager::NumberName(u"Bank(2)", 3), u"Bank(3)");
    EXPECT_EQ(PresetManager::NumberName(u"Bank", 1), u"Bank(1)");
    EXPECT_EQ(PresetManager::NumberName(u"Bank(2)", 1), u"Bank(2)(1)");
    EXPECT_EQ(PresetManager::NumberName(u"Bank", 0), u"Bank");
    EXPECT_EQ(PresetManager::MakeValidFileName(u"a/b:c"), u"a b c");
    EXPECT_EQ(PresetManager::MakeValidFileName(std::u16string(30, u'?')), std::u16string(24, u' ') + u"??????");
    EXPECT_EQ(PresetManager::ParseNumber(u"12b"), 12);
    EXPECT_EQ(PresetManager::ParseNumber(u"x"), 0);
}

TEST_F(ManagerFixture, ABanksNewNameIsCleanedAndNumberedPastItsNamesakes) {
    for (const char16_t* name : {u"Clean", u"Clean(3)", u"New Bank", u"Lead"})
        ASSERT_TRUE(manager->NewBank()->SetName(name));
    Bank* renamed = manager->GetBankAt(3);
    const struct {
        const char16_t* typed;
        const char16_t* given;
    } cases[] = {
        {u"Clean", u"Clean(4)"}, {u"Live/Studio", u"Live Studio"}, {u"", u"New Bank(1)"}, {u"Lead", u"Lead"},
        {u"a:b?c", u"a b c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GP::WStringToUtf8(manager->UniqueBankName(c.typed, renamed)), GP::WStringToUtf8(c.given))
            << GP::WStringToUtf8(c.typed);
}

TEST_F(ManagerFixture, ARenamedBankIsWrittenBeforeItsOldFileGoes) {
    WriteBankFile(u"Alpha");
    manager->RefreshBanks();
    Bank* bank = manager->GetBankAt(0);
    ASSERT_TRUE(manager->RenameBank(u"Beta", bank, true));
    EXPECT_EQ(GP::WStringToUtf8(bank->GetName()), "Beta");
    EXPECT_TRUE(std::filesystem::exists(folder / "Beta.bnk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Alpha.bnk"));

    // A name whose file cannot be written (a folder stands there) leaves the bank, its name and its file alone.
    std::filesystem::create_directory(folder / "Gamma.bnk");
    EXPECT_FALSE(manager->RenameBank(u"Gamma", bank, true));
    EXPECT_EQ(GP::WStringToUtf8(bank->GetName()), "Beta");
    EXPECT_TRUE(std::filesystem::exists(folder / "Beta.bnk"));
    manager->RefreshBanks();
    ASSERT_EQ(BankNames(), "Beta");
    EXPECT_EQ(GP::WStringToUtf8(manager->GetBankAt(0)->GetSlot(0)->GetName()), "Alpha");
}

TEST_F(ManagerFixture, ABanksCategoryIsSavedAtOnceAndClearsTheHistory) {
    WriteBankFile(u"Alpha");
    manager->RefreshBanks();
    Bank* bank = manager->GetBankAt(0);
    ASSERT_TRUE(bank->Protect());
    ASSERT_TRUE(manager->GetUndoBuffer()->CanUndo());
    ASSERT_TRUE(manager->SetBankCategory(bank, 5));
    EXPECT_FALSE(manager->GetUndoBuffer()->CanUndo());
    manager->RefreshBanks();
    EXPECT_EQ(manager->GetBankAt(0)->GetCategory(), 5);
}
