/*
 * Drives a tape deck through recording, playback, looping, saving and state storage, with a test
 * host in its owner's place and a generated signal whose samples can be checked against their
 * frame numbers. Block handles the pending button requests and then records and plays 128 frames,
 * while ServeFiles runs the file work the deck asked its host for. A take needs both, in order:
 * arm, serve, press play, feed blocks, stop, serve again. Playback checks wait for the read-ahead
 * where a gap would spoil them, since a background worker does the decoding.
 */
#include "gp/files/FileOperations.h"
#include "media/tapedeck/TapeDeckBase.h"
#include "media/wav/WaveDecoderStream.h"
#include "tests/media/GeneratedFiles.h"
#include "tests/media/RecorderFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numbers>
#include <thread>

using namespace MV;
using MediaTest::TellingSample;

namespace {

// Stands in for the deck's owner. It may be called from several threads at once, so the messages
// sit behind a mutex and the work request is an atomic flag that ServeFiles polls.
class TestHost final : public MEDIA::TapeDeckHost {
public:
    float GetEngineSampleRate() override { return 44100.0f; }
    void ShowMessage(std::u16string_view text) override {
        std::lock_guard lock(mutex);
        messages.emplace_back(text);
    }
    void RequestFileWork() override { workRequested = true; }
    std::u16string ReadLoadFolder() override { return {}; }
    void WriteLoadFolder(std::u16string_view) override {}
    std::unique_ptr<GP::IStorage> CreateTakeStorage(const GP::FilePath& path) override {
        // A negative limit keeps the deck's normal storage. From zero up, the take goes to a
        // storage that accepts that many bytes and then behaves like a full disk.
        if (diskLimit < 0) return TapeDeckHost::CreateTakeStorage(path);
        auto storage = std::make_unique<MediaTest::FullDiskTakeStorage>(diskLimit);
        if (!storage->Create(path)) return nullptr;
        return storage;
    }
    // Returns a copy made under the lock, so a test can walk the list while other threads still
    // add to it.
    std::vector<std::u16string> Messages() {
        std::lock_guard lock(mutex);
        return messages;
    }

