// The browser manager's own parts: preset addresses, the previous version's banks and their index, item access and
// the action log.

#include "tests/presets/browser/BrowserTestSupport.h"

#include "presets/browser/TV4BrowserLog.h"
#include "tests/presets/banks/BankTestSupport.h"

#include <fstream>

namespace {

using namespace BrowserTest;
using namespace MV::PM::MGR;
namespace DB = MV::DB;
namespace GP = MV::GP;
namespace PRS = MV::PM::PRS;

TEST(BrowserAddressTest, AddressesAndNames) {
    EXPECT_EQ(MakeTV4RackPresetUrl(u"Clean"), u"TV4://RackPreset/Clean");
    // A TAB parts the path from the name, and the slot number follows the name directly: "Clean"
    // in slot 12 ends in "Clean12".
    EXPECT_EQ(MakeTV3RackPresetUrl(u"/b/x.bnk", u"Clean", 12), u"TV3://RackPreset//b/x.bnk\tClean12");
    EXPECT_EQ(MakeTV3ComponentPresetUrl(u"Delay", u"Slap"), u"TV3://ComponentPreset/Delay\tSlap");
    // Without a TAB the whole rest of the address is the path.
    EXPECT_EQ(GetTV3RackPresetBankPath(u"TV3://RackPreset//b/x.bnk"), u"/b/x.bnk");
    // The preset name's own TAB is the last one: the path stops there.
    EXPECT_EQ(GetTV3RackPresetBankPath(u"TV3://RackPreset//b/x.bnk\tA\tB3"), u"/b/x.bnk\tA");
    EXPECT_EQ(BankCategoryName(1), u"Guitar Amps");
    EXPECT_EQ(BankCategoryName(11), u"Emberlon");
    // Numbers on either side of 1 to 11 fall back to "Other" instead of failing.
    EXPECT_EQ(BankCategoryName(0), u"Other");
    EXPECT_EQ(BankCategoryName(12), u"Other");
}

// Separators and dots are replaced one for one by underscores, so ".." cannot remain a folder
// step. An empty name, control characters and a name of 300 characters are refused rather than
// repaired.
TEST(BrowserAddressTest, PresetFileNamesAreOneSafeFileName) {
    const struct {
        std::u16string name;
        bool ok;
        std::u16string file;
    } cases[] = {
        {u"a/b.c", true, u"a_b_c"},
        {u"..", true, u"__"},
        {u"Lead\\1", true, u"Lead_1"},
        {u"", false, u""},
        {u"bad\nname", false, u""},
        {u"tab\there", false, u""},
        {std::u16string(300, u'x'), false, u""},
    };
    for (const auto& c : cases) {
        std::u16string out;
        // Narrowing the name character by character serves the failure message alone; the names
        // here are plain ASCII.
        EXPECT_EQ(MakePresetFileName(c.name, out), c.ok) << std::string(c.name.begin(), c.name.end());
        // The output is compared on success alone, so callers should not rely on its content after
        // a refusal.
        if (c.ok) {
            EXPECT_EQ(out, c.file);
        }
    }
}

// Adds to the library fixture a way to put banks of the previous version on disk, which the
// manager then reads by path.
class BrowserManagerTest : public LibraryFixture {
protected:
    // A bank file of the previous version with the given slot names (empty: an empty slot).
    void WriteBank(const std::string& path, const std::vector<std::u16string>& names) {
        PRS::PresetCollection record;
        for (const std::u16string& name : names) {
            if (name.empty()) {
                // The null entry keeps the place of the empty slot; skipping it would shift the
                // slot numbers of the presets behind it, and those are part of their addresses.
                record.slots.push_back(nullptr);
                continue;
            }
            auto preset = std::make_unique<Preset>();
            preset->SetName(name);
            record.slots.push_back(std::move(preset));
        }
        const std::string bytes = BankTest::Bytes([&](GP::Stream& s) { ASSERT_TRUE(record.WriteBank(s)); });
        // Truncates, so that writing the same path again replaces the bank completely. The
        // temporary stream is closed at the end of the statement, before the manager reads the
        // file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(BrowserManagerTest, BankPresetsAreIndexedByCleanedNameAndSlot) {
    const std::string bank = Root() + "old.bnk";
    // Slot 1 is empty, slot 2 has blanks and a control character, and slots 4 and 5 share a name.
    // The name of slot 3 is split into two literals because B is a hex digit and would otherwise
    // be read as part of the \x1F escape.
    WriteBank(bank, {u"First", u"", u"   \x01",
                     u"A\x1F"
                     u"B   ",
                     u"Dup", u"Dup"});
    manager->IndexBankPresets(U16(bank));
    const std::u16string prefix = u"TV3://RackPreset/" + U16(bank) + u"\t";
    EXPECT_NE(manager->CopyIndexedPreset(prefix + u"First0"), nullptr);
    // In the key the control character becomes a blank and the trailing blanks go: A, \x1F, B and
    // three blanks in slot 3 are found as "A B3".
    EXPECT_NE(manager->CopyIndexedPreset(prefix + u"A B3"), nullptr);
    EXPECT_EQ(manager->CopyIndexedPreset(prefix + u"2"), nullptr); // blanks and controls only: not indexed
    // Equal names stay apart because the slot number ends the key.
    EXPECT_NE(manager->CopyIndexedPreset(prefix + u"Dup4"), nullptr);
    EXPECT_NE(manager->CopyIndexedPreset(prefix + u"Dup5"), nullptr);
    const auto cleaned = manager->CopyIndexedPreset(prefix + u"A B3");
    ASSERT_NE(cleaned, nullptr);
    // Cleaning applies to the key; the preset handed out keeps its name unchanged.
    EXPECT_EQ(cleaned->GetName(), std::u16string(u"A\x1F") + u"B   ");
}

TEST_F(BrowserManagerTest, BankCacheKeepsNoFailureAndReloadReindexes) {
    const std::string bank = Root() + "late.bnk";
    {
        // The inner scope closes the stream, so the bytes are on disk before the manager opens the
        // file.
        std::ofstream broken(bank, std::ios::binary);
        broken << "not a bank";
    }
    EXPECT_EQ(manager->GetBankFile(U16(bank), false), nullptr);
    // The failure was not cached: the bank is read once it is whole.
    WriteBank(bank, {u"One"});
    PRS::PresetCollection* first = manager->GetBankFile(U16(bank), false);
    ASSERT_NE(first, nullptr);
    // The same pointer shows that the second call was answered from the cache and not by reading
    // the file again.
    EXPECT_EQ(manager->GetBankFile(U16(bank), false), first);
    manager->IndexBankPresets(U16(bank));
    const std::u16string one = MakeTV3RackPresetUrl(U16(bank), u"One", 0);
    ASSERT_NE(manager->CopyIndexedPreset(one), nullptr);

    // A reload replaces the presets: the index must not keep the old ones.
    WriteBank(bank, {u"Two"});
    ASSERT_NE(manager->GetBankFile(U16(bank), true), nullptr);
    // The file now holds "Two" in slot 0, so an entry for "One" in that slot would hand out a
    // preset the bank no longer has.
    EXPECT_EQ(manager->CopyIndexedPreset(one), nullptr);
    manager->IndexBankPresets(U16(bank));
    EXPECT_NE(manager->CopyIndexedPreset(MakeTV3RackPresetUrl(U16(bank), u"Two", 0)), nullptr);

    // A reload that fails keeps what was read.
    {
        // Truncating leaves nothing of the good bank on disk, so what the next calls return can
        // come from memory alone.
        std::ofstream broken(bank, std::ios::binary | std::ios::trunc);
        broken << "damaged";
    }
    EXPECT_NE(manager->GetBankFile(U16(bank), true), nullptr);
    EXPECT_NE(manager->CopyIndexedPreset(MakeTV3RackPresetUrl(U16(bank), u"Two", 0)), nullptr);
}

TEST_F(BrowserManagerTest, ItemsAreFoundByAddressInAnyCase) {
    const DB::Item item = manager->GetOrCreateItem(u"TV4://RackPreset/Clean");
    ASSERT_TRUE(item.IsValid());
    EXPECT_EQ(manager->GetOrCreateItem(u"TV4://RackPreset/Clean"), item);
    EXPECT_EQ(manager->GetOrCreateItem(u"tv4://rackpreset/CLEAN"), item);
    // A lookup does not create the item; a miss gives the default, invalid one.
    EXPECT_EQ(manager->FindItemByUrl(u"TV4://RackPreset/Other"), DB::Item());

    int signals = 0;
    const auto connection = manager->itemsChanged.Connect([&] { ++signals; });
    // The item is found through a different spelling of its address, and its removal is signalled
    // once.
    manager->RemoveItem(manager->FindItemByUrl(u"TV4://rackpreset/clean"), true, true);
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(manager->FindItemByUrl(u"TV4://RackPreset/Clean"), DB::Item());
}

TEST_F(BrowserManagerTest, ValuesOfAnotherKindReadAsAbsent) {
    const DB::Item item = manager->GetOrCreateItem(u"TV4://RackPreset/Lead");
    int signals = 0;
    const auto connection = manager->itemsChanged.Connect([&] { ++signals; });
    // No rating at all reads as -1, whereas a rating stored as text reads as 0 further down.
    EXPECT_EQ(manager->GetPresetRating(item), -1);
    manager->SetPresetRating(item, 4, true);
    EXPECT_EQ(manager->GetPresetRating(item), 4);
    manager->SetItemAttribute(item, DB::AttributeRef(ItemKey::Rating), DB::AttributeValue(u"high"), false, false);
    EXPECT_EQ(manager->GetPresetRating(item), 0);
    manager->SetPresetRating(DB::Item(), 3, true); // writes nothing, still tells
    // One signal comes from the rating 4 and one from the write to the invalid item; the attribute
    // write between them, with both flags false, adds none.
    EXPECT_EQ(signals, 2);

    manager->SetItemStringList(item, DB::AttributeRef(ItemKey::Components), {u"b", u"a"}, false, false);
    std::vector<std::u16string> list;
    ASSERT_TRUE(manager->GetItemStringList(item, DB::AttributeRef(ItemKey::Components), list));
    // The list comes back sorted although it was written as b, a, so its order carries no meaning.
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a", u"b"}));
    std::u16string text = u"kept";
    // Asking for text where a list is stored fails and leaves the caller's string as it was.
    EXPECT_FALSE(manager->GetItemString(item, DB::AttributeRef(ItemKey::Components), text));
    EXPECT_EQ(text, u"kept");
}

TEST_F(BrowserManagerTest, ItemKindsAndContentCopies) {
    const DB::Item rack = manager->GetOrCreateItem(u"TV4://RackPreset/A");
    const DB::Item old = manager->GetOrCreateItem(u"TV3://RackPreset/");
    const DB::Item component = manager->GetOrCreateItem(u"TV3://ComponentPreset/Delay\tSlap");
    rack.SetValue(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(u"RP://"));
    component.SetValue(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(u"CP://"));
    EXPECT_EQ(manager->GetItemTypeKind(rack), ItemTypeKind::RackPreset);
    EXPECT_EQ(manager->GetItemTypeKind(component), ItemTypeKind::ComponentPreset);
    // This item has an address but no stored type. The kind is taken from the type and is Other,
    // while the check for an old rack preset still recognises the item by its address.
    EXPECT_EQ(manager->GetItemTypeKind(old), ItemTypeKind::Other);
    EXPECT_TRUE(manager->IsTV3RackPreset(old));
    EXPECT_FALSE(manager->IsTV3RackPreset(rack));
    EXPECT_TRUE(manager->IsComponentPresetItem(component));
    EXPECT_TRUE(manager->IsTV4RackPreset(rack));

    rack.SetValue(DB::AttributeRef(ItemKey::Name), DB::AttributeValue(u"A"));
    rack.AddTag(u"RP://Amps");
    const DB::Item copy = manager->GetOrCreateItem(u"TV4://RackPreset/B");
    copy.SetValue(DB::AttributeRef(ItemKey::Name), DB::AttributeValue(u"B"));
    copy.AddTag(u"RP://FX");
    // The name is replaced and the tags are merged, so the target ends up with both Amps and FX.
    // Its address must stay its own, or two items would answer to one address.
    manager->CopyItemContent(rack, copy, true);
    EXPECT_EQ(Name(copy), u"A");
    std::u16string url;
    ASSERT_TRUE(manager->GetItemString(copy, ItemKey::Url, url));
    EXPECT_EQ(url, u"TV4://RackPreset/B");
    EXPECT_TRUE(copy.HasTag(u"RP://Amps"));
    EXPECT_TRUE(copy.HasTag(u"RP://FX"));
}

// Counting descends through groups but stops at an entry of the kind asked for, so a removal with
// details below it is one removal.
TEST(BrowserLogTest, CountsEntriesOfAKindWithoutDescendingIntoThem) {
    TV4BrowserLog log;
    EXPECT_EQ(log.Count(BrowserLogKind::PresetRemoved), 0);
    TV4BrowserLogAction* group = log.NewAction();
    for (int i = 0; i < 3; ++i)
        group->NewAction()->Set(BrowserLogKind::PresetRemoved, u"Remove Preset: x");
    TV4BrowserLogAction* nested = group->NewAction();
    nested->Set(BrowserLogKind::PresetRemoved, u"Remove Preset: y");
    nested->NewAction()->Set(BrowserLogKind::PresetRemoved, u"Remove Preset: z");
    // Three entries for x and the one for y make 4; z lies below y, which already counted.
    EXPECT_EQ(log.Count(BrowserLogKind::PresetRemoved), 4);
    EXPECT_EQ(log.Count(BrowserLogKind::PresetAdded), 0);
    // The action made directly by the log was given no kind, so it still has the initial one,
    // Group.
    EXPECT_EQ(log.Count(BrowserLogKind::Group), 1);
}

// The check against the disk concerns presets that are sound files of their own. Component presets
// and presets inside old banks have no such file, and testing them the same way would delete them.
TEST_F(BrowserManagerTest, MissingFilesLoseTheirItemsButOldAndComponentPresetsStay) {
    const DB::Item kept = AddSound("Kept");
    const DB::Item gone = AddSound("Gone");
    // Deleted without telling the manager, so the item is left behind until the check runs.
    std::filesystem::remove(SoundPath("Gone"));
    const DB::Item component = manager->GetOrCreateItem(u"TV3://ComponentPreset/Delay\tSlap");
    component.SetValue(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(u"CP://"));
    const DB::Item old = manager->GetOrCreateItem(u"TV3://RackPreset//gone.bnk\tX0");
    old.SetValue(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(u"RP://"));

    TV4BrowserLog log;
    EXPECT_TRUE(manager->RemoveMissingPresets(log));
    // One entry, for Gone; the three items that stay leave no trace in the log.
    EXPECT_EQ(log.Count(BrowserLogKind::PresetRemoved), 1);
    EXPECT_TRUE(manager->FindItemByUrl(u"TV4://RackPreset/Kept").IsValid());
    EXPECT_FALSE(manager->FindItemByUrl(u"TV4://RackPreset/Gone").IsValid());
    EXPECT_TRUE(manager->FindItemByUrl(u"TV3://ComponentPreset/Delay\tSlap").IsValid());
    EXPECT_TRUE(manager->FindItemByUrl(u"TV3://RackPreset//gone.bnk\tX0").IsValid());
    (void)kept;
    (void)gone;
}

} // namespace
