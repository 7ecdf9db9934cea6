// The library's rack presets as sound files: adding and importing them, renames, the rack stored into one and one
// loaded into the instrument, the item and its file in step, also across a restart of the store.

#include "tests/presets/browser/BrowserTestSupport.h"

#include "presets/browser/PresetOrder.h"

#include <fstream>

namespace {

using namespace BrowserTest;
using namespace MV::PM::MGR;
namespace DB = MV::DB;
namespace GP = MV::GP;

// Adds views of the library for comparison: an item's tags and the file names in the sounds
// folder. Both are sorted, so that tests can compare complete lists.
class BrowserPresetFilesTest : public LibraryFixture {
protected:
    GP::FilePath File(const std::string& path) { return GP::FilePath(U16(path)); }
    static std::vector<std::u16string> Tags(DB::Item item) {
        const auto tags = item.GetTags();
        std::vector<std::u16string> out(tags.begin(), tags.end());
        // Sorted because the expected lists are written in sorted order and the comparison is
        // element by element.
        std::sort(out.begin(), out.end());
        return out;
    }
    [[nodiscard]] std::vector<std::string> SoundFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(SoundsFolder()))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BrowserPresetFilesTest, AddTakesTheFileWhoseInnerNameIsItsFileName) {
    // The file is called Clean but says Clean2 inside. Taking it would leave it open which of the
    // two names the item stands for, so no item is made.
    WriteSound(SoundPath("Clean"), "Clean2");
    EXPECT_FALSE(manager->AddPresetFile(File(SoundPath("Clean")), true, true, false, false, false).item.IsValid());

    WriteSound(SoundPath("Lead"), "Lead", {}, {"12", "40"});
    const auto first = manager->AddPresetFile(File(SoundPath("Lead")), true, true, false, false, false);
    ASSERT_TRUE(first.item.IsValid());
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(Name(first.item), u"Lead");
    std::u16string author;
    ASSERT_TRUE(manager->GetItemString(first.item, ItemKey::Author, author));
    EXPECT_EQ(author, u"Mara");
    std::vector<std::u16string> components;
    ASSERT_TRUE(manager->GetItemStringList(first.item, DB::AttributeRef(ItemKey::Components), components));
    // The component ids 12 and 40 written into the file appear in the item with a prefix and a
    // colon before the number.
    EXPECT_EQ(components, (std::vector<std::u16string>{u"Tolvar:12", u"Tolvar:40"}));

    // Adding an unchanged file again finds the item made before and reports no change, so the call
    // can be repeated without making duplicates.
    const auto again = manager->AddPresetFile(File(SoundPath("Lead")), true, true, false, false, false);
    EXPECT_EQ(again.item, first.item);
    EXPECT_FALSE(again.changed);
}

TEST_F(BrowserPresetFilesTest, SoundInfoAttributesBecomeTags) {
    const DB::Item item =
        AddSound("Tagged", {{u"Clean", u"RP://Amps\tClean\t+\tCP://Delay"}, {u"Bright", u""}, {u"Effect", u""}});
    EXPECT_EQ(Tags(item), (std::vector<std::u16string>{u"CP://Delay", u"RP://Amps", u"RP://Amps\tClean", u"RP://VARN2",
                                                       u"RP://VARN2\tBright"}));
    // The tags are written back into the file as the attributes they came from.
    manager->AssignTag(item, Path(u"FX", u"Clean"), true, false, true, -1);
    const auto sound = ReadSound(SoundPath("Tagged"));
    ASSERT_TRUE(sound->soundInfo.userSet.contains(u"Clean"));
    // The attribute is named after the last part of the path, so both paths ending in Clean share
    // one value, joined by the same separator that was read above.
    EXPECT_EQ(sound->soundInfo.userSet.at(u"Clean"), u"RP://Amps\tClean\t+\tRP://FX\tClean");
    // The new tag also needs its entry in the ordering the file carries.
    EXPECT_TRUE(sound->presetTree.ordering.contains(u"RP://FX\tClean"));
}