    std::mutex mutex;
    std::vector<std::u16string> messages;
    std::atomic<bool> workRequested{false};
    // Bytes a take may use, header included. It is a plain integer, so set it before a recording
    // is armed and leave it alone while threads run.
    std::int64_t diskLimit = -1;
};

class TapeDeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GP::InitStandardFileTypes());
        MEDIA::RegisterAudioFormats();
        ASSERT_TRUE(folder_.Ok());
        GP::FilePath temp;
        const std::string root = folder_ / "";
        temp.SetDirectory(std::u16string(root.begin(), root.end()), true);
        GP::SetTemporaryFolder(temp);
        // The host goes in before Initialize, so the deck has it from its first call on.
        deck_.SetHost(&host_);
        ASSERT_TRUE(deck_.Initialize());
        deck_.Prepare(44100.0f, 128);
        deck_.SwitchOn(false);
    }
    void TearDown() override {
        deck_.Release();
        GP::SetTemporaryFolder(GP::FilePath());
    }

    // The owner's file thread, run here when the deck asked for it.
    void ServeFiles() {
        // The flag is cleared before the work runs. A request raised during RunFileWork therefore
        // stays set for the next call instead of being wiped afterwards.
        if (host_.workRequested.exchange(false)) deck_.RunFileWork();
    }
    // One control block: requests, then the rack's signal recorded and the deck's playback.
    void Block(std::int64_t& frame, DSP::AudioBlock* played = nullptr) {
        // Each input sample is computed from its absolute frame and channel, so a dropped,
        // repeated or swapped frame shows up as a wrong value in the take.
        DSP::AudioBlock in(2, 128);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 128; ++k)
                in.Channel(c)[k] = TellingSample(frame + k, c);
        // The counter moves on before the deck runs. A caller that needs the first frame of this
        // block must save it before the call.
        frame += 128;
        deck_.HandleRequests();
        deck_.Record(in);
        DSP::AudioBlock out(2, 128);
        deck_.Process(played ? *played : out);
    }
    // Whether the worker filled the read-ahead within the bound; a block played before it did could find a gap.
    [[nodiscard]] bool WaitForReadAhead() {
        auto& player = deck_.GetPlayer();
        // Polls up to 10,000 times with a sleep of at least 1 ms between, so a stuck worker fails
        // the test after some ten seconds instead of hanging it.
        for (int i = 0; i < 10'000 && !player.IsReadAheadFull(0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return player.IsReadAheadFull(0);
    }
    // Records `frames` frames of the telling signal and stops; the take is then loaded for playback.
    void RecordTake(std::int64_t frames) {
        // Arming only asks for a take; the file work in ServeFiles has to run before getRec
        // reports true. Play then sets the recording going.
        deck_.setRec(true);
        ServeFiles();
        ASSERT_TRUE(deck_.getRec());
        deck_.setPlay(true);
        std::int64_t frame = 0;
        // Whole blocks are fed, so the length rounds up to a multiple of 128: asking for 100
        // frames records 128, asking for 4096 records exactly 4096.
        for (int i = 0; frame < frames; ++i) {
            Block(frame);
            // A short rest after every 16 blocks, or 2048 frames, gives the thread that writes the
            // take time to keep up with a loop that runs far faster than real time.
            if (i % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        deck_.setStop(true);
        ServeFiles();
    }
    static std::vector<std::vector<float>> ReadFile(const GP::FilePath& path) {
        auto decoder = MEDIA::OpenAudioFileForReading(path);
        EXPECT_NE(decoder, nullptr);
        // Failure still yields two empty channels, so callers can index channel 0 and fail on its
        // size rather than read out of range.
        if (!decoder || !decoder->ReadHeader()) return {{}, {}};
        auto channels = MediaTest::ReadAll(*decoder, 2, decoder->format.length + 1);
        (void)decoder->DetachStorage();
        return channels;
    }
    // A 16-bit stereo sine of `period` frames at half scale.
    std::string WriteSine(const std::string& name, std::int64_t frames, double period) {
        // The path comes back even when writing failed; the failure is already recorded by the
        // expectations here.
        const std::string path = folder_ / name;
        GP::FilePath file = Path(path);
        file.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Wav));
        auto encoder = MEDIA::OpenAudioFileForWriting(file);
        EXPECT_NE(encoder, nullptr);
        if (!encoder) return path;
        encoder->SetFormat(MEDIA::AudioStreamFormat{});
        EXPECT_TRUE(encoder->WriteHeader());
        DSP::AudioBlock block(2, static_cast<int>(frames));
        // The period is turned into a frequency: 100 frames at 44,100 Hz make 441 Hz. Both
        // channels carry the same wave.
        for (int c = 0; c < 2; ++c)
            for (std::int64_t n = 0; n < frames; ++n)
                block.Channel(c)[n] = static_cast<float>(MediaTest::Sine(0.5, 44100.0 / period, 44100.0, n));
        EXPECT_EQ(encoder->Write(block), frames);
        EXPECT_TRUE(encoder->DetachStorage());
        return path;
    }
    // Widens byte by byte, which gives the right name for ASCII paths only.
    static GP::FilePath Path(const std::string& text) { return GP::FilePath(std::u16string(text.begin(), text.end())); }

    // Members are destroyed in reverse order, so the deck goes first, while the host it points to
    // and the folder holding its files still exist.
    MediaTest::TempFolder folder_;
    TestHost host_;
    MEDIA::TapeDeckBase deck_{true};
};

} // namespace

