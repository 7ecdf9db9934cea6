/*
 * Tests the settings store through its free functions and through the text files it keeps. Each
 * test lays out one user folder and two system folders below a temporary root, may write files
 * there by hand, opens the store, and compares both the values read and the exact file text. The
 * open store is process-wide: it has to be opened before values can be found or written, and
 * closed before the folders go. Scopes decide which files a call looks at.
 */
#include "gp/settings/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

using namespace MV::GP;
namespace fs = std::filesystem;

namespace {

// Builds the folder paths but creates none of them, so a test can tell which folders the store
// makes. The process id in the root keeps test processes running at the same time apart.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("settings-test-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left.
        fs::remove_all(root_);
        locations_.userFolder = (root_ / "user").string();
        locations_.systemFolders = {(root_ / "system").string(), (root_ / "vendor").string()};
    }
    void TearDown() override {
        // Closes the store before its files are removed. It also runs after tests that have closed
        // the store themselves, so a second call must do no harm.
        ExitRegistry();
        fs::remove_all(root_);
    }

    // Whether the system files may be written is decided by this flag; file permissions are not
    // changed. A failed ASSERT in here leaves just this helper, not the calling test.
    void Open(bool systemWritable) {
        locations_.systemWritable = systemWritable;
        ASSERT_TRUE(InitRegistry("Tolvar 4", locations_));
    }

    fs::path FileOf(const std::string& folder) const { return fs::path(folder) / kSettingsFileName; }
    fs::path UserFile() const { return FileOf(locations_.userFolder); }
    fs::path SystemFile(std::size_t i = 0) const { return FileOf(locations_.systemFolders[i]); }

    // Changes a file behind the store's back, as another program would. The temporary stream
    // closes at the end of its statement, so the text is written before the store next reads.
    static void WriteText(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_;
    SettingsLocations locations_;
};

} // namespace

TEST_F(RegistryTest, ValuesOfEveryKindRoundTrip) {
    Open(true);
    // Covers the characters that need escaping, one outside the basic plane, and a lone surrogate.
    // The surrogate is appended separately because a string literal cannot contain it, and it must
    // survive although it is not valid UTF-16.
    const std::u16string text = u"Line one\nTab\t\"quoted\" back\\slash \u00e9 \U0001F3B8 " + std::u16string(1, 0xD800);
    EXPECT_TRUE(WriteRegistryInt32("Offset", -5));
    EXPECT_TRUE(WriteRegistryUInt32("Mask", 0xFFFFFFFFu));
    EXPECT_TRUE(WriteRegistryFloat("Level", 0.5f));
    EXPECT_TRUE(WriteRegistryBool("GlobalMetronome", true));
    EXPECT_TRUE(WriteRegistryString("TapeDeckLoadFolder", text));

    // Read back through a fresh store, from the file alone.
    ExitRegistry();
    Open(true);
    std::int32_t offset = 0;
    std::uint32_t mask = 0, bits = 0;
    float level = 0;
    bool metronome = false;
    std::u16string folder;
    EXPECT_TRUE(ReadRegistryInt32("Offset", 0, offset, SettingsScope::User));
    EXPECT_TRUE(ReadRegistryUInt32("Mask", 0, mask, SettingsScope::User));
    EXPECT_TRUE(ReadRegistryFloat("Level", 0, level, SettingsScope::User));
    // Reads the float's entry as an integer: 0.5f is 0x3F000000, which appears in the file as
    // decimal 1056964608.
    EXPECT_TRUE(ReadRegistryUInt32("Level", 0, bits, SettingsScope::User));
    EXPECT_TRUE(ReadRegistryBool("GlobalMetronome", false, metronome));
    EXPECT_TRUE(ReadRegistryString("TapeDeckLoadFolder", u"", folder));
    EXPECT_EQ(offset, -5);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(level, 0.5f);
    EXPECT_EQ(bits, 0x3F000000u); // a float is kept as its 32-bit pattern
    EXPECT_TRUE(metronome);
    EXPECT_EQ(folder, text);
    EXPECT_NE(ReadText(UserFile()).find("Level=dword:1056964608\n"), std::string::npos);
}

TEST_F(RegistryTest, MissingValuesGiveTheDefault) {
    std::int32_t value = 0;
    // A failed read still assigns the default, so callers may use the value without looking at the
    // result.
    EXPECT_FALSE(ReadRegistryInt32("Anything", 7, value)); // before the store is opened
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(WriteRegistryInt32("Anything", 1));
    Open(true);
    EXPECT_FALSE(ReadRegistryInt32("WindowHeight", 600, value, SettingsScope::UserThenMachine));
    EXPECT_EQ(value, 600);
    std::u16string text = u"old";
    EXPECT_FALSE(ReadRegistryStringA("LastLoopStationPath", "none", text));
    EXPECT_EQ(text, u"none");
    bool flag = true;
    EXPECT_FALSE(ReadRegistryBool("ShowTooltips", flag));
    EXPECT_TRUE(flag);
    // A value of another kind is not found either.
    ASSERT_TRUE(WriteRegistryString("Text", u"12"));
    // The text "12" is not converted to a number.
    EXPECT_FALSE(ReadRegistryInt32("Text", 3, value));
    EXPECT_EQ(value, 3);
}

