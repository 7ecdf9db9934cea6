// Ogg Vorbis files from oggenc decode to the sine they were made of, seek to the frame asked, carry their tags
// (per logical stream of a chained file) and open however short they are; damaged copies are refused or read
// within bounds.

#include "media/ogg/OggVorbisDecoderStream.h"
#include "tests/media/GeneratedFiles.h"

#include <gtest/gtest.h>

using namespace MV;
using MediaTest::Bytes;

namespace {

// Encode repeats this rate as text in its command line, so the two have to change together.
constexpr int kRate = 44100;

class OggFromOggenc : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, and the test body does not run either, so a machine
        // without oggenc reports a skip instead of a failure.
        if (!MediaTest::HaveTool("oggenc")) GTEST_SKIP() << "oggenc is not installed: no Ogg Vorbis files to read";
        ASSERT_TRUE(folder_.Ok());
    }
    // A sine in every channel, encoded at quality 6 with the given serial number and comments.
    Bytes Encode(const std::string& name, int channels, std::int64_t frames, double frequency, int serial,
                 const std::string& comments = "") {
        const std::string raw = folder_ / (name + ".raw");
        const std::string ogg = folder_ / (name + ".ogg");
        // The EXPECT forms are used because ASSERT needs a function returning void. After a failed
        // step the function goes on and returns whatever the read yields.
        EXPECT_TRUE(MediaTest::WriteRawSine(raw, 16, channels, frames, kRate, frequency, 0.5));
        // Raw input has no header, so sample size, channels and rate have to be told here and must
        // match what WriteRawSine was given. The comments string is joined in as it stands.
        EXPECT_TRUE(MediaTest::Run("oggenc -Q -r -B 16 -C " + std::to_string(channels) + " -R 44100 -q 6 -s " +
                                   std::to_string(serial) + " " + comments + " -o " + ogg + " " + raw));
        return MediaTest::ReadFileBytes(ogg);
    }
    MediaTest::TempFolder folder_;
};

std::string Tag(const MEDIA::AudioStream& stream, const char* key) {
    const auto entry = stream.Find(key, MEDIA::MetadataKind::Text);
    // The placeholder lets a missing tag fail as a readable string comparison instead of
    // dereferencing an empty result.
    return entry ? entry->value : "(none)";
}

} // namespace

TEST_F(OggFromOggenc, SineDecodesAndSeeksToTheFrame) {
    constexpr std::int64_t kFrames = 44100;
    MediaTest::MemoryDecoder d(MEDIA::CreateOggVorbisDecoderStream(), Encode("sine", 2, kFrames, 1000.0, 7));
    ASSERT_TRUE(d->ReadHeader());
    EXPECT_TRUE(d->format.valid);
    EXPECT_EQ(d->format.sampleRate, kRate);
    EXPECT_EQ(d->format.channels, 2);
    EXPECT_EQ(d->format.bits, 16);
    EXPECT_EQ(d->format.length, kFrames);
    EXPECT_TRUE(d->format.seekable);
    EXPECT_GT(d->format.bitRate, 64000);

    const auto all = MediaTest::ReadAll(*d.decoder, 2, kFrames * 2);
    ASSERT_EQ(all[0].size(), static_cast<std::size_t>(kFrames));
    // Measuring starts 1000 frames in and stops 1000 before the end, which keeps the edges of the
    // coded signal out. A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    const MediaTest::Tone tone = MediaTest::Measure(all[1], 1000, kFrames - 2000, kRate);
    EXPECT_NEAR(tone.frequency, 1000.0, 0.5);
    EXPECT_NEAR(tone.rms, 0.5 / std::numbers::sqrt2, 0.01);
    // A lossy coder keeps the waveform within a small error at this quality.
    for (std::int64_t i = 100; i < kFrames - 100; i += 13)
        ASSERT_NEAR(all[0][static_cast<std::size_t>(i)], MediaTest::Sine(0.5, 1000.0, kRate, i), 0.02) << i;

    // The last position, 44100 - 64 = 44036, leaves exactly one full block before the end of the
    // file.
    for (std::int64_t at : {std::int64_t{0}, std::int64_t{12345}, kFrames - 64}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(d->Seek(at));
        DSP::AudioBlock block(2, 64);
        int got = 0;
        // A read may return fewer frames than asked, so each round borrows the unfilled rest of
        // the block: after 40 frames the view covers frames 40 to 63. The check for n > 0 also
        // keeps a decoder that returns nothing from looping forever.
        while (got < 64) {
            DSP::AudioBlock view;
            view.BorrowRange(block, got, 64 - got);
            const int n = d->Read(view);
            ASSERT_GT(n, 0);
            got += n;
        }
        // The reference is the sequential decode, not the sine, so the coding loss is the same on
        // both sides and the tolerance can be 1e-4 instead of 0.02.
        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR(block.Channel(0)[i], all[0][static_cast<std::size_t>(at + i)], 1e-4) << i;
    }
    EXPECT_FALSE(d->Seek(kFrames + 1000));
    EXPECT_FALSE(d->Seek(-1));
}

