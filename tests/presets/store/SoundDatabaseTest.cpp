// The sound database brought up as the application's start does it, in the user's data folder.

#include "presets/store/SoundDatabase.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/system/UserMessages.h"
#include "gp/text/Convert.h"
#include "presets/store/StoreFolders.h"
#include "presets/store/TagHierarchy.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace MV::DB;

// Each test gets a fresh temporary folder. Pointing XDG_DATA_HOME into it keeps an application
// start away from the user's real data.
class SoundDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before a test asks for the database path, which is built from this variable. The
        // last argument, 1, replaces a value already in the environment.
        setenv("XDG_DATA_HOME", (folder_.Path() + "/data").c_str(), 1);
        std::u16string ignored;
        // Messages queued by earlier tests are thrown away here, so that a message taken in a test
        // comes from that test's own start.
        while (MV::GP::TakeUserMessage(ignored)) {
        }
    }
    StoreTest::TempFolder folder_;
};

TEST_F(SoundDatabaseTest, AFirstStartMakesTheFolderTheFileAndTheTagLevels) {
    const MV::GP::FilePath database = MakeDatabaseFilePath();
    ASSERT_FALSE(database.IsEmpty());
    const std::string path = MV::GP::WStringToUtf8(database.GetFullPath());
    EXPECT_EQ(path, folder_.Path() + "/data/Morvane/Tolvar/Db/tv4db");
    InitSoundDatabaseForApp();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(AttributeStore::Instance().IsReadOnly());
    std::u16string message;
    EXPECT_FALSE(MV::GP::TakeUserMessage(message));
    EXPECT_NE(GetAttributeDefinitionFileType(), nullptr);
    // A lookup that finds nothing answers with the AllFiles type, so an extension counts as
    // registered when its lookup gives something else. After the exit the same four lookups must
    // fall back to AllFiles.
    for (const char16_t* extension : {u"vad", u"vdb", u"cache", u"vsp"})
        EXPECT_NE(MV::GP::FindFileTypeByExtension(extension),
                  MV::GP::GetStandardFileType(MV::GP::StandardFileType::AllFiles));
    std::vector<std::u16string> tags;
    EXPECT_TRUE(GetRootLevelTags(tags, 1));
    EXPECT_TRUE(AddRootLevelTag(u"Amps", 0, false));
    CommitSoundDatabase();
    // Looked for before the exit, so the file must already be there after the commit.
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/data/Morvane/Tolvar/Db/User.vad"));
    ExitSoundDatabaseForApp();
    EXPECT_EQ(GetAttributeDefinitionFileType(), nullptr);
    for (const char16_t* extension : {u"vad", u"vdb", u"cache", u"vsp"})
        EXPECT_EQ(MV::GP::FindFileTypeByExtension(extension),
                  MV::GP::GetStandardFileType(MV::GP::StandardFileType::AllFiles));
    EXPECT_FALSE(AttributeStore::Instance().IsOpen());
}

TEST_F(SoundDatabaseTest, AStartBesideAnotherInstanceTellsTheUser) {
    // A first start and exit create the folder and the lock file. The open below has no O_CREAT
    // and would fail without them.
    InitSoundDatabaseForApp();
    ExitSoundDatabaseForApp();
    const std::string lock = folder_.Path() + "/data/Morvane/Tolvar/Db/tv4dbLock";
    const int fd = open(lock.c_str(), O_RDWR); // this descriptor stands for another process's hold
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a lock that is still held fail at once instead of blocking the test, so this
    // line also shows that the exit above let go of it. A flock lock belongs to the open file
    // description, so it conflicts with a second open even within one process.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    InitSoundDatabaseForApp();
    std::u16string message;
    ASSERT_TRUE(MV::GP::TakeUserMessage(message));
    EXPECT_EQ(message, u"Another instance of Tolvar 4 appears to be running.\nChanges made to the database in this "
                       u"instance will not be saved.");
    ExitSoundDatabaseForApp();
    close(fd);
}

TEST_F(SoundDatabaseTest, StartUpSaysWhetherTheFileWasMissing) {
    MV::GP::FilePath folder;
    folder.SetDirectory(StoreTest::U16(folder_.Path() + "/"), true);
    const MV::GP::FilePath file(StoreTest::U16(folder_.Path() + "/tv4db"));
    SoundDatabaseStart start = InitSoundDatabase(kSoundDatabaseOwner, file, folder, folder, false);
    EXPECT_TRUE(start.databaseWasMissing);
    EXPECT_FALSE(start.hasMessage);
    ExitSoundDatabase();
    // The first start created the file, so the same call now has to report it as present.
    start = InitSoundDatabase(kSoundDatabaseOwner, file, folder, folder, false);
    EXPECT_FALSE(start.databaseWasMissing);
    ExitSoundDatabase();
}

TEST(StoreFoldersTest, OnlySingleFileNamesAreSafe) {
    for (const char16_t* name : {u"", u".", u"..", u"a/b", u"/etc"})
        EXPECT_FALSE(IsSafeFileName(name)) << MV::GP::WStringToUtf8(name);
    // The explicit length of 3 keeps the null character inside the name. Built from the bare
    // literal, the string would end after "a" and be an acceptable name.
    EXPECT_FALSE(IsSafeFileName(std::u16string(u"a\0b", 3)));
    // One character more than the 255 that a Linux file name can usually have.
    EXPECT_FALSE(IsSafeFileName(std::u16string(256, u'x')));
    EXPECT_TRUE(IsSafeFileName(u"User.vad"));
    // Two dots are refused only as the whole name, not as the start of a longer one.
    EXPECT_TRUE(IsSafeFileName(u"..hidden"));
}

} // namespace