TEST_F(BrowserPresetFilesTest, ImportCopiesUnderAFreeNameAndTheNameInsideFollows) {
    const DB::Item existing = AddSound("Clean");
    (void)existing;
    // Lies outside the sounds folder, so the import has to copy it, and the name Clean is already
    // taken there.
    WriteSound(Root() + "in/Clean.vsd", "Clean");
    ASSERT_TRUE(manager->ImportPresetFile(File(Root() + "in/Clean.vsd"), true, false, nullptr));
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"Clean.vsd", "Clean1.vsd"}));
    // The name inside has to change with the copy, because adding refuses a file whose inner name
    // differs from its file name.
    EXPECT_EQ(ReadSound(SoundPath("Clean1"))->soundInfo.name, u"Clean1");
    const DB::Item imported = manager->FindItemByUrl(u"TV4://RackPreset/Clean1");
    ASSERT_TRUE(imported.IsValid());
    EXPECT_TRUE(imported.HasTag(u"RP://Import"));
    // The import copies and does not move: the source is left in place.
    EXPECT_TRUE(std::filesystem::exists(Root() + "in/Clean.vsd"));

    // A file of the sounds folder without an item is taken as it is.
    WriteSound(SoundPath("Loose"), "Loose");
    const DB::TagPath lead = Path(u"Lead");
    ASSERT_TRUE(manager->ImportPresetFile(File(SoundPath("Loose")), true, false, &lead));
    EXPECT_TRUE(manager->FindItemByUrl(u"TV4://RackPreset/Loose").HasTag(u"RP://Lead"));
    // No second copy is made of a file that is already where it belongs.
    EXPECT_FALSE(std::filesystem::exists(SoundPath("Loose1")));
    // Loose has an item by now, so importing it from its own place again is refused instead of
    // producing Loose1.
    EXPECT_FALSE(manager->ImportPresetFile(File(SoundPath("Loose")), true, false, nullptr));

    WriteSound(Root() + "in/Broken.vsd", "Broken");
    {
        std::ofstream cut(Root() + "in/Broken.vsd", std::ios::binary | std::ios::trunc);
        cut << "cut";
    }
    EXPECT_FALSE(manager->ImportPresetFile(File(Root() + "in/Broken.vsd"), true, false, nullptr));
    // A failed import must leave no partial copy behind, since the file would hold the name for
    // later presets.
    EXPECT_FALSE(std::filesystem::exists(SoundPath("Broken")));
    EXPECT_FALSE(manager->GetLastError().empty());
}

// Unlike the import of a single file, a folder import skips names the library already has instead
// of counting them up, so it can be run repeatedly.
TEST_F(BrowserPresetFilesTest, AFolderImportAddsOnlyWhatIsNew) {
    for (const char* name : {"One", "Two", "Three"})
        WriteSound(Root() + "factory/" + name + ".vsd", name, {{u"Clean", u"RP://Amps\tClean"}});
    // The name inside follows the file's; a file that is no sound is refused.
    WriteSound(Root() + "factory/Mismatch.vsd", "Other");
    std::ofstream(Root() + "factory/Broken.vsd", std::ios::binary) << "no sound";
    const DB::TagPath factory = Path(u"Factory");
    int rejected = 0;
    std::vector<std::u16string> progress;
    EXPECT_EQ(
        manager->ImportSoundFolder(
            File(Root() + "factory/"), &factory, [&](const std::u16string& n) { progress.push_back(n); }, &rejected),
        4);
    // Five files were offered: four were taken and Broken was refused. Progress is told for the
    // refused one too, hence five calls.
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(progress.size(), 5u);
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"Mismatch.vsd", "One.vsd", "Three.vsd", "Two.vsd"}));
    // Mismatch.vsd says Other inside, but the file name wins and the name inside the copy is
    // rewritten.
    EXPECT_FALSE(manager->FindItemByUrl(u"TV4://RackPreset/Other").IsValid());
    EXPECT_EQ(ReadSound(SoundPath("Mismatch"))->soundInfo.name, u"Mismatch");

    EXPECT_EQ(manager->ImportSoundFolder(File(Root() + "factory/"), &factory, {}, &rejected), 0);
    // The four files already in the library and the broken one. The count is set anew by the call;
    // added to the earlier 1 it would be 6.
    EXPECT_EQ(rejected, 5);
    EXPECT_EQ(SoundFiles().size(), 4u);

    Restart();
    // Looked up again after the restart, which shows that the item was stored and not merely held
    // in memory.
    const DB::Item one = manager->FindItemByUrl(u"TV4://RackPreset/One");
    ASSERT_TRUE(one.IsValid());
    EXPECT_TRUE(one.HasTag(u"RP://Factory"));
    std::vector<std::u16string> below;
    ASSERT_TRUE(DB::GetRootLevelTags(below, 0));
    EXPECT_NE(std::find(below.begin(), below.end(), u"Factory"), below.end());
}

