// AIFF and AIFC: files from sox decode to the sine they were made of and seek to the frame asked; hand-built
// headers probe the rate, the byte order, the limits and damaged sizes.

#include "media/aiff/AIFFDecoderStream.h"
#include "tests/media/GeneratedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace MV;
using MediaTest::Bytes;

namespace {

// Appends the low `bytes` bytes of v, the highest first; anything above them is dropped, so a size
// wider than four bytes would be cut without notice.
void PutBE(Bytes& b, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(id[i]));
}

// The 80-bit extended form of a positive value.
Bytes Extended(double value) {
    Bytes b;
    // Zero has no leading mantissa bit, so the formula below would give it a nonzero exponent
    // field; the format's zero is ten zero bytes.
    if (value == 0.0) return Bytes(10, 0);
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent); // value = mantissa * 2^exponent, mantissa in [0.5, 1)
    // Scaling by 2^64 puts the leading one in the top bit, where this format stores it explicitly,
    // and a mantissa below 1 still fits 64 bits. For 44100 the mantissa is 44100 / 65536 and the
    // bits start with 0xAC44.
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    // frexp's mantissa starts at 0.5 while the format's starts at 1, hence the - 1. For 44100
    // frexp gives 16, and 16 - 1 + 16383 = 0x400E.
    PutBE(b, static_cast<std::uint64_t>(exponent - 1 + 16383), 2);
    PutBE(b, bits, 8);
    return b;
}

// The defaults describe a plain 16-bit stereo file of four frames, so a test sets just the fields
// it is about. Nothing ties `frames` to `samples`: a test can let them disagree, and one that
// wants a consistent file has to match them itself.
struct AiffLayout {
    const char* form = "AIFF";
    int channels = 2;
    std::uint32_t frames = 4;
    int bits = 16;
    Bytes rate = Extended(44100.0);
    const char* compression = "NONE";
    Bytes samples;            // the sound data after the SSND header
    std::uint32_t offset = 0; // SSND offset
    bool withSound = true;
    std::int64_t commonSize = -1; // a lying COMM size
};

// Writes COMM before SSND and wraps both in FORM last, when the body size is known. The
// compression id and its name are added for AIFC alone, which makes COMM 24 bytes long instead of
// 18.
Bytes Aiff(const AiffLayout& s) {
    Bytes common;
    PutBE(common, static_cast<std::uint16_t>(s.channels), 2);
    PutBE(common, s.frames, 4);
    PutBE(common, static_cast<std::uint16_t>(s.bits), 2);
    common.insert(common.end(), s.rate.begin(), s.rate.end());
    if (std::strcmp(s.form, "AIFC") == 0) {
        PutId(common, s.compression);
        common.push_back(0); // empty name, padded
        common.push_back(0);
    }
    Bytes body;
    PutId(body, s.form);
    PutId(body, "COMM");
    // A given commonSize changes the size field alone; the content written after it keeps its full
    // length.
    PutBE(body, static_cast<std::uint32_t>(s.commonSize >= 0 ? s.commonSize : std::int64_t(common.size())), 4);
    body.insert(body.end(), common.begin(), common.end());
    if (s.withSound) {
        PutId(body, "SSND");
        // The 8 counts the offset and block size fields that stand before the sound. With an
        // offset of 3 and 8 bytes of samples the size is 19, and the pad byte added below is not
        // part of it.
        PutBE(body, 8 + s.offset + s.samples.size(), 4);
        PutBE(body, s.offset, 4);
        PutBE(body, 0, 4);
        // The filler is not zero, so a decoder that ignored the offset would return wrong samples
        // instead of silence.
        body.insert(body.end(), s.offset, 0xEE);
        body.insert(body.end(), s.samples.begin(), s.samples.end());
        // All that precedes the sound content has an even length, so the parity of the body is
        // that of the SSND content.
        if (body.size() & 1) body.push_back(0);
    }
    Bytes file;
    PutId(file, "FORM");
    PutBE(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes Samples16(const std::vector<int>& values, bool bigEndian = true) {
    Bytes b;
    for (int v : values) {
        const auto u = static_cast<std::uint16_t>(v);
        if (bigEndian)
            PutBE(b, u, 2);
        else
            b.insert(b.end(), {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)});
    }
    return b;
}

} // namespace

