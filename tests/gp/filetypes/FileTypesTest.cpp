/*
 * Tests the registry of file types and groups: the standard tables, the lookup by extension,
 * batches of added types and the filtering of paths by group. Tests on the fixture start with the
 * standard entries and shut the registry down at the end, so what one of them adds does not reach
 * the next. Further types are accepted just while a batch is open. The batch record notes where
 * its entries begin, and closing and then removing the batch takes the registry back to that
 * point.
 */
#include "gp/filetypes/FileTypes.h"

#include <gtest/gtest.h>

using namespace MV::GP;

namespace {

class FileTypesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitStandardFileTypes()); }
    void TearDown() override { ExitFileTypes(); }
};

} // namespace

// A plain test without the fixture, so that the registry has not been started when it runs.
TEST(FileTypesBeforeStartUp, NothingCanBeRegistered) {
    EXPECT_EQ(GetStandardFileType(0), nullptr);
    const FileTypeBatch batch = BeginFileTypeBatch();
    EXPECT_EQ(RegisterFileType(u"Preset", u"Presets", u"tvp"), nullptr);
    EXPECT_EQ(CreateFileTypeGroup(u"Sounds", u"Sounds"), nullptr);
    EXPECT_EQ(EndFileTypeBatch(batch), -1);
    // Removing with the record of a refused batch must be harmless.
    RemoveFileTypeBatch(batch);
}

TEST_F(FileTypesTest, StandardTablesAfterStartUp) {
    EXPECT_EQ(RegisteredFileTypeCount(), 13u);
    EXPECT_EQ(RegisteredFileTypeGroupCount(), 17u); // the 13 own groups and four more
    // Starting twice succeeds and adds nothing: the count stays at 13.
    EXPECT_TRUE(InitStandardFileTypes());
    EXPECT_EQ(RegisteredFileTypeCount(), 13u);

    const FileType* aiff = GetStandardFileType(StandardFileType::Aiff);
    EXPECT_EQ(aiff->GetSingularName(), u"AIFF File");
    EXPECT_EQ(aiff->GetExtensions(), (std::vector<std::u16string>{u"aif", u"aiff"}));
    EXPECT_EQ(GetStandardFileType(StandardFileType::AllFiles)->GetPluralName(), u"All Files");

    const FileTypeGroup* audio = GetStandardFileTypeGroup(StandardFileTypeGroup::Audio);
    EXPECT_EQ(audio->GetPluralName(), u"Audio Files");
    EXPECT_TRUE(FileTypeGroupContains(audio, GetStandardFileType(StandardFileType::Wav)));
    EXPECT_TRUE(FileTypeGroupContains(audio, aiff));
    EXPECT_FALSE(FileTypeGroupContains(audio, GetStandardFileType(StandardFileType::Midi)));
    // The AllFiles group is the type's own group, the same object and not a second one with equal
    // content.
    EXPECT_EQ(GetStandardFileTypeGroup(StandardFileTypeGroup::AllFiles),
              GetStandardFileType(StandardFileType::AllFiles)->GetGroup());
    // Null falls back to entry 0 of the matching table.
    EXPECT_EQ(FileTypeOrAllFiles(nullptr), GetStandardFileType(0));
    EXPECT_EQ(FileTypeGroupOrDefault(nullptr), GetStandardFileTypeGroup(0));
    // The default is the first extension listed, "aif" before "aiff"; without a type it is "*".
    EXPECT_EQ(FileTypeDefaultExtension(aiff), u"aif");
    EXPECT_EQ(FileTypeDefaultExtension(nullptr), u"*");
}

TEST_F(FileTypesTest, FindByExtension) {
    // Case does not matter. An unknown or empty extension ends at the AllFiles type, while one
    // listed by several types gives null, so a caller can tell ambiguous from unknown.
    const std::pair<const char16_t*, const FileType*> cases[] = {
        {u"WAV", GetStandardFileType(StandardFileType::Wav)},
        {u"Aiff", GetStandardFileType(StandardFileType::Aiff)},
        {u"xyz", GetStandardFileType(StandardFileType::AllFiles)},
        {u"", GetStandardFileType(StandardFileType::AllFiles)},
        {u"*", nullptr}, // listed by three types
    };
    for (const auto& [extension, expected] : cases)
        EXPECT_EQ(FindFileTypeByExtension(extension), expected);
}