TEST_F(BrowserPresetFilesTest, RenameMovesFileAndItemTogether) {
    const DB::Item item = AddSound("Crunch", {{u"Drive", u"RP://Amps\tDrive"}});
    // The wanted name goes through the same cleaning as other preset file names, so "a/b.c"
    // becomes a_b_c in the file name, inside the file and in the item.
    const DB::Item renamed = manager->RenamePreset(item, u"a/b.c", true);
    ASSERT_TRUE(renamed.IsValid()) << std::string(manager->GetLastError().begin(), manager->GetLastError().end());
    EXPECT_EQ(Name(renamed), u"a_b_c");
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"a_b_c.vsd"}));
    EXPECT_EQ(ReadSound(SoundPath("a_b_c"))->soundInfo.name, u"a_b_c");
    EXPECT_TRUE(renamed.HasTag(u"RP://Amps\tDrive"));
    // The number kept under the tag's path moves to the renamed item together with the tag.
    EXPECT_EQ(GetItemIntAttribute(renamed, u"RP://Amps\tDrive"), 0);
    EXPECT_FALSE(manager->FindItemByUrl(u"TV4://RackPreset/Crunch").IsValid());
    // Renaming to the present name does nothing and returns the invalid item, so callers cannot
    // read that result as the unchanged item.
    EXPECT_EQ(manager->RenamePreset(renamed, u"a_b_c", true), DB::Item());

    Restart();
    const DB::Item after = manager->FindItemByUrl(u"TV4://RackPreset/a_b_c");
    ASSERT_TRUE(after.IsValid());
    EXPECT_EQ(Name(after), u"a_b_c");
    EXPECT_FALSE(manager->FindItemByUrl(u"TV4://RackPreset/Crunch").IsValid());
}

TEST_F(BrowserPresetFilesTest, RenameRefusesClashesAndBadNamesAndLosesNothing) {
    const DB::Item lead = AddSound("Lead");
    const DB::Item solo = AddSound("Solo");
    // Taken before the attempts, to show later that the file whose name was wanted was not
    // overwritten.
    const std::string soloBytes = StoreTest::ReadBytes(SoundPath("Solo"));
    // A name in use, the same name in another case, a control character and an empty name. The
    // second clashes because addresses are compared without regard to case.
    for (const std::u16string name : {u"Solo", u"solo", u"bad\x01name", u""}) {
        EXPECT_EQ(manager->RenamePreset(lead, name, true), DB::Item()) << std::string(name.begin(), name.end());
        EXPECT_FALSE(manager->GetLastError().empty());
    }
    // A file without an item holds the name too.
    WriteSound(SoundPath("Stray"), "Stray");
    EXPECT_EQ(manager->RenamePreset(lead, u"Stray", true), DB::Item());
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"Lead.vsd", "Solo.vsd", "Stray.vsd"}));
    EXPECT_EQ(StoreTest::ReadBytes(SoundPath("Solo")), soloBytes);
    EXPECT_EQ(Name(lead), u"Lead");
    EXPECT_EQ(Name(solo), u"Solo");
    EXPECT_EQ(manager->FindItemByUrl(u"TV4://RackPreset/Solo"), solo);
}

