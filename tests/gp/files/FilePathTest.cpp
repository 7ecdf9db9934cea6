/*
 * Checks how a path takes its text apart into directory, name, extension, kind and file type, and
 * how the setters put the text together again. The fixture installs a tiny set of file type
 * services before each test and takes it out afterwards, so no registry has to be started. The
 * services know one extension, "wav", and the types they hand out are bare addresses that the
 * tests compare.
 */
#include "gp/files/FilePath.h"
#include "gp/files/FileServices.h"

#include <gtest/gtest.h>

using namespace MV::GP;

namespace {

// Stand-ins for the registry's types; paths only compare and hand on these pointers.
const char gDirectories = 0, gVolumes = 0, gAllFiles = 0, gWave = 0;
// The address of a tag serves as the identity of a type. No FileType object lies behind it, so the
// pointer must never be dereferenced.
const FileType* Type(const char& tag) {
    return reinterpret_cast<const FileType*>(&tag);
}

class FilePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileTypeServices services;
        services.directories = Type(gDirectories);
        services.volumes = Type(gVolumes);
        services.allFiles = Type(gAllFiles);
        // Knows lower-case "wav" alone and returns null for the rest, which is what makes the
        // lookup of "xyz" fail further down.
        services.findByExtension = [](std::u16string_view ext) { return ext == u"wav" ? Type(gWave) : nullptr; };
        services.firstExtension = [](const FileType* type) {
            return type == Type(gWave) ? std::u16string(u"wav") : std::u16string();
        };
        InstallFileTypeServices(services);
    }
    // Empty services replace the lambdas, so that a later test does not get the tag addresses as
    // its types.
    void TearDown() override { InstallFileTypeServices({}); }
};

} // namespace

TEST_F(FilePathTest, ParsesIntoItsParts) {
    struct Case {
        std::u16string_view text;
        std::u16string_view directory, name, extension;
        PathKind kind;
        const FileType* type;
    };
    // Only the last dot splits off an extension, so "/a.b.c" gives "a.b" and ".c", and a dot at
    // the start of the name belongs to the name, as in "/.profile". Files come out without a type,
    // even with a known extension: parsing does not ask the services for it, whereas a directory
    // has its type at once.
    const Case cases[] = {
        {u"/Sounds/Bass/Amp.wav", u"/Sounds/Bass/", u"Amp", u".wav", PathKind::File, nullptr},
        {u"/Sounds/", u"/Sounds/", u"", u"", PathKind::Directory, Type(gDirectories)},
        {u"/", u"/", u"", u"", PathKind::Directory, Type(gDirectories)},
        {u"/.profile", u"/", u".profile", u"", PathKind::File, nullptr},
        {u"/a.b.c", u"/", u"a.b", u".c", PathKind::File, nullptr},
        {u"", u"", u"", u"", PathKind::Empty, nullptr},
    };
    for (const Case& c : cases) {
        FilePath path(c.text);
        // The text is narrowed unit by unit for the failure message, which works because the table
        // holds ASCII.
        EXPECT_EQ(path.GetDirectory(true), c.directory) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(path.GetNameField(), c.name);
        EXPECT_EQ(path.GetExtension(true), c.extension);
        EXPECT_EQ(path.GetKind(), c.kind);
        EXPECT_EQ(path.GetFileType(), c.type);
        EXPECT_EQ(path.GetFullPath(), c.text);
    }
    EXPECT_EQ(FilePath(u"/x/y.wav").GetExtension(false), u"wav");
}

TEST_F(FilePathTest, ValidationFollowsTheKind) {
    FilePath file(u"/dir/file.txt");
    // The path is already of kind File, and that kind is what the new text is checked against. The
    // fresh path below has no kind yet and takes Directory from the closing slash of the same
    // text.
    EXPECT_FALSE(file.SetValidated(u"/dir/file.txt/")); // a file without a name
    FilePath fresh;
    EXPECT_TRUE(fresh.SetValidated(u"/dir/file.txt/"));
    EXPECT_EQ(fresh.GetKind(), PathKind::Directory);
    FilePath relative;
    EXPECT_FALSE(relative.SetValidated(u"file.txt"));
    // A refused relative text is still split into its parts.
    EXPECT_EQ(relative.GetNameField(), u"file");
}

