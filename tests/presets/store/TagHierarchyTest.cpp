// The tag tree kept in the store's sets and in User.vad, from start-up on.

#include "presets/store/TagHierarchy.h"
#include "gp/xml/XmlDocument.h"
#include "presets/store/AttributeDefinitions.h"
#include "presets/store/SoundDatabase.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using namespace MV::DB;
using StoreTest::ReadBytes;
using StoreTest::U16;

constexpr int kRack = 0;
constexpr int kComponent = 1;

// Runs the start-up steps by hand in a temporary folder instead of going through
// InitSoundDatabaseForApp, so a test can end the database, change its files and start again.
class TagHierarchyTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { ExitSoundDatabase(); }
    void Start() {
        MV::GP::FilePath folder;
        // The same folder is passed for both folder arguments, so User.vad ends up beside the
        // tv4db file.
        folder.SetDirectory(U16(folder_.Path() + "/"), true);
        (void)InitSoundDatabase(kSoundDatabaseOwner, MV::GP::FilePath(U16(folder_.Path() + "/tv4db")), folder, folder,
                                false);
        InitItemTypes();
        // The level sets are kept in the store, so this step has to follow the InitSoundDatabase
        // call that opens it.
        EnsureTagLevelSets();
    }
    void Restart() {
        ExitSoundDatabase();
        Start();
    }
    [[nodiscard]] std::string UserFile() const { return folder_.Path() + "/User.vad"; }
    // Returns an empty list both for a tag without children and for one that does not exist, since
    // the call's own result is dropped.
    static std::vector<std::u16string> Children(const std::u16string& l1, int kind = kRack) {
        std::vector<std::u16string> out;
        (void)GetChildTags(l1, out, kind);
        return out;
    }
    StoreTest::TempFolder folder_;
};

TEST_F(TagHierarchyTest, TheLevelSetsExistFromStartUp) {
    for (const int kind : {kRack, kComponent}) {
        // The old entry shows that the call empties the list it is given and does not append to
        // it.
        std::vector<std::u16string> tags{u"stale"};
        EXPECT_TRUE(GetRootLevelTags(tags, kind));
        EXPECT_TRUE(tags.empty());
    }
    EXPECT_TRUE(AddRootLevelTag(u"Amps", kRack, true));
    EXPECT_TRUE(IsRootLevelTag(u"Amps", kRack));
    // The kinds have separate lists, so a tag added to one is not seen in the other.
    EXPECT_FALSE(IsRootLevelTag(u"Amps", kComponent));
}

TEST_F(TagHierarchyTest, AddingATagTwiceMakesItsSetOnceAndSavesOnce) {
    EXPECT_TRUE(AddRootLevelTag(u"Amps", kRack, true));
    const std::string saved = ReadBytes(UserFile());
    EXPECT_NE(saved.find("RP://Amps"), std::string::npos);
    // With the file gone, a second save would show by bringing it back.
    std::filesystem::remove(UserFile());
    EXPECT_FALSE(AddRootLevelTag(u"Amps", kRack, true));
    EXPECT_FALSE(std::filesystem::exists(UserFile())); // nothing new: nothing written
    // A second level under a first level that is not there is listed but gets no set.
    EXPECT_FALSE(AddFirstLevelTag(u"Cabs", u"Open", kRack, true));
    EXPECT_TRUE(IsFirstLevelTag(u"Cabs", u"Open", kRack));
    EXPECT_FALSE(AttributeStore::Instance().FindSet(JoinWithTab(u"RP://Cabs", u"Open")).IsValid());
}

TEST_F(TagHierarchyTest, PathsAddOnlyWhatIsMissingAndComeBackInPreOrder) {
    TagPath path;
    path.SetLevels(u"RP://", u"Amps", u"Clean", u"Crunchy");
    EXPECT_TRUE(AddTagPath(path, true, true));
    EXPECT_FALSE(AddTagPath(path, true, true)); // nothing is missing
    // Replaces only the last level; Amps and Clean stay in the path and are already in the tree.
    path.SetThirdLevel(u"Glassy");
    EXPECT_TRUE(AddTagPath(path, true, false)); // only the third level was new
    TagPath lead;
    lead.SetRoot(u"RP://");
    lead.SetFirstLevel(u"Amps");
    lead.SetSecondLevel(u"Lead");
    EXPECT_TRUE(AddTagPath(lead, false, true));

    TagPath amps;
    amps.SetRoot(u"RP://");
    amps.SetFirstLevel(u"Amps");
    std::vector<TagPath> below;
    CollectTagPathsBelow(amps, below);
    std::vector<std::u16string> texts;
    for (const TagPath& p : below)
        texts.push_back(p.ToText());
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"RP://Amps\tClean", u"RP://Amps\tClean\tCrunchy",
                                                  u"RP://Amps\tClean\tGlassy", u"RP://Amps\tLead"}));
    std::vector<std::u16string> grand;
    EXPECT_TRUE(GetGrandChildTags(u"Amps", u"Clean", grand, kRack));
    EXPECT_EQ(grand, (std::vector<std::u16string>{u"Crunchy", u"Glassy"}));
}