TEST_F(FileTypesTest, ApplicationBatchComesAndGoes) {
    const FileTypeBatch batch = BeginFileTypeBatch();
    EXPECT_EQ(batch.number, 1);
    // The counts at the start become the first indices of the batch: 13 types and 17 groups exist,
    // so its own entries begin at 13 and 17.
    EXPECT_EQ(batch.firstType, 13);
    EXPECT_EQ(batch.firstGroup, 17);
    // One batch can be open at a time; the refused record holds -1.
    const FileTypeBatch refused = BeginFileTypeBatch();
    EXPECT_EQ(refused.number, -1);
    EXPECT_EQ(refused.firstType, -1);

    FileType* preset = RegisterFileType(u"Preset File", u"Preset Files", u"tvp", 0x74767020);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetTypeCode(), 0x74767020u);
    FileTypeGroup* sounds = CreateFileTypeGroup(u"Sound", u"Sounds");
    AddFileTypeToGroup(preset, sounds);
    preset->AddExtension(u"wav"); // now ambiguous with the WAV type
    EXPECT_EQ(FindFileTypeByExtension(u"TVP"), preset);
    EXPECT_EQ(FindFileTypeByExtension(u"wav"), nullptr);

    // Removing needs the batch closed, and the matching record.
    RemoveFileTypeBatch(batch);
    // The type is still there, 13 + 1 = 14, because removal is ignored while the batch is open.
    EXPECT_EQ(RegisteredFileTypeCount(), 14u);
    // The number is right but the first type is 14 instead of 13, so the record does not match.
    // Closing then returns the number of the batch that stays open, and -1 once none is.
    const FileTypeBatch wrong{batch.number, batch.firstType + 1, batch.firstGroup};
    EXPECT_EQ(EndFileTypeBatch(wrong), batch.number);
    // The registration succeeds, which proves the batch is still open, and brings the count to 15.
    EXPECT_EQ(RegisterFileType(u"Still", u"Open", u"x") != nullptr, true);
    EXPECT_EQ(EndFileTypeBatch(batch), -1);
    EXPECT_EQ(RegisterFileType(u"Closed", u"Closed", u"y"), nullptr);

    // Removes the two added types and the group together. With the preset gone, "wav" belongs to
    // one type again and its lookup works as before.
    RemoveFileTypeBatch(batch);
    EXPECT_EQ(RegisteredFileTypeCount(), 13u);
    EXPECT_EQ(RegisteredFileTypeGroupCount(), 17u);
    EXPECT_EQ(FindFileTypeByExtension(u"wav"), GetStandardFileType(StandardFileType::Wav));
    EXPECT_EQ(BeginFileTypeBatch().number, 1); // the number is free again
}

TEST_F(FileTypesTest, GroupFilterJudgesUntypedPathsByExtension) {
    const FileTypeGroup* audio = GetStandardFileTypeGroup(StandardFileTypeGroup::Audio);
    const FileType* allFiles = GetStandardFileType(StandardFileType::AllFiles);
    // A path without a type, or with the catch-all AllFiles type, is judged by its extension,
    // whatever its case.
    EXPECT_TRUE(FileTypeGroupAcceptsPath(audio, allFiles, u"AIF"));
    EXPECT_TRUE(FileTypeGroupAcceptsPath(audio, nullptr, u"wav"));
    EXPECT_FALSE(FileTypeGroupAcceptsPath(audio, allFiles, u"mid"));
    // A definite type outranks the extension: MIDI is not in the audio group, so "wav" does not
    // help.
    EXPECT_FALSE(FileTypeGroupAcceptsPath(audio, GetStandardFileType(StandardFileType::Midi), u"wav"));
    // A null group filters nothing out.
    EXPECT_TRUE(FileTypeGroupAcceptsPath(nullptr, GetStandardFileType(StandardFileType::Midi), u"mid"));
}

TEST_F(FileTypesTest, PathsFindTheirTypesAndGroupsFilterThem) {
    // Paths reach the registry through the services that start-up installs.
    const FilePath wave(u"/songs/Take.WAV");
    // The type is assigned to a temporary copy, so wave itself stays untyped for the filter test
    // below.
    EXPECT_TRUE(FilePath(wave).AssignFileTypeFromExtension());
    FilePath typed = wave;
    ASSERT_TRUE(typed.AssignFileTypeFromExtension());
    EXPECT_EQ(typed.GetFileType(), GetStandardFileType(StandardFileType::Wav));
    FilePath folder;
    folder.SetDirectory(u"/songs/", true);
    EXPECT_EQ(folder.GetFileType(), GetStandardFileType(StandardFileType::Directory));

    // The same file is in the list untyped and typed, so both ways of judging are covered and its
    // path is expected twice. The folder has a definite type outside the audio group and is passed
    // over.
    const std::vector<FilePath> paths = {FilePath(u"/a/notes.txt"), wave,  folder,
                                         FilePath(u"/a/beat.mid"),  typed, FilePath(u"/a/loop.aif")};
    const FileTypeGroup* audio = GetStandardFileTypeGroup(StandardFileTypeGroup::Audio);
    auto it = paths.begin();
    FilePath out;
    std::vector<std::u16string> found;
    // Each call goes on from the iterator and leaves it behind the match it returns. The call that
    // finds nothing more leaves it at the end.
    while (NextPathInFileTypeGroup(audio, it, paths.end(), out))
        found.push_back(out.GetFullPath());
    EXPECT_EQ(found, (std::vector<std::u16string>{u"/songs/Take.WAV", u"/songs/Take.WAV", u"/a/loop.aif"}));
    EXPECT_EQ(it, paths.end());

    // Without a group every path passes, the iterator stopping right behind each.
    it = paths.begin();
    ASSERT_TRUE(NextPathInFileTypeGroup(nullptr, it, paths.end(), out));
    EXPECT_EQ(out.GetFullPath(), u"/a/notes.txt");
    EXPECT_EQ(it, paths.begin() + 1);
}
