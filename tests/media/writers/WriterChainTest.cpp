#include "media/writers/WriterChain.h"
#include "media/wav/WaveDecoderStream.h"
#include "media/wav/WaveEncoderStream.h"
#include "tests/media/RecorderFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace MV;
using MediaTest::LimitedStorage;
using MediaTest::TellingSample;

namespace {

// A writer chain over a WAV encoder on a storage of the test's.
struct Recording {
    std::vector<unsigned char> bytes; // the file, which outlives the encoder's storage
    MEDIA::WriterChain chain;

    bool Open(std::size_t limit, int bits, int fileRate, double engineRate) {
        auto owned = std::make_unique<LimitedStorage>(limit, bytes);
        auto encoder = MEDIA::CreateWaveEncoderStream();
        if (!encoder->AttachStorage(owned.release(), true, true)) return false;
        MEDIA::AudioStreamFormat format;
        format.valid = true;
        format.sampleRate = fileRate;
        format.bits = bits;
        encoder->SetFormat(format);
        chain.AttachStream(std::move(encoder));
        if (!chain.Open(1)) return false;
        chain.SetRates(engineRate, fileRate);
        return true;
    }
};

// Blocks of changing lengths, as a host may give them.
std::int64_t Play(MEDIA::WriterChain& chain, std::int64_t frames, std::int64_t from = 0) {
    static constexpr int kLengths[] = {128, 64, 1000, 4096, 5000, 1, 333};
    DSP::AudioBlock block(2, 5000);
    std::int64_t done = 0;
    for (int i = 0; done < frames; ++i) {
        const int n = static_cast<int>(std::min<std::int64_t>(kLengths[i % 7], frames - done));
        block.SetLength(n);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < n; ++k)
                block.Channel(c)[k] = TellingSample(from + done + k, c);
        EXPECT_EQ(chain.Write(block, 0), n);
        done += n;
        // Faster than real time, but not beyond what the worker absorbs.
        if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done;
}

std::vector<std::vector<float>> ReadBack(const std::vector<unsigned char>& bytes, MEDIA::AudioStreamFormat& format) {
    std::vector<unsigned char> copy = bytes;
    GP::MemoryStorage storage;
    storage.OpenReadOnly(copy.data(), copy.size());
    MEDIA::WaveDecoderStream decoder;
    EXPECT_TRUE(decoder.AttachStorage(&storage, true, false));
    EXPECT_TRUE(decoder.ReadHeader());
    format = decoder.format;
    std::vector<std::vector<float>> out(2);
    DSP::AudioBlock block(2, 4096);
    for (int got; (got = decoder.Read(block)) > 0;)
        for (int c = 0; c < 2; ++c)
            out[static_cast<std::size_t>(c)].insert(out[static_cast<std::size_t>(c)].end(), block.Channel(c),
                                                    block.Channel(c) + got);
    (void)decoder.DetachStorage();
    return out;
}

void ExpectTelling(const std::vector<std::vector<float>>& channels, std::int64_t frames, float tolerance) {
    ASSERT_EQ(channels[0].size(), static_cast<std::size_t>(frames));
    for (int c = 0; c < 2; ++c)
        for (std::int64_t n = 0; n < frames; ++n)
            ASSERT_NEAR(channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)], TellingSample(n, c),
                        tolerance)
                << "channel " << c << " frame " << n;
}

} // namespace

TEST(WriterChain, EveryFrameReachesTheFileInOrder) {
    struct Case {
        int bits;
        float tolerance;
        std::int64_t frames;
    };
    for (const Case& k : {Case{32, 0.0f, 300'001}, Case{24, 3e-7f, 123'457}, Case{32, 0.0f, 0}}) {
        Recording r;
        ASSERT_TRUE(r.Open(SIZE_MAX, k.bits, 44100, 44100.0));
        Play(r.chain, k.frames);
        EXPECT_EQ(r.chain.GetTrackFrames(0), k.frames);
        // The worker may still be behind and the last block only partly filled: Close writes it all.
        EXPECT_TRUE(r.chain.Close()) << k.bits;
        MEDIA::AudioStreamFormat format;
        const auto channels = ReadBack(r.bytes, format);
        EXPECT_EQ(format.bits, k.bits);
        ExpectTelling(channels, k.frames, k.tolerance);
    }
}

