// The store's file against other processes, crashes and damage: whoever cannot write leaves the file as it was.

#include "gp/system/UserMessages.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/StoreTables.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace MV::DB;
using StoreTest::ReadBytes;
using StoreTest::TempFolder;
using StoreTest::U16;

// The store is one object for the whole process, so the tests here share it and have to leave it
// closed for the next one.
AttributeStore& Store() {
    return AttributeStore::Instance();
}

// Adds items numbered from first to first + count - 1. The number goes into the URL, by which the
// tests find an item again later, and into the rating.
void AddItems(int first, int count) {
    const AttributeRef url(u"URL");
    for (int i = first; i < first + count; ++i) {
        const Item item(ValueRef(url, U16("file:///sound" + std::to_string(i)), false));
        item.SetValue(AttributeRef(u"Rating"), AttributeValue(std::int32_t{i}));
        // Seven tag names are shared out in turn, so items 1 and 8 both carry Tag1 and larger
        // batches refer to the same tag repeatedly.
        item.AddTag(u"Tag" + U16(std::to_string(i % 7)));
    }
}

// Changes everything a store can change and commits.
void ChangeAndCommit() {
    // Numbers from 1000 on stay clear of the 0 to 4 that MakeStore writes, so finding sound1001
    // later proves that this call's change was kept. The commit's result is dropped because the
    // callers compare the file's bytes instead.
    AddItems(1000, 3);
    SetRef(u"Set").AddMember(u"Member");
    Store().DeleteItem(Item(0));
    (void)Store().Commit();
}

// Runs SQL on the file through a connection of its own, going round the store. The tests call it
// while the store is closed.
bool Execute(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // sqlite3_open usually hands out a handle even when it fails, so the close is needed on both
    // outcomes. Closing a null handle does nothing.
    sqlite3_close(db);
    return ok;
}

class StoreFileTest : public ::testing::Test {
protected:
    // Runs even after a failed assertion, and before folder_ is destroyed, so the store is closed
    // by the time its folder is deleted.
    void TearDown() override { Store().Close(); }
    [[nodiscard]] std::string Path() const { return folder_.Path() + "/tv4db"; }
    void Open() { Store().Open(StoreTest::kOwner, U16(Path()), false); }
    // A store with a few items, committed and closed.
    void MakeStore() {
        Open();
        AddItems(0, 5);
        ASSERT_TRUE(Store().Commit());
        Store().Close();
    }
    TempFolder folder_;
};

TEST_F(StoreFileTest, ASecondProcessWorksReadOnlyAndWritesNothing) {
    MakeStore();
    Open();
    ASSERT_FALSE(Store().IsReadOnly());
    // Both files are read after the parent's own Open, so the later comparison covers just what
    // happens while the child runs.
    const std::string before = ReadBytes(Path());
    const std::string lockBefore = ReadBytes(Path() + "Lock");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // This process's own store object stands for the first instance; the child gets a fresh one.
        Store().Close();
        // The parent still holds its lock at this point. The child can come up read-only only if
        // closing its inherited copy of the store did not release that lock.
        Open();
        const bool readOnly = Store().IsReadOnly();
        const bool message = Store().GetMessage() ==
                             u"Another instance of Tolvar 4 appears to be running.\nChanges made to the "
                             u"database in this instance will not be saved.";
        const bool sees = Store().HasItem(ValueRef(AttributeRef(u"URL"), u"file:///sound3", true));
        ChangeAndCommit();
        // The commit cannot reach the file, yet the new item must still be found in the child's
        // memory.
        const bool keeps = Store().HasItem(ValueRef(AttributeRef(u"URL"), u"file:///sound1001", true));
        Store().Close();
        // Failed expectations in the child would not reach the parent's test result, so the
        // findings travel in the exit code. _exit also skips the exit handlers and buffered output
        // copied from the parent.
        _exit(readOnly && message && sees && keeps ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a child that died from a signal apart from one that ended with code 1.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_EQ(ReadBytes(Path() + "Lock"), lockBefore);
    // The child's closing and opening must not have cost the parent its right to write.
    EXPECT_FALSE(Store().IsReadOnly());
}

TEST_F(StoreFileTest, AKilledProcessLeavesTheLastCommitReadable) {
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reports[0]);
        Open();
        for (int batch = 0;; ++batch) {
            // Batch 0 adds items 0 to 49, batch 1 adds 50 to 99, so each commit leaves a multiple
            // of 50 items.
            AddItems(batch * 50, 50);
            if (!Store().Commit()) _exit(1);
            const std::int32_t committed = (batch + 1) * 50;
            // Reported only after Commit has succeeded, so a number the parent reads is a lower
            // bound for what the file holds.
            if (write(reports[1], &committed, sizeof committed) != sizeof committed) _exit(1);
        }
    }
    // Once the parent's copy of the write end is closed, a child that dies early makes read return
    // 0. The assertion then fails instead of waiting forever.
    close(reports[1]);
    // Killed while it goes on adding and committing, after a few commits.
    std::int32_t committed = 0;
    // After four reports committed is 200.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(read(reports[0], &committed, sizeof committed), static_cast<ssize_t>(sizeof committed));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child's end makes sure its lock is gone before the store is opened here.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(reports[0]);

    Open();
    EXPECT_FALSE(Store().IsReadOnly()); // the lock died with its holder
    EXPECT_TRUE(Store().GetMessage().empty());
    // The child may have finished further commits between the fourth report and the kill, so the
    // count can be above 200. It must still be a multiple of 50, because a half-written batch may
    // not show up.
    EXPECT_GE(Store().ItemCount(), committed);
    EXPECT_EQ(Store().ItemCount() % 50, 0);
    EXPECT_TRUE(
        Store().HasItem(ValueRef(AttributeRef(u"URL"), U16("file:///sound" + std::to_string(committed - 1)), true)));
}

