// The command's sound library: a folder of the previous version's banks and component presets in, tagged items and
// copied files out; a second run adds nothing; the library follows sounds deleted and dropped in.

#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FilePath.h"
#include "gp/storage/Stream.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/LibraryUpkeep.h"
#include "host/command/SoundFiles.h"
#include "presets/banks/BankRecord.h"
#include "presets/components/LocalPresetsDB.h"
#include "presets/store/Query.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/StoreFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace MV;

namespace {

// A file that cannot be opened gives an empty string, so a search in it fails the test.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LibraryUpkeepCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        HOST::RegisterCommandFileTypes();
        char pattern[] = "/tmp/tolvar-library-command-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The documents folder is where imported files are copied to and where the previous
        // version's content is looked for; the paths checked below start from here.
        setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        std::filesystem::create_directories(folder / "old" / "Component Templates" / "Plex");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        HOST::StopLibraries();
    }

    // Builds the bank in memory and copies it to a file. The presets carry only a name, which is
    // enough to count them under their tags.
    void WriteBank(const std::filesystem::path& path, const std::vector<std::u16string>& names) {
        PM::PRS::PresetCollection bank;
        bank.category = 1;
        for (const std::u16string& name : names) {
            auto preset = std::make_unique<PM::MGR::Preset>();
            preset->SetName(name);
            bank.slots.push_back(std::move(preset));
        }
        GP::MemoryStream memory;
        ASSERT_TRUE(memory.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
        ASSERT_TRUE(bank.WriteBank(memory));
        // The storage may be larger than its content, so the length is the write position. The
        // unnamed stream closes the file at the end of the statement, before an import reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(memory.GetMemoryStorage().GetBuffer()),
                   static_cast<std::streamsize>(memory.GetMemoryStorage().Tell()));
    }
    // A component preset file of the amplifier Plex as the previous version wrote it.
    void WriteComponentPreset(const std::string& name, const std::string& bankName) {
        // The names are pasted in without escaping, so they must not contain quotes, ampersands or
        // angle brackets.
        const std::string xml =
            "<component-preset component-id=\"34000\" preset-name=\"" + name + "\" bank-name=\"" + bankName + "\"/>";
        GP::XmlDocument document;
        GP::MemoryStream text;
        text.GetMemoryStorage().OpenReadOnly(xml.data(), xml.size());
        ASSERT_TRUE(document.Parse(text, static_cast<std::int64_t>(xml.size())));
        GP::MemoryStream framed;
        ASSERT_TRUE(framed.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
        // The record takes the bytes the document writes, not the text above.
        ASSERT_TRUE(document.Write(framed, true));
        TAV::DB::ComponentPresetRecord record;
        record.format = TAV::COMP::PresetFormat::Xml;
        const auto* bytes = reinterpret_cast<const std::byte*>(framed.GetMemoryStorage().GetBuffer());
        record.data.assign(bytes, bytes + framed.GetMemoryStorage().Tell());
        const auto path = folder / "old" / "Component Templates" / "Plex" / (name + ".lpd");
        ASSERT_TRUE(TAV::DB::SavePresetFile(record, GP::FilePath(GP::Utf8ToWString(path.string()))));
    }
    // Puts the output and the error into one string, so that a failed check can print both.
    std::string Run(bool& ok) {
        std::ostringstream out;
        std::string error;
        ok = HOST::RunImportOld(
            {.folder = (folder / "old").string(), .components = (folder / "old" / "Component Templates").string()}, out,
            error);
        return out.str() + error;
    }
    // The items of a tag text in the user's library.
    static int Tagged(std::u16string_view tagText) {
        // The database is open only for this query, so the commands before and after it run with
        // it closed in the test. A failed query counts as -1, which differs from a tag without
        // items.
        DB::InitSoundDatabaseForApp();
        const auto hits = DB::Query(DB::QueryTerm(std::u16string(tagText)), {}).Execute();
        const int count = hits ? hits->GetCount() : -1;
        DB::ExitSoundDatabaseForApp();
        return count;
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(LibraryUpkeepCommand, ImportsOldBanksAndComponentPresetsOnceUnderTheirTags) {
    // Two presets in one bank and two component files give the counts 2 and 2 checked below. The
    // bank's file name becomes the third level of the tag.
    WriteBank(folder / "old" / "Crunch.bnk", {u"Clean", u"Drive"});
    WriteComponentPreset("Warm", "");
    WriteComponentPreset("Loud", "Gig");
    bool ok = false;
    const std::string first = Run(ok);
    ASSERT_TRUE(ok) << first;
    EXPECT_NE(first.find("Importing ... Crunch.bnk"), std::string::npos) << first;
    EXPECT_NE(first.find("2 rack presets and 2 component presets were imported"), std::string::npos) << first;
    EXPECT_TRUE(std::filesystem::exists(folder / "docs/Morvane/Tolvar/TV3Import/Crunch.bnk"));
    EXPECT_TRUE(std::filesystem::exists(folder / "docs/Morvane/Tolvar/Component Presets/Plex/Warm.lpd"));
    EXPECT_EQ(Tagged(u"RP://TV3\tGuitar Amps\tCrunch"), 2);
    EXPECT_EQ(Tagged(u"CP://Amps\tPlex\tTV3"), 1); // no bank of its own: the import's
    EXPECT_EQ(Tagged(u"CP://Amps\tPlex\tGig"), 1);

    // The bank renamed in the tag tree is renamed in the preset's file too; a name that could be no tag level is not.
    std::ostringstream renamed;
    std::string error;
    // A tab separates the levels in a tag's text, so this name would read as two levels. The tag
    // counted afterwards shows that the refusal changed nothing.
    EXPECT_FALSE(HOST::RunTags({.components = true, .rename = {"Amps/Plex/Gig", "Ga\tig"}}, renamed, error));
    EXPECT_NE(error.find("cannot take that name"), std::string::npos) << error;
    EXPECT_EQ(Tagged(u"CP://Amps\tPlex\tGig"), 1);
    // Both are emptied so that the checks below see only the second command.
    renamed.str({});
    error.clear();
    ASSERT_TRUE(HOST::RunTags({.components = true, .rename = {"Amps/Plex/Gig", "Stage"}}, renamed, error)) << error;
    // A tag counts the presets below it as well: Warm under TV3 and Loud under Stage make 2 for
    // Plex and for Amps.
    EXPECT_NE(renamed.str().find("1 preset files took the bank's new name\nAmps: 2\nAmps/Plex: 2\nAmps/Plex/Stage: 1\n"
                                 "Amps/Plex/TV3: 1\n"),
              std::string::npos)
        << renamed.str();
    const std::string loud = FileBytes(folder / "docs/Morvane/Tolvar/Component Presets/Plex/Loud.lpd");
    EXPECT_NE(loud.find("Stage"), std::string::npos);

    // The source folder is unchanged, and the bank renamed since then does not make Loud count as
    // new.
    const std::string second = Run(ok);
    ASSERT_TRUE(ok) << second;
    EXPECT_NE(second.find("0 rack presets (no new bank) and 0 component presets (no new file) were imported"),
              std::string::npos)
        << second;
    EXPECT_EQ(Tagged(u"RP://TV3"), 2);
}

TEST_F(LibraryUpkeepCommand, RefusesAFolderThatIsNotThere) {
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(HOST::RunImportOld({.folder = (folder / "nowhere").string()}, out, error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos);
}

// Without folders the command finds the previous version's content where that version kept it.
TEST_F(LibraryUpkeepCommand, ImportsThePreviousVersionsOwnContentFolderWhenNoneIsNamed) {
    std::ostringstream out;
    std::string error;
    // Nothing exists there yet, and the error names the folder that was looked for.
    EXPECT_FALSE(HOST::RunImportOld({}, out, error));
    EXPECT_NE(error.find("docs/Morvane/Tolvar 3/"), std::string::npos) << error;
    const std::filesystem::path content = folder / "docs" / "Morvane" / "Tolvar 3";
    std::filesystem::create_directories(content);
    WriteBank(content / "Crunch.bnk", {u"Clean", u"Drive"});
    ASSERT_TRUE(HOST::RunImportOld({}, out, error)) << error;
    EXPECT_NE(out.str().find("2 rack presets and 0 component presets were imported"), std::string::npos) << out.str();
    EXPECT_EQ(Tagged(u"RP://TV3\tGuitar Amps\tCrunch"), 2);
}

TEST_F(LibraryUpkeepCommand, SyncRemovesDeletedSoundsAndTakesExpansionPresetsIn) {
    {
        // This instrument only serves to write a sound file, and its scope ends before the library
        // is synced.
        TAV::AUDIO::TolvarAudioClassTV instrument;
        instrument.SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue()));
        ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        std::filesystem::create_directories(folder / "docs/Morvane/Tolvar/TVEP");
        std::string error;
        ASSERT_TRUE(HOST::SaveSound(instrument, (folder / "docs/Morvane/Tolvar/TVEP/Warm Lead.vsd").string(), error))
            << error;
    }
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(HOST::RunSyncLibrary(out, error)) << error;
    EXPECT_NE(out.str().find("Add Preset: Warm Lead\n0 presets removed, 1 added"), std::string::npos) << out.str();
    GP::FilePath sounds;
    ASSERT_TRUE(DB::GetSoundsFolder(sounds));
    // The file name is appended directly, so the directory has to come with its closing separator.
    const std::filesystem::path moved = GP::WStringToUtf8(sounds.GetDirectory(true)) + "Warm Lead.vsd";
    ASSERT_TRUE(std::filesystem::exists(moved));
    // Deleted behind the library's back; the next sync has to notice. Its count of 0 added shows
    // that the expansion folder does not supply the sound again.
    std::filesystem::remove(moved);
    out.str({});
    ASSERT_TRUE(HOST::RunSyncLibrary(out, error)) << error;
    EXPECT_NE(out.str().find("Remove Preset: Warm Lead\n1 presets removed, 0 added"), std::string::npos) << out.str();
}

TEST_F(LibraryUpkeepCommand, TagsAreRenamedMovedRemovedAndCleanedWithTheirPresets) {
    WriteBank(folder / "old" / "Crunch.bnk", {u"Clean", u"Drive"});
    WriteBank(folder / "old" / "Gig.bnk", {u"Solo"});
    bool ok = false;
    std::ostringstream imported;
    std::string importError;
    ASSERT_TRUE(HOST::RunImportOld({.folder = (folder / "old").string()}, imported, importError)) << importError;
    // Output and error are joined, so an exact match also proves that no error text came with a
    // listing. The flag holds the result of the last call only.
    const auto tags = [&](HOST::TagArguments a) {
        std::ostringstream out;
        std::string error;
        ok = HOST::RunTags(a, out, error);
        return out.str() + error;
    };
    // Only the named level changes, and the tags below it follow: 2 presets in Crunch and 1 in Gig
    // make 3 above them.
    EXPECT_EQ(tags({.rename = {"TV3/Guitar Amps", "Crisp"}}),
              "TV3: 3\nTV3/Crisp: 3\nTV3/Crisp/Crunch: 2\nTV3/Crisp/Gig: 1\n");
    // The presets of Gig join Crunch, 2 + 1 = 3, while Gig stays as a tag with 0 until the
    // cleaning drops it. The parents keep their 3.
    EXPECT_EQ(tags({.move = {"TV3/Crisp/Gig", "TV3/Crisp/Crunch"}}),
              "TV3: 3\nTV3/Crisp: 3\nTV3/Crisp/Crunch: 3\nTV3/Crisp/Gig: 0\n");
    EXPECT_EQ(tags({.clean = true}), "TV3: 3\nTV3/Crisp: 3\nTV3/Crisp/Crunch: 3\n");
    // The tags below go with the removed one, but the presets stay in the library under TV3.
    EXPECT_EQ(tags({.remove = "TV3/Crisp"}), "TV3: 3\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(tags({.rename = {"TV3", "A/B"}}), "a tag is renamed to one new level, without /");
    EXPECT_FALSE(ok);
    EXPECT_EQ(tags({.remove = "a/b/c/d"}), "\"a/b/c/d\" is no tag: one to three levels joined by /");
}
