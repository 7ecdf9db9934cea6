#include "media/tapedeck/PlayerChain.h"
#include "media/wav/WaveDecoderStream.h"
#include "media/wav/WaveEncoderStream.h"
#include "tests/media/GeneratedFiles.h"
#include "tests/media/RecorderFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace MV;

namespace {

// A 32-bit float WAV file of `frames` frames whose samples are f(frame, channel).
void WriteFile(const std::string& path, int channels, int rate, std::int64_t frames,
               const std::function<float(std::int64_t, int)>& f) {
    GP::FilePath file(std::u16string(path.begin(), path.end()));
    file.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Wav));
    auto encoder = MEDIA::OpenAudioFileForWriting(file);
    ASSERT_NE(encoder, nullptr);
    MEDIA::AudioStreamFormat format;
    format.sampleRate = rate;
    format.channels = channels;
    format.bits = 32;
    encoder->SetFormat(format);
    ASSERT_TRUE(encoder->WriteHeader());
    DSP::AudioBlock block(channels, 4096);
    for (std::int64_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<std::int64_t>(4096, frames - done));
        block.SetLength(n);
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < n; ++k)
                block.Channel(c)[k] = f(done + k, c);
        ASSERT_EQ(encoder->Write(block), n);
        done += n;
    }
    ASSERT_TRUE(encoder->DetachStorage());
}

// A frame's number as its sample: exact in float for the first 2^24 frames.
float Counter(std::int64_t n, int /*channel*/) {
    return static_cast<float>(n) / 16777216.0f;
}
std::int64_t FrameOf(float sample) {
    return std::llround(static_cast<double>(sample) * 16777216.0);
}

class PlayerChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GP::InitStandardFileTypes());
        MEDIA::RegisterAudioFormats();
        ASSERT_TRUE(folder_.Ok());
    }

    // Opens the file at the engine's rate; playing from the start.
    void Open(const std::string& name, double rate = 44100.0) {
        const std::string path = folder_ / name;
        auto decoder = MEDIA::OpenAudioFileForReading(GP::FilePath(std::u16string(path.begin(), path.end())));
        ASSERT_NE(decoder, nullptr);
        player_.AttachStream(std::move(decoder));
        player_.SetReadAhead(1024, 8192);
        ASSERT_TRUE(player_.Open(1));
        player_.SetOutputRate(rate);
        player_.Seek(0, 0);
    }
    // Waits until the worker has filled the queue (as the audio thread's pace allows in practice).
    void WaitForReadAhead() {
        for (int i = 0; i < 500 && !player_.IsReadAheadFull(0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Plays `frames` frames in blocks of 128, as the audio thread does, into one vector per channel.
    // With `stamps`, the stamps of every block too.
    std::vector<std::vector<float>> Play(std::int64_t frames,
                                         std::vector<std::vector<DSP::PositionStamp>>* stamps = nullptr) {
        std::vector<std::vector<float>> out(2);
        DSP::AudioBlock block(2, 128);
        for (std::int64_t done = 0; done < frames; done += 128) {
            WaitForReadAhead();
            player_.Read(block, 0, true);
            for (int c = 0; c < 2; ++c)
                out[static_cast<std::size_t>(c)].insert(out[static_cast<std::size_t>(c)].end(), block.Channel(c),
                                                        block.Channel(c) + 128);
            if (stamps) {
                stamps->emplace_back();
                for (int i = 0; i < block.Stamps().Count(); ++i)
                    stamps->back().push_back(block.Stamps()[i]);
            }
        }
        return out;
    }

    MediaTest::TempFolder folder_;
    MEDIA::PlayerChain player_;
};

} // namespace

TEST_F(PlayerChainTest, PlaysEveryFrameAndTheLastPartialBlock) {
    // 10 000 frames: the last 128-frame block holds 16 frames of the file, then silence.
    WriteFile(folder_ / "count.wav", 1, 44100, 10'000, Counter);
    Open("count.wav");
    player_.GetTrack(0).play = true;
    std::vector<std::vector<DSP::PositionStamp>> blocks;
    const auto out = Play(10'240, &blocks);
    // Frames after the fade-in (50 ms) are the file's, in both channels.
    for (std::int64_t n = 2205; n < 10'000; ++n) {
        ASSERT_EQ(FrameOf(out[0][static_cast<std::size_t>(n)]), n) << n;
        ASSERT_EQ(out[1][static_cast<std::size_t>(n)], out[0][static_cast<std::size_t>(n)]);
    }
    for (std::size_t n = 10'000; n < out[0].size(); ++n)
        ASSERT_EQ(out[0][n], 0.0f);
    // The block that holds the end says so: a stamp at the file's length.
    bool ended = false;
    for (const DSP::PositionStamp& stamp : blocks[10'000 / 128])
        ended = ended || (stamp.position == 10'000 && stamp.offset == 10'000 % 128);
    EXPECT_TRUE(ended);
    EXPECT_NEAR(player_.GetPositionFraction(0), 1.0f, 1e-6f);
    EXPECT_TRUE(player_.Close());
}

TEST_F(PlayerChainTest, LoopsTheRegionAndIgnoresLoopsTooShort) {
    WriteFile(folder_ / "count.wav", 2, 44100, 50'000, Counter);
    struct Case {
        std::int64_t start, end;
        bool loops;
    };
    for (const Case& k : {Case{1000, 3000, true}, Case{1000, 1256, false}}) {
        Open("count.wav");
        player_.SetLoopStart(k.start);
        player_.SetLoopEnd(k.end);
        player_.SetLoop(true);
        player_.Seek(k.start, 0);
        player_.GetTrack(0).play = true;
        const auto out = Play(12'800);
        for (std::int64_t n = 2205; n < 12'800; ++n) {
            const std::int64_t expected = k.loops ? k.start + (n % (k.end - k.start)) : k.start + n;
            ASSERT_EQ(FrameOf(out[0][static_cast<std::size_t>(n)]), expected) << n << " loop " << k.loops;
        }
        EXPECT_TRUE(player_.Close());
    }
}

TEST_F(PlayerChainTest, ASeekDropsEverythingDecodedBeforeIt) {
    WriteFile(folder_ / "count.wav", 2, 44100, 200'000, Counter);
    Open("count.wav");
    player_.GetTrack(0).play = true;
    (void)Play(4096);
    WaitForReadAhead(); // the queue holds frames from before the seek
    player_.Seek(150'000, 0);
    EXPECT_NEAR(player_.GetPositionFraction(0), 0.75f, 1e-6f);
    // What plays next is silence while the new place is decoded, then the new place: never the old one.
    const auto out = Play(4096);
    std::int64_t expected = -1;
    for (std::size_t n = 0; n < out[0].size(); ++n) {
        if (expected < 0 && out[0][n] == 0.0f) continue;
        if (expected < 0) expected = FrameOf(out[0][n]);
        ASSERT_EQ(FrameOf(out[0][n]), expected++) << n;
    }
    EXPECT_EQ(expected - static_cast<std::int64_t>(out[0].size()) <= 150'000, true);
    EXPECT_GE(FrameOf(out[0].back()), 150'000);
    EXPECT_TRUE(player_.Close());
}

TEST_F(PlayerChainTest, ConvertsTheFileRate) {
    // 22.05 kHz played at 44.1 kHz: the same tone, twice the frames.
    WriteFile(folder_ / "tone.wav", 2, 22050, 22050,
              [](std::int64_t n, int) { return static_cast<float>(MediaTest::Sine(0.5, 441.0, 22050.0, n)); });
    Open("tone.wav");
    EXPECT_EQ(player_.GetPresentedFormat().length, 44100);
    player_.GetTrack(0).play = true;
    const auto out = Play(40'000);
    const MediaTest::Tone tone = MediaTest::Measure(out[0], 4000, 30'000, 44100.0);
    EXPECT_NEAR(tone.frequency, 441.0, 0.5);
    EXPECT_NEAR(tone.rms, 0.5 / std::numbers::sqrt2, 0.01);
    EXPECT_TRUE(player_.Close());
}

TEST_F(PlayerChainTest, StretchingKeepsThePitchAndShiftingKeepsTheLength) {
    constexpr std::int64_t kFrames = 44100; // one second of 441 Hz
    WriteFile(folder_ / "tone.wav", 2, 44100, kFrames,
              [](std::int64_t n, int) { return static_cast<float>(MediaTest::Sine(0.5, 441.0, 44100.0, n)); });
    struct Case {
        float stretch, pitch;
        double frequency, seconds;
    };
    for (const Case& k : {Case{1.5f, 1.0f, 441.0, 1.5}, Case{1.0f, 1.5f, 661.5, 1.0}}) {
        Open("tone.wav");
        player_.SetStretchEnabled(true);
        player_.SetStretch(k.stretch);
        player_.SetPitch(k.pitch);
        EXPECT_EQ(player_.GetPresentedFormat().length, std::llround(kFrames * k.stretch));
        player_.Seek(0, 0);
        player_.GetTrack(0).play = true;
        std::vector<std::vector<DSP::PositionStamp>> blocks;
        const auto out = Play(3 * kFrames, &blocks);
        const MediaTest::Tone tone = MediaTest::Measure(out[0], 8000, 30'000, 44100.0);
        EXPECT_NEAR(tone.frequency, k.frequency, k.frequency * 0.01) << k.stretch << " " << k.pitch;
        // The end of the file comes out after the stretched duration.
        std::int64_t end = -1;
        for (std::size_t b = 0; b < blocks.size() && end < 0; ++b)
            for (const DSP::PositionStamp& stamp : blocks[b])
                if (stamp.position >= kFrames && end < 0) end = static_cast<std::int64_t>(b) * 128 + stamp.offset;
        EXPECT_NEAR(static_cast<double>(end) / 44100.0, k.seconds, 0.05) << k.stretch << " " << k.pitch;
        EXPECT_TRUE(player_.Close());
        player_.SetStretchEnabled(false);
        player_.SetStretch(1.0f);
        player_.SetPitch(1.0f);
    }
}

TEST_F(PlayerChainTest, TenMinutesPlayInConstantMemory) {
    // A ten-minute file played to its end: the read-ahead holds half a second, whatever the file's length.
    constexpr std::int64_t kFrames = 10 * 60 * 44100;
    WriteFile(folder_ / "long.wav", 1, 44100, kFrames, Counter);
    Open("long.wav");
    player_.GetTrack(0).play = true;
    WaitForReadAhead(); // past the opening seek, the count of ready frames tells what a read will find
    DSP::AudioBlock block(2, 128);
    std::int64_t afterOneMinute = 0;
    for (std::int64_t done = 0; done < kFrames + 128; done += 128) {
        while (!player_.IsReadAheadFull(0) && player_.GetBufferedFrames(0) < 1024)
            std::this_thread::yield(); // faster than real time, never faster than the worker
        (void)player_.Read(block, 0, true);
        if (done == 5 * 60 * 44100 - (5 * 60 * 44100) % 128) {
            ASSERT_EQ(FrameOf(block.Channel(0)[0]), done) << "halfway, the file is where it should be";
        }
        if (done == 60 * 44100 - (60 * 44100) % 128) afterOneMinute = MediaTest::ResidentBytes();
    }
    // Nine more minutes of the file are 90 MB or more; what the path holds stays put (the margin is for the
    // sanitizers' quarantine of freed blocks).
    EXPECT_LT(MediaTest::ResidentBytes() - afterOneMinute, 16 << 20);
    EXPECT_NEAR(player_.GetPositionFraction(0), 1.0f, 1e-6f);
    EXPECT_TRUE(player_.Close());
}

TEST_F(PlayerChainTest, SettingsHammeredWhilePlayingThreads) {
    // The audio thread reads while the GUI seeks, loops, stretches and changes the read-ahead under it.
    WriteFile(folder_ / "count.wav", 2, 44100, 100'000, Counter);
    Open("count.wav");
    player_.GetTrack(0).play = true;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        DSP::AudioBlock block(2, 128);
        while (!stop) {
            (void)player_.Read(block, 0, true);
            (void)player_.GetPositionFraction(0);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (int i = 0; i < 300; ++i) {
        switch (i % 6) {
        case 0:
            player_.Seek((i * 7919) % 100'000, 0);
            break;
        case 1:
            player_.SetLoopStart(1000);
            player_.SetLoopEnd(20'000 + i);
            player_.SetLoop(i % 4 == 1);
            break;
        case 2:
            player_.SetStretchEnabled(i % 4 == 2);
            break;
        case 3:
            player_.SetStretch(1.0f + static_cast<float>(i % 5) / 10.0f);
            break;
        case 4:
            player_.SetReadAhead(1024, 4096 * (1 + i % 3));
            break;
        default:
            player_.SetPitch(i % 4 == 1 ? 1.2f : 1.0f);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(player_.Close());
}

TEST_F(PlayerChainTest, ANewReadAheadGoesOnWhereItWasHeard) {
    // The deck sets the read-ahead on every change of the engine's rate or block size, possibly mid-play.
    WriteFile(folder_ / "count.wav", 2, 44100, 100'000, Counter);
    Open("count.wav");
    player_.GetTrack(0).play = true;
    const auto before = Play(10'240);
    const std::int64_t next = FrameOf(before[0].back()) + 1;
    player_.SetReadAhead(1024, 16'384);
    const auto after = Play(12'800);
    std::size_t first = 0;
    while (first < after[0].size() && after[0][first] == 0.0f)
        ++first;
    ASSERT_LT(first, after[0].size());
    EXPECT_EQ(FrameOf(after[0][first]), next) << "after " << first << " silent frames";
    EXPECT_TRUE(player_.Close());
}