// Fractions are cut off, not rounded: 22050.5 gives 22050, and 0.5 gives 0, the same answer as a
// rate of zero.
TEST(AIFFDecoderStream, RatesFromTheExtendedNumber) {
    for (auto [rate, expected] : {std::pair{44100.0, 44100}, std::pair{22050.5, 22050}, std::pair{8000.0, 8000},
                                  std::pair{192000.0, 192000}, std::pair{0.0, 0}, std::pair{0.5, 0}}) {
        const Bytes bytes = Extended(rate);
        EXPECT_EQ(MEDIA::ExtendedToSampleRate(bytes.data()), expected) << rate;
    }
    Bytes negative = Extended(44100.0);
    // The top bit of the first byte is the sign, so this is -44100, which must come out as 0 and
    // not as a positive rate.
    negative[0] |= 0x80;
    EXPECT_EQ(MEDIA::ExtendedToSampleRate(negative.data()), 0);
}

// The same four samples are stored in both byte orders, and both files must decode to the same
// floats. The values include both ends of the 16-bit range, and -1, whose two bytes are equal.
TEST(AIFFDecoderStream, ByteOrderScaleAndMonoToBothChannels) {
    const std::vector<int> values{16384, -32768, 32767, -1};
    AiffLayout big;
    big.channels = 1;
    big.samples = Samples16(values);
    big.offset = 3; // the sound data starts behind the offset
    AiffLayout swapped = big;
    swapped.form = "AIFC";
    swapped.compression = "sowt";
    swapped.samples = Samples16(values, false);
    for (const AiffLayout& layout : {big, swapped}) {
        MediaTest::MemoryDecoder d(MEDIA::CreateAIFFDecoderStream(), Aiff(layout));
        ASSERT_TRUE(d->ReadHeader());
        EXPECT_EQ(d->format.channels, 1);
        EXPECT_EQ(d->format.sampleRate, 44100);
        EXPECT_EQ(d->format.length, 4);
        EXPECT_EQ(d->format.bitRate, 16 * 44100);
        // Two frames more than the file holds, so the read also has to fill the rest of the block
        // with silence.
        DSP::AudioBlock block(2, 6);
        EXPECT_EQ(d->Read(block), 4);
        for (int i = 0; i < 4; ++i) {
            // Exact comparison is right here: a 16-bit integer divided by 2^15 is represented in a
            // float without rounding.
            EXPECT_EQ(block.Channel(0)[i], values[static_cast<std::size_t>(i)] / 32768.0f) << i;
            EXPECT_EQ(block.Channel(1)[i], block.Channel(0)[i]);
        }
        EXPECT_EQ(block.Channel(0)[4], 0.0f);
        EXPECT_EQ(block.Channel(1)[5], 0.0f);
    }
}

