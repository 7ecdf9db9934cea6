/*
 * Tests the preset manager: how its bank list follows the files in a folder, how banks are
 * ordered, named, removed and deleted, and which preset counts as playing. ManagerFixture gives
 * each test a manager over a fresh temporary folder; where files matter, a test writes them with
 * WriteBankFile and loads them with RefreshBanks. CountingSynth takes the instrument's place for
 * the playing preset. The tests hold raw pointers to banks and presets that the manager or its
 * undo history owns, so a pointer is good only until its object is dropped from both.
 */
#include "presets/banks/PresetManager.h"

#include "BankTestSupport.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        // The fixture's tests play nothing, so the manager gets no instrument.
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
        // The manager writes the file itself: a bank is added, saved and taken off the list again.
        // RemoveBank leaves the file in place, unlike DeleteBank, but it also leaves the removed
        // bank in the undo history.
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
    // A damaged bank file and a file of another kind lie beside the three good ones. Neither may
    // become a bank or keep the others from loading.
    std::ofstream(folder / "Broken.bnk") << "not a bank";
    std::ofstream(folder / "notes.txt") << "not a bank either";
    // Drops the banks that WriteBankFile left in the history, so the three found next come from
    // their files.
    manager->GetUndoBuffer()->Reset();
    manager->RefreshBanks();
    ASSERT_EQ(manager->GetBankCount(), 3);
    EXPECT_EQ(manager->GetBankAt(1)->GetSlot(0)->GetName(), manager->GetBankAt(1)->GetName());
    // The second pass must recognise the banks already listed instead of adding them again.
    manager->RefreshBanks();
    EXPECT_EQ(manager->GetBankCount(), 3);
}

TEST_F(ManagerFixture, RefreshResetsTheHistoryThatPointedIntoTheBanks) {
    WriteBankFile(u"Alpha");
    manager->RefreshBanks();
    Bank* bank = manager->GetBankAt(0);
    // The two edits make the bank differ from its file in both directions: slot 5 has a preset
    // that the file lacks, and slot 0 lacks one that the file has.
    ASSERT_TRUE(bank->OverwriteSound(5, MakePreset(u"New")));
    ASSERT_TRUE(bank->EmptySound(0));
    ASSERT_TRUE(manager->GetUndoBuffer()->CanUndo());
    manager->RefreshBanks(); // the file still holds slot 0 and no slot 5
    // An old command would act on slots whose presets the refresh has replaced, so there must be
    // nothing left to undo.
    EXPECT_FALSE(manager->GetUndoBuffer()->CanUndo());
    EXPECT_FALSE(manager->GetUndoBuffer()->Undo());
    EXPECT_EQ(bank->GetSlot(0)->GetName(), u"Alpha");
    EXPECT_EQ(bank->GetSlot(5), nullptr);
}

TEST_F(ManagerFixture, CurrentBankPastTheEndBecomesTheLast) {
    for (int i = 0; i < 6; ++i)
        (void)manager->NewBank();
    ASSERT_TRUE(manager->SelectBankAt(5, false));
    // Removal runs from the end down, so each index still names the bank that is meant. Three
    // banks remain, and the selection that stood at 5 comes to rest at 2.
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
    // A position past the end means the last place, so 99 puts C at index 2. This is a second step
    // of its own, which is why one Undo gives C A B and not the first order.
    ASSERT_TRUE(manager->ChangeBankOrder(manager->GetBankAt(0), 99));
    EXPECT_EQ(BankNames(), "A B C");
    ASSERT_TRUE(manager->GetUndoBuffer()->Undo());
    EXPECT_EQ(BankNames(), "C A B");

    Bank* b = manager->GetBankAt(2);
    ASSERT_TRUE(manager->RemoveBank(b));
    EXPECT_EQ(BankNames(), "C A");
    ASSERT_TRUE(manager->GetUndoBuffer()->Undo());
    EXPECT_EQ(BankNames(), "C A B");
    // The command keeps the removed bank alive, so Undo puts the same object back at its old place
    // and the pointer is still good.
    EXPECT_EQ(manager->GetBankAt(2), b);
    EXPECT_TRUE(b->IsModified());
    // After Redo the history owns the bank again, and the Reset destroys it; the pointer must not
    // be used from then on.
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
    // Undo restores the list but not the disk. The preset is there because the history kept the
    // bank in memory, not because a file was read.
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
    // The number goes straight behind the name, without brackets, and is one past the highest in
    // use for that name: Rock and Rock2 give Rock3. It is read as a whole number, so Jazz9 is
    // followed by Jazz10.
    EXPECT_EQ(overflow->GetName(), u"Rock3");
    manager->NameOverflowBank(*overflow, *manager->GetBankAt(2));
    EXPECT_EQ(overflow->GetName(), u"Jazz10");
}

