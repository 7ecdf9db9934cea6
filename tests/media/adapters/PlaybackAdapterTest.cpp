// The playback layers: the click decoder presents any file as stereo at the engine's rate, reads stamped blocks,
// owns and closes its stream, and opens and closes at once when nothing fades its output; a path whose audio side
// fades is paused until the fade-out is complete.

#include "media/adapters/AudioBlockProcessor.h"
#include "media/wav/WaveDecoderStream.h"
#include "tests/media/GeneratedFiles.h"
#include "tests/media/WaveFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace MV;
using MediaTest::Bytes;

namespace {

// A WAV file of one channel: 16-bit samples of a sine at `rate`.
Bytes MonoWave(int rate, int frames, double frequency) {
    std::vector<int> values;
    for (int i = 0; i < frames; ++i)
        values.push_back(static_cast<int>(std::lrint(MediaTest::Sine(0.5, frequency, rate, i) * 32767.0)));
    return MediaTest::Riff(
        {{"fmt ", MediaTest::FormatContent(1, 1, rate, 16)}, {"data", MediaTest::Int16Samples(values)}});
}

// A WAV decoder over its own copy of the bytes, which it owns.
std::unique_ptr<MEDIA::AudioDecoderStream> WaveOver(const Bytes& bytes, std::vector<Bytes>& keep) {
    keep.push_back(bytes);
    auto storage = std::make_unique<GP::MemoryStorage>();
    storage->OpenReadOnly(keep.back().data(), keep.back().size());
    auto decoder = MEDIA::CreateWaveDecoderStream();
    EXPECT_TRUE(decoder->AttachStorage(storage.release(), true, true));
    return decoder;
}

// Counts its life and answers the header as told.
class ScriptedDecoder final : public MEDIA::AudioDecoderStream {
public:
    enum class Header { Good, Bad, Throws };
    ScriptedDecoder(Header header, bool& alive)
        : header_(header)
        , alive_(alive) {
        alive_ = true;
    }
    ~ScriptedDecoder() override { alive_ = false; }
    bool ReadHeader() override {
        if (header_ == Header::Throws) throw std::runtime_error("damaged");
        format.valid = header_ == Header::Good;
        format.length = 1000;
        format.channels = 2;
        return format.valid;
    }
    int Read(DSP::AudioBlock& block) override {
        const int n = std::min(block.Length(), static_cast<int>(format.length - position_));
        for (int c = 0; c < block.ChannelCount(); ++c)
            for (int i = 0; i < block.Length(); ++i)
                block.Channel(c)[i] = i < n ? static_cast<float>(position_ + i) : 0.0f;
        position_ += n;
        return n;
    }
    bool Seek(std::int64_t frame) override {
        position_ = frame;
        return true;
    }

private:
    Header header_;
    bool& alive_;
    std::int64_t position_ = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST(ClickDecoder, MonoFileAtHalfTheRateComesOutStereoAtTheEngineRate) {
    std::vector<Bytes> keep;
    MEDIA::ClickDecoder click;
    click.AttachStream(WaveOver(MonoWave(22050, 11025, 500.0), keep));
    click.SetRates(44100.0, -1.0);
    ASSERT_TRUE(click.Open(1));
    EXPECT_TRUE(click.IsPathOpen());
    const MEDIA::AudioStreamFormat& presented = click.GetPresentedFormat();
    EXPECT_EQ(presented.sampleRate, 44100);
    EXPECT_EQ(presented.channels, 2);
    EXPECT_EQ(presented.length, 22050);

    std::vector<float> left, right;
    DSP::AudioBlock block(2, 300); // not a multiple of the inner block: the converter carries frames over
    std::int64_t real = 0;
    for (int pass = 0; pass < 80; ++pass) {
        real += click.Read(block, 0, true);
        left.insert(left.end(), block.Channel(0), block.Channel(0) + 300);
        right.insert(right.end(), block.Channel(1), block.Channel(1) + 300);
    }
    EXPECT_NEAR(static_cast<double>(real), 22050.0, 4.0);
    EXPECT_EQ(left, right);
    const MediaTest::Tone tone = MediaTest::Measure(left, 1000, 20000, 44100);
    EXPECT_NEAR(tone.frequency, 500.0, 0.5);
    EXPECT_NEAR(tone.rms, 0.5 / std::numbers::sqrt2, 0.01);
    click.Close();
    EXPECT_FALSE(click.IsPathOpen());
    EXPECT_EQ(click.GetStream(), nullptr);
}

TEST(ClickDecoder, BlocksAreStampedWithTheirSourceFrames) {
    bool alive = false;
    struct Path final : MEDIA::AudioDecoderStreamAdapter<> {};
    Path path;
    path.AttachStream(std::make_unique<ScriptedDecoder>(ScriptedDecoder::Header::Good, alive));
    ASSERT_TRUE(path.OpenStream());
    DSP::AudioBlock block(2, 600);
    EXPECT_EQ(path.Read(block), 600);
    EXPECT_EQ(path.Read(block), 400);
    ASSERT_EQ(block.Stamps().Count(), 2);
    EXPECT_EQ(block.Stamps()[0].position, 600);
    EXPECT_EQ(block.Stamps()[0].offset, 0);
    EXPECT_EQ(block.Stamps()[1].position, 1000);
    EXPECT_EQ(block.Stamps()[1].offset, 400);
    EXPECT_EQ(block.Channel(1)[399], 999.0f);
    EXPECT_EQ(path.GetReadPosition(), 1000);
}

TEST(ClickDecoder, OpenAndCloseDoNotWaitWhenNothingFadesAndCloseDeletesTheOwnedStream) {
    for (auto header : {ScriptedDecoder::Header::Good, ScriptedDecoder::Header::Bad, ScriptedDecoder::Header::Throws}) {
        bool alive = false;
        MEDIA::ClickDecoder click;
        click.AttachStream(std::make_unique<ScriptedDecoder>(header, alive));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(click.Open(1), header == ScriptedDecoder::Header::Good);
        EXPECT_TRUE(alive);
        if (header != ScriptedDecoder::Header::Good) {
            // A path that did not open reads silence.
            DSP::AudioBlock block(2, 64);
            std::fill_n(block.Channel(1), 64, 2.0f);
            EXPECT_EQ(click.Read(block, 0, true), 0);
            EXPECT_EQ(block.Channel(1)[63], 0.0f);
        }
        click.Close();
        EXPECT_FALSE(alive);
        EXPECT_LT(Seconds(start), 0.1) << "open and close waited for a fade that nobody runs";
    }
    // A path that was never opened still deletes its stream; a borrowed one is left alone.
    bool alive = false;
    {
        MEDIA::ClickDecoder click;
        click.AttachStream(std::make_unique<ScriptedDecoder>(ScriptedDecoder::Header::Good, alive));
        DSP::AudioBlock block(2, 64);
        EXPECT_EQ(click.Read(block, 0, false), 0);
        click.Close();
        EXPECT_FALSE(alive);
    }
    ScriptedDecoder borrowed(ScriptedDecoder::Header::Good, alive);
    {
        MEDIA::ClickDecoder click;
        click.AttachStream(&borrowed);
        ASSERT_TRUE(click.Open(1));
        click.Close();
    }
    EXPECT_TRUE(alive);
}

TEST(FadingBlockerThreads, PauseWaitsForTheFadeOutAndUnlockFadesBackIn) {
    struct Path final : MEDIA::AudioDecoderStreamAdapter<> {};
    Path path;
    bool alive = false;
    path.AttachStream(std::make_unique<ScriptedDecoder>(ScriptedDecoder::Header::Good, alive));
    ASSERT_TRUE(path.OpenStream());
    path.SetFadeStep(0.01f);
    DSP::AudioBlock block(1, 50);
    const auto fill = [&] { std::fill_n(block.Channel(0), 50, 1.0f); };

    fill();
    path.ApplyFade(block); // no fade asked for: untouched
    EXPECT_EQ(block.Channel(0)[49], 1.0f);

    // The first fade call told the path that its audio side fades: a pause now waits for it, so ask from a
    // thread of its own and run the audio side here.
    std::atomic<bool> paused{false}, release{false};
    std::thread pauser([&] {
        path.PauseAndLock();
        paused = true;
        while (!release)
            std::this_thread::yield();
        path.Unlock();
    });
    while (path.GetFadeDirection() != -1)
        std::this_thread::yield();
    std::vector<float> gains;
    const auto fade = [&] {
        fill();
        path.ApplyFade(block);
        gains.push_back(block.Channel(0)[49]);
    };
    // Each block ramps linearly from the gain to the next one, 0.01 per sample: silent after 100 samples.
    fade();
    fade();
    EXPECT_NEAR(gains[0], 0.51f, 1e-5);
    EXPECT_NEAR(gains[1], 0.01f, 1e-5);
    while (!paused)
        std::this_thread::yield();
    fade();
    EXPECT_EQ(gains[2], 0.0f) << "silent while the path is paused";
    release = true;
    pauser.join();
    // Unlock asked for the fade-in: 100 samples up, and then the fade is over.
    for (int i = 0; i < 2; ++i) {
        fill();
        path.ApplyFade(block);
    }
    EXPECT_NEAR(block.Channel(0)[49], 0.99f, 1e-5);
    EXPECT_EQ(path.GetFadeDirection(), 0);
    fill();
    path.ApplyFade(block);
    EXPECT_EQ(block.Channel(0)[0], 1.0f);
}

TEST(ClickDecoderThreads, ABusyPathReadsSilenceAndNothingFromTheStream) {
    bool alive = false;
    MEDIA::ClickDecoder click;
    click.AttachStream(std::make_unique<ScriptedDecoder>(ScriptedDecoder::Header::Good, alive));
    ASSERT_TRUE(click.Open(1));
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        click.PauseAndLock();
        held = true;
        while (!release)
            std::this_thread::yield();
        click.Unlock();
    });
    while (!held)
        std::this_thread::yield();
    DSP::AudioBlock block(2, 64);
    std::fill_n(block.Channel(0), 64, 3.0f);
    EXPECT_EQ(click.Read(block, 0, true), 0);
    EXPECT_EQ(block.Channel(0)[10], 0.0f);
    release = true;
    holder.join();
    EXPECT_EQ(click.Read(block, 0, true), 64);
    EXPECT_EQ(block.Channel(0)[10], 10.0f) << "the busy read took nothing from the stream";
    click.Close();
}

TEST(PositionQueue, ResizingKeepsOrRenewsTheEntries) {
    MEDIA::PositionQueue<float> ring;
    ring.Resize(32);
    ring[5] = {7, 0.5f};
    ring.Resize(32);
    EXPECT_EQ(ring[5].frames, 7);
    ring.Resize(16);
    EXPECT_EQ(ring.Count(), 16);
    EXPECT_EQ(ring[5].frames, 0);
    EXPECT_EQ(ring[5].fraction, 0.0f);
}
