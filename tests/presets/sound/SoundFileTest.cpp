/*
 * Tests PresetFormatVSD from both sides: sounds it saves are read back or compared byte by byte,
 * and documents assembled here by hand are given to its reader. Document() joins the outer header
 * and the chunks, while Record(), Bare() and Framed() make the chunk payloads, so a test can spoil
 * one part and leave the rest valid. The fixture gives each test a folder of its own, which lets
 * the save tests count what a save leaves on disk.
 */
#include "gp/files/FileOperations.h"
#include "presets/sound/PresetFormatVSD.h"
#include "tests/presets/PresetsTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

using namespace MV;
using namespace MV::PM::PRS;
using MV::SND::SoundResult;
using PresetsTest::ParseText;
using PresetsTest::Text;

namespace {

using Bytes = std::vector<unsigned char>;

// Appends the four bytes of a value in the chosen order. For i = 0 the shift is 24 when big and 0
// otherwise, so 2 becomes 00 00 00 02 or 02 00 00 00.
void Put32(Bytes& b, std::int32_t value, bool big) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (big ? 24 - 8 * i : 8 * i)));
}

// One chunk before it is wrapped: its type code and its payload, which Document() stores
// uncompressed.
struct RawChunk {
    std::int32_t type;
    Bytes raw;
};

// A compressed storage document with plain chunks, built byte by byte from the format.
Bytes Document(bool big, std::int32_t version, const std::vector<RawChunk>& chunks,
               const std::string& type = "#MV#SoundCrate#Sound#") {
    Bytes b;
    Put32(b, 0x2D6D762D, big);
    Put32(b, 2, big);
    const std::string magic = "#MV#CS#Document#";
    b.insert(b.end(), magic.begin(), magic.end());
    std::string padded = type;
    // The type field has a fixed width of 32 bytes: the 21 characters of the default type are
    // followed by 11 zeros. A longer type would be cut here.
    padded.resize(32, '\0');
    b.insert(b.end(), padded.begin(), padded.end());
    Put32(b, version, big);
    for (const RawChunk& chunk : chunks) {
        Put32(b, 0x64617461, big);
        Put32(b, 2, big);
        Put32(b, chunk.type, big);
        Put32(b, GP::FourCC('n', 'o', 'n', 'e'), big);
        // The size is written twice because the payload is stored as it is, so its stored and its
        // unpacked length agree.
        Put32(b, static_cast<std::int32_t>(chunk.raw.size()), big);
        Put32(b, static_cast<std::int32_t>(chunk.raw.size()), big);
        b.insert(b.end(), chunk.raw.begin(), chunk.raw.end());
    }
    return b;
}

// A start or end record. Version 1 has three numbers, 12 bytes; from version 2 on a fourth,
// reserved one makes it 16. The byte order must match that of the document around it for the
// numbers to be read correctly.
Bytes Record(std::int32_t version, bool big = false) {
    Bytes b;
    Put32(b, version, big);
    Put32(b, SND::kFileMarker, big);
    Put32(b, SND::kCreatorCode, big);
    if (version >= 2) Put32(b, 0, big);
    return b;
}