TEST(PresetManagerNames, NumberedAndValidFileNames) {
    // The 3 takes the place of the bracketed 2, while the 1 two lines down is added behind it. A
    // number of 0 adds nothing.
    EXPECT_EQ(PresetManager::NumberName(u"Bank(2)", 3), u"Bank(3)");
    EXPECT_EQ(PresetManager::NumberName(u"Bank", 1), u"Bank(1)");
    EXPECT_EQ(PresetManager::NumberName(u"Bank(2)", 1), u"Bank(2)(1)");
    EXPECT_EQ(PresetManager::NumberName(u"Bank", 0), u"Bank");
    EXPECT_EQ(PresetManager::MakeValidFileName(u"a/b:c"), u"a b c");
    EXPECT_EQ(PresetManager::MakeValidFileName(std::u16string(30, u'?')), std::u16string(24, u' ') + u"??????");
    // Reading stops at the first character that is not a digit, and a text without a leading digit
    // gives 0.
    EXPECT_EQ(PresetManager::ParseNumber(u"12b"), 12);
    EXPECT_EQ(PresetManager::ParseNumber(u"x"), 0);
}

TEST_F(ManagerFixture, ABanksNewNameIsCleanedAndNumberedPastItsNamesakes) {
    for (const char16_t* name : {u"Clean", u"Clean(3)", u"New Bank", u"Lead"})
        ASSERT_TRUE(manager->NewBank()->SetName(name));
    // This is the bank called Lead. Its own name does not count as taken, so Lead stays Lead.
    // Clean becomes Clean(4), past the highest number and not the free 1. An empty name falls back
    // to New Bank, which is taken and so gets a number.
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
    // The order matters: if Alpha.bnk went before Beta.bnk was written, a failed write, such as
    // the one for Gamma below, would leave the bank without a file.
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
    // Renaming a bank leaves its presets alone, so the preset still has the name it was written
    // with.
    EXPECT_EQ(GP::WStringToUtf8(manager->GetBankAt(0)->GetSlot(0)->GetName()), "Alpha");
}

TEST_F(ManagerFixture, ABanksCategoryIsSavedAtOnceAndClearsTheHistory) {
    WriteBankFile(u"Alpha");
    manager->RefreshBanks();
    Bank* bank = manager->GetBankAt(0);
    // Protecting the bank leaves a step in the history for SetBankCategory to clear. It also shows
    // that the category can be changed while the bank is protected.
    ASSERT_TRUE(bank->Protect());
    ASSERT_TRUE(manager->GetUndoBuffer()->CanUndo());
    ASSERT_TRUE(manager->SetBankCategory(bank, 5));
    EXPECT_FALSE(manager->GetUndoBuffer()->CanUndo());
    // The refresh takes the bank's content from its file, so the 5 has to have been written by
    // now.
    manager->RefreshBanks();
    EXPECT_EQ(manager->GetBankAt(0)->GetCategory(), 5);
}

