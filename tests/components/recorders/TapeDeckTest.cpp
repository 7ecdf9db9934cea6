// The two tape decks in a running rack: the first records the guitar as it arrives and the take holds every frame;
// the second plays a file into the output after the user's chain; both keep their file in the state document and
// in the chunk; the second follows the first's transport when synced; a take that cannot be made is told; the first
// deck's playback past the rack is heard only while that deck plays.

#include "components/framework/Parameter.h"
#include "components/modulators/stages/Stages.h"
#include "components/recorders/Recorders.h"
#include "components/recorders/tapedeck/TapeDeck1.h"
#include "components/recorders/tapedeck/TapeDeck2.h"
#include "dsp/base/GainTable.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/storage/Stream.h"
#include "gp/system/UserMessages.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "gp/xml/XmlDocument.h"
#include "media/stream/AudioFormatRegistry.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/FamiliesRegistry.h"
#include "tests/support/XmlLibrarySuite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace MV::TAV::COMP {
namespace {

using AUDIO::DatabaseRackModel;
using AUDIO::TolvarAudioClassTV;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

using Registry = MV::TEST::FamiliesRegistry<RegisterStages, RegisterRecorders>;

// A 16-bit stereo PCM file of the frames (left, right interleaved).
void WriteWave(const std::filesystem::path& path, const std::vector<float>& interleaved, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(interleaved.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : interleaved)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
}

// The frames of a 24-bit stereo take, from its "data" chunk.
std::vector<std::pair<float, float>> ReadTake(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<float, float>> frames;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
    };
    auto s24 = [&](std::size_t at) {
        std::int32_t v = file[at] | file[at + 1] << 8 | file[at + 2] << 16;
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    };
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = u32(at + 4);
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at),
                        file.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "data") {
            for (std::size_t f = at + 8; f + 6 <= at + 8 + size && f + 6 <= file.size(); f += 6)
                frames.emplace_back(s24(f), s24(f + 3));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return frames;
}

