// MPEG Layer III: the frame header table, and files from lame that decode to the sine they were made of, seek to
// the frame asked, skip their ID3v2 tag, count only whole frames and tell constant from variable bit rates;
// damaged copies are refused or read within bounds.

#include "media/mp3/MP3DecoderStream.h"
#include "tests/media/GeneratedFiles.h"

#include <gtest/gtest.h>

using namespace MV;
using MediaTest::Bytes;

TEST(MpegFrameHeader, LayerIIIHeaders) {
    struct Case {
        std::uint32_t header;
        int rate, bitRate, channels, samples, size;
    };
    for (const Case& c : {
             Case{0xFFFB9064, 44100, 128000, 2, 1152, 417}, // MPEG-1, joint stereo
             Case{0xFFFB9264, 44100, 128000, 2, 1152, 418}, // padded
             Case{0xFFFBE4C4, 48000, 320000, 1, 1152, 960}, // single channel
             Case{0xFFF380C4, 22050, 64000, 1, 576, 208},   // MPEG-2
             Case{0xFFE31844, 8000, 8000, 2, 576, 72},      // MPEG 2.5
         }) {
        SCOPED_TRACE(testing::Message() << std::hex << c.header);
        const auto frame = MEDIA::ParseMpegFrameHeader(c.header);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->sampleRate, c.rate);
        EXPECT_EQ(frame->bitRate, c.bitRate);
        EXPECT_EQ(frame->channels, c.channels);
        EXPECT_EQ(frame->samplesPerFrame, c.samples);
        EXPECT_EQ(frame->frameSize, c.size);
    }
    for (std::uint32_t bad :
         {0xFFFD9064u /* layer II */, 0xFFFB0064u /* free format */, 0xFFFBF064u /* index 15 */,
          0xFFFB9C64u /* rate index 3 */, 0xFFEB9064u /* reserved version */, 0x7FFB9064u /* no sync */}) {
        EXPECT_FALSE(MEDIA::ParseMpegFrameHeader(bad)) << std::hex << bad;
    }
}

namespace {

constexpr int kRate = 44100;
// lame's encoder delay: what a decoder drops, with its own delay, when the file says it.
constexpr int kLameDelay = 576;
// Where the source starts when nothing is dropped: after the info frame, which decodes as a frame of silence, and
// both delays.
constexpr int kUntrimmedLead = 1152 + kLameDelay + 529;

const std::vector<std::int64_t>& Index(const MediaTest::MemoryDecoder& d) {
    return static_cast<const MEDIA::MP3DecoderStream&>(*d.decoder).GetFrameIndex();
}

class MP3FromLame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MediaTest::HaveTool("lame")) GTEST_SKIP() << "lame is not installed: no MP3 files to read";
        ASSERT_TRUE(folder_.Ok());
    }
    Bytes Encode(const std::string& name, int channels, std::int64_t frames, double frequency,
                 const std::string& options) {
        const std::string raw = folder_ / (name + ".raw");
        const std::string mp3 = folder_ / (name + ".mp3");
        EXPECT_TRUE(MediaTest::WriteRawSine(raw, 16, channels, frames, kRate, frequency, 0.5));
        EXPECT_TRUE(MediaTest::Run("lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m " +
                                   std::string(channels == 1 ? "m" : "j") + " " + options + " " + raw + " " + mp3));
        return MediaTest::ReadFileBytes(mp3);
    }
    MediaTest::TempFolder folder_;
};

} // namespace

TEST_F(MP3FromLame, SineDecodesAndSeeksToTheFrame) {
    constexpr std::int64_t kFrames = 88200;
    const Bytes file = Encode("sine", 2, kFrames, 1000.0, "-b 128");
    MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), file);
    ASSERT_TRUE(d->ReadHeader());
    EXPECT_EQ(d->format.sampleRate, kRate);
    EXPECT_EQ(d->format.channels, 2);
    EXPECT_EQ(d->format.framesPerBlock, 1152);
    EXPECT_EQ(d->format.bitRate, 128000);
    EXPECT_FALSE(d->format.variableBitRate);
    EXPECT_TRUE(d->format.seekable);
    const std::int64_t frames = d->format.blockCount;
    EXPECT_EQ(static_cast<std::int64_t>(Index(d).size()), frames);
    // The info frame states the delays and the padding: the file decodes to the source's length, sample for sample.
    EXPECT_EQ(d->format.length, kFrames);
    EXPECT_GE(frames * 1152, kFrames + 1152 + kLameDelay + 529);

    const auto all = MediaTest::ReadAll(*d.decoder, 2, d->format.length * 2);
    ASSERT_EQ(static_cast<std::int64_t>(all[0].size()), kFrames);
    const MediaTest::Tone tone = MediaTest::Measure(all[1], 2000, kFrames - 4000, kRate);
    EXPECT_NEAR(tone.frequency, 1000.0, 0.5);
    // lame's own decoder hears the same: the encoded tone sits about half a decibel below its input.
    EXPECT_NEAR(20.0 * std::log10(tone.rms / (0.5 / std::numbers::sqrt2)), 0.0, 0.7);
    for (std::int64_t i = 1000; i < kFrames - 1000; i += 11)
        ASSERT_NEAR(all[0][static_cast<std::size_t>(i)], MediaTest::Sine(0.5, 1000.0, kRate, i), 0.03) << i;

    // From any frame on, the samples are those of the whole decode: the decoder starts four frames early.
    for (std::int64_t at :
         {std::int64_t{0}, std::int64_t{1000}, std::int64_t{11520 + 7}, std::int64_t{44444}, d->format.length - 300}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(d->Seek(at));
        DSP::AudioBlock block(2, 256);
        const int got = d->Read(block);
        ASSERT_EQ(got, static_cast<int>(std::min<std::int64_t>(256, d->format.length - at)));
        for (int i = 0; i < got; ++i)
            ASSERT_NEAR(block.Channel(0)[i], all[0][static_cast<std::size_t>(at + i)], 1e-3) << i;
    }
    EXPECT_FALSE(d->Seek(frames * 1152));
    EXPECT_FALSE(d->Seek(-1));

    auto fromFile = MediaTest::OpenFile(folder_ / "sine.mp3");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->format.length, d->format.length);
    ASSERT_TRUE(fromFile->Seek(44444));
    DSP::AudioBlock block(2, 100);
    ASSERT_EQ(fromFile->Read(block), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR(block.Channel(1)[i], all[1][static_cast<std::size_t>(44444 + i)], 1e-3) << i;
    EXPECT_TRUE(fromFile->DetachStorage());
}