TEST_F(BrowserPresetFilesTest, ACaseOnlyRenameKeepsTheItem) {
    const DB::Item item = AddSound("clean");
    const DB::Item renamed = manager->RenamePreset(item, u"Clean", true);
    // Both spellings give the same address, so the item found under the new name is the item
    // itself. The rename must not take that for a clash, nor remove it as the old one.
    ASSERT_EQ(renamed, item);
    EXPECT_EQ(Name(item), u"Clean");
    // The file on disk has to take the new case as well, not just the item's name.
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"Clean.vsd"}));
    EXPECT_EQ(ReadSound(SoundPath("Clean"))->soundInfo.name, u"Clean");
    Restart();
    EXPECT_EQ(Name(manager->FindItemByUrl(u"TV4://RackPreset/Clean")), u"Clean");
}

TEST_F(BrowserPresetFilesTest, LoadHandsTheFileToTheInstrumentAsOneStep) {
    // The component id 7 is the mark by which the state handed to the instrument is recognised
    // below.
    WriteSound(SoundPath("Bright"), "Bright", {}, {"7"});
    const DB::Item item = manager->AddPresetFile(File(SoundPath("Bright")), true, true, false, false, false).item;
    std::u16string loaded;
    const auto connection = manager->presetLoaded.Connect([&](const std::u16string& n) { loaded = n; });
    ASSERT_TRUE(manager->LoadPresetItem(item));
    EXPECT_EQ(loaded, u"Bright");
    // The load can be undone as a single step.
    EXPECT_TRUE(synth.loadedAsUndoStep);
    EXPECT_NE(synth.loadedState.find("id=\"7\""), std::string::npos);
    EXPECT_EQ(synth.info.name, u"Bright");

    // Refused by the instrument, an old preset whose bank is not indexed, an item without address: nothing told.
    loaded.clear();
    synth.refuse = true;
    // The signal must follow a successful load: listeners would otherwise show a preset the
    // instrument does not hold.
    EXPECT_FALSE(manager->LoadPresetItem(item));
    synth.refuse = false;
    const DB::Item old = manager->GetOrCreateItem(u"TV3://RackPreset//none.bnk\tX0");
    EXPECT_FALSE(manager->LoadPresetItem(old));
    EXPECT_FALSE(manager->LoadPresetItem(DB::Item()));
    // The item outlives its file here, so the load has to cope with a file that is missing when it
    // is opened.
    std::filesystem::remove(SoundPath("Bright"));
    EXPECT_FALSE(manager->LoadPresetItem(item));
    // Covers the four failed loads since the name was cleared: refused, not indexed, no address,
    // no file.
    EXPECT_TRUE(loaded.empty());
}

TEST_F(BrowserPresetFilesTest, StoringTheRackUpdatesFileAndItemOrSaysWhyNot) {
    const DB::Item item = AddSound("Stage", {{u"Live", u"RP://Live"}});
    // The state carries a name of its own, Whatever, and other components than the file had.
    synth.state = StateText("Whatever", {"21", "33"});
    // Success is told by returning the item it was given; a failure returns the invalid item.
    ASSERT_EQ(manager->SaveRackToPreset(item), item);
    const auto sound = ReadSound(SoundPath("Stage"));
    EXPECT_NE(PresetsTest::Text(sound->presetTree.document).find("id=\"33\""), std::string::npos);
    // The name stays that of the preset and is not taken from the rack's state; the attributes set
    // by the user survive as well.
    EXPECT_EQ(sound->soundInfo.name, u"Stage");
    EXPECT_TRUE(sound->soundInfo.userSet.contains(u"Live"));
    // The item names the components the file now holds: a later tag edit writes those.
    std::vector<std::u16string> components;
    ASSERT_TRUE(manager->GetItemStringList(item, DB::AttributeRef(ItemKey::Components), components));
    EXPECT_EQ(components, (std::vector<std::u16string>{u"Tolvar:21", u"Tolvar:33"}));
    manager->AssignTag(item, Path(u"Gig"), true, false, true, -1);
    // The tag edit rewrites the file's component set from the item, so an item left with the old
    // list would undo part of the store.
    EXPECT_EQ(ReadSound(SoundPath("Stage"))->soundInfo.modules, (std::set<std::u16string>{u"Tolvar:21", u"Tolvar:33"}));

    // The file is gone: the store is refused, not reported as done.
    std::filesystem::remove(SoundPath("Stage"));
    EXPECT_EQ(manager->SaveRackToPreset(item), DB::Item());
    EXPECT_FALSE(manager->GetLastError().empty());
    synth.writes = false;
    // The file of Other is present, so the refusal here comes from the instrument, which does not
    // write its state.
    EXPECT_EQ(manager->SaveRackToPreset(AddSound("Other")), DB::Item());
}