TEST_F(TapeDeckTest, ATakeHoldsEveryFrameAndPlaysBack) {
    constexpr std::int64_t kFrames = 100'000; // not a multiple of any block the chain uses
    // 100,000 leaves 32 over a multiple of 128, so this asks for 100,096 frames, which is 782
    // blocks.
    RecordTake(kFrames - kFrames % 128 + 128);
    EXPECT_TRUE(host_.Messages().empty());
    EXPECT_FALSE(deck_.getRec());
    const GP::FilePath take = deck_.GetFilePath();
    ASSERT_TRUE(deck_.IsPlayerOpen()) << "the take is loaded for playback";
    const auto channels = ReadFile(take);
    ASSERT_EQ(channels[0].size(), static_cast<std::size_t>(kFrames - kFrames % 128 + 128));
    // A take uses three bytes a sample, whose step is about 1.2e-7; the tolerance allows between
    // two and three such steps.
    for (int c = 0; c < 2; ++c)
        for (std::size_t n = 0; n < channels[0].size(); ++n)
            ASSERT_NEAR(channels[static_cast<std::size_t>(c)][n], TellingSample(static_cast<std::int64_t>(n), c), 3e-7f)
                << "frame " << n;

    // Played back, the take is the signal again once the volume ramp is up.
    deck_.setPlay(true);
    // Playback starts at the beginning of the take, so this counter, restarted at zero, also names
    // the frame expected at the output.
    std::int64_t frame = 0;
    DSP::AudioBlock out(2, 128);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(WaitForReadAhead());
        const std::int64_t at = frame;
        Block(frame, &out);
        // The first 10 blocks, 1280 frames, are played but not compared, because the volume ramp
        // still scales them.
        if (i < 10) continue;
        for (int k = 0; k < 128; ++k)
            ASSERT_NEAR(out.Channel(1)[k], TellingSample(at + k, 1), 3e-7f) << at + k;
    }
}

TEST_F(TapeDeckTest, ALoopPlaysOnWithoutAClick) {
    // A sine of 100 frames a period; the loop spans 20 periods, so its seam continues the wave.
    const std::string file = WriteSine("sine.wav", 44100, 100.0);
    ASSERT_TRUE(deck_.LoadFile(Path(file), false));
    // Loop points are given in seconds; dividing by the rate places them at frames 1000 and 3000.
    deck_.setLoopStart(1000.0f / 44100.0f);
    deck_.setLoopEnd(3000.0f / 44100.0f);
    EXPECT_TRUE(deck_.getLoop());
    deck_.setPlay(true);
    std::vector<float> played;
    std::int64_t frame = 0;
    DSP::AudioBlock out(2, 128);
    for (int i = 0; i < 200; ++i) { // 25 600 frames: a dozen passes through the loop
        ASSERT_TRUE(WaitForReadAhead());
        Block(frame, &out);
        played.insert(played.end(), out.Channel(0), out.Channel(0) + 128);
    }
    // The largest step between neighbours of a 0.5 sine of period 100 is 0.5 * 2 pi / 100.
    const float steepest = 0.5f * 2.0f * std::numbers::pi_v<float> / 100.0f;
    // Starting at 2000 leaves out the fade-in yet comes before the first seam at frame 3000. The
    // bound is about 0.033, while a seam that broke the phase could jump by up to 1.0.
    for (std::size_t n = 2000; n + 1 < played.size(); ++n)
        ASSERT_LE(std::abs(played[n + 1] - played[n]), steepest * 1.05f + 1e-4f) << n;
    // Silence would pass the step check too, so the level is tested as well: a sine of amplitude
    // 0.5 has an RMS of about 0.354.
    EXPECT_GT(MediaTest::Measure(played, 2000, 20000, 44100.0).rms, 0.3);
    EXPECT_TRUE(deck_.getPlay());
}