TEST_F(RegistryTest, ScopesReadUserThenSystemFiles) {
    // The first system folder takes precedence over the second. Shared is in both and gives 1,
    // while FromVendor is found in the second because the first lacks it.
    WriteText(SystemFile(1), "FromVendor=dword:3\nShared=dword:2\n");
    WriteText(SystemFile(0), "Shared=dword:1\n");
    WriteText(UserFile(), "Mine=dword:9\n");
    Open(false);
    std::int32_t value = 0;
    EXPECT_TRUE(ReadRegistryInt32("Shared", 0, value, SettingsScope::Machine));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(ReadRegistryInt32("FromVendor", 0, value, SettingsScope::UserThenMachine));
    EXPECT_EQ(value, 3);
    // Each narrow scope ignores the other side's files.
    EXPECT_FALSE(ReadRegistryInt32("Mine", 0, value, SettingsScope::Machine));
    EXPECT_FALSE(ReadRegistryInt32("Shared", 0, value, SettingsScope::User));
}

TEST_F(RegistryTest, ReadOnlySystemFileSendsWritesForAllUsersToTheUser) {
    WriteText(SystemFile(), "Shared=dword:1\nName=string:\"system\"\n");
    const std::string systemBefore = ReadText(SystemFile());
    Open(false);
    std::int32_t value = 0;
    std::u16string text;

    // A write aimed at the machine alone fails, while one that includes the user falls back to the
    // user's file.
    EXPECT_FALSE(WriteRegistryInt32("Shared", 5, SettingsScope::Machine));
    EXPECT_TRUE(WriteRegistryInt32("Shared", 5, SettingsScope::UserThenMachine));
    EXPECT_TRUE(ReadRegistryInt32("Shared", 0, value, SettingsScope::UserThenMachine));
    EXPECT_EQ(value, 5);

    // Writing the system's own value again: the user's different value, which would hide it, goes away.
    EXPECT_TRUE(WriteRegistryInt32("Shared", 1, SettingsScope::UserThenMachine));
    EXPECT_TRUE(ReadRegistryInt32("Shared", 0, value, SettingsScope::UserThenMachine));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(ReadRegistryInt32("Shared", 0, value, SettingsScope::User));

    // An unchanged value for all users stores nothing at all.
    const bool hadUserFile = fs::exists(UserFile());
    const std::string userBefore = hadUserFile ? ReadText(UserFile()) : "";
    EXPECT_TRUE(WriteRegistryString("Name", u"system", SettingsScope::UserThenMachine));
    // A bool is stored as a number, so true equals the existing Shared=1 and counts as unchanged.
    EXPECT_TRUE(WriteRegistryBool("Shared", true, SettingsScope::UserThenMachine));
    EXPECT_EQ(fs::exists(UserFile()) ? ReadText(UserFile()) : "", userBefore);
    EXPECT_EQ(ReadText(SystemFile()), systemBefore);
    // Shared now exists in the read-only system file alone, so there is nothing that may be
    // deleted.
    EXPECT_FALSE(DeleteRegistryValue("Shared", true));
}

// The user's 480 is found before any system value, so writing 720 to the system file is not
// enough: the older value must stop hiding it.
TEST_F(RegistryTest, WriteForAllUsersIsNotHiddenByAnOlderUserValue) {
    WriteText(UserFile(), "WindowHeight=dword:480\n");
    Open(true);
    EXPECT_TRUE(WriteRegistryInt32("WindowHeight", 720, SettingsScope::UserThenMachine));
    std::int32_t value = 0;
    EXPECT_TRUE(ReadRegistryInt32("WindowHeight", 0, value, SettingsScope::UserThenMachine));
    EXPECT_EQ(value, 720);
    EXPECT_TRUE(ReadRegistryInt32("WindowHeight", 0, value, SettingsScope::Machine));
    EXPECT_EQ(value, 720);
}