TEST_F(FilePathTest, SettersRebuildTheText) {
    FilePath path(u"/x/y");
    // The flag says whether the given extension brings its dot: "wav" with false and ".wav" with
    // true both lead to "/x/y.wav".
    path.SetExtension(u"wav", false);
    EXPECT_EQ(path.GetFullPath(), u"/x/y.wav");
    FilePath given(u"/x/y");
    given.SetExtension(u".wav", true);
    EXPECT_EQ(given.GetFullPath(), u"/x/y.wav");

    // The directory is given without a closing slash, and the path adds it before the name.
    path.SetDirectory(u"/other/place", true);
    EXPECT_EQ(path.GetFullPath(), u"/other/place/y.wav");
    // With true the name brings its own extension, so ".aif" replaces ".wav"; the next setter then
    // changes the name and leaves ".aif" alone.
    path.SetFileName(u"z.aif", true);
    EXPECT_EQ(path.GetFullPath(), u"/other/place/z.aif");
    path.SetFileNameKeepExtension(u"w");
    EXPECT_EQ(path.GetFullPath(), u"/other/place/w.aif");

    FilePath folder(u"/music/");
    EXPECT_EQ(folder.GetFileType(), Type(gDirectories));
    // Giving a directory path a name makes it a file, and the directory type has to go with the
    // old kind.
    folder.SetFileName(u"take", false);
    EXPECT_EQ(folder.GetKind(), PathKind::File);
    EXPECT_EQ(folder.GetFileType(), nullptr);
    folder.SetFileType(Type(gWave));
    // Asks the services for the first extension of the type, here "wav", and appends it to "take".
    EXPECT_TRUE(folder.SetExtensionFromFileType());
    EXPECT_EQ(folder.GetFullPath(), u"/music/take.wav");

    FilePath detected(u"/a/b.wav");
    EXPECT_TRUE(detected.AssignFileTypeFromExtension());
    EXPECT_EQ(detected.GetFileType(), Type(gWave));
    FilePath unknown(u"/a/b.xyz");
    EXPECT_FALSE(unknown.AssignFileTypeFromExtension());
}

TEST_F(FilePathTest, ParentsAndComponents) {
    FilePath parent;
    // For a directory the parent is one level up; for a file it is the directory that holds it.
    EXPECT_TRUE(FilePath(u"/a/b/").GetParent(parent));
    EXPECT_EQ(parent.GetFullPath(), u"/a/");
    EXPECT_TRUE(FilePath(u"/a/b/c.txt").GetParent(parent));
    EXPECT_EQ(parent.GetFullPath(), u"/a/b/");
    EXPECT_EQ(parent.GetKind(), PathKind::Directory);
    // Above the root directory there is one more step, to the volume, where the climb ends.
    EXPECT_TRUE(FilePath(u"/").GetParent(parent));
    EXPECT_EQ(parent.GetKind(), PathKind::Volume);
    EXPECT_EQ(parent.GetFileType(), Type(gVolumes));
    FilePath volume = parent;
    // The failed call must leave the path as it was, although input and output are one object.
    EXPECT_FALSE(volume.GetParent(volume)); // the same object as out
    EXPECT_EQ(volume.GetKind(), PathKind::Volume);
    EXPECT_FALSE(FilePath().GetParent(parent));
    // An empty path has no parent either, but here the output, which still held the volume, is
    // cleared.
    EXPECT_TRUE(parent.IsEmpty());

    FilePath deep(u"/one/two/three/file");
    std::u16string component;
    std::u16string forwards;
    // Each call returns the position to pass to the next one, and a negative value ends the walk.
    // Forwards starts at 0, backwards at -1. The file name is not a component, so "file" does not
    // appear.
    for (int at = deep.GetDirectoryComponent(0, component, false); at >= 0;
         at = deep.GetDirectoryComponent(at, component, false))
        forwards += component + u"|";
    EXPECT_EQ(forwards, u"one|two|three|");
    std::u16string backwards;
    for (int at = deep.GetDirectoryComponent(-1, component, true); at >= 0;
         at = deep.GetDirectoryComponent(at, component, true))
        backwards += component + u"|";
    EXPECT_EQ(backwards, u"three|two|one|");
    EXPECT_EQ(ParentDirectoryText(u"/a/b/"), u"/a/");
    EXPECT_EQ(ParentDirectoryText(u""), u"");
}

TEST_F(FilePathTest, CopiesCarryTheirOwnLink) {
    FilePath linked(u"/target/file.wav");
    linked.SetLink(FilePath(u"/links/file.wav"));
    FilePath copy(linked);
    ASSERT_NE(copy.GetLink(), nullptr);
    // Different addresses with equal text show that the copy made a link object of its own.
    EXPECT_NE(copy.GetLink(), linked.GetLink());
    EXPECT_EQ(copy.GetLink()->GetFullPath(), u"/links/file.wav");
    // Assigning a path that has no link must drop the one held before.
    copy = FilePath(u"/plain");
    EXPECT_EQ(copy.GetLink(), nullptr);
    copy = linked;
    // Self-assignment must keep the link; releasing the old link before reading the source would
    // lose it here.
    copy = copy;
    EXPECT_NE(copy.GetLink(), nullptr);
}