namespace {

// An instrument that only counts: a load replaces the sound, and the banks' news of the playing preset is kept.
struct CountingSynth final : PM::MGR::Synth {
    // The names passed to OnPlayingPresetChanged, in order, so a test can see which renames got
    // through.
    std::vector<std::string> told;
    bool ReadState(GP::Stream&) override { return false; }
    bool WriteState(GP::Stream&, PM::MGR::Preset&) override { return false; }
    // LoadPreset and LoadElsewhere raise the same count, but only this one is handed a bank's
    // preset. A rise that no bank caused is what makes the playing preset out of date.
    PM::MGR::Preset* LoadPreset(PM::MGR::Preset& preset) override {
        CountSoundReplaced();
        return &preset;
    }
    // Another page's load.
    void LoadElsewhere() { CountSoundReplaced(); }
    void OnPlayingPresetChanged(const PM::MGR::Preset& preset) override {
        told.push_back(GP::WStringToUtf8(preset.GetName()));
    }
    // The name for a sound that belongs to no bank; the test finds it again in the manager's edit
    // copy.
    void DescribeCurrentSound(PM::MGR::Preset& preset) const override { preset.SetName(u"Library Sound"); }
    bool AcceptsBankProduct(const std::u16string&, int) const override { return true; }
    std::u16string GetProductText() const override { return u"Tolvar"; }
    int GetProductVersion() const override { return 1; }
};

// The playing preset is the one a bank loaded last while no other load replaced the sound and it is still in its
// bank; its renames reach the instrument, and a load elsewhere takes its slot out of the selection. A preset freed by
// the history is never looked at again.
TEST(PlayingPreset, FollowsTheBanksLoadsUntilAnotherLoadReplacesTheSound) {
    // Declared before the manager, which is given its address: locals are destroyed in reverse
    // order, so the instrument outlives it.
    CountingSynth synth;
    PresetManager manager(&synth);
    Bank* bank = manager.NewBank();
    bank->slots[0] = MakePreset(u"Glass");
    bank->slots[1] = MakePreset(u"Spank");
    // With true the preset is also loaded into the instrument; with false only the selection
    // moves, and the sound stays as it was.
    ASSERT_TRUE(bank->SelectSound(0, true));
    const PM::MGR::Preset* glass = bank->GetSlot(0);
    EXPECT_EQ(manager.GetPlayingPreset(), glass);
    EXPECT_FALSE(manager.FollowInstrument());

    ASSERT_TRUE(bank->RenameSound(u"Glass Two"));
    ASSERT_TRUE(bank->SelectSound(1, false));
    ASSERT_TRUE(bank->RenameSound(u"Spank Two"));
    // Spank was selected but not loaded, so its rename is not passed on, and the current sound
    // keeps the name of Glass.
    EXPECT_EQ(synth.told, std::vector<std::string>{"Glass Two"});
    EXPECT_EQ(GP::WStringToUtf8(manager.GetCurrentSoundName()), "Glass Two");

    // Emptied, it plays on but is no bank's; undone, it is again. Freed with the history, it is gone for good.
    ASSERT_TRUE(bank->EmptySound(0));
    EXPECT_EQ(manager.GetPlayingPreset(), nullptr);
    ASSERT_TRUE(manager.GetUndoBuffer()->Undo());
    EXPECT_EQ(manager.GetPlayingPreset(), glass);
    ASSERT_TRUE(bank->SelectSound(0, false));
    ASSERT_TRUE(bank->EmptySound(0));
    // Destroys the emptied preset, so glass points to freed memory from here on. The manager has
    // to answer null without following its own pointer.
    manager.GetUndoBuffer()->Reset();
    EXPECT_EQ(manager.GetPlayingPreset(), nullptr);

    // Another page's load: the selection of the slot that played goes, the edit buffer names what plays now.
    bank->slots[2] = MakePreset(u"Chime");
    // Loads Chime so that a bank's preset is playing again when the other load comes.
    ASSERT_TRUE(bank->SelectSound(2, true));
    synth.LoadElsewhere();
    // The playing preset is gone as soon as the count moves, even before FollowInstrument is
    // called.
    EXPECT_EQ(manager.GetPlayingPreset(), nullptr);
    // The first call after the load reports the change, clears the selection and fills the edit
    // copy. The call at the end returns false, as no further load has come.
    EXPECT_TRUE(manager.FollowInstrument());
    EXPECT_EQ(bank->GetSelectedIndex(), -1);
    ASSERT_NE(manager.GetCurrentPresetCopy(), nullptr);
    EXPECT_EQ(GP::WStringToUtf8(manager.GetCurrentPresetCopy()->GetName()), "Library Sound");
    EXPECT_FALSE(manager.IsSoundShown());
    EXPECT_FALSE(manager.FollowInstrument());
}

// The words of each attribute over every bank: sorted, each once, none empty.
TEST_F(ManagerFixture, AttributeWordsAreCollectedFromEveryBankSortedAndOnce) {
    Bank* first = manager->NewBank();
    Bank* second = manager->NewBank();
    // Rock is in both banks and must come out once, and the empty word not at all. Jazz sits
    // behind empty slots, which the search has to step over.
    const struct {
        Bank* bank;
        int slot;
        const char16_t* style;
    } presets[] = {{first, 0, u"Rock"}, {first, 3, u"Jazz"}, {second, 0, u"Rock"}, {second, 1, u""}};
    for (const auto& p : presets) {
        p.bank->slots[static_cast<std::size_t>(p.slot)] = MakePreset(u"preset");
        p.bank->slots[static_cast<std::size_t>(p.slot)]->SetAttribute(0, p.style);
    }
    // Sets only attribute 1, so Bass must not turn up among the words of attribute 0. Attribute 2
    // is set nowhere and gives an empty list.
    first->slots[5] = MakePreset(u"bass");
    first->slots[5]->SetAttribute(1, u"Bass");
    EXPECT_EQ(manager->CollectAttributeWords(0), (std::vector<std::u16string>{u"Jazz", u"Rock"}));
    EXPECT_EQ(manager->CollectAttributeWords(1), std::vector<std::u16string>{u"Bass"});
    EXPECT_TRUE(manager->CollectAttributeWords(2).empty());
}

} // namespace