TEST(AIFFDecoderStream, RefusesWhatItCannotRead) {
    const Bytes sound = Samples16({1, 2, 3, 4, 5, 6, 7, 8});
    // Each call starts from a fresh layout whose 16 bytes of sound match the default four stereo
    // frames, so a refusal can be put down to the one change made.
    const auto with = [&](auto change) {
        AiffLayout s;
        s.samples = sound;
        change(s);
        return Aiff(s);
    };
    Bytes negativeCommon = with([](AiffLayout&) {});
    // Bytes 0 to 15 are FORM, its size, the form type and the COMM id, so byte 16 is the highest
    // byte of the COMM size.
    negativeCommon[16] = 0x80; // COMM size with its top bit set
    Bytes negativeForm = with([](AiffLayout&) {});
    // Byte 4 is the highest byte of the FORM size, which makes the size negative when read as a
    // signed 32-bit number.
    negativeForm[4] = 0xFF;
    Bytes notForm = with([](AiffLayout&) {});
    std::memcpy(notForm.data(), "RIFF", 4);
    const std::pair<const char*, Bytes> cases[] = {
        {"no channels", with([](AiffLayout& s) { s.channels = 0; })},
        {"three channels", with([](AiffLayout& s) { s.channels = 3; })},
        {"negative channels", with([](AiffLayout& s) { s.channels = 0xFFFF; })},
        {"rate zero", with([](AiffLayout& s) { s.rate = Extended(0.0); })},
        {"rate below one", with([](AiffLayout& s) { s.rate = Extended(0.25); })},
        {"twelve bits", with([](AiffLayout& s) { s.bits = 12; })},
        {"compressed", with([](AiffLayout& s) { s.form = "AIFC", s.compression = "ulaw"; })},
        {"64-bit integers", with([](AiffLayout& s) { s.bits = 64; })},
        {"no sound chunk", with([](AiffLayout& s) { s.withSound = false; })},
        {"short COMM", with([](AiffLayout& s) { s.commonSize = 17; })},
        {"offset past the sound data", with([](AiffLayout& s) { s.offset = 0, s.samples.clear(), s.frames = 0; })},
        {"negative COMM size", negativeCommon},
        {"negative container size", negativeForm},
        {"no FORM", notForm},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        MediaTest::MemoryDecoder d(MEDIA::CreateAIFFDecoderStream(), bytes);
        if (std::string(what) == "offset past the sound data") {
            // An empty file is a file: no frames, but no failure either.
            EXPECT_TRUE(d->ReadHeader());
            EXPECT_EQ(d->format.length, 0);
            continue;
        }
        EXPECT_FALSE(d->ReadHeader());
        DSP::AudioBlock block(2, 8);
        // After a refused header the decoder must still accept a Read and deliver no frames.
        EXPECT_EQ(d->Read(block), 0);
    }
}

TEST(AIFFDecoderStream, LengthIsWhatTheSoundDataHolds) {
    AiffLayout s;
    s.frames = 0xFFFFFFFF; // COMM claims four billion frames
    // Six 16-bit values in two channels are 12 bytes, so three frames of 4 bytes, whatever COMM
    // claims.
    s.samples = Samples16({1, 2, 3, 4, 5, 6});
    MediaTest::MemoryDecoder d(MEDIA::CreateAIFFDecoderStream(), Aiff(s));
    ASSERT_TRUE(d->ReadHeader());
    EXPECT_EQ(d->format.length, 3);
    EXPECT_EQ(d->format.blockCount, 1);
    DSP::AudioBlock block(2, 2000);
    EXPECT_EQ(d->Read(block), 3);
    EXPECT_EQ(d->Read(block), 0);
    // Seeking back must work after the end was reached. Frame 2 is the last one, so one frame is
    // left, and its left sample is the fifth value, 5.
    ASSERT_TRUE(d->Seek(2));
    EXPECT_EQ(d->Read(block), 1);
    EXPECT_EQ(block.Channel(0)[0], 5 / 32768.0f);
}

class AIFFFromSox : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without sox reports
        // skipped tests and not failures.
        if (!MediaTest::HaveTool("sox")) GTEST_SKIP() << "sox is not installed: no AIFF files to read";
        ASSERT_TRUE(folder_.Ok());
    }
    MediaTest::TempFolder folder_;
};