TEST_F(TagHierarchyTest, RemovingATagTakesItsSubtreeOutOfEveryList) {
    TagPath path;
    path.SetLevels(u"RP://", u"Amps", u"Clean", u"Crunchy");
    (void)AddTagPath(path, true, false);
    (void)AddRootLevelTag(u"Drives", kRack, false);
    // Only the root level tag is named here; Clean and Crunchy have to go with it.
    RemoveRootLevelTag(u"Amps", kRack, true);
    std::vector<std::u16string> texts;
    GetRootLevelTagTexts(texts, kRack, false);
    GetFirstLevelTagTexts(texts, kRack, true);
    GetSecondLevelTagTexts(texts, kRack, true);
    EXPECT_EQ(texts, std::vector<std::u16string>{u"RP://Drives"});
    EXPECT_FALSE(IsSecondLevelTag(u"Amps", u"Clean", u"Crunchy", kRack));
    EXPECT_TRUE(Children(u"Amps").empty());
    // Added again, the whole path is missing and comes back.
    EXPECT_TRUE(AddTagPath(path, true, true));
    EXPECT_TRUE(IsSecondLevelTag(u"Amps", u"Clean", u"Crunchy", kRack));
}

TEST_F(TagHierarchyTest, TheTreeRoundTripsThroughTheDefinitionFiles) {
    TagPath path;
    path.SetLevels(u"CP://", u"Delay", u"Tape", u"Warm");
    (void)AddTagPath(path, true, false);
    (void)AddRootLevelTag(u"Amps", kRack, false);
    ExitSoundDatabaseForApp();                          // writes User.vad and closes
    std::filesystem::remove(folder_.Path() + "/tv4db"); // the tree must come back from User.vad alone
    // This start finds no database file, so the tags checked below can only have come from
    // User.vad.
    Start();
    EXPECT_EQ(Children(u"Delay", kComponent), std::vector<std::u16string>{u"Tape"});
    std::vector<std::u16string> grand;
    EXPECT_TRUE(GetGrandChildTags(u"Delay", u"Tape", grand, kComponent));
    EXPECT_EQ(grand, std::vector<std::u16string>{u"Warm"});
    EXPECT_TRUE(GetAttributeDefinitions().userSets.contains(u"RP://Amps"));
}

TEST_F(TagHierarchyTest, ADamagedUserFileIsLeftAsItIsAndTheOthersStillLoad) {
    (void)AddRootLevelTag(u"Amps", kRack, true);
    // The database is ended first, so that a later save does not replace the damaged text written
    // below.
    ExitSoundDatabase();
    // Stops in the middle of an attribute, so it cannot be parsed as XML.
    const std::string damaged = "<varn2-attribute-definition version=\"110\"><attributes><sets><set name=";
    { std::ofstream(UserFile(), std::ios::trunc) << damaged; }
    Start();
    // The start must neither repair nor overwrite the file it could not read.
    EXPECT_EQ(ReadBytes(UserFile()), damaged);
    EXPECT_TRUE(IsRootLevelTag(u"Amps", kRack)); // the database still has it
}

TEST_F(TagHierarchyTest, AReadOnlyInstanceLeavesTheUserFileAlone) {
    (void)AddRootLevelTag(u"Amps", kRack, true);
    const std::string before = ReadBytes(UserFile());
    // Lets go of the lock so that the child can take it. The child's flock has no LOCK_NB and
    // would otherwise wait without end, and the parent would wait for its report.
    AttributeStore::Instance().Close();
    // Another process holds the lock: this process's store opens read-only.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string lock = folder_.Path() + "/tv4dbLock";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(lock.c_str(), O_RDWR);
        const char held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
        (void)!write(ready[1], &held, 1);
        // Keeps the process, and with it the lock, alive until the parent kills it.
        pause();
        _exit(0);
    }
    char held = 0;
    // Waits until the child has reported, so the start below cannot run before the lock is taken.
    // A report of 0 means the child failed to get it.
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    ExitSoundDatabase();
    Start();
    EXPECT_TRUE(AttributeStore::Instance().IsReadOnly());
    (void)AddRootLevelTag(u"Drives", kRack, true);
    // In a writable instance this exit writes User.vad, as the round trip test above relies on.
    // Here the file must keep its old bytes although Drives was added.
    ExitSoundDatabaseForApp();
    kill(child, SIGKILL);
    // The lock ends with the child, so its end is awaited before the last Start.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(ReadBytes(UserFile()), before);
    // Leaves the database started again, because TearDown ends it once more.
    Start();
}

// Item type names are compared with their case, so ".mid" is not taken for ".MID".
TEST_F(TagHierarchyTest, ItemTypesAreExact) {
    EXPECT_TRUE(IsItemTypeName(u".MID"));
    EXPECT_FALSE(IsItemTypeName(u".mid"));
    EXPECT_EQ(GetEffectItemType(), u"Effect");
}

} // namespace