TEST_F(BrowserPresetFilesTest, AnOldPresetBecomesASoundFileUnderAFreeName) {
    // Holds the name Heavy in the sounds folder, which forces the converted preset to Heavy1.
    WriteSound(SoundPath("Heavy"), "Heavy");
    const DB::Item old = manager->GetOrCreateItem(u"TV3://RackPreset//b.bnk\tHeavy3");
    old.SetValue(DB::AttributeRef(ItemKey::Name), DB::AttributeValue(u"Heavy"));
    old.SetValue(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(u"RP://"));
    (void)SetItemIntAttribute(old, u"RP://Metal", 6, true);
    synth.state = StateText("Heavy", {"9"});
    // An old preset has no sound file to store into, so saving makes a new file and a new item,
    // and the old item goes.
    const DB::Item converted = manager->SaveRackToPreset(old);
    ASSERT_TRUE(converted.IsValid()) << std::string(manager->GetLastError().begin(), manager->GetLastError().end());
    EXPECT_EQ(Name(converted), u"Heavy1");
    // The number 6 under Metal is carried over, so the preset keeps it in its new form.
    EXPECT_EQ(GetItemIntAttribute(converted, u"RP://Metal"), 6);
    EXPECT_FALSE(manager->FindItemByUrl(u"TV3://RackPreset//b.bnk\tHeavy3").IsValid());
    EXPECT_EQ(ReadSound(SoundPath("Heavy1"))->soundInfo.name, u"Heavy1");
}

TEST_F(BrowserPresetFilesTest, ANewPresetOfTheRack) {
    synth.state = StateText("Current", {"5"});
    const DB::TagPath clean = Path(u"Amps", u"Clean");
    const DB::Item item = manager->SaveRackAsNewPreset(u"My Tone", &clean);
    ASSERT_TRUE(item.IsValid());
    EXPECT_TRUE(item.HasTag(u"RP://Amps\tClean"));
    EXPECT_EQ(ReadSound(SoundPath("My Tone"))->soundInfo.name, u"My Tone");
    // A name the user chose is refused when taken and not counted up, in contrast to the
    // conversion of an old preset.
    EXPECT_EQ(manager->SaveRackAsNewPreset(u"My Tone", nullptr), DB::Item());
    EXPECT_EQ(manager->SaveRackAsNewPreset(u"bad\nname", nullptr), DB::Item());
    // The two refused attempts left no file behind.
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"My Tone.vsd"}));
}

// A free name is returned as it is. Otherwise the number at the end is raised until no file has
// the name, starting from 1 where there is none.
TEST(UniqueFilePathTest, CountsUpTheNumberAtTheEnd) {
    StoreTest::TempFolder folder;
    // The stream is a temporary and closes with the statement, so the file exists when the next
    // name is asked for.
    const auto touch = [&](const std::string& name) { std::ofstream(folder.Path() + "/" + name + ".vsd") << "x"; };
    // Supplies the folder and the extension; its own name x does not appear in the results.
    GP::FilePath base(U16(folder.Path() + "/x.vsd"));
    const auto unique = [&](const std::u16string& name) {
        GP::FilePath out;
        MakeUniqueFilePath(base, name, out);
        return out.GetFileName(false);
    };
    EXPECT_EQ(unique(u"Lead"), u"Lead");
    touch("Lead");
    touch("Lead1");
    // Lead and Lead1 are taken, so 2 is the first free number.
    EXPECT_EQ(unique(u"Lead"), u"Lead2");
    touch("Lead 7");
    // The blank before the number goes with it: "Lead 7" becomes Lead8, not "Lead 8".
    EXPECT_EQ(unique(u"Lead 7"), u"Lead8");
    touch("19");
    // A name made of digits alone is counted up as a number, giving 20 and not 191.
    EXPECT_EQ(unique(u"19"), u"20");
}

} // namespace