TEST_F(AIFFFromSox, SinesDecodeAndSeek) {
    constexpr int kRate = 44100;
    constexpr int kFrames = 22050;
    const std::string raw = folder_ / "sine.raw";
    ASSERT_TRUE(MediaTest::WriteRawSine(raw, 24, 2, kFrames, kRate, 1000.0, 0.5));
    struct Case {
        const char* name;
        int channels, bits;
        // sox's options for the samples: the AIFC compression follows from them. ("sowt" is built by hand below: sox
        // asked for little-endian AIFC swaps the chunk sizes too.)
        const char* encoding;
        // The largest difference allowed per sample: one step of the stored depth for 8 and 16
        // bits, 1e-6 for the finer formats.
        double tolerance; // sox rounds to the file's depth
    };
    for (const Case& c : {Case{"s16.aiff", 2, 16, "", 1.0 / 32768}, Case{"m24.aif", 1, 24, "", 1e-6},
                          Case{"s8.aiff", 2, 8, "", 1.0 / 128}, Case{"s32.aiff", 2, 32, "", 1e-6},
                          Case{"c16.aifc", 2, 16, "", 1.0 / 32768}, Case{"fl32.aifc", 2, 32, "-e floating-point", 1e-6},
                          Case{"fl64.aifc", 1, 64, "-e floating-point", 1e-6}}) {
        SCOPED_TRACE(c.name);
        const std::string file = folder_ / c.name;
        // -D turns off sox's dither, whose noise would make the samples differ from the sine by
        // more than rounding. For mono, remix 1 takes the left channel alone.
        ASSERT_TRUE(MediaTest::Run("sox -D -t raw -r 44100 -e signed -b 24 -c 2 -L " + raw + " -c " +
                                   std::to_string(c.channels) + " -b " + std::to_string(c.bits) + " " + c.encoding +
                                   " " + file + (c.channels == 1 ? " remix 1" : "")));
        MediaTest::MemoryDecoder d(MEDIA::CreateAIFFDecoderStream(), MediaTest::ReadFileBytes(file));
        ASSERT_TRUE(d->ReadHeader());
        EXPECT_EQ(d->format.channels, c.channels);
        EXPECT_EQ(d->format.bits, c.bits);
        EXPECT_EQ(d->format.sampleRate, kRate);
        EXPECT_EQ(d->format.length, kFrames);
        // Asks for twice the frames in the file, so a decoder that runs past the end shows up in
        // the size check.
        const auto all = MediaTest::ReadAll(*d.decoder, 2, kFrames * 2);
        ASSERT_EQ(all[0].size(), static_cast<std::size_t>(kFrames));
        const MediaTest::Tone tone = MediaTest::Measure(all[0], 0, kFrames, kRate);
        EXPECT_NEAR(tone.frequency, 1000.0, 0.5);
        EXPECT_NEAR(tone.rms, 0.5 / std::numbers::sqrt2, 0.01);
        for (int i = 0; i < kFrames; i += 7) {
            ASSERT_NEAR(all[0][static_cast<std::size_t>(i)], MediaTest::Sine(0.5, 1000.0, kRate, i), c.tolerance) << i;
            ASSERT_EQ(all[1][static_cast<std::size_t>(i)], all[0][static_cast<std::size_t>(i)]);
        }
        ASSERT_TRUE(d->Seek(12345));
        DSP::AudioBlock block(2, 64);
        ASSERT_EQ(d->Read(block), 64);
        // Exact equality with the straight read: a seek has to land on the very frame asked for,
        // not near it.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(block.Channel(0)[i], all[0][static_cast<std::size_t>(12345 + i)]);
        auto fromFile = MediaTest::OpenFile(file);
        ASSERT_TRUE(fromFile);
        // Opening by path must find the decoder by itself and deliver the same samples, here into
        // a single channel.
        EXPECT_EQ(MediaTest::ReadAll(*fromFile, 1, kFrames * 2)[0], all[0]);
        EXPECT_TRUE(fromFile->DetachStorage());
    }
}

TEST_F(AIFFFromSox, CutAndFlippedFilesAreRefusedOrReadWithinBounds) {
    const std::string file = folder_ / "damage.aiff";
    ASSERT_TRUE(MediaTest::Run("sox -D -n -r 22050 -c 2 -b 16 " + file + " synth 0.1 sine 440"));
    const Bytes good = MediaTest::ReadFileBytes(file);
    // 0.1 seconds at 22050 Hz are the 2205 frames handed to the sweep.
    MediaTest::DamageSweep([] { return MEDIA::CreateAIFFDecoderStream(); }, good, 2205);
    // Cut inside the sound data: the length follows the frames that are left.
    const Bytes cut(good.begin(), good.end() - 403);
    MediaTest::MemoryDecoder d(MEDIA::CreateAIFFDecoderStream(), cut);
    ASSERT_TRUE(d->ReadHeader());
    // A stereo frame takes 4 bytes, so 403 bytes are 100 frames and part of another. The partial
    // frame does not count: (8820 - 403) / 4 gives 2104.
    EXPECT_EQ(d->format.length, 2205 - 101);
}