TEST_F(OggFromOggenc, ShortFilesOpenAndUnseekableStoragesStream) {
    const Bytes tiny = Encode("tiny", 1, 2205, 440.0, 9);
    // This guards the test's own premise: a file of kProbeSize bytes or more would no longer cover
    // the short case.
    ASSERT_LT(tiny.size(), MEDIA::OggVorbisDecoderStream::kProbeSize);
    MediaTest::MemoryDecoder d(MEDIA::CreateOggVorbisDecoderStream(), tiny);
    ASSERT_TRUE(d->ReadHeader());
    EXPECT_EQ(d->format.channels, 1);
    EXPECT_EQ(d->format.length, 2205);
    const auto all = MediaTest::ReadAll(*d.decoder, 2, 100000);
    EXPECT_EQ(all[0].size(), 2205u);
    // The same from the file.
    auto file = MediaTest::OpenFile(folder_ / "tiny.ogg");
    ASSERT_TRUE(file);
    // Exact equality holds because both decoders get the same bytes; only channel 0 is compared,
    // as the first read asked for two channels of a mono file.
    EXPECT_EQ(MediaTest::ReadAll(*file, 1, 100000)[0], all[0]);
    EXPECT_TRUE(file->DetachStorage());

    // Without seeking, the file still plays from its start; seeking is refused.
    MediaTest::MemoryDecoder stream(MEDIA::CreateOggVorbisDecoderStream(), Encode("long", 2, 30000, 440.0, 11), false);
    ASSERT_TRUE(stream->ReadHeader());
    EXPECT_FALSE(stream->format.seekable);
    EXPECT_FALSE(stream->Seek(100));
    // All 30000 frames still arrive, so the refused seek above must not have moved the read
    // position.
    const auto played = MediaTest::ReadAll(*stream.decoder, 2, 100000);
    EXPECT_EQ(played[0].size(), 30000u);
    EXPECT_NEAR(MediaTest::Measure(played[0], 1000, 28000, kRate).frequency, 440.0, 0.5);
}

TEST_F(OggFromOggenc, ChainedStreamsChangeTheTrackTags) {
    // Only the upper-case field names are taken; oggenc's own -t and -a write lower case ones.
    Bytes chained = Encode("first", 2, 20000, 440.0, 1, "-c TITLE=First -c ARTIST=One=1 -t lower");
    // Logical streams chained in one Ogg file need distinct serial numbers, hence 1 and 2.
    const Bytes second = Encode("second", 2, 20000, 880.0, 2, "-c TITLE=Second -c ARTIST=Two");
    chained.insert(chained.end(), second.begin(), second.end());
    MediaTest::MemoryDecoder d(MEDIA::CreateOggVorbisDecoderStream(), chained);
    ASSERT_TRUE(d->ReadHeader());
    // The length covers both logical streams, 20000 + 20000 frames.
    EXPECT_EQ(d->format.length, 40000);
    DSP::AudioBlock block(2, 1000);
    ASSERT_GT(d->Read(block), 0);
    EXPECT_EQ(Tag(*d.decoder, "MV-TrackName"), "First");
    // The field is split at its first equals sign, so the second one stays in the value.
    EXPECT_EQ(Tag(*d.decoder, "MV-TrackArtist"), "One=1");
    // Frame 25000 lies 5000 frames into the second stream, so the seek crosses the boundary
    // without decoding up to it in order.
    ASSERT_TRUE(d->Seek(25000));
    ASSERT_GT(d->Read(block), 0);
    EXPECT_EQ(Tag(*d.decoder, "MV-TrackName"), "Second");
    EXPECT_EQ(Tag(*d.decoder, "MV-TrackArtist"), "Two");
    // The second stream's tags replace the first's under the same keys; appending them would give
    // four entries.
    EXPECT_EQ(d->GetEntryCount(), 2u);
}

TEST_F(OggFromOggenc, CutAndFlippedFilesAreRefusedOrReadWithinBounds) {
    const Bytes good = Encode("damage", 2, 8000, 440.0, 5);
    MediaTest::DamageSweep([] { return MEDIA::CreateOggVorbisDecoderStream(); }, good, 8000);
    // A run of one repeated byte can't contain the OggS capture pattern that starts a page.
    const Bytes noise(20000, 0x5A);
    MediaTest::MemoryDecoder d(MEDIA::CreateOggVorbisDecoderStream(), noise);
    EXPECT_FALSE(d->ReadHeader());
    DSP::AudioBlock block(2, 100);
    // After a refused header the decoder must still answer calls, with no frames and a refused
    // seek.
    EXPECT_EQ(d->Read(block), 0);
    EXPECT_FALSE(d->Seek(0));
}
