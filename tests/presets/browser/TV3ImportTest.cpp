// The previous version's banks brought into the library: a folder of bank files in, tagged items out, the presets
// staying in their banks and found again by address.

#include "tests/presets/browser/UpkeepFixture.h"

#include <fstream>

namespace {

using UpkeepTest::Slot;
using UpkeepTest::U16;
using UpkeepTest::UpkeepFixture;
using namespace MV::PM::MGR;

// The predicate says whether a candidate is free, and a free name comes back unchanged. A taken
// name has its trailing number counted up: in "Lead 7" the part read as the number is " 7", so the
// result is "Lead" followed by 8. In "Take -1" the sign belongs to the number, which gives 0.
// Twenty nines are more than 64 bits hold, so that name counts as having no number and gets a 1
// appended.
TEST(UniquePresetName, CountsTheTrailingNumberUpOrAppendsOne) {
    struct Case {
        std::u16string name;
        std::vector<std::u16string> taken;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"Clean", {}, u"Clean"},
        {u"Clean", {u"Clean"}, u"Clean1"},
        {u"Clean", {u"Clean", u"Clean1"}, u"Clean2"},
        {u"Lead 7", {u"Lead 7"}, u"Lead8"}, // the blank belongs to the number
        {u"19", {u"19"}, u"20"},
        {u"Take -1", {u"Take -1"}, u"Take0"},
        {u"Mix 2 ", {u"Mix 2 "}, u"Mix3"}, // blanks after the digits are read with them
        {u"99999999999999999999", {u"99999999999999999999"}, u"999999999999999999991"},
    };
    for (const Case& c : cases) {
        // With Clean and Clean1 both taken this refuses both, and Clean2 is let through.
        const std::u16string got = MakeUniquePresetName(c.name, [&](const std::u16string& candidate) {
            return std::find(c.taken.begin(), c.taken.end(), candidate) == c.taken.end();
        });
        // The names are plain ASCII, so narrowing them character by character keeps the failure
        // message readable.
        EXPECT_EQ(got, c.expected) << std::string(c.name.begin(), c.name.end());
    }
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, the A would become part of the escape. The control character inside the name turns
    // into a blank, while the blank, tab and control character at the end are dropped.
    EXPECT_EQ(CleanTV3PresetName(u"Solo\x1F"
                                 u"A \t\x01"),
              u"Solo A");
    // An empty result is how a name made of blanks shows itself; the import below makes no item
    // for such a slot.
    EXPECT_EQ(CleanTV3PresetName(u"   "), u"");
}

class TV3ImportTest : public UpkeepFixture {
protected:
    std::string OldFolder() const { return Root() + "/old"; }
    // Imported banks are copied to the content folder under the test's own documents folder, and
    // addresses are built from this copy, not from the file in the old folder.
    std::string CopyOf(const std::string& bank) const { return ContentFolder("TV3Import/") + bank; }
    // The result tells whether the run brought in a bank: one good bank among damaged ones gives
    // true, a folder whose banks are already known gives false.
    bool ImportOld(bool addItems, std::vector<std::u16string>* messages = nullptr) {
        return manager->ImportTV3BankFolder(MV::GP::FilePath(U16(OldFolder() + "/")), addItems, true,
                                            [&](const std::u16string& text) {
                                                if (messages) messages->push_back(text);
                                            });
    }
    // The name here is the cleaned one from the bank, not the item's own. The item called Clean1
    // is therefore found under Clean, slot 0 of its bank.
    MV::DB::Item ItemOf(const std::string& bank, const std::u16string& name, int slot) const {
        return manager->FindItemByUrl(MakeTV3RackPresetUrl(U16(CopyOf(bank)), name, slot));
    }
};

