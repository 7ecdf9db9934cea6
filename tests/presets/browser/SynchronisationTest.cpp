// The library brought in line with the disk: items of deleted sound files go, expansion presets come in with their
// tags, and a second run changes nothing.

#include "tests/presets/browser/UpkeepFixture.h"

#include "gp/settings/Registry.h"
#include "presets/browser/FactoryContent.h"
#include "presets/browser/SoundFingerprints.h"
#include "presets/store/TagHierarchy.h"

#include <chrono>
#include <thread>

namespace {

using UpkeepTest::U16;
using UpkeepTest::UpkeepFixture;
using namespace MV::PM::MGR;

class SynchronisationTest : public UpkeepFixture {
protected:
    std::string Sounds() const { return Root() + "/sounds/"; }
    std::string Expansion() const { return ContentFolder("TVEP/"); }
    MV::DB::Item Add(const std::string& name, const std::vector<std::u16string>& tags = {}) {
        WriteSound(Sounds() + name + ".vsd", U16(name), tags);
        return manager->AddPresetFile(MV::GP::FilePath(U16(Sounds() + name + ".vsd")), true, true, false, false, false)
            .item;
    }
};

TEST_F(SynchronisationTest, MissingFilesLoseTheirItemsAndExpansionPresetsComeInUnderFreeNames) {
    const MV::DB::Item clean = Add("Clean", {u"RP://Amps\tClean"});
    ASSERT_TRUE(Add("Gone").IsValid());
    manager->SetPresetRating(clean, 4, true);
    // A previous-version preset and a component preset have no sound file to miss.
    const MV::DB::Item old = manager->GetOrCreateItem(MakeTV3RackPresetUrl(u"/nowhere/Old.bnk", u"Old", 0));
    old.SetValue(MV::DB::AttributeRef(ItemKey::ItemType), MV::DB::AttributeValue(std::u16string(kRackPresetItemType)));
    const MV::DB::Item component = manager->GetOrCreateItem(MakeTV3ComponentPresetUrl(u"Plex", u"Warm"));
    component.SetValue(MV::DB::AttributeRef(ItemKey::ItemType),
                       MV::DB::AttributeValue(std::u16string(kComponentPresetItemType)));
    std::filesystem::remove(Sounds() + "Gone.vsd");
    std::filesystem::create_directories(Expansion());
    WriteSound(Expansion() + "Clean.vsd", u"Clean", {u"RP://Pack\tFirst"}); // clashes with the user's Clean
    WriteSound(Expansion() + "Fuzz.vsd", u"Fuzz", {u"RP://Pack\tFirst"});
    WriteSound(Expansion() + "Odd.vsd", u"Another name"); // refused for its inner name, kept in the sounds folder

    TV4BrowserLog removed;
    TV4BrowserLog added;
    const auto counts = manager->SynchroniseWithDisk(removed, added);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(removed.Count(BrowserLogKind::PresetRemoved), 1);
    EXPECT_EQ(added.Count(BrowserLogKind::PresetAdded), 2);
    EXPECT_FALSE(manager->FindItemByUrl(MakeTV4RackPresetUrl(u"Gone")).IsValid());
    EXPECT_TRUE(manager->FindItemByUrl(MakeTV3RackPresetUrl(u"/nowhere/Old.bnk", u"Old", 0)).IsValid());
    EXPECT_TRUE(manager->FindItemByUrl(MakeTV3ComponentPresetUrl(u"Plex", u"Warm")).IsValid());
    EXPECT_EQ(manager->GetPresetRating(clean), 4);
    // The pack's Clean came in as Clean1, inside and out.
    EXPECT_EQ(NamesTagged(u"RP://Pack\tFirst"), (std::vector<std::u16string>{u"Clean1", u"Fuzz"}));
    MV::PM::PRS::PresetFormatVSD moved;
    ASSERT_EQ(moved.ReadFromFile(MV::GP::FilePath(U16(Sounds() + "Clean1.vsd"))), MV::SND::SoundResult::Ok);
    EXPECT_EQ(moved.soundInfo.name, u"Clean1");
    EXPECT_TRUE(std::filesystem::exists(Sounds() + "Odd.vsd"));
    EXPECT_TRUE(std::filesystem::is_empty(Expansion()));

    // Nothing left to do the second time.
    TV4BrowserLog removedAgain;
    TV4BrowserLog addedAgain;
    manager->SynchroniseWithDisk(removedAgain, addedAgain);
    EXPECT_EQ(removedAgain.Count(BrowserLogKind::PresetRemoved), 0);
    EXPECT_EQ(addedAgain.Count(BrowserLogKind::PresetAdded), 0);
    EXPECT_EQ(addedAgain.Children().size(), 1u); // its group entry only
    EXPECT_EQ(NamesTagged(u"RP://Amps\tClean"), std::vector<std::u16string>{u"Clean"});
    EXPECT_FALSE(manager->RescanPresetFolder(MV::GP::FilePath(U16(Sounds())), nullptr));
}

TEST_F(SynchronisationTest, ASoundsFolderThatIsNotThereRemovesNothing) {
    const MV::DB::Item clean = Add("Clean");
    manager->SetPresetRating(clean, 5, true);
    std::filesystem::remove_all(Sounds());
    TV4BrowserLog removed;
    TV4BrowserLog added;
    EXPECT_EQ(manager->SynchroniseWithDisk(removed, added).removed, 0);
    EXPECT_EQ(manager->GetPresetRating(manager->FindItemByUrl(MakeTV4RackPresetUrl(u"Clean"))), 5);
}

// After a restore of the factory content the first rescan drops the tags no sound carries any more, once: the mark
// is taken, and later rescans leave the hierarchy alone.
TEST_F(SynchronisationTest, TheRescanAfterARestoreDropsUnusedTagsOnce) {
    (void)Add("Clean", {u"RP://Amps\tClean"});
    MV::DB::TagPath stale;
    stale.SetRoot(MV::DB::kRackPresetRoot);
    stale.SetFirstLevel(u"Gone");
    const MV::GP::FilePath sounds(U16(Sounds()));
    (void)MV::DB::AddTagPath(stale, true, false);
    (void)manager->RescanPresetFolder(sounds, nullptr);
    EXPECT_TRUE(MV::DB::IsRootLevelTag(u"Gone", 0)) << "no restore, nothing taken away";

    MV::GP::SettingsLocations settings;
    settings.userFolder = Root() + "/settings";
    settings.systemFolders = {Root() + "/system"};
    ASSERT_TRUE(MV::GP::InitRegistry("Tolvar 4", settings));
    ASSERT_TRUE(MV::GP::WriteRegistryBool(kFactoryContentRestoredSetting, true));
    (void)manager->RescanPresetFolder(sounds, nullptr);
    EXPECT_FALSE(MV::DB::IsRootLevelTag(u"Gone", 0));
    EXPECT_TRUE(MV::DB::IsFirstLevelTag(u"Amps", u"Clean", 0));
    bool still = true;
    (void)MV::GP::ReadRegistryBool(kFactoryContentRestoredSetting, true, still);
    EXPECT_FALSE(still);
    (void)MV::DB::AddTagPath(stale, true, false);
    (void)manager->RescanPresetFolder(sounds, nullptr);
    EXPECT_TRUE(MV::DB::IsRootLevelTag(u"Gone", 0));
    (void)MV::GP::ExitRegistry();
}

// A rescan decides most files on their sound info alone; what changed on disk still reaches the items, and a file
// of another inner name is still refused.
TEST_F(SynchronisationTest, ARescanTakesWhatChangedOnDiskAndOnlyThat) {
    const MV::DB::Item clean = Add("Clean", {u"RP://Amps\tClean"});
    const MV::GP::FilePath sounds(U16(Sounds()));
    EXPECT_FALSE(manager->RescanPresetFolder(sounds, nullptr));
    WriteSound(Sounds() + "Clean.vsd", u"Clean", {u"RP://Amps\tClean", u"RP://Styles\tBlues"});
    WriteSound(Sounds() + "Stray.vsd", u"Somebody else");
    EXPECT_TRUE(manager->RescanPresetFolder(sounds, nullptr));
    EXPECT_EQ(NamesTagged(u"RP://Styles\tBlues"), std::vector<std::u16string>{u"Clean"});
    EXPECT_EQ(manager->FindItemByUrl(MakeTV4RackPresetUrl(u"Clean")), clean);
    EXPECT_FALSE(manager->FindItemByUrl(MakeTV4RackPresetUrl(u"Stray")).IsValid());
    EXPECT_FALSE(manager->FindItemByUrl(MakeTV4RackPresetUrl(u"Somebody else")).IsValid());
    EXPECT_FALSE(manager->RescanPresetFolder(sounds, nullptr));
}

// A rescan remembers the files that have settled on disk and passes over them the next time; a change on either side
// since, to the file or to its item alone, is still taken.
TEST_F(SynchronisationTest, ARememberedFileIsReadAgainWhenItOrItsItemChanges) {
    const MV::DB::Item clean = Add("Clean", {u"RP://Amps\tClean"});
    (void)Add("Drive", {u"RP://Amps\tDrive"});
    WriteSound(Sounds() + "Stray.vsd", u"Somebody else");
    std::this_thread::sleep_for(std::chrono::nanoseconds(SoundFingerprints::kSettledNanoseconds) +
                                std::chrono::milliseconds(100));
    const MV::GP::FilePath sounds(U16(Sounds()));
    EXPECT_FALSE(manager->RescanPresetFolder(sounds, nullptr));
    SoundFingerprints record;
    ASSERT_TRUE(record.Load(manager->GetFingerprintFilePath(), sounds.GetDirectory(true)));
    EXPECT_EQ(record.Count(), 3u);
    EXPECT_FALSE(manager->RescanPresetFolder(sounds, nullptr));

    // A tag taken off the item alone, its file untouched, comes back from the file.
    ASSERT_TRUE(manager->UnassignTag(clean, MV::DB::TagPath::Parse(u"RP://Amps\tClean"), UnassignMode::Alone, true,
                                     false, false));
    EXPECT_TRUE(manager->RescanPresetFolder(sounds, nullptr));
    EXPECT_EQ(NamesTagged(u"RP://Amps\tClean"), std::vector<std::u16string>{u"Clean"});

    // A rewritten file, and the stray that now carries its own name.
    WriteSound(Sounds() + "Drive.vsd", u"Drive", {u"RP://Amps\tDrive", u"RP://Styles\tBlues"});
    WriteSound(Sounds() + "Stray.vsd", u"Stray");
    EXPECT_TRUE(manager->RescanPresetFolder(sounds, nullptr));
    EXPECT_EQ(NamesTagged(u"RP://Styles\tBlues"), std::vector<std::u16string>{u"Drive"});
    EXPECT_TRUE(manager->FindItemByUrl(MakeTV4RackPresetUrl(u"Stray")).IsValid());
    EXPECT_FALSE(manager->RescanPresetFolder(sounds, nullptr));

    // A damaged record is no record: every file is read, and the answer is the same.
    std::ofstream(manager->GetFingerprintFilePath().GetSystemPath(), std::ios::app) << "12 garbage\n";
    ASSERT_TRUE(manager->UnassignTag(clean, MV::DB::TagPath::Parse(u"RP://Amps\tClean"), UnassignMode::Alone, true,
                                     false, false));
    EXPECT_TRUE(manager->RescanPresetFolder(sounds, nullptr));
    EXPECT_EQ(NamesTagged(u"RP://Amps\tClean"), std::vector<std::u16string>{u"Clean"});
}

// The rescan's readers share a folder of many files out among themselves; each file's item comes out as a rescan of
// that file alone makes it, in file order, and progress names every file once.
TEST_F(SynchronisationTest, ARescanOfManyFilesTakesEachOnceThreads) {
    constexpr int kFiles = 300; // more than one window of reads
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "Sound " + std::to_string(1000 + i);
        WriteSound(Sounds() + name + ".vsd", U16(name), {u"RP://Groups\tGroup " + U16(std::to_string(i % 3))});
    }
    WriteSound(Sounds() + "Stray.vsd", u"Somebody else");
    std::vector<std::u16string> reported;
    EXPECT_TRUE(manager->RescanPresetFolder(MV::GP::FilePath(U16(Sounds())),
                                            [&](const std::u16string& file) { reported.push_back(file); }));
    ASSERT_EQ(reported.size(), static_cast<std::size_t>(kFiles + 1));
    EXPECT_EQ(reported.front(), u"Sound 1000.vsd");
    EXPECT_EQ(reported.back(), u"Stray.vsd");
    const std::vector<std::u16string> group = NamesTagged(u"RP://Groups\tGroup 1");
    ASSERT_EQ(group.size(), static_cast<std::size_t>(kFiles / 3));
    for (std::size_t k = 0; k < group.size(); ++k)
        EXPECT_EQ(group[k], U16("Sound " + std::to_string(1001 + 3 * k)));
    EXPECT_FALSE(manager->FindItemByUrl(MakeTV4RackPresetUrl(u"Stray")).IsValid());
    EXPECT_FALSE(manager->RescanPresetFolder(MV::GP::FilePath(U16(Sounds())), nullptr));
}

} // namespace
