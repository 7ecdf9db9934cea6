/*
 * Tests saving, streaming, moving and naming files against real files in a folder made for each
 * test. A save writes to a temporary file beside the target and puts it in the target's place on
 * Close or Commit, so the tests look at the target's content before and after that step and then
 * count the entries left in the folder. Some tests change state that belongs to the whole process,
 * such as the file-size limit, environment variables or the temporary folder. They put it back
 * before they end, because the tests that follow may run in the same process.
 */
#include "gp/files/FileStorage.h"
#include "gp/files/FileOperations.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace MV::GP;

namespace {

// The address of this byte stands for a file type; it is compared and handed on but not
// dereferenced.
const char gWave = 0;
const FileType* WaveType() {
    return reinterpret_cast<const FileType*>(&gWave);
}

// A fresh folder per test, removed with everything in it afterwards.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gp-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Paths get a type unless the caller says otherwise, since writing is refused without one. The
    // name is widened byte by byte, which is right for ASCII names.
    FilePath File(const std::string& name, bool typed = true) const {
        FilePath path(std::u16string(root_.begin(), root_.end()) + u"/" + std::u16string(name.begin(), name.end()));
        if (typed) path.SetFileType(WaveType());
        return path;
    }
    std::string Native(const std::string& name) const { return root_ + "/" + name; }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string Content(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // Counts hidden entries too, so a leftover temporary file shows up whatever its name.
    bool OnlyOneEntryInRoot() const {
        const std::filesystem::directory_iterator entries(root_);
        return std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)) == 1;
    }

    std::string root_;
};

} // namespace

TEST_F(FileTest, WritingNeedsATypedFilePath) {
    FileStorage storage;
    EXPECT_FALSE(storage.Open(File("untyped.wav", false), StorageMode::Write));
    EXPECT_EQ(storage.GetState(), StorageState::Error);
    // The closing slash makes this a directory path, which cannot be opened for writing even with
    // a type set, nor for reading.
    FilePath folder(std::u16string(root_.begin(), root_.end()) + u"/");
    folder.SetFileType(WaveType());
    EXPECT_FALSE(storage.Open(folder, StorageMode::Write));
    // A refused open must not have created the file.
    EXPECT_FALSE(FileExists(File("untyped.wav")));
    EXPECT_FALSE(storage.Open(File("missing.wav"), StorageMode::Read));
    EXPECT_FALSE(storage.Open(folder, StorageMode::Read));
}

TEST_F(FileTest, SavesReplaceTheFileOnlyWhenClosed) {
    Put(Native("take.wav"), "old content");
    FileStream stream;
    ASSERT_TRUE(stream.Open(File("take.wav"), StorageMode::Write));
    stream.WriteString("new");
    EXPECT_EQ(Content(Native("take.wav")), "old content"); // untouched until the save completes
    ASSERT_TRUE(stream.Close());
    // WriteString puts a four-byte length, low byte first, before the text: 3 becomes 03 00 00 00,
    // followed by "new", 7 bytes together. The length is passed to std::string because a plain
    // literal would end at the first zero byte.
    EXPECT_EQ(Content(Native("take.wav")), std::string("\x03\0\0\0new", 7));

    // Read and write: starts from the current content.
    FileStorage edit;
    ASSERT_TRUE(edit.Open(File("take.wav"), StorageMode::ReadWrite));
    // Moving to the end makes the write an append, so the 7 bytes become 8.
    edit.Seek(0, SeekOrigin::End);
    EXPECT_EQ(edit.Write("!", 1), 1u);
    ASSERT_TRUE(edit.Close());
    EXPECT_EQ(Content(Native("take.wav")), std::string("\x03\0\0\0new!", 8));

    FileStorage discarded;
    ASSERT_TRUE(discarded.Open(File("take.wav"), StorageMode::Write));
    discarded.Write("x", 1);
    // Discard ends the save without touching the target, so the 8 bytes from the edit before
    // remain.
    discarded.Discard();
    EXPECT_EQ(Content(Native("take.wav")), std::string("\x03\0\0\0new!", 8));
    EXPECT_TRUE(OnlyOneEntryInRoot()) << "no temporary file is left behind";
}