class TapeDeckTest : public MV::TEST::XmlLibrarySuite {
protected:
    static void SetUpTestSuite() {
        XmlLibrarySuite::SetUpTestSuite();
        MEDIA::RegisterAudioFormats();
    }
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("tolvar-tapedeck-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "documents");
        ::setenv("XDG_DOCUMENTS_DIR", (folder / "documents").c_str(), 1);
        std::u16string ignored;
        while (GP::TakeUserMessage(ignored)) {
        }
        auto r = std::make_unique<DatabaseRackModel>(std::make_unique<Registry>());
        rack = r.get();
        instrument.SetRackModel(std::move(r));
        ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(kRate);
        instrument.RebuildChain();
        ASSERT_TRUE(instrument.WaitUntilSettled(5000));
        instrument.Activate();
    }
    void TearDown() override {
        instrument.Deactivate();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    Component& Deck(int type) { return *rack->GetRack().GetComponentOfType(type); }
    MEDIA::TapeDeckBase& Engine(int type) {
        return static_cast<MEDIA::TapeDeckBase&>(Deck(type).GetAudio()->GetEmbeddedData());
    }
    ParameterBase& Parameter(int type, std::u16string_view name) {
        ParameterBase* p = Deck(type).GetAudio()->FindParameterByName(name);
        EXPECT_NE(p, nullptr) << GP::WStringToUtf8(std::u16string(name));
        return *p;
    }
    // The input in blocks; the output's left channel.
    std::vector<float> Play(const std::vector<float>& input) {
        std::vector<float> out(input.size()), left(kBlock), right(kBlock);
        DSP::TransportInfo transport;
        for (std::size_t at = 0; at < input.size(); at += kBlock) {
            const int n = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - at));
            const float* in[1] = {input.data() + at};
            float* outs[2] = {left.data(), right.data()};
            instrument.Render(in, outs, n, {}, transport);
            std::copy_n(left.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return out;
    }
    void Silence(int frames) { (void)Play(std::vector<float>(static_cast<std::size_t>(frames), 0.0f)); }
    // Writes the rack's state both ways: as a document and as a binary chunk.
    void WriteState(GP::XmlDocument& document, GP::XmlNode& root, GP::MemoryStream& chunk) {
        ASSERT_TRUE(document.Create("state") && document.GetRootElement(root));
        rack->WriteContent(root);
        ASSERT_TRUE(chunk.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
        rack->GetRack().WriteBinary(chunk);
    }
    // Reads a written state back into the rack: from the binary chunk (under the undo history's lock first, as the
    // model's own edits take it) or from the document.
    void ReadState(bool fromChunk, GP::MemoryStream& chunk, const GP::XmlNode& root) {
        if (fromChunk) {
            (void)chunk.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
            PM::UndoBuffer& undo = *rack->GetDatabase().GetUndoBuffer();
            undo.Lock();
            const bool read = rack->GetRack().ReadBinary(chunk);
            undo.Unlock();
            ASSERT_TRUE(read);
        } else {
            std::u16string error;
            ASSERT_TRUE(rack->ReadContent(root, error)) << GP::WStringToUtf8(error);
        }
    }
    // What the decks asked the owner's pending-work thread for.
    void RunPendingWork() {
        ASSERT_TRUE(instrument.HasPendingWork());
        instrument.RunPendingWork();
    }
    // Playback reaches the audio thread through the player's read-ahead worker: plays silence until it sounds.
    std::vector<float> PlayUntilHeard(int frames) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::vector<float> out = Play(std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
            if (std::any_of(out.begin(), out.end(), [](float s) { return std::fabs(s) > 1e-4f; })) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
    }
    std::filesystem::path Sine(const char* name, float amplitude, double hertz, int frames) {
        std::vector<float> samples;
        for (int n = 0; n < frames; ++n) {
            const auto s = static_cast<float>(amplitude * std::sin(2.0 * kPi * hertz * n / kRate));
            samples.push_back(s);
            samples.push_back(s);
        }
        const std::filesystem::path path = folder / name;
        WriteWave(path, samples, static_cast<int>(kRate));
        return path;
    }
    static GP::FilePath PathOf(const std::filesystem::path& p) { return GP::FilePath(GP::Utf8ToWString(p.string())); }
    // Both decks hold a tone and the second follows the first.
    void LoadBothSynced() {
        const GP::FilePath file = PathOf(Sine("tone.wav", 0.1f, 300.0, 96000));
        ASSERT_TRUE(Engine(kTapeDeck1Type.typeId).LoadFile(file, false));
        ASSERT_TRUE(Engine(kTapeDeck2Type.typeId).LoadFile(file, false));
        Parameter(kTapeDeck2Type.typeId, u"Sync To Master").SetValueBool(true);
        Silence(kBlock); // the audio thread takes the writes in the table's order: the sync first
    }

    std::filesystem::path folder;
    TolvarAudioClassTV instrument;
    DatabaseRackModel* rack = nullptr;
};

TEST_F(TapeDeckTest, TheFirstDeckRecordsEveryFrameOfTheInput) {
    constexpr int kType = kTapeDeck1Type.typeId;
    // The input stage's gate shapes a quiet signal on its way to the deck; the deck alone is under test here.
    Parameter(DB::Rack::kAudioInType, u"Gate On/Off").SetValueBool(false);
    Parameter(kType, u"Record").SetValueBool(true);
    Silence(kBlock);
    RunPendingWork(); // the take is opened away from the audio thread
    ASSERT_TRUE(Engine(kType).getRec());
    Parameter(kType, u"Play").SetValueBool(true);

    // A quiet phrase, well below the limiter, of a length that is no multiple of any block.
    constexpr int kFrames = 48000 + 77;
    std::vector<float> phrase(kFrames);
    for (int n = 0; n < kFrames; ++n)
        phrase[static_cast<std::size_t>(n)] = static_cast<float>(0.05 * std::sin(2.0 * kPi * 220.0 * n / kRate));
    (void)Play(phrase);
    Parameter(kType, u"Stop").SetValueBool(true);
    Silence(kBlock);
    RunPendingWork(); // the take is completed and loaded for playback

    const GP::FilePath take = Engine(kType).GetFilePath();
    const std::filesystem::path path(GP::WStringToUtf8(take.GetFullPath()));
    EXPECT_EQ(path.parent_path().parent_path().parent_path(), folder / "documents") << path;
    const auto frames = ReadTake(path);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    // The recorded signal is the input at one gain throughout, the same on both channels.
    const std::size_t probe = kFrames / 2;
    const float gain = frames[probe].first / phrase[probe];
    EXPECT_GT(gain, 0.0f);
    for (std::size_t n = 1024; n < frames.size(); n += 97) {
        EXPECT_NEAR(frames[n].first, phrase[n] * gain, 2e-4f) << n;
        EXPECT_EQ(frames[n].first, frames[n].second) << n;
    }
    EXPECT_TRUE(Engine(kType).IsPlayerOpen());
    std::u16string message;
    EXPECT_FALSE(GP::TakeUserMessage(message)) << GP::WStringToUtf8(message);
}

TEST_F(TapeDeckTest, TheSecondDeckPlaysIntoTheOutput) {
    constexpr int kType = kTapeDeck2Type.typeId;
    constexpr float kAmplitude = 0.25f;
    ASSERT_TRUE(Engine(kType).LoadFile(PathOf(Sine("tone.wav", kAmplitude, 375.0, 96000)), false));
    Parameter(kType, u"Play").SetValueBool(true);
    ASSERT_FALSE(PlayUntilHeard(kBlock).empty());
    Silence(4800); // the volume's glide
    const std::vector<float> out = Play(std::vector<float>(4800, 0.0f));
    const float peak = *std::max_element(out.begin(), out.end());
    // The deck's volume at its default, through the output stage at unity.
    EXPECT_NEAR(peak, kAmplitude * DSP::FaderGain(0.84661f), 0.002f);
}

// The first play of a fresh deck rises to its volume; it never starts louder than it goes on.
TEST_F(TapeDeckTest, TheFirstPlayStartsNoLouderThanItSettles) {
    constexpr int kType = kTapeDeck2Type.typeId;
    ASSERT_TRUE(Engine(kType).LoadFile(PathOf(Sine("tone.wav", 0.25f, 375.0, 96000)), false));
    Parameter(kType, u"Play").SetValueBool(true);
    std::vector<float> heard = PlayUntilHeard(kBlock);
    ASSERT_FALSE(heard.empty());
    const std::vector<float> start = Play(std::vector<float>(4800, 0.0f)); // the first 100 ms
    heard.insert(heard.end(), start.begin(), start.end());
    const std::vector<float> settled = Play(std::vector<float>(4800, 0.0f));
    auto peak = [](const std::vector<float>& v) {
        float p = 0.0f;
        for (float s : v)
            p = std::max(p, std::fabs(s));
        return p;
    };
    EXPECT_LE(peak(heard), peak(settled) * 1.01f);
}

TEST_F(TapeDeckTest, PlaybackPastTheRackStopsWhenTheFirstDeckIsSwitchedOff) {
    constexpr int kType = kTapeDeck1Type.typeId;
    ASSERT_TRUE(Engine(kType).LoadFile(PathOf(Sine("tone.wav", 0.25f, 375.0, 96000)), false));
    Parameter(kType, u"Insert Position").SetValueBool(true);
    Parameter(kType, u"Play").SetValueBool(true);
    ASSERT_FALSE(PlayUntilHeard(kBlock).empty());

    Deck(kType).GetAudio()->FindParameterByName(u"On/Off")->SetValueBool(false);
    Silence(kBlock);
    const std::vector<float> out = Play(std::vector<float>(4800, 0.0f));
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0.0f);
}

// Played past the rack, the first deck's tone reaches the output through the second deck in every stretch of it: the
// second deck, idle itself, takes every segment the first puts on the bus.
TEST_F(TapeDeckTest, PlaybackPastTheRackIsHeardWithoutAGap) {
    constexpr int kType = kTapeDeck1Type.typeId;
    ASSERT_TRUE(Engine(kType).LoadFile(PathOf(Sine("tone.wav", 0.25f, 375.0, 96000)), false));
    Parameter(kType, u"Insert Position").SetValueBool(true);
    Parameter(kType, u"Play").SetValueBool(true);
    ASSERT_FALSE(PlayUntilHeard(kBlock).empty());
    Silence(4800); // the volume's glide
    const std::vector<float> out = Play(std::vector<float>(9600, 0.0f));
    // 64 frames are half a period of the tone: each stretch of them holds a peak of at least 0.25 sin(pi / 4) times
    // the deck's volume.
    for (std::size_t at = 0; at + 64 <= out.size(); at += 64) {
        float peak = 0.0f;
        for (std::size_t n = at; n < at + 64; ++n)
            peak = std::max(peak, std::fabs(out[n]));
        ASSERT_GT(peak, 0.05f) << "frames from " << at;
    }
}

TEST_F(TapeDeckTest, TheSecondDeckFollowsTheFirstWhenSynced) {
    constexpr int kFirst = kTapeDeck1Type.typeId;
    constexpr int kSecond = kTapeDeck2Type.typeId;
    LoadBothSynced();
    Parameter(kSecond, u"Play").SetValueBool(true);
    Silence(kBlock);
    EXPECT_TRUE(Engine(kFirst).getPlay());
    EXPECT_TRUE(Engine(kSecond).getPlay());
    Parameter(kSecond, u"Stop").SetValueBool(true);
    Silence(kBlock);
    EXPECT_FALSE(Engine(kFirst).getPlay());
    EXPECT_FALSE(Engine(kSecond).getPlay());
}

// Hidden from the rack, a deck pauses and no longer follows the other one; shown again, it follows as before.
TEST_F(TapeDeckTest, AHiddenDeckPausesAndLeavesTheSyncUntilShown) {
    constexpr int kFirst = kTapeDeck1Type.typeId;
    constexpr int kSecond = kTapeDeck2Type.typeId;
    LoadBothSynced();
    const auto restart = [&] {
        Engine(kFirst).setStop(true);
        Silence(kBlock);
        Engine(kFirst).setPlay(true);
        Silence(kBlock);
    };
    restart();
    ASSERT_TRUE(Engine(kSecond).getPlay());

    Deck(kSecond).SetVisible(false);
    Silence(kBlock);
    EXPECT_FALSE(Engine(kSecond).getPlay());
    EXPECT_TRUE(Engine(kFirst).getPlay());
    restart();
    EXPECT_TRUE(Engine(kFirst).getPlay());
    EXPECT_FALSE(Engine(kSecond).getPlay());

    Deck(kSecond).SetVisible(true);
    restart();
    EXPECT_TRUE(Engine(kFirst).getPlay());
    EXPECT_TRUE(Engine(kSecond).getPlay());
    EXPECT_TRUE(Parameter(kSecond, u"Sync To Master").GetValueBool());
}

TEST_F(TapeDeckTest, TheDeckKeepsItsFileInTheDocumentAndInTheChunk) {
    constexpr int kType = kTapeDeck2Type.typeId;
    ComponentAudioBase& unit = *Deck(kType).GetAudio();
    const GP::FilePath kept = PathOf(Sine("kept.wav", 0.1f, 300.0, 4800));
    const GP::FilePath other = PathOf(Sine("other.wav", 0.1f, 300.0, 4800));
    ASSERT_TRUE(Engine(kType).LoadFile(kept, false));
    Parameter(kType, u"Sync To Master").SetValueBool(true);

    GP::XmlDocument document;
    GP::XmlNode root;
    ASSERT_TRUE(document.Create("state") && document.GetRootElement(root));
    unit.Save(root);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
    unit.WriteChunk(stream);

    for (const bool fromChunk : {false, true}) {
        SCOPED_TRACE(fromChunk ? "chunk" : "document");
        ASSERT_TRUE(Engine(kType).LoadFile(other, false));
        Parameter(kType, u"Sync To Master").SetValueBool(false);
        if (fromChunk) {
            (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
            ASSERT_TRUE(unit.ReadChunk(stream));
        } else {
            unit.Load(root);
        }
        EXPECT_EQ(Engine(kType).GetFilePath().GetFullPath(), kept.GetFullPath());
        EXPECT_TRUE(Parameter(kType, u"Sync To Master").GetValueBool());
    }
}

// The decks' file and settings belong to the rack, not to the sound: their share of a sound is empty in both
// forms, a newer sound's share is skipped whole, and the rack's state brings each deck back in either form with
// the other fixed components' shares (the output's preset volume) still read in step after them.
TEST_F(TapeDeckTest, TheDecksShareNothingWithTheSoundAndKeepTheirStateInTheRack) {
    for (const int type : {kTapeDeck1Type.typeId, kTapeDeck2Type.typeId}) {
        SCOPED_TRACE(type);
        GP::XmlDocument document;
        GP::XmlNode root, child;
        ASSERT_TRUE(document.Create("preset-part") && document.GetRootElement(root));
        Deck(type).WritePresetPartXml(root);
        child = root;
        EXPECT_FALSE(child.FirstChildElement());

        GP::MemoryStream out;
        ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
        Deck(type).WritePresetPartChunk(out);
        (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        {
            GP::ChunkBlockRead block(out);
            EXPECT_EQ(block.GetVersion(), 1);
            EXPECT_EQ(block.GetRemainingItems(), 0);
        }

        // A share with content, as a newer version may write it, then what follows it in the sound.
        constexpr std::int32_t kNext = 0x5EED;
        GP::MemoryStream newer;
        ASSERT_TRUE(newer.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
        {
            GP::ChunkBlockWrite block(newer, 3);
            block.WriteInt32(7);
            block.WriteFloat32(0.5f);
            block.Close();
        }
        ASSERT_TRUE(newer.WriteInt32(kNext));
        (void)newer.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        Deck(type).ReadPresetPartChunk(newer, DB::Rack::kBlockVersion);
        EXPECT_EQ(newer.ReadInt32(), kNext);
        // A sound older than the shares holds none: nothing is read.
        (void)newer.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        Deck(type).ReadPresetPartChunk(newer, 1);
        EXPECT_EQ(newer.GetMemoryStorage().Tell(), 0);
    }

    constexpr int kSecond = kTapeDeck2Type.typeId;
    const GP::FilePath kept = PathOf(Sine("kept.wav", 0.1f, 300.0, 4800));
    const GP::FilePath other = PathOf(Sine("other.wav", 0.1f, 300.0, 4800));
    ParameterBase& volume = *rack->GetRack().GetAudioOut()->GetAudio()->FindParameterById(u"PV");
    ASSERT_TRUE(Engine(kSecond).LoadFile(kept, false));
    Parameter(kSecond, u"Sync To Master").SetValueBool(true);
    Parameter(kTapeDeck1Type.typeId, u"Tempo").SetValueFloat(80.0f);
    volume.SetValueFloat(0.7f);
    Silence(kBlock);

    GP::XmlDocument document;
    GP::XmlNode root;
    GP::MemoryStream chunk;
    WriteState(document, root, chunk);
    ASSERT_FALSE(HasFatalFailure());

    for (const bool fromChunk : {false, true}) {
        SCOPED_TRACE(fromChunk ? "chunk" : "document");
        ASSERT_TRUE(Engine(kSecond).LoadFile(other, false));
        Parameter(kSecond, u"Sync To Master").SetValueBool(false);
        Parameter(kTapeDeck1Type.typeId, u"Tempo").SetValueFloat(100.0f);
        volume.SetValueFloat(0.2f);
        Silence(kBlock);
        ReadState(fromChunk, chunk, root);
        if (HasFatalFailure()) return;
        Silence(kBlock);
        EXPECT_EQ(Engine(kSecond).GetFilePath().GetFullPath(), kept.GetFullPath());
        EXPECT_TRUE(Parameter(kSecond, u"Sync To Master").GetValueBool());
        EXPECT_FLOAT_EQ(Parameter(kTapeDeck1Type.typeId, u"Tempo").GetValueFloat(), 80.0f);
        EXPECT_FLOAT_EQ(rack->GetRack().GetAudioOut()->GetAudio()->FindParameterById(u"PV")->GetValueFloat(), 0.7f);
    }
}

// A new file starts the practice deck at its own tempo and pitch: the knobs show what it plays at, and a stored
// tempo, transpose and tune come back with the file they were set for.
TEST_F(TapeDeckTest, ANewFileResetsTheFirstDecksTempoAndPitchAndTheKnobsShowIt) {
    constexpr int kFirst = kTapeDeck1Type.typeId;
    auto& deck = static_cast<TapeDeck1AudioData&>(Engine(kFirst));
    const GP::FilePath file = PathOf(Sine("practice.wav", 0.1f, 300.0, 4800));
    const std::pair<std::u16string_view, float> kSet[] = {{u"Tempo", 80.0f}, {u"Transpose", 3.0f}, {u"Tune", 10.0f}};
    for (const auto& [name, value] : kSet)
        Parameter(kFirst, name).SetValueFloat(value);
    Silence(kBlock);
    ASSERT_EQ(deck.getSpeed(), 80);

    ASSERT_TRUE(deck.LoadFile(file, false));
    Silence(kBlock);
    EXPECT_EQ(deck.getSpeed(), 100);
    EXPECT_FLOAT_EQ(Parameter(kFirst, u"Tempo").GetValueFloat(), 100.0f);
    EXPECT_FLOAT_EQ(Parameter(kFirst, u"Transpose").GetValueFloat(), 0.0f);
    EXPECT_FLOAT_EQ(Parameter(kFirst, u"Tune").GetValueFloat(), 0.0f);

    // The state written with the settings brings them back over the file's reset, in the deck as on the knobs,
    // also when the knobs held those values already; from the document and from the chunk alike.
    for (const auto& [name, value] : kSet)
        Parameter(kFirst, name).SetValueFloat(value);
    Silence(kBlock);
    GP::XmlDocument document;
    GP::XmlNode root;
    GP::MemoryStream chunk;
    WriteState(document, root, chunk);
    ASSERT_FALSE(HasFatalFailure());
    for (const bool fromChunk : {false, true}) {
        SCOPED_TRACE(fromChunk ? "chunk" : "document");
        ReadState(fromChunk, chunk, root);
        if (HasFatalFailure()) return;
        Silence(kBlock);
        auto& restored = static_cast<TapeDeck1AudioData&>(Engine(kFirst)); // the rack may read into new components
        EXPECT_EQ(restored.getSpeed(), 80);
        EXPECT_EQ(restored.getPitch(), 3);
        EXPECT_EQ(restored.getTune(), 10);
        for (const auto& [name, value] : kSet)
            EXPECT_FLOAT_EQ(Parameter(kFirst, name).GetValueFloat(), value) << GP::WStringToUtf8(std::u16string(name));
    }
}

TEST_F(TapeDeckTest, ATakeThatCannotBeMadeIsTold) {
    constexpr int kType = kTapeDeck1Type.typeId;
    // The documents folder is a file: no take folder can be made there.
    std::filesystem::remove_all(folder / "documents");
    std::ofstream(folder / "documents") << "not a folder";
    Parameter(kType, u"Record").SetValueBool(true);
    Silence(kBlock);
    RunPendingWork();
    EXPECT_FALSE(Engine(kType).getRec());
    std::u16string message;
    ASSERT_TRUE(GP::TakeUserMessage(message));
    EXPECT_EQ(message, MEDIA::TapeDeckBase::kCreateFailed);
}

} // namespace
} // namespace MV::TAV::COMP