// The read-ahead worker holds its lock while it decodes; the audio thread plays what was decoded ahead all the while,
// never a silent block for the worker's sake. Another thread holds the worker's lock here, in its place.
TEST_F(TapeDeckTest, PlaysOnWhileTheReadAheadDecodes) {
    const std::string file = WriteSine("sine.wav", 44100, 100.0);
    ASSERT_TRUE(deck_.LoadFile(Path(file), false));
    deck_.setPlay(true);
    std::int64_t frame = 0;
    DSP::AudioBlock out(2, 128);
    for (int i = 0; i < 8; ++i) { // past the fade-in
        // The read-ahead must be full before the lock is taken, since nothing can refill it after
        // that.
        ASSERT_TRUE(WaitForReadAhead());
        Block(frame, &out);
    }
    std::atomic<bool> held{false}, done{false};
    std::thread worker([&] {
        GP::Mutex& lock = deck_.GetPlayer().GetWorkLock();
        lock.Lock();
        held = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.Unlock();
    });
    // Playing on before the other thread really owns the lock would prove nothing, so the test
    // waits for its signal, within a bound.
    for (int i = 0; i < 5000 && !held; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(held.load());
    std::vector<float> played;
    // No waiting for the read-ahead here: the worker is shut out, and these 1024 frames have to
    // come from what was decoded earlier.
    for (int i = 0; i < 8; ++i) {
        Block(frame, &out);
        played.insert(played.end(), out.Channel(0), out.Channel(0) + 128);
    }
    // The thread refers to locals of this test, so it is told to finish and joined before they go
    // out of scope.
    done = true;
    worker.join();
    EXPECT_GT(MediaTest::Measure(played, 0, played.size(), 44100.0).rms, 0.3);
}

TEST_F(TapeDeckTest, AFullDiskIsToldAndKeepsTheTake) {
    constexpr std::int64_t kRoom = 20'000; // frames the disk takes after the 44-byte header
    // Six bytes a frame are two channels of three bytes, which makes the limit 120,044 bytes. It
    // has to be set before the take's storage is created.
    host_.diskLimit = 44 + kRoom * 6;
    deck_.setRec(true);
    ServeFiles();
    deck_.setPlay(true);
    std::int64_t frame = 0;
    // The bound of 2000 blocks is 256,000 frames, far beyond the room on the disk, so the loop
    // ends early once the deck gives up the take.
    for (int i = 0; i < 2000 && deck_.getRec(); ++i) {
        Block(frame);
        if (i % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(deck_.getRec()) << "the deck stops the take when the disk is full";
    ServeFiles();
    const auto messages = host_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], MEDIA::TapeDeckBase::kTakeIncomplete);
    // What reached the disk is a complete file, loaded for playback.
    EXPECT_TRUE(deck_.IsPlayerOpen());
    const auto channels = ReadFile(deck_.GetFilePath());
    // 20,000 frames are 156 blocks and 32 frames, so the part of the last block that still fitted
    // must be kept and counted in the header.
    ASSERT_EQ(channels[0].size(), static_cast<std::size_t>(kRoom));
    for (std::size_t n = 0; n < channels[0].size(); ++n)
        ASSERT_NEAR(channels[0][n], TellingSample(static_cast<std::int64_t>(n), 0), 3e-7f) << n;
}

TEST_F(TapeDeckTest, LoadingIsBoundedAndAFailedLoadChangesNothing) {
    RecordTake(4096);
    const GP::FilePath take = deck_.GetFilePath();
    ASSERT_TRUE(deck_.IsPlayerOpen());
    // Synced decks without a running audio thread: nobody takes the stop request, yet loading goes on.
    MEDIA::DeckLink link;
    link.syncEnabled = true;
    deck_.SetDeckLink(&link);
    const auto start = std::chrono::steady_clock::now();
    // Decks in sync pass stop through the link, and no Block call runs here to handle it. LoadFile
    // has to give up waiting by itself, inside the two seconds checked below.
    EXPECT_TRUE(deck_.LoadFile(take, true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A file that is no audio: the message, and the deck keeps its file.
    const std::string garbage = folder_ / "garbage.wav";
    { std::ofstream(garbage) << "RIFF, but nothing like a wave file"; }
    EXPECT_FALSE(deck_.LoadFile(Path(garbage), true));
    EXPECT_EQ(host_.Messages().back(), MEDIA::TapeDeckBase::kLoadFailed);
    EXPECT_EQ(deck_.GetFilePath().GetFullPath(), take.GetFullPath());
    EXPECT_TRUE(deck_.IsPlayerOpen());
    // The link is a local and ends with this test, before TearDown releases the deck, so the deck
    // must let go of it here.
    deck_.SetDeckLink(nullptr);
}

TEST_F(TapeDeckTest, SaveAsCompletesTheTakeFirstAndNeverCopiesOntoItself) {
    deck_.setRec(true);
    ServeFiles();
    deck_.setPlay(true);
    std::int64_t frame = 0;
    // Ends at 10,112 frames, the first multiple of 128 past 10,000; the sizes below are compared
    // with the counter for that reason.
    while (frame < 10'000)
        Block(frame);
    // Saved while recording: the copy holds the whole take with its final header.
    const GP::FilePath copy = Path(folder_ / "kept.wav");
    // Neither stop nor ServeFiles comes first, so SaveAs itself has to finish the running take
    // before it copies.
    ASSERT_TRUE(deck_.SaveAs(copy));
    EXPECT_EQ(ReadFile(copy)[0].size(), static_cast<std::size_t>(frame));
    // The deck now works on the copy, which is what makes the next SaveAs a save onto its own
    // file.
    EXPECT_EQ(deck_.GetFilePath().GetFullPath(), copy.GetFullPath());
    // Onto itself: nothing to do, and the file is intact.
    EXPECT_TRUE(deck_.SaveAs(copy));
    EXPECT_EQ(ReadFile(copy)[0].size(), static_cast<std::size_t>(frame));
    EXPECT_TRUE(host_.Messages().empty());
}

TEST_F(TapeDeckTest, TimesAreShownInMinutesOrHours) {
    // Without a file there is no time to show, hence the dashes; the short take that follows gives
    // the deck one.
    EXPECT_EQ(deck_.FormatTime(0), u"--:--.-");
    RecordTake(128);
    struct Case {
        std::int64_t frames;
        const char16_t* text;
    };
    // The third case is 61.5 seconds, shown as 1:01.50. At two hours the hundredths give way to
    // hours, minutes and seconds.
    for (const Case& k : {Case{0, u"0:00.00"}, Case{90 * 44100, u"1:30.00"}, Case{44100 * 61 + 22050, u"1:01.50"},
                          Case{2LL * 3600 * 44100, u"2:00:00"}})
        EXPECT_EQ(deck_.FormatTime(k.frames), k.text) << k.frames;
}

TEST_F(TapeDeckTest, StateNamesTheFileOnlyWhenThereIsOne) {
    std::vector<unsigned char> bytes;
    {
        MediaTest::LimitedStorage storage(SIZE_MAX, bytes);
        GP::Stream stream(&storage);
        ASSERT_TRUE(deck_.WriteChunk(stream));
    }
    // Pins the exact bytes for a deck without a file, so a change to the stored layout fails here.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{2, 0, 0, 0, 1, 0}));
    RecordTake(1024);
    const GP::FilePath take = deck_.GetFilePath();
    bytes.clear();
    {
        MediaTest::LimitedStorage storage(SIZE_MAX, bytes);
        GP::Stream stream(&storage);
        ASSERT_TRUE(deck_.WriteChunk(stream));
    }
    MEDIA::TapeDeckBase other(false);
    other.SetHost(&host_);
    ASSERT_TRUE(other.Initialize());
    other.Prepare(44100.0f, 128);
    GP::MemoryStorage memory;
    memory.OpenReadOnly(bytes.data(), bytes.size());
    GP::Stream in(&memory);
    // Reading the state also opens the named file: the player is ready without any ServeFiles
    // call.
    ASSERT_TRUE(other.ReadChunk(in));
    EXPECT_EQ(other.GetFilePath().GetFullPath(), take.GetFullPath());
    EXPECT_TRUE(other.IsPlayerOpen());
    other.Release();
}

TEST_F(TapeDeckTest, TransportHammeredThreads) {
    // The audio thread runs the deck at ten times real time while the GUI presses every button and the file
    // thread serves the deck's requests.
    RecordTake(8192);
    std::atomic<bool> stop{false};
    // A block lasts about 2.9 ms at 44,100 Hz, and this thread rests only 0.3 ms between blocks.
    std::thread audio([&] {
        std::int64_t frame = 0;
        while (!stop) {
            Block(frame);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::thread files([&] {
        while (!stop) {
            ServeFiles();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const GP::FilePath take = deck_.GetFilePath();
    for (int i = 0; i < 200; ++i) {
        // The nine steps run about 22 times. Arming follows a stop and is withdrawn two steps
        // later, so takes begin and end while loads and position changes go on around them.
        switch (i % 9) {
        case 0:
            deck_.setPlay(true);
            break;
        case 1:
            deck_.setPlayPosition(0.5f);
            break;
        case 2:
            deck_.setLoopEnd(0.8f);
            break;
        case 3:
            deck_.setStop(true);
            break;
        case 4:
            deck_.setRec(true);
            break;
        case 5:
            deck_.setVolume(0.3f);
            break;
        case 6:
            deck_.setRec(false);
            break;
        case 7:
            (void)deck_.getPlayPosition();
            (void)deck_.TakePeaks();
            (void)deck_.FormatPosition();
            break;
        default:
            (void)deck_.LoadFile(deck_.GetFilePath(), true);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Both threads are joined before the last RunFileWork, so that the remaining file work runs
    // with nothing beside it.
    stop = true;
    audio.join();
    files.join();
    deck_.RunFileWork();
    // Other messages are tolerated under this load; only a take reported as incomplete counts as a
    // failure.
    for (const std::u16string& message : host_.Messages())
        EXPECT_NE(message, MEDIA::TapeDeckBase::kTakeIncomplete);
}

TEST_F(TapeDeckTest, LinkedDecksStartAndStopInTheSameCycle) {
    const GP::FilePath file = Path(WriteSine("sine.wav", 44100, 100.0));
    MEDIA::TapeDeckBase second(false);
    second.SetHost(&host_);
    ASSERT_TRUE(second.Initialize());
    second.Prepare(44100.0f, 128);
    ASSERT_TRUE(deck_.LoadFile(file, false));
    ASSERT_TRUE(second.LoadFile(file, false));
    MEDIA::DeckLink link;
    link.syncEnabled = true;
    deck_.SetDeckLink(&link);
    second.SetDeckLink(&link);
    // Either deck's button raises the request; the first deck acts, then the second, in one audio cycle.
    second.setPlay(true);
    // Nothing has been handled yet. The first deck already reports play from the raised request,
    // while the second waits for its turn.
    EXPECT_TRUE(second.getPlay() == false && deck_.getPlay()) << "the first deck sees the request at once";
    deck_.HandleRequests();
    second.HandleRequests();
    // Once both decks have had their turn the request must be down, or the next cycle would act on
    // it again.
    EXPECT_FALSE(link.play.raised.load());
    EXPECT_TRUE(deck_.getPlay());
    EXPECT_TRUE(second.getPlay());
    // Stop comes from the first deck where play came from the second, so requests are tested in
    // both directions.
    deck_.setStop(true);
    deck_.HandleRequests();
    second.HandleRequests();
    EXPECT_FALSE(deck_.getPlay());
    EXPECT_FALSE(second.getPlay());
    deck_.SetDeckLink(nullptr);
    second.Release();
}
