/*
 * Checks how audio files are opened, saved and looked up by format, using real files in a
 * temporary folder made for each test. The fixture sets up the file types and the global format
 * registries, then WriteWave produces WAV files through the same encoder path that a save takes.
 * The tests read those files back, or compare their raw bytes to show whether a save replaced
 * them. Registry rules are checked partly on the global registries and partly on a local one, and
 * the metadata test at the end needs no fixture.
 */
#include "gp/files/FileOperations.h"
#include "gp/filetypes/FileTypes.h"
#include "media/aiff/AIFFDecoderStream.h"
#include "media/mp3/MP3DecoderStream.h"
#include "media/ogg/OggVorbisDecoderStream.h"
#include "media/stream/AudioFormatRegistry.h"
#include "media/wav/WaveDecoderStream.h"
#include "media/wav/WaveEncoderStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

using namespace MV;

namespace {

// Stands in the local registry as a factory address different from OtherDecoder; the test tells
// entries apart without needing a stream from it.
std::unique_ptr<MEDIA::AudioDecoderStream> NoDecoder() {
    return nullptr;
}
// Returns a working decoder but has its own address, so a lookup by factory can tell it from
// CreateWaveDecoderStream.
std::unique_ptr<MEDIA::AudioDecoderStream> OtherDecoder() {
    return MEDIA::CreateWaveDecoderStream();
}

class AudioFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // File types come first, because Path asks for the standard WAV type.
        ASSERT_TRUE(GP::InitStandardFileTypes());
        MEDIA::RegisterAudioFormats();
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/media-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Each char is widened by itself, which is right for ASCII names. A typed path is marked as
    // WAV whatever its extension, so "song.mp3" carries the WAV type too.
    GP::FilePath Path(const std::string& name, bool typed = true) const {
        const std::string full = root_ + "/" + name;
        GP::FilePath path(std::u16string(full.begin(), full.end()));
        if (typed) path.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Wav));
        return path;
    }
    static std::string Content(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Writes `frames` frames of 16-bit stereo; false when any step fails.
    bool WriteWave(const GP::FilePath& path, int frames, float value) {
        auto encoder = MEDIA::OpenAudioFileForWriting(path);
        if (!encoder) return false;
        MEDIA::AudioStreamFormat format;
        format.bits = 16;
        encoder->SetFormat(format);
        if (!encoder->WriteHeader()) return false;
        DSP::AudioBlock block(2, 1000);
        for (int c = 0; c < 2; ++c)
            std::fill_n(block.Channel(c), 1000, value);
        bool ok = true;
        for (int done = 0; done < frames; done += 1000)
            ok = encoder->Write(block) == 1000 && ok;
        // DetachStorage stands before `ok` so that it runs even after a failed write; swapped, the
        // short circuit would skip it.
        return encoder->DetachStorage() && ok;
    }

    std::string root_;
};

} // namespace

TEST_F(AudioFileTest, WaveFilesOpenByExtensionInAnyCaseOrByFileType) {
    // The names take.WAV and take.wav must be two files, so the temporary folder has to be on a
    // case-sensitive file system.
    ASSERT_TRUE(WriteWave(Path("take.WAV"), 1000, 0.5f));
    std::filesystem::copy_file(root_ + "/take.WAV", root_ + "/take.wav");
    std::filesystem::copy_file(root_ + "/take.WAV", root_ + "/take");
    for (const char* name : {"take.WAV", "take.wav", "take"}) {
        SCOPED_TRACE(name);
        auto decoder = MEDIA::OpenAudioFileForReading(Path(name));
        ASSERT_NE(decoder, nullptr);
        ASSERT_TRUE(decoder->ReadHeader());
        EXPECT_EQ(decoder->format.length, 1000);
        DSP::AudioBlock block(2, 4);
        EXPECT_EQ(decoder->Read(block), 4);
        // 0.5 * 32767 is 16383.5, which lrint rounds to the even 16384; divided by 32767 that
        // gives about 0.500015, too far from 0.5 for a plain comparison.
        EXPECT_FLOAT_EQ(block.Channel(1)[3], std::lrint(0.5f * 32767.0f) / 32767.0f);
        EXPECT_TRUE(decoder->DetachStorage());
    }
    EXPECT_EQ(MEDIA::OpenAudioFileForReading(Path("take", false)), nullptr) << "no extension and no type";
    EXPECT_EQ(MEDIA::OpenAudioFileForReading(Path("missing.wav")), nullptr);
    EXPECT_EQ(MEDIA::OpenAudioFileForReading(Path("take.ogg")), nullptr);
    EXPECT_EQ(MEDIA::OpenAudioFileForWriting(Path("take.wav", false)), nullptr) << "a save needs a typed path";
}