struct Damage {
    // Becomes part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* name;
    const char* sql; // run on the committed file; null: the file is overwritten with text
};

// Takes the paths, MakeStore and the closing from StoreFileTest and runs its test once for each
// Damage row.
class DamagedStoreTest : public StoreFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, OpensReadOnlyWithTheMessageAndKeepsTheFile) {
    MakeStore();
    if (GetParam().sql) {
        ASSERT_TRUE(Execute(Path(), GetParam().sql));
    } else {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back below.
        std::ofstream(Path(), std::ios::binary | std::ios::trunc) << "this is not a database at all, but it is long "
                                                                     "enough to look like a header of one.........";
    }
    // Taken after the damage was done: the store has to keep the damaged bytes, not restore the
    // earlier ones.
    const std::string before = ReadBytes(Path());
    Open();
    EXPECT_TRUE(Store().IsReadOnly());
    EXPECT_EQ(Store().GetMessage(), u"Your database is corrupt!\n.");
    ChangeAndCommit();
    Store().Close();
    EXPECT_EQ(ReadBytes(Path()), before);
}

// OddTextBytes stores three bytes where two-byte characters are expected, and RowNumberGap moves
// row 2 to 77 and so leaves a hole in the numbering. OldSchema shows that version 8 counts as
// damage, while the test below expects version 10 to be recognised as newer and still be read.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedStoreTest,
    ::testing::Values(Damage{"NotADatabase", nullptr},
                      Damage{"ItemValueOutOfRange", "UPDATE Items SET Properties = x'ffffff7f' WHERE Row = 1"},
                      Damage{"OddTextBytes", "UPDATE Attributes SET Value = x'414243' WHERE Row = 0"},
                      Damage{"UserOutOfRange", "UPDATE PropertyKeys SET UsedBy = x'40420f00' WHERE Row = 0"},
                      Damage{"RowNumberGap", "UPDATE Items SET Row = 77 WHERE Row = 2"},
                      Damage{"MissingTable", "DROP TABLE Sets"}, Damage{"NoVersion", "DELETE FROM Version"},
                      Damage{"OldSchema", "UPDATE Version SET Value = 8"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(StoreFileTest, ANewerSchemaOpensReadOnlyAndIsNeverWritten) {
    MakeStore();
    ASSERT_TRUE(Execute(Path(), "UPDATE Version SET Value = 10"));
    const std::string before = ReadBytes(Path());
    Open();
    EXPECT_TRUE(Store().IsReadOnly());
    EXPECT_EQ(Store().GetMessage(), u"Your database is modified with a newer Version of Tolvar 4.\nChanges made to "
                                    u"the database will not be saved.");
    // Unlike a damaged file, a newer one is loaded, so its items can be found although nothing may
    // be written.
    EXPECT_TRUE(Store().HasItem(ValueRef(AttributeRef(u"URL"), u"file:///sound4", true)));
    ChangeAndCommit();
    Store().Close();
    EXPECT_EQ(ReadBytes(Path()), before);
}

TEST_F(StoreFileTest, AFolderThatCannotHoldTheFileKeepsChangesInMemory) {
    // The folder "missing" is never created, so no database file can be made at this path.
    const std::u16string path = U16(folder_.Path() + "/missing/tv4db");
    Store().Open(StoreTest::kOwner, path, false);
    EXPECT_TRUE(Store().IsReadOnly());
    EXPECT_NE(Store().GetMessage().find(u"could not be opened"), std::u16string::npos);
    AddItems(0, 2);
    // The store starts out empty here and works from memory alone, so exactly the two new items
    // are counted.
    EXPECT_EQ(Store().ItemCount(), 2);
}

TEST_F(StoreFileTest, AFailedCommitTellsTheUserAndKeepsTheChanges) {
    const std::string sub = folder_.Path() + "/sub";
    std::filesystem::create_directory(sub);
    Store().Open(StoreTest::kOwner, U16(sub + "/tv4db"), false);
    ASSERT_FALSE(Store().IsReadOnly());
    std::u16string message;
    // Empties the message queue, so that the message taken after the commit is the commit's own.
    while (MV::GP::TakeUserMessage(message)) {
    }
    // The store was opened as writable, so it is the commit, not the opening, that meets the
    // failure.
    std::filesystem::remove_all(sub); // the journal has nowhere to go
    AddItems(0, 3);
    EXPECT_FALSE(Store().Commit());
    ASSERT_TRUE(MV::GP::TakeUserMessage(message));
    EXPECT_NE(message.find(u"could not be saved"), std::u16string::npos);
    // The changes still count as unsaved after the failure; clearing that state would make them
    // look written.
    EXPECT_TRUE(Store().Tables()->HasChanges());
    EXPECT_EQ(Store().ItemCount(), 3);
}

TEST_F(StoreFileTest, TheOwnerCheckRefusesAnotherOwnersFile) {
    MakeStore();
    // The last argument of Open switches the owner check on. The same foreign owner is refused
    // here with true and accepted below with false.
    Store().Open(u"Someone Else", U16(Path()), true);
    EXPECT_TRUE(Store().IsReadOnly());
    EXPECT_EQ(Store().GetMessage(), u"Your database is corrupt!\n.");
    Store().Close();
    Store().Open(u"Someone Else", U16(Path()), false);
    EXPECT_FALSE(Store().IsReadOnly());
}

// Commits let readers through while they write; two threads that add and commit at once lose nothing to each
// other's commits, and the file holds every item afterwards.
TEST_F(StoreFileTest, CommitsOfTwoThreadsKeepEveryChangeBesideReadersThreads) {
    MakeStore();
    Open();
    // Each writer adds 40 times 25, so 1000 items: 10000 to 10999 and 20000 to 20999. The ranges
    // overlap neither each other nor the items 0 to 4 from MakeStore.
    constexpr int kRounds = 40;
    constexpr int kPerRound = 25;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            (void)Store().HasItem(ValueRef(AttributeRef(u"URL"), u"file:///sound3", true));
            reads.fetch_add(1);
        }
    });
    const auto writer = [](int first) {
        for (int round = 0; round < kRounds; ++round) {
            AddItems(first + round * kPerRound, kPerRound);
            EXPECT_TRUE(Store().Commit());
        }
    };
    std::thread a(writer, 10'000);
    std::thread b(writer, 20'000);
    a.join();
    b.join();
    // Set only after both writers have ended, so the reader keeps looking items up during the
    // commits. It is joined before the store is closed beneath it.
    done.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);
    Store().Close();

    // The store is opened anew so that the items are looked up as the file holds them, not as they
    // were left in memory.
    Open();
    // Counting gives one failure with a number instead of up to 2000 separate ones.
    int missing = 0;
    for (const int first : {10'000, 20'000})
        for (int i = first; i < first + kRounds * kPerRound; ++i)
            if (!Store().HasItem(ValueRef(AttributeRef(u"URL"), U16("file:///sound" + std::to_string(i)), true)))
                ++missing;
    EXPECT_EQ(missing, 0);
}

} // namespace