TEST_F(RegistryTest, ForeignLinesSurviveASaveAndChangesOnDiskAreSeen) {
    // A comment, a line without an equals sign, a number with a stray letter and an unclosed
    // string. None can be read as a value, yet a save must write them back unchanged and in place,
    // with new values at the end.
    const std::string foreign = "# kept comment\ngarbage without equals\nBad=dword:12x\nBadText=string:\"open\n";
    WriteText(UserFile(), foreign + "Old=dword:1\n");
    Open(true);
    EXPECT_TRUE(WriteRegistryInt32("New", 2));
    EXPECT_EQ(ReadText(UserFile()), foreign + "Old=dword:1\nNew=dword:2\n");

    // Another process rewrites the file: the next read sees its value, the next write keeps it.
    WriteText(UserFile(), "Old=dword:3\nOther=string:\"x\"\n");
    std::int32_t value = 0;
    EXPECT_TRUE(ReadRegistryInt32("Old", 0, value, SettingsScope::User));
    EXPECT_EQ(value, 3);
    // The write must start from the file as it is now. Using values remembered from before would
    // bring back the old lines and lose Other.
    EXPECT_TRUE(WriteRegistryInt32("New", 4));
    EXPECT_EQ(ReadText(UserFile()), "Old=dword:3\nOther=string:\"x\"\nNew=dword:4\n");
}

TEST_F(RegistryTest, FailedSaveIsReportedAndLeavesNoTemporaryFile) {
    Open(true);
    // This first write creates the user folder, which the steps below need.
    ASSERT_TRUE(WriteRegistryInt32("Kept", 1));
    fs::remove(UserFile());
    fs::create_directory(UserFile()); // a folder where the file should be: the rename must fail
    EXPECT_FALSE(WriteRegistryInt32("Lost", 2));
    EXPECT_TRUE(fs::is_directory(UserFile()));
    // Removes the test's own obstacle first, so whatever the loop still finds was left by the
    // failed save.
    fs::remove(UserFile());
    for (const auto& entry : fs::directory_iterator(locations_.userFolder))
        ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(RegistryTest, DeleteKeyRemovesNestedValues) {
    Open(true);
    ASSERT_TRUE(WriteRegistryInt32("Pages\\Live\\Column", 1));
    // A backslash separates levels. PagesCount merely begins with the same letters and must
    // outlive the deletion of Pages.
    ASSERT_TRUE(WriteRegistryInt32("Pages\\Width", 2));
    ASSERT_TRUE(WriteRegistryInt32("PagesCount", 3));
    // The store behind the free functions is reached through a fresh one on the same files.
    auto store = DETAIL::CreateFileRegistry("Tolvar 4", locations_);
    EXPECT_TRUE(store->DeleteKey("Pages", false));
    // Nothing is left under the key, so the second call reports false.
    EXPECT_FALSE(store->DeleteKey("Pages", false));
    std::int32_t value = 0;
    // These reads go through the store opened at the start, which has to notice that another store
    // changed the file.
    EXPECT_FALSE(ReadRegistryInt32("Pages\\Live\\Column", 0, value, SettingsScope::User));
    EXPECT_FALSE(ReadRegistryInt32("Pages\\Width", 0, value, SettingsScope::User));
    EXPECT_TRUE(ReadRegistryInt32("PagesCount", 0, value, SettingsScope::User));
    // An equals sign would end the name early in the file.
    EXPECT_FALSE(WriteRegistryInt32("Bad=Name", 1));
    // The name becomes a folder name, so one that climbs out of its parent folder is refused.
    EXPECT_FALSE(InitRegistry("../escape", locations_));
}

// Opened from the environment, the settings make no folder until a value is written, never one in the system's
// configuration folders, and none at all where there is no home: not the host's working folder.
TEST_F(RegistryTest, FromTheEnvironmentFoldersComeOnlyWithAWriteAndNeverInTheSystem) {
    // An empty optional means the variable was not set, which differs from being set to an empty
    // string.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        // The text is copied at once, because later changes to the environment may invalidate the
        // pointer.
        const char* v = std::getenv(name);
        saved.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
    }
    const fs::path home = root_ / "home", system = root_ / "etc-xdg";
    fs::create_directories(home);
    fs::create_directories(system);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_DIRS", system.c_str(), 1);
    ASSERT_TRUE(InitRegistry("Tolvar 4"));
    std::int32_t value = 0;
    (void)ReadRegistryInt32("Offset", 3, value, SettingsScope::UserThenMachine);
    EXPECT_EQ(value, 3);
    // Neither opening the store nor a failed read has created anything.
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_TRUE(WriteRegistryInt32("Offset", 5, SettingsScope::UserThenMachine));
    EXPECT_TRUE(fs::exists(home / ".config" / "Morvane" / "Tolvar 4" / kSettingsFileName));
    EXPECT_TRUE(fs::is_empty(system)); // a write for all users went to the user's file
    ExitRegistry();

    ::unsetenv("HOME");
    // With no home there is no user folder to fall back on. The working folder moves to the test
    // root so that a mistaken relative path would show up there.
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    ASSERT_TRUE(InitRegistry("Tolvar 4"));
    EXPECT_FALSE(WriteRegistryInt32("Offset", 5));
    EXPECT_FALSE(fs::exists(root_ / "Morvane"));
    ExitRegistry();
    // Leaves the root before TearDown deletes it.
    fs::current_path(before);
    for (const Saved& s : saved)
        s.value ? (void)::setenv(s.name, s.value->c_str(), 1) : (void)::unsetenv(s.name);
}