// The two entries added to the global registries stay there for later tests in the same process,
// so their keys must be ones that no other test relies on.
TEST_F(AudioFileTest, FindingFollowsKindPriorityAndRegistrationOrder) {
    // A key with only a decoder opens nothing for writing.
    MEDIA::RegisterAudioDecoder(u"Decoder only", u"dec", true, &OtherDecoder);
    std::ofstream(root_ + "/x.dec") << "x";
    // The path is typed as WAV, yet no WAV encoder is used: the known extension decides, and the
    // type is no fallback.
    EXPECT_EQ(MEDIA::OpenAudioFileForWriting(Path("x.dec")), nullptr);
    EXPECT_NE(MEDIA::OpenAudioFileForReading(Path("x.dec")), nullptr);
    // MIME types live in their own registry and are never found by extension.
    MEDIA::RegisterAudioDecoder(u"By type", u"audio/x-test", false, &OtherDecoder);
    EXPECT_EQ(MEDIA::GetExtensionRegistry().Find(u"audio/x-test", true), nullptr);
    EXPECT_NE(MEDIA::GetMimeTypeRegistry().Find(u"AUDIO/X-TEST", true), nullptr);

    // A local registry keeps these competing "wav" entries away from the global one that other
    // tests open files with.
    MEDIA::AudioFormatRegistry registry;
    registry.Add({u"first", u"wav", true, &NoDecoder, nullptr, 128});
    registry.Add({u"second", u"WAV", true, &OtherDecoder, nullptr, 128});
    registry.Add({u"encoder", u"wav", false, nullptr, nullptr, 500});
    ASSERT_NE(registry.Find(u"Wav", true), nullptr);
    // At equal priority, 128 here, the entry added first wins. The encoder entry's 500 does not
    // count, since a decoder lookup passes over it.
    EXPECT_EQ(registry.Find(u"Wav", true)->description, u"first");
    EXPECT_EQ(registry.Find(u"wav", true, &OtherDecoder)->description, u"second");
    registry.Add({u"louder", u"wav", true, &OtherDecoder, nullptr, 129});
    EXPECT_EQ(registry.Find(u"wav", true)->description, u"louder");
    EXPECT_EQ(registry.Find(u"wav", false)->description, u"encoder");
    // With the last argument true, Find returns nothing and also changes the registry: "louder" is
    // gone afterwards, so the next lookup gives "first" again.
    EXPECT_EQ(registry.Find(u"wav", true, &OtherDecoder, nullptr, true), nullptr);
    EXPECT_EQ(registry.Find(u"wav", true)->description, u"first");
    // Only ASCII letters are raised; the accented letter, the slash and the digit stay as they
    // are.
    EXPECT_EQ(MEDIA::UpperCaseFormatKey(u"a\u00e9z/9"), u"A\u00e9Z/9");
}

TEST_F(AudioFileTest, EveryFormatIsRegisteredUnderItsKeys) {
    struct Key {
        const char16_t* key;
        bool byExtension;
        MEDIA::DecoderFactory decoder;
    };
    for (const Key& k :
         {Key{u"wav", true, &MEDIA::CreateWaveDecoderStream}, Key{u"AIF", true, &MEDIA::CreateAIFFDecoderStream},
          Key{u"aiff", true, &MEDIA::CreateAIFFDecoderStream}, Key{u"ogg", true, &MEDIA::CreateOggVorbisDecoderStream},
          Key{u"mp3", true, &MEDIA::CreateMP3DecoderStream},
          Key{u"application/ogg", false, &MEDIA::CreateOggVorbisDecoderStream},
          Key{u"audio/x-mpegaudio", false, &MEDIA::CreateMP3DecoderStream},
          Key{u"audio/mpeg", false, &MEDIA::CreateMP3DecoderStream}}) {
        auto& registry = k.byExtension ? MEDIA::GetExtensionRegistry() : MEDIA::GetMimeTypeRegistry();
        const MEDIA::AudioFormatEntry* entry = registry.Find(k.key, true);
        // The key is narrowed char by char just for the failure message, which works because the
        // keys are ASCII.
        ASSERT_NE(entry, nullptr) << std::string(k.key, k.key + std::char_traits<char16_t>::length(k.key));
        EXPECT_EQ(entry->decoderFactory, k.decoder);
        EXPECT_FALSE(entry->description.empty());
    }
    // Only WAV is written.
    for (const char16_t* key : {u"aif", u"aiff", u"ogg", u"mp3"})
        EXPECT_EQ(MEDIA::GetExtensionRegistry().Find(key, false), nullptr);
    ASSERT_NE(MEDIA::GetExtensionRegistry().Find(u"wav", false), nullptr);
    EXPECT_EQ(MEDIA::GetExtensionRegistry().Find(u"wav", false)->encoderFactory, &MEDIA::CreateWaveEncoderStream);
    std::ofstream(root_ + "/song.mp3") << "x";
    EXPECT_EQ(MEDIA::OpenAudioFileForWriting(Path("song.mp3")), nullptr);
}