Bytes Bare(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Puts a 12-byte header in front of the text. The length in it counts the text alone, so
// shortening the result afterwards leaves a header that promises more than follows.
Bytes Framed(const std::string& text, bool big = false) {
    Bytes b;
    Put32(b, 0x584D4C20, big);
    Put32(b, 1, big);
    Put32(b, static_cast<std::int32_t>(text.size()), big);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// The name Lead in the info is what the table test looks for after each successful read.
const std::string kInfo = "<soundinfo version=\"321\"><properties><name>Lead</name></properties></soundinfo>";
const std::string kTree = "<tv-instrument-chunk version=\"4\"><metadata preset-name=\"Lead\"/></tv-instrument-chunk>";

SoundResult ReadBytes(const Bytes& bytes, PresetFormatVSD& sound) {
    GP::MemoryStream memory;
    memory.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    return sound.ReadFromStream(memory);
}

class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/presets-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    GP::FilePath Path(const std::string& name) const { return GP::FilePath(PresetsTest::U(root_ + "/" + name)); }
    // Opened in binary mode so that the bytes can be compared exactly. A file that cannot be
    // opened gives an empty string.
    std::string Content(const std::string& name) const {
        std::ifstream in(root_ + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts whatever lies in the folder, so a backup or temporary file left by a save shows up as
    // an extra entry.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(root_), std::filesystem::directory_iterator()));
    }

    // A sound as the instrument saves it.
    static void Fill(PresetFormatVSD& sound, const std::string& extra = "") {
        GP::XmlDocument state;
        ASSERT_TRUE(ParseText(state, "<tv-instrument-chunk version=\"4\"><rack><non-fix-components>"
                                     "<component id=\"12\"/><component id=\"31000\"/></non-fix-components>" +
                                         extra +
                                         "</rack><metadata preset-name=\"Crunch\" preset-author=\"Ann\"/>"
                                         "</tv-instrument-chunk>"));
        // The name and the modules come out of the state; the attribute, the comment and the
        // ordering below are set by hand, since the state has none of them.
        ASSERT_TRUE(sound.SetFromInstrumentState(state));
        sound.soundInfo.AddAttribute(u"Rock", u"Genre\tRock");
        sound.soundInfo.comment = u"bite";
        sound.presetTree.ordering = {{u"Genre\tRock", 4}, {u"Genre", 2}};
    }

    std::string root_;
};

} // namespace

TEST_F(SoundFileTest, ASoundWrittenAndReadBackIsTheSame) {
    PresetFormatVSD sound;
    Fill(sound);
    EXPECT_EQ(sound.soundInfo.name, u"Crunch");
    EXPECT_EQ(sound.soundInfo.modules, (TVSoundInfo::TextSet{u"Tolvar:12", u"Tolvar:31000"}));
    ASSERT_EQ(sound.SaveToFile(Path("Crunch.vsd")), SoundResult::Ok);

    PresetFormatVSD back;
    ASSERT_EQ(back.ReadFromFile(Path("Crunch.vsd")), SoundResult::Ok);
    EXPECT_EQ(back.soundInfo, sound.soundInfo);
    EXPECT_EQ(back.presetTree.ordering, sound.presetTree.ordering);
    EXPECT_EQ(Text(back.presetTree.document), Text(sound.presetTree.document));
    EXPECT_EQ(back.readerRecord, (SND::SoundStartRecord{2, SND::kFileMarker, SND::kCreatorCode, 0}));

    // The same document inside another stream, followed by the host's own data.
    GP::MemoryStream host;
    ASSERT_TRUE(host.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
    // Puts the document at offset 4 instead of 0, so code that took the start of the stream for
    // the start of the sound would fail here.
    host.WriteInt32(77);
    ASSERT_EQ(sound.WriteToStream(host, 0), SoundResult::Ok);
    host.WriteInt32(0x7A11);
    host.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    EXPECT_EQ(host.ReadInt32(), 77);
    PresetFormatVSD embedded;
    ASSERT_EQ(embedded.ReadFromStream(host), SoundResult::Ok);
    EXPECT_EQ(embedded.soundInfo, sound.soundInfo);
    EXPECT_EQ(host.ReadInt32(), 0x7A11) << "the stream is left right behind the sound";
}

TEST_F(SoundFileTest, TheFileFollowsTheDocumentLayout) {
    PresetFormatVSD sound;
    Fill(sound);
    ASSERT_EQ(sound.WriteToFile(Path("a.vsd"), 0), SoundResult::Ok);
    const std::string file = Content("a.vsd");
    // The last field checked below ends at byte 84. A shorter file has to stop the test here, as
    // substr throws when it starts past the end.
    ASSERT_GT(file.size(), 84u);
    // Numbers are stored lowest byte first, which turns four-character codes around: the chunk
    // mark that Document() writes as 0x64617461 appears as "atad" at offset 60.
    EXPECT_EQ(file.substr(0, 4), "-vm-");
    EXPECT_EQ(file.substr(4, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(file.substr(8, 16), "#MV#CS#Document#");
    EXPECT_EQ(file.substr(24, 32), std::string("#MV#SoundCrate#Sound#") + std::string(11, '\0'));
    EXPECT_EQ(file.substr(56, 4), std::string("\x41\x01\0\0", 4)) << "version 321";
    EXPECT_EQ(file.substr(60, 4), "atad");
    EXPECT_EQ(file.substr(68, 4), "dnss");
    EXPECT_EQ(file.substr(72, 4), "bilz");
    EXPECT_EQ(file.substr(80, 4), std::string("\x10\0\0\0", 4)) << "the start record has 16 bytes";

    // Version 0 above produced 321, and naming 321 outright works as well. 322 and -1 are refused
    // before any file appears, while a missing folder is reported as a failure to open.
    EXPECT_EQ(sound.WriteToFile(Path("b.vsd"), 321), SoundResult::Ok);
    EXPECT_EQ(sound.WriteToFile(Path("c.vsd"), 322), SoundResult::WriteFailed);
    EXPECT_EQ(sound.WriteToFile(Path("d.vsd"), -1), SoundResult::WriteFailed);
    EXPECT_FALSE(GP::FileExists(Path("c.vsd")));
    EXPECT_FALSE(GP::FileExists(Path("d.vsd")));
    EXPECT_EQ(sound.WriteToFile(Path("missing/e.vsd"), 0), SoundResult::CannotOpen);
}

TEST_F(SoundFileTest, DocumentsAreCheckedChunkByChunk) {
    const RawChunk start{SND::kSoundStartChunk, Record(2)};
    const RawChunk info{SND::kInfoChunk, Bare(kInfo)};
    const RawChunk tree{SND::kPresetChunk, Framed(kTree)};
    const RawChunk end{SND::kSoundEndChunk, Record(2)};
    struct Case {
        const char* name;
        Bytes bytes;
        SoundResult result;
    };
    // The valid shape is start, info, tree, end, and most cases alter one thing in it. Reading is
    // more tolerant than writing: document version 324 is accepted and only 325 is too new. The
    // checks after the loop pick cases by index, so a new case belongs at the end of the table or
    // those indexes must move with it.
    const Case cases[] = {
        {"plain", Document(false, 321, {start, info, tree, end}), SoundResult::Ok},
        {"version 324", Document(false, 324, {start, info, tree, end}), SoundResult::Ok},
        {"version 325", Document(false, 325, {start, info, tree, end}), SoundResult::TooNew},
        {"big-endian",
         Document(true, 321,
                  {{SND::kSoundStartChunk, Record(2, true)}, info, {SND::kPresetChunk, Framed(kTree, true)}, end}),
         SoundResult::Ok},
        {"other document type", Document(false, 321, {start, info, tree, end}, "#MV#SoundCrate#Bank#"),
         SoundResult::NotASound},
        {"no document header", Bare(std::string(200, 'x')), SoundResult::NotASound},
        {"info first", Document(false, 321, {info, tree}), SoundResult::BadChunk},
        {"tree right after the start", Document(false, 321, {start, tree, info, end}), SoundResult::NotASound},
        {"control pages skipped", Document(false, 321, {start, info, {SND::kControlPageChunk, Bare("??")}, tree, end}),
         SoundResult::Ok},
        {"unknown chunk", Document(false, 321, {start, info, {GP::FourCC('a', 'b', 'c', 'd'), Bare("?")}, end}),
         SoundResult::BadChunk},
        {"record version 1", Document(false, 321, {{SND::kSoundStartChunk, Record(1)}, info, tree, end}),
         SoundResult::Ok},
        {"record version 3", Document(false, 321, {{SND::kSoundStartChunk, Record(3)}, info, tree, end}),
         SoundResult::BadChunk},
        {"no end chunk", Document(false, 321, {start, info, tree}), SoundResult::Ok},
        {"chunks after the end are not read", Document(false, 321, {start, info, end, {0x12345678, Bare("x")}}),
         SoundResult::Ok},
        {"broken info", Document(false, 321, {start, {SND::kInfoChunk, Bare("<soundinfo>")}, tree, end}),
         SoundResult::BadChunk},
        {"broken preset", Document(false, 321, {start, info, {SND::kPresetChunk, Framed("<tv-instr")}, end}),
         SoundResult::BadChunk},
        {"preset frame longer than its chunk",
         Document(false, 321,
                  {start,
                   info,
                   {SND::kPresetChunk,
                    [] {
                        Bytes b = Framed(kTree);
                        // Ten bytes fewer, while the header still states the full length of the
                        // tree, so the frame runs past the end of its chunk.
                        b.resize(b.size() - 10);
                        return b;
                    }()},
                   end}),
         SoundResult::BadChunk},
        {"legacy preset", Document(false, 321, {start, info, {SND::kPresetChunk, Bare("TVwithVN and more")}, end}),
         SoundResult::Ok},
    };
    for (const Case& c : cases) {
        // A fresh sound for every case, so that a name read earlier cannot make a later case pass.
        PresetFormatVSD sound;
        EXPECT_EQ(ReadBytes(c.bytes, sound), c.result) << c.name;
        if (c.result == SoundResult::Ok) {
            EXPECT_EQ(sound.soundInfo.name, u"Lead") << c.name;
        }
    }

    PresetFormatVSD big;
    // Index 3 is the big-endian document. Its record must come out with the same numbers as a
    // little-endian one, which shows that the bytes were swapped on reading.
    ASSERT_EQ(ReadBytes(cases[3].bytes, big), SoundResult::Ok);
    EXPECT_EQ(big.readerRecord, (SND::SoundStartRecord{2, SND::kFileMarker, SND::kCreatorCode, 0}));
    EXPECT_FALSE(big.presetTree.document.IsEmpty());
    PresetFormatVSD old;
    // Index 10 has the 12-byte record of version 1. It holds no reserved number, so that field has
    // to be 0.
    ASSERT_EQ(ReadBytes(cases[10].bytes, old), SoundResult::Ok);
    EXPECT_EQ(old.readerRecord.version, 1);
    EXPECT_EQ(old.readerRecord.reserved, 0);
    PresetFormatVSD legacy;
    // Index 17 carries a legacy preset: the read succeeds, but the payload is skipped and the tree
    // stays empty.
    ASSERT_EQ(ReadBytes(cases[17].bytes, legacy), SoundResult::Ok);
    EXPECT_TRUE(legacy.presetTree.document.IsEmpty());
    PresetFormatVSD missing;
    EXPECT_EQ(missing.ReadFromFile(Path("none.vsd")), SoundResult::CannotOpen);
}

TEST_F(SoundFileTest, DamagedFilesGiveAnErrorCode) {
    PresetFormatVSD sound;
    Fill(sound);
    ASSERT_EQ(sound.SaveToFile(Path("good.vsd")), SoundResult::Ok);
    const std::string good = Content("good.vsd");
    std::vector<Bytes> damaged;
    // Truncated copies, from an empty file upwards in steps of three bytes.
    for (std::size_t cut = 0; cut < good.size(); cut += 3)
        damaged.emplace_back(good.begin(), good.begin() + cut);
    // Every second byte is overwritten with three values in turn, so 900 bytes would give 1350
    // copies on top of 300 truncated ones.
    for (std::size_t at = 0; at < good.size(); at += 2)
        for (unsigned char value : {0x00, 0x7F, 0xFF}) {
            Bytes b(good.begin(), good.end());
            b[at] = value;
            damaged.push_back(b);
        }
    int refused = 0;
    for (const Bytes& bytes : damaged) {
        PresetFormatVSD back;
        refused += ReadBytes(bytes, back) == SoundResult::Ok ? 0 : 1;
    }
    // Not every copy can be refused: a byte may already hold the value written over it, and a file
    // that lost only its end chunk still reads. More than half is therefore the bound.
    EXPECT_GT(refused, static_cast<int>(damaged.size()) / 2);
}

TEST_F(SoundFileTest, AFailedSaveLeavesTheOldFileWhole) {
    PresetFormatVSD sound;
    Fill(sound);
    ASSERT_EQ(sound.SaveToFile(Path("Clean.vsd")), SoundResult::Ok);
    const std::string old = Content("Clean.vsd");

    // A save over it that succeeds leaves no backup behind.
    ASSERT_EQ(sound.SaveToFile(Path("Clean.vsd")), SoundResult::Ok);
    EXPECT_EQ(EntryCount(), 1u);

    // A body that cannot be written: an empty preset tree.
    PresetFormatVSD empty;
    EXPECT_EQ(empty.SaveToFile(Path("Clean.vsd")), SoundResult::WriteFailed);
    EXPECT_EQ(Content("Clean.vsd"), old);
    EXPECT_EQ(EntryCount(), 1u);

    // A disk that fills up on the way: a preset tree of incompressible text.
    std::string noise;
    // A fixed seed gives the same text on every run.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        noise += "<c v=\"";
        for (int j = 0; j < 24; ++j) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits pick one of 16 letters, a to p. That is 4 bits for each of 96000
            // characters, about 48000 bytes even when packed well, far above the limit of 8000 set
            // below.
            noise += static_cast<char>('a' + (seed >> 28));
        }
        noise += "\"/>";
    }
    PresetFormatVSD large;
    Fill(large, noise);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process can raise the
    // soft one again afterwards.
    limit.rlim_cur = 8000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const SoundResult result = large.SaveToFile(Path("Clean.vsd"));
    // Restored before the result is looked at, so that neither the checks nor later tests run
    // under the small limit.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(result, SoundResult::Ok);
    // The old bytes must survive, and the single entry counted next shows that the partly written
    // file was removed too.
    EXPECT_EQ(Content("Clean.vsd"), old);
    EXPECT_EQ(EntryCount(), 1u);
}