// A write that the system refuses (here: beyond the process's file-size limit) fails the save, and the old file
// stays whole.
TEST_F(FileTest, FailedSaveLeavesTheOldFile) {
    const std::string old(5000, 'o');
    Put(Native("song.wav"), old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error instead,
    // so this has to come before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit goes down; the hard limit stays, so the process may raise the soft one
    // again.
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    const std::string big(100000, 'n');
    FileStorage storage;
    const bool opened = storage.Open(File("song.wav"), StorageMode::Write);
    std::size_t written = 0;
    // The data may sit in a buffer at first, so the refusal can show in a later Write or not
    // before Close. Ten rounds of 100000 bytes go far beyond the limit of 1000.
    for (int i = 0; opened && i < 10; ++i)
        written += storage.Write(big.data(), big.size());
    const bool closed = opened && storage.Close();
    // The one-call save is tried under the same limit and must fail in the same way.
    const bool savedSafely =
        SaveFileSafely(Native("song.wav"), {reinterpret_cast<const unsigned char*>(big.data()), big.size()});

    // Limit and signal handler are restored before the results are asserted. A fatal assertion
    // returns from the test at once, and one placed earlier would leave the limit in force for
    // whatever runs next.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(opened);
    EXPECT_LT(written, 10 * big.size());
    EXPECT_FALSE(closed);
    EXPECT_FALSE(savedSafely);
    EXPECT_EQ(Content(Native("song.wav")), old);
    EXPECT_TRUE(OnlyOneEntryInRoot()) << "no temporary file is left behind";
}

// A dead save's temporary file goes with the next save of the same file; one that a live save holds stays, and
// so does a file of the user's that only looks like one.
TEST_F(FileTest, TheNextSaveClearsWhatADeadSaveLeftButNotALiveOne) {
    Put(Native("song.wav"), "old");
    // The leftover's name is a dot, the target's name, ".save-" and six characters. The backup
    // below also starts with the target's name but lacks this form, so it must survive.
    Put(Native(".song.wav.save-Ab12Cd"), "half a save"); // no process holds it
    Put(Native("song.wav.backup"), "the user's");
    SafeFileWriter live;
    ASSERT_TRUE(live.Begin(Native("song.wav"), false));
    ASSERT_EQ(std::fputs("live", live.File()), 1);
    // This save runs while the first is still open. It has to remove the dead file and pass over
    // the live one, although both lie beside the same target.
    ASSERT_TRUE(SaveFileSafely(Native("song.wav"), {reinterpret_cast<const unsigned char*>("next"), 4}));
    EXPECT_FALSE(std::filesystem::exists(Native(".song.wav.save-Ab12Cd")));
    EXPECT_EQ(Content(Native("song.wav.backup")), "the user's");
    EXPECT_EQ(Content(Native("song.wav")), "next");
    ASSERT_TRUE(live.Commit()) << "the save that was still running keeps its temporary file";
    // Of two overlapping saves the one that finishes last decides the content: first "next", then
    // "live".
    EXPECT_EQ(Content(Native("song.wav")), "live");
    // The backup is removed so that song.wav is the single entry the count expects.
    std::filesystem::remove(Native("song.wav.backup"));
    EXPECT_TRUE(OnlyOneEntryInRoot());
}

// Every name a folder takes can be saved, though the temporary file beside it carries a mark and random letters.
TEST_F(FileTest, ANameAsLongAsAFolderTakesSaves) {
    // NAME_MAX is 255 on Linux, so 251 letters and ".wav" fill it exactly. A temporary name made
    // of the whole name plus its mark would be too long for the folder to accept.
    const std::string name = std::string(NAME_MAX - 4, 'n') + ".wav";
    Put(Native(name), "old");
    ASSERT_TRUE(SaveFileSafely(Native(name), {reinterpret_cast<const unsigned char*>("new"), 3}));
    EXPECT_EQ(Content(Native(name)), "new");
    EXPECT_TRUE(OnlyOneEntryInRoot());
}

TEST_F(FileTest, SavingThroughASymbolicLinkKeepsTheLink) {
    Put(Native("real.wav"), "old");
    ASSERT_EQ(symlink(Native("real.wav").c_str(), Native("link.wav").c_str()), 0);
    // Renaming a temporary file onto the link's own name would turn the link into a plain file, so
    // the save has to reach the file behind it.
    ASSERT_TRUE(SaveFileSafely(Native("link.wav"), {reinterpret_cast<const unsigned char*>("new"), 3}));
    struct stat info {};
    // lstat describes the link itself, where stat would follow it and report the target.
    ASSERT_EQ(lstat(Native("link.wav").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Content(Native("real.wav")), "new");

    FilePath target;
    const std::string link = Native("link.wav");
    ASSERT_TRUE(ResolveShortcut(std::u16string(link.begin(), link.end()), target));
    EXPECT_EQ(target.GetFileName(true), u"real.wav");
    // The resolved path remembers the link it was reached by.
    ASSERT_NE(target.GetLink(), nullptr);
    EXPECT_EQ(target.GetLink()->GetFileName(true), u"link.wav");
    EXPECT_FALSE(ResolveShortcut(target.GetFullPath(), target)); // not a link
}

TEST_F(FileTest, CompressedFileStreamsInBothByteOrders) {
    {
        CompressedFileStream stream;
        ASSERT_TRUE(stream.Open(File("doc.snd"), StorageMode::Write, "Sound", 2));
        stream.WriteInt32(-7);
        stream.WriteWString(u"Clean");
        ASSERT_TRUE(stream.Close());
    }
    CompressedFileStream reader;
    ASSERT_TRUE(reader.Open(File("doc.snd"), StorageMode::Read, "Sound", 2));
    std::int32_t version = 0;
    // The reader expects the same document type and version that the writer was opened with, so
    // the header counts as valid.
    EXPECT_EQ(reader.GetCompressedStorage().CheckDocumentHeader(version), DocumentCheck::Valid);
    EXPECT_EQ(reader.ReadInt32(), -7);
    std::u16string name;
    EXPECT_TRUE(reader.ReadWString(name));
    EXPECT_EQ(name, u"Clean");
    EXPECT_TRUE(reader.Close());

    // A big-endian document: one plain chunk holding the Int32 258.
    std::string big = "data";
    // The payload ends in 00 00 01 02, which read high byte first is 1 * 256 + 2 = 258. The
    // lengths 4 and 12 are spelled out because the zero bytes would otherwise end the strings
    // early.
    big += std::string("\0\0\0\x02", 4) + "crng" + "none" + std::string("\0\0\0\x04\0\0\0\x04\0\0\x01\x02", 12);
    Put(Native("big.snd"), big);
    CompressedFileStream bigReader;
    ASSERT_TRUE(bigReader.Open(File("big.snd"), StorageMode::Read, "Sound", 2));
    // Open is not told the byte order; the stream takes it from the file.
    EXPECT_EQ(bigReader.GetByteOrder(), ByteOrder::BigEndian);
    EXPECT_EQ(bigReader.ReadInt32(), 258);
}

TEST_F(FileTest, DirectoriesAndMoves) {
    FilePath nested(std::u16string(root_.begin(), root_.end()) + u"/new1/new2/");
    EXPECT_FALSE(CreateDirectoryPath(nested)); // only the last level is made
    EXPECT_FALSE(DirectoryExists(nested));
    EXPECT_TRUE(CreateDirectoryTree(nested));
    EXPECT_TRUE(DirectoryExists(nested));
    // A directory that is already there counts as success.
    EXPECT_TRUE(CreateDirectoryPath(nested));

    // Written empty on purpose: a file of no length still exists, and the copy further down shows
    // by its content that it replaced this one.
    Put(Native("a.wav"), "");
    EXPECT_TRUE(FileExists(File("a.wav")));
    Put(Native("b.wav"), "b");
    EXPECT_FALSE(MoveFilePath(File("a.wav"), File("b.wav"))); // the target exists
    EXPECT_TRUE(MoveFilePath(File("a.wav"), File("c.wav")));
    EXPECT_TRUE(MoveFilePathAcrossVolumes(File("c.wav"), File("d.wav")));
    // With true the copy refuses to overwrite an existing target; with false it replaces it, and
    // the empty d.wav then holds "b".
    EXPECT_FALSE(CopyFilePath(File("b.wav"), File("d.wav"), true));
    EXPECT_TRUE(CopyFilePath(File("b.wav"), File("d.wav"), false));
    EXPECT_EQ(Content(Native("d.wav")), "b");
    EXPECT_TRUE(DeleteFilePath(File("d.wav")));
    EXPECT_FALSE(FileExists(File("d.wav")));
}

TEST_F(FileTest, UniqueTemporaryNames) {
    // No temporary folder is set at this point, so there is no place to name a file in and the
    // result is empty.
    EXPECT_TRUE(MakeUniqueTempFileName(u"TapeDeck 1", u"wav", WaveType()).IsEmpty());
    FilePath folder;
    folder.SetDirectory(std::u16string(root_.begin(), root_.end()), true);
    SetTemporaryFolder(folder);
    const FilePath first = MakeUniqueTempFileName(u"TapeDeck 1", u"wav", WaveType());
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(first.GetFileType(), WaveType());
    EXPECT_EQ(first.GetExtension(false), u"wav");
    EXPECT_TRUE(first.GetNameField().starts_with(u"TapeDeck 1 "));
    // "Mmm dd hh-mm-ss"
    const std::u16string stamp = first.GetNameField().substr(11);
    // "Mmm dd hh-mm-ss" has 3 + 1 + 2 + 1 + 8 = 15 characters, with the first dash at index 9. The
    // prefix "TapeDeck 1 " skipped above is 11 long.
    ASSERT_EQ(stamp.size(), 15u);
    EXPECT_EQ(stamp[9], u'-');
    // Creating the file makes the first name taken, so the next call has to find another.
    Put(std::string(first.GetSystemPath()), "");
    const FilePath second = MakeUniqueTempFileName(u"TapeDeck 1", u"wav", WaveType());
    // Within the same second the next free name carries " - 2"; a second later it is a new stamp.
    EXPECT_NE(second.GetFullPath(), first.GetFullPath());
    // The clock may pass to the next second between the two calls, so the suffix is checked just
    // when both stamps agree.
    if (second.GetNameField().substr(11, 15) == stamp) {
        EXPECT_EQ(second.GetNameField(), first.GetNameField() + u" - 2");
    }
    // The folder is shared by the whole process and about to be deleted, so it is unset again.
    SetTemporaryFolder(FilePath());
}

TEST_F(FileTest, ThePrivateTemporaryFolderIsOursAlone) {
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from an empty one.
    const std::optional<std::string> before = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TMPDIR", (root_ + "/").c_str(), 1);
    // The folder carries the user's id, so users who share one parent directory do not collide.
    const std::string expected = root_ + "/Scratch-" + std::to_string(getuid());
    ASSERT_TRUE(SetUpTemporaryFolder(u"Scratch"));
    struct stat info {};
    ASSERT_EQ(lstat(expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(GetTemporaryFolder().GetSystemPath(), expected + "/");
    const FilePath take = MakeUniqueTempFileName(u"TapeDeck 1", u"wav", WaveType());
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(take.GetSystemPath().rfind(expected + "/TapeDeck 1 ", 0), 0u) << take.GetSystemPath();
    // Made again, the folder is taken as it stands.
    EXPECT_TRUE(SetUpTemporaryFolder(u"Scratch"));

    // A folder others may write into, or a link planted in the shared parent, is refused and sets nothing.
    SetTemporaryFolder(FilePath());
    const std::string open = root_ + "/Open-" + std::to_string(getuid());
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    // mkdir takes the umask off the mode, so 0777 would become 0755 under a umask of 022. chmod
    // sets the write bits for others that this case needs.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    EXPECT_FALSE(SetUpTemporaryFolder(u"Open"));
    // The link leads to the folder accepted above, so it can be refused for no reason other than
    // being a link.
    ASSERT_EQ(symlink(expected.c_str(), (root_ + "/Link-" + std::to_string(getuid())).c_str()), 0);
    EXPECT_FALSE(SetUpTemporaryFolder(u"Link"));
    EXPECT_TRUE(GetTemporaryFolder().IsEmpty());

    if (before)
        setenv("TMPDIR", before->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(FileTest, SpecialFoldersFollowXdg) {
    const std::string home = root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    // Each variable is stored with its value or the fact that it was unset, and the loop at the
    // end restores exactly that.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    // Without these two variables the functions have to fall back on their defaults below HOME.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    mkdir((home + "/cfg").c_str(), 0700);
    // The file is looked up in XDG_CONFIG_HOME. It names the music folder alone, with $HOME to be
    // expanded, so music comes from this line and pictures from the default name.
    Put(home + "/cfg/user-dirs.dirs", "# written by the desktop\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n");

    const std::u16string root(home.begin(), home.end());
    FilePath folder;
    ASSERT_TRUE(GetMyMusicFolder(folder));
    EXPECT_EQ(folder.GetFullPath(), root + u"/Tunes/");
    ASSERT_TRUE(GetMyPicturesFolder(folder));
    EXPECT_EQ(folder.GetFullPath(), root + u"/Pictures/");
    ASSERT_TRUE(GetDocumentsFolder(folder, u"Presets"));
    EXPECT_EQ(folder.GetFullPath(), root + u"/Documents/Presets/");
    // With XDG_DATA_HOME unset the base is .local/share below HOME, and the given subfolder is
    // appended with a closing slash.
    ASSERT_TRUE(GetProgramFilesFolder(folder, true, u"Skins"));
    EXPECT_EQ(folder.GetFullPath(), root + u"/.local/share/Morvane/Skins/");
    ASSERT_TRUE(GetMetronomeContentFolder(folder));
    EXPECT_EQ(folder.GetFullPath(), root + u"/.local/share/Morvane/Tolvar/Metronome Content/");
    EXPECT_EQ(folder.GetKind(), PathKind::Directory);

    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}