TEST_F(AudioFileTest, AStorageThatIsNotOwnedOutlivesTheStream) {
    GP::MemoryStorage storage;
    ASSERT_TRUE(storage.OpenGrowable(GP::StorageMode::ReadWrite, 64, 64));
    {
        MEDIA::WaveDecoderStream decoder;
        // The final false leaves ownership with the caller. The storage is a local variable, so a
        // stream that deleted it would corrupt the stack.
        ASSERT_TRUE(decoder.AttachStorage(&storage, true, false));
        EXPECT_TRUE(decoder.DetachStorage());
        EXPECT_FALSE(decoder.IsAttached());
        ASSERT_TRUE(decoder.AttachStorage(&storage, true, false)); // and again, left attached
    }
    EXPECT_TRUE(storage.IsOpen());
    EXPECT_EQ(storage.Write("abc", 3), 3u);
}

TEST_F(AudioFileTest, AFailedSaveLeavesTheOldFileWhole) {
    ASSERT_TRUE(WriteWave(Path("song.wav"), 1000, 0.25f));
    const std::string old = Content(root_ + "/song.wav");

    // The limit holds for the whole process, so it is saved here and put back before the results
    // are checked.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the oversized write fail with an
    // error. It has to be ignored before the limit drops.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // 100000 stereo 16-bit frames take 400000 bytes, so the save fails partway. Only the soft
    // limit is lowered, which an unprivileged process may raise again.
    limit.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = WriteWave(Path("song.wav"), 100000, -0.25f);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Content(root_ + "/song.wav"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";

    // An encoder whose header was refused leaves the old file.
    {
        auto encoder = MEDIA::OpenAudioFileForWriting(Path("song.wav"));
        ASSERT_NE(encoder, nullptr);
        MEDIA::AudioStreamFormat format;
        // The encoder refuses 12-bit samples, which gives a header failure without touching the
        // disk limits.
        format.bits = 12;
        encoder->SetFormat(format);
        EXPECT_FALSE(encoder->WriteHeader());
    }
    EXPECT_EQ(Content(root_ + "/song.wav"), old);

    // An encoder given up without its DetachStorage still leaves a whole file, never a header-less one.
    {
        auto encoder = MEDIA::OpenAudioFileForWriting(Path("song.wav"));
        ASSERT_NE(encoder, nullptr);
        MEDIA::AudioStreamFormat format;
        encoder->SetFormat(format);
        ASSERT_TRUE(encoder->WriteHeader());
    }
    auto decoder = MEDIA::OpenAudioFileForReading(Path("song.wav"));
    ASSERT_NE(decoder, nullptr);
    EXPECT_TRUE(decoder->ReadHeader());
    // Here the accepted header is enough for the destructor to put the new, empty file in place of
    // the 1000 old frames.
    EXPECT_EQ(decoder->format.length, 0);
}

TEST(AudioMetadata, KeysReplaceAndMatchIgnoringCase) {
    MEDIA::Metadata tags;
    tags.Set({"MV-TrackName", MEDIA::MetadataKind::Text, "Intro"});
    tags.Set({"MV-TrackArtist", MEDIA::MetadataKind::Text, "Band"});
    // The explicit length is needed because the value starts with a zero byte, where a C string
    // would end. The new kind replaces the Text entry, so the count stays at two.
    tags.Set({"MV-TrackName", MEDIA::MetadataKind::Bytes, std::string("\0\1", 2)});
    EXPECT_EQ(tags.GetEntryCount(), 2u);
    EXPECT_TRUE(tags.HasChanged());
    EXPECT_FALSE(tags.Find("mv-trackname", MEDIA::MetadataKind::Text));
    ASSERT_TRUE(tags.Find("mv-trackname", MEDIA::MetadataKind::Any));
    EXPECT_EQ(tags.Find("MV-TRACKNAME", MEDIA::MetadataKind::Bytes)->value.size(), 2u);
    // A prefix of a key is no match.
    EXPECT_FALSE(tags.Find("MV-Track", MEDIA::MetadataKind::Any));
    EXPECT_TRUE(tags.Remove("mv-trackartist", MEDIA::MetadataKind::Text));
    EXPECT_FALSE(tags.Remove("mv-trackartist", MEDIA::MetadataKind::Text));
    tags.Clear();
    EXPECT_EQ(tags.GetEntryCount(), 0u);
}