TEST_F(TV3ImportTest, AFolderOfBanksBecomesTaggedItemsWithUniqueNames) {
    // Empty slots keep their place, so the last preset is addressed as slot 4 although just three
    // presets of this bank become items. The bank's category selects the middle tag: 1 gives
    // Guitar Amps here, 7 gives Live in the bank below.
    WriteBank(OldFolder() + "/Crunch.bnk", 1,
              {{u"Clean", u"Ana", u"warm"},
               {},
               {u"Lead 7"},
               {u"   "},
               {u"Solo\x1F"
                u"A  "}});
    WriteBank(OldFolder() + "/Live Set.bnk", 7, {{u"Clean", u"Bo", u"bright"}, {u"Lead 7"}});
    int tagSignals = 0;
    int lastLevel = -1;
    const auto connection = manager->tagLevelChanged.Connect([&](int level) {
        ++tagSignals;
        lastLevel = level;
    });
    std::vector<std::u16string> messages;
    ASSERT_TRUE(ImportOld(true, &messages));
    // Two banks add several tags on three levels, yet listeners hear of it once, with level 0,
    // after which they can refresh everything in one go.
    EXPECT_EQ(tagSignals, 1);
    EXPECT_EQ(lastLevel, 0);
    EXPECT_TRUE(std::filesystem::exists(CopyOf("Crunch.bnk")));
    EXPECT_TRUE(std::find(messages.begin(), messages.end(), u"Importing ... Crunch.bnk") != messages.end());

    // Crunch is read first (name order); the live set's presets take the next free names, their addresses their own.
    const MV::DB::Item clean = ItemOf("Crunch.bnk", u"Clean", 0);
    const MV::DB::Item clean1 = ItemOf("Live Set.bnk", u"Clean", 0);
    const MV::DB::Item solo = ItemOf("Crunch.bnk", u"Solo A", 4);
    ASSERT_TRUE(clean.IsValid());
    ASSERT_TRUE(clean1.IsValid());
    ASSERT_TRUE(solo.IsValid());
    EXPECT_EQ(NameOf(clean), u"Clean");
    EXPECT_EQ(NameOf(clean1), u"Clean1");
    // Names are unique across banks, not just within one: Crunch already holds Lead 7, so this one
    // counts up to Lead8.
    EXPECT_EQ(NameOf(ItemOf("Live Set.bnk", u"Lead 7", 1)), u"Lead8");
    EXPECT_EQ(NameOf(solo), u"Solo A");
    std::u16string author, comment, type;
    EXPECT_TRUE(manager->GetItemString(clean1, ItemKey::Author, author));
    EXPECT_TRUE(manager->GetItemString(clean1, ItemKey::Comment, comment));
    EXPECT_TRUE(manager->GetItemString(clean1, ItemKey::ItemType, type));
    EXPECT_EQ(author, u"Bo");
    EXPECT_EQ(comment, u"bright");
    EXPECT_EQ(type, u"RP://");
    // The blank slot and the empty one make nothing.
    EXPECT_EQ(NamesTagged(u"RP://TV3\tGuitar Amps\tCrunch"),
              (std::vector<std::u16string>{u"Clean", u"Lead 7", u"Solo A"}));
    EXPECT_EQ(NamesTagged(u"RP://TV3\tLive\tLive Set"), (std::vector<std::u16string>{u"Clean1", u"Lead8"}));
    // An item carries the parents of its tag as tags of their own, so a query for any level finds
    // it.
    EXPECT_EQ(TagsOf(clean),
              (std::vector<std::u16string>{u"RP://TV3", u"RP://TV3\tGuitar Amps", u"RP://TV3\tGuitar Amps\tCrunch"}));
    // The hierarchy takes the names without the root; the final 0 picks the rack tags, as 1 picks
    // the component tags.
    EXPECT_TRUE(MV::DB::IsSecondLevelTag(u"TV3", u"Live", u"Live Set", 0));
    EXPECT_EQ(manager->GetOrderNumber(clean1, MV::DB::TagPath::Parse(u"RP://TV3\tLive\tLive Set"), nullptr), 0);

    // The item plays the preset kept in the bank: its state bytes, under the item's name.
    const auto preset = manager->CopyIndexedPreset(MakeTV3RackPresetUrl(U16(CopyOf("Live Set.bnk")), u"Clean", 0));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetName(), u"Clean1");
    // The fixture derives the state from the slot's name, so "Clean" under the name Clean1 shows
    // that the rename never reached the preset's data.
    EXPECT_EQ(preset->GetStateChunk().GetBytes(), "state of Clean");
    // The bank file keeps its own names.
    MV::PM::PRS::PresetCollection reread;
    // What is read back is the copy in the content folder, the file the addresses point to.
    MV::GP::FileStream file;
    ASSERT_TRUE(file.Open(MV::GP::FilePath(U16(CopyOf("Live Set.bnk"))), MV::GP::StorageMode::Read));
    ASSERT_TRUE(reread.ReadBank(file));
    EXPECT_EQ(reread.slots[0]->GetName(), u"Clean");
}