TEST_F(MP3FromLame, TagsCutFramesAndBitRates) {
    const Bytes plain = Encode("plain", 2, 30000, 440.0, "-b 160");
    std::size_t plainFrames = 0;
    {
        MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), plain);
        ASSERT_TRUE(d->ReadHeader());
        plainFrames = Index(d).size();
        EXPECT_EQ(d->format.bitRate, 160000);
        EXPECT_FALSE(d->format.variableBitRate);
        EXPECT_EQ(Index(d).front(), 0);
    }
    {
        // An ID3v2 tag of 4096 bytes, whose content looks like frame headers.
        Bytes tagged{'I', 'D', '3', 4, 0, 0, 0, 0, 0x20, 0x00};
        tagged.resize(10 + 4096, 0xFF);
        tagged.insert(tagged.end(), plain.begin(), plain.end());
        MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), tagged);
        ASSERT_TRUE(d->ReadHeader());
        EXPECT_EQ(Index(d).front(), 4106);
        EXPECT_EQ(Index(d).size(), plainFrames);
        const auto all = MediaTest::ReadAll(*d.decoder, 2, 1000000);
        EXPECT_EQ(all[0].size(), 30000u);
        EXPECT_NEAR(MediaTest::Measure(all[0], 1000, 25000, kRate).frequency, 440.0, 0.5);
    }
    {
        // The last frame cut short: what the whole frames hold after the delays, and never more than the source.
        const Bytes cut(plain.begin(), plain.end() - 100);
        MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), cut);
        ASSERT_TRUE(d->ReadHeader());
        EXPECT_EQ(Index(d).size(), plainFrames - 1);
        EXPECT_EQ(d->format.length,
                  std::min<std::int64_t>(30000, static_cast<std::int64_t>(plainFrames - 2) * 1152 - kLameDelay - 529));
        EXPECT_EQ(static_cast<std::int64_t>(MediaTest::ReadAll(*d.decoder, 2, 1000000)[0].size()), d->format.length);
    }
    {
        // Without the info frame nothing says where the source starts and ends: every decoded sample counts.
        MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), Encode("untagged", 2, 30000, 440.0, "-b 160 -t"));
        ASSERT_TRUE(d->ReadHeader());
        EXPECT_EQ(d->format.length, static_cast<std::int64_t>(Index(d).size()) * 1152);
        EXPECT_GE(d->format.length, 30000 + kLameDelay + 529);
        EXPECT_EQ(static_cast<std::int64_t>(MediaTest::ReadAll(*d.decoder, 2, 1000000)[0].size()), d->format.length);
    }
    {
        MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), Encode("vbr", 2, 60000, 440.0, "-V 2"));
        ASSERT_TRUE(d->ReadHeader());
        EXPECT_TRUE(d->format.variableBitRate);
        EXPECT_GT(d->format.bitRate, 32000);
        EXPECT_LT(d->format.bitRate, 320000);
    }
    {
        // MPEG-2, one channel.
        MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(),
                                   Encode("low", 1, 44100, 440.0, "-b 32 --resample 22.05"));
        ASSERT_TRUE(d->ReadHeader());
        EXPECT_EQ(d->format.sampleRate, 22050);
        EXPECT_EQ(d->format.channels, 1);
        EXPECT_EQ(d->format.framesPerBlock, 576);
        const auto all = MediaTest::ReadAll(*d.decoder, 1, 1000000);
        EXPECT_EQ(static_cast<std::int64_t>(all[0].size()), d->format.length);
        EXPECT_NEAR(MediaTest::Measure(all[0], 4000, 15000, 22050).frequency, 440.0, 0.5);
    }
}

TEST_F(MP3FromLame, UnseekableStoragesPlayWithoutAHeader) {
    MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), Encode("stream", 2, 30000, 440.0, "-b 128"), false);
    EXPECT_FALSE(d->ReadHeader());
    const auto all = MediaTest::ReadAll(*d.decoder, 2, 1000000);
    EXPECT_GE(all[0].size(), 30000u + kUntrimmedLead);
    EXPECT_EQ(d->format.sampleRate, kRate);
    EXPECT_FALSE(d->Seek(0));
    EXPECT_NEAR(MediaTest::Measure(all[0], kUntrimmedLead + 1000, 25000, kRate).frequency, 440.0, 0.5);
}

TEST_F(MP3FromLame, CutAndFlippedFilesAreRefusedOrReadWithinBounds) {
    const Bytes good = Encode("damage", 2, 8000, 440.0, "-b 96");
    MediaTest::DamageSweep([] { return MEDIA::CreateMP3DecoderStream(); }, good, 8000 + kLameDelay + 1152);
    const Bytes noise(50000, 0xFF);
    MediaTest::MemoryDecoder d(MEDIA::CreateMP3DecoderStream(), noise);
    EXPECT_FALSE(d->ReadHeader());
}