TEST(WriterChain, AFullDiskIsToldAndKeepsWhatWasWritten) {
    // Room for the header and 10 000 stereo 24-bit frames.
    constexpr std::size_t kHeader = 44;
    constexpr std::int64_t kRoom = 10'000;
    Recording r;
    ASSERT_TRUE(r.Open(kHeader + kRoom * 6, 24, 44100, 44100.0));
    Play(r.chain, 50'000);
    EXPECT_FALSE(r.chain.Close());
    EXPECT_TRUE(r.chain.HasWriteFailed());
    EXPECT_EQ(r.chain.GetLostFrames(), 50'000 - kRoom);
    // The header was completed over what did reach the storage.
    MEDIA::AudioStreamFormat format;
    ExpectTelling(ReadBack(r.bytes, format), kRoom, 3e-7f);
}

TEST(WriterChain, ConvertsToTheFileRate) {
    // One second at 48 kHz becomes one second at 44.1 kHz, the level of a steady signal kept.
    Recording r;
    ASSERT_TRUE(r.Open(SIZE_MAX, 32, 44100, 48000.0));
    DSP::AudioBlock block(2, 480);
    for (int c = 0; c < 2; ++c)
        std::fill_n(block.Channel(c), 480, 0.5f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(r.chain.Write(block, 0), 480);
    EXPECT_TRUE(r.chain.Close());
    MEDIA::AudioStreamFormat format;
    const auto channels = ReadBack(r.bytes, format);
    EXPECT_EQ(format.sampleRate, 44100);
    EXPECT_NEAR(static_cast<double>(channels[0].size()), 44100.0, 64.0);
    EXPECT_NEAR(channels[1][22050], 0.5f, 1e-3f);
}

TEST(WriterChain, ReopensForEveryTake) {
    // Each take gets a new encoder; a take closed without audio is a complete, empty file.
    MEDIA::WriterChain chain;
    for (int take = 0; take < 3; ++take) {
        std::vector<unsigned char> bytes;
        auto encoder = MEDIA::CreateWaveEncoderStream();
        ASSERT_TRUE(encoder->AttachStorage(new LimitedStorage(SIZE_MAX, bytes), true, true));
        chain.AttachStream(std::move(encoder));
        ASSERT_TRUE(chain.Open(1));
        Play(chain, take * 1000);
        ASSERT_TRUE(chain.Close());
        MEDIA::AudioStreamFormat format;
        ExpectTelling(ReadBack(bytes, format), take * 1000, 1e-4f);
    }
}

TEST(WriterChain, TransportHammeredFromTwoThreadsThreads) {
    // The audio thread records without pause while another thread opens and closes takes under it. Every frame
    // carries its running number, so a take must hold an unbroken run of them: nothing lost or doubled inside.
    constexpr float kStep = 1.0f / 16777216.0f; // exact in 32-bit float for the first 2^24 frames
    MEDIA::WriterChain chain;
    std::jthread audio([&](std::stop_token stop) {
        DSP::AudioBlock block(2, 128);
        std::int64_t n = 0;
        while (!stop.stop_requested()) {
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 128; ++k)
                    block.Channel(c)[k] = static_cast<float>(n + k) * kStep;
            n += 128;
            (void)chain.Write(block, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // ten times faster than real time
        }
    });
    for (int take = 0; take < 20; ++take) {
        std::vector<unsigned char> bytes;
        auto encoder = MEDIA::CreateWaveEncoderStream();
        ASSERT_TRUE(encoder->AttachStorage(new LimitedStorage(SIZE_MAX, bytes), true, true));
        MEDIA::AudioStreamFormat format;
        format.bits = 32;
        encoder->SetFormat(format);
        chain.AttachStream(std::move(encoder));
        ASSERT_TRUE(chain.Open(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::int64_t handed = chain.GetTrackFrames(0);
        EXPECT_TRUE(chain.Close());
        MEDIA::AudioStreamFormat read;
        const auto channels = ReadBack(bytes, read);
        EXPECT_GE(static_cast<std::int64_t>(channels[0].size()), handed);
        for (std::size_t k = 1; k < channels[0].size(); ++k)
            ASSERT_EQ(channels[0][k] - channels[0][k - 1], kStep) << "take " << take << " frame " << k;
        EXPECT_EQ(channels[0], channels[1]);
    }
}

TEST(WriterChain, TenMinutesRecordInConstantMemory) {
    constexpr std::int64_t kMinute = 60 * 44100;
    MEDIA::WriterChain chain;
    auto encoder = MEDIA::CreateWaveEncoderStream();
    auto* storage = new MediaTest::NullStorage;
    ASSERT_TRUE(encoder->AttachStorage(storage, true, true));
    MEDIA::AudioStreamFormat format;
    format.bits = 24;
    encoder->SetFormat(format);
    chain.AttachStream(std::move(encoder));
    ASSERT_TRUE(chain.Open(1));
    DSP::AudioBlock block(2, 128);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 128; ++k)
            block.Channel(c)[k] = TellingSample(k, c);
    std::int64_t afterOneMinute = 0;
    for (std::int64_t done = 0, i = 0; done < 10 * kMinute; done += 128, ++i) {
        ASSERT_EQ(chain.Write(block, 0), 128);
        if (i % 64 == 63) {
            // About 370 times real time; on a loaded machine the writer's thread may lag, so the take waits while
            // more than half the pool is in flight (a recorder in real time never gets near that).
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            constexpr std::int64_t kBytesPerFrame = 2 * 3;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (done - storage->Written() / kBytesPerFrame > 32 * 4096 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (done == kMinute - kMinute % 128) afterOneMinute = MediaTest::ResidentBytes();
    }
    // Nine more minutes of the take are 90 MB or more; what the path holds stays put (the margin is for the
    // sanitizers' quarantine of freed blocks).
    EXPECT_LT(MediaTest::ResidentBytes() - afterOneMinute, 16 << 20);
    EXPECT_EQ(chain.GetTrackFrames(0), 10 * kMinute - 10 * kMinute % 128 + (10 * kMinute % 128 ? 128 : 0));
    EXPECT_TRUE(chain.Close());
}