TEST_F(TV3ImportTest, ASecondImportAndAnotherInstanceAddNothing) {
    WriteBank(OldFolder() + "/Crunch.bnk", 1, {{u"Clean"}, {u"Drive"}});
    ASSERT_TRUE(ImportOld(true));
    const std::int32_t items = MV::DB::AttributeStore::Instance().ItemCount();
    std::vector<std::u16string> messages;
    EXPECT_FALSE(ImportOld(true, &messages)); // the bank is cached: skipped without a word
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(MV::DB::AttributeStore::Instance().ItemCount(), items);

    // The next instance finds the bank through its items and indexes it at once; importing again adds nothing.
    manager = std::make_unique<TV4BrowserManager>(U16(Root() + "/tv4db"), U16(Root()), U16(Root()),
                                                  U16(Root() + "/sounds/"), U16(Root() + "/cp/"));
    // The store stays open while the manager is replaced, so the items survive but the old
    // manager's index does not. No import runs between this call and the lookup below.
    manager->OnDatabaseSet();
    EXPECT_NE(manager->CopyIndexedPreset(MakeTV3RackPresetUrl(U16(CopyOf("Crunch.bnk")), u"Drive", 1)), nullptr);
    // Importing a known bank by its file name succeeds although nothing is added, unlike the
    // folder import, which returns false when it finds nothing new.
    EXPECT_TRUE(manager->ImportTV3BankFile(U16(CopyOf("Crunch.bnk")), true, true, false, nullptr));
    EXPECT_EQ(MV::DB::AttributeStore::Instance().ItemCount(), items);
    EXPECT_EQ(NamesTagged(u"RP://TV3\tGuitar Amps\tCrunch"), (std::vector<std::u16string>{u"Clean", u"Drive"}));
}

TEST_F(TV3ImportTest, WithoutItemsTheBanksAreOnlyIndexed) {
    WriteBank(OldFolder() + "/Crunch.bnk", 3, {{u"Clean"}});
    int tagSignals = 0;
    const auto connection = manager->tagLevelChanged.Connect([&](int) { ++tagSignals; });
    ASSERT_TRUE(ImportOld(false));
    EXPECT_EQ(tagSignals, 0);
    EXPECT_TRUE(NamesTagged(u"RP://TV3").empty());
    // The same address gives no item but does give a preset: the index and the item store are
    // filled separately.
    EXPECT_FALSE(manager->FindItemByUrl(MakeTV3RackPresetUrl(U16(CopyOf("Crunch.bnk")), u"Clean", 0)).IsValid());
    const std::u16string address = MakeTV3RackPresetUrl(U16(CopyOf("Crunch.bnk")), u"Clean", 0);
    EXPECT_NE(manager->CopyIndexedPreset(address), nullptr);
    // Indexed presets can be turned into items later, without going through the old folder again.
    manager->AddIndexedTV3RackPresets(true, nullptr);
    EXPECT_EQ(NamesTagged(u"RP://TV3\tArtist Sounds\tCrunch"), (std::vector<std::u16string>{u"Clean"}));
}

TEST_F(TV3ImportTest, DamagedAndForeignBanksAreSkippedAndChangeNothing) {
    WriteBank(OldFolder() + "/Good.bnk", 1, {{u"Clean"}, {u"Drive"}});
    WriteBank(Root() + "/whole.bnk", 1, {{u"Lost"}, {u"Lost too"}});
    const std::string whole = StoreTest::ReadBytes(Root() + "/whole.bnk");
    // Nine bytes are missing at the end, so the bank starts well and fails late. Neither "Lost"
    // nor "Lost too" may turn up, even if one was read before the cut. The temporary stream closes
    // the file at the end of the statement, before the import reads it.
    std::ofstream(OldFolder() + "/Cut.bnk", std::ios::binary) << whole.substr(0, whole.size() - 9);
    std::ofstream(OldFolder() + "/Text.bnk", std::ios::binary) << "not a bank at all";
    std::ofstream(OldFolder() + "/notes.txt", std::ios::binary) << "ignored";
    ASSERT_TRUE(ImportOld(true));
    EXPECT_EQ(NamesTagged(u"RP://TV3"), (std::vector<std::u16string>{u"Clean", u"Drive"}));
    // A single file reports its failure, where the folder import passes over it and still succeeds
    // through the good bank.
    EXPECT_FALSE(manager->ImportTV3BankFile(U16(OldFolder() + "/Cut.bnk"), true, true, false, nullptr));
    EXPECT_FALSE(manager->ImportTV3BankFile(U16(Root() + "/missing.bnk"), true, true, false, nullptr));
    EXPECT_EQ(NamesTagged(u"RP://TV3"), (std::vector<std::u16string>{u"Clean", u"Drive"}));
}

} // namespace
