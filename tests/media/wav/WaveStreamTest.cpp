/*
 * Checks the WAV encoder and decoder streams in memory, by round trips and by feeding the decoder
 * hand-built RIFF bytes. Encode attaches a storage, sets the format, writes header and block and
 * detaches; Decode attaches, reads the header, seeks, reads one block and detaches. Both keep
 * storage and stream local to the call, so tests pass only byte vectors between them. Expected
 * samples come from Quantised, or from the stored integer divided by its scale.
 */
#include "media/wav/WaveDecoderStream.h"
#include "media/wav/WaveEncoderStream.h"
#include "tests/media/WaveFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MV;
using namespace MediaTest;

namespace {

// `samples` is indexed by channel, then frame, and holds the whole requested block, not just the
// `frames` that were read, so tests can look at the tail behind the audio.
struct Decoded {
    bool header = false;
    MEDIA::AudioStreamFormat format;
    int frames = 0;
    std::vector<std::vector<float>> samples;
};

// Reads the whole file (or `frames` frames from `from`) into a block of `channels` channels.
Decoded Decode(const Bytes& file, int channels = 2, int frames = 64, std::int64_t from = 0) {
    // Declared before the decoder and so destroyed after it: the decoder works on this local
    // through a pointer until DetachStorage.
    GP::MemoryStorage storage;
    storage.OpenReadOnly(file.data(), file.size());
    MEDIA::WaveDecoderStream decoder;
    Decoded out;
    EXPECT_TRUE(decoder.AttachStorage(&storage, true, false));
    // A refused header does not end the function. Seek and Read still run, which lets tests check
    // that a refused file gives 0 frames.
    out.header = decoder.ReadHeader();
    out.format = decoder.format;
    DSP::AudioBlock block(channels, frames);
    // 9.0 lies outside the sample range, so a sample that Read leaves untouched can pass neither
    // for audio nor for silence.
    for (int c = 0; c < channels; ++c)
        std::fill_n(block.Channel(c), frames, 9.0f);
    // Seek has to succeed for a position past the end as well, such as frame 200 of 100; it is
    // Read that then reports 0 frames.
    EXPECT_TRUE(decoder.Seek(from));
    out.frames = decoder.Read(block);
    for (int c = 0; c < channels; ++c)
        out.samples.emplace_back(block.Channel(c), block.Channel(c) + frames);
    decoder.DetachStorage();
    return out;
}

// Writes the channels as a WAV file of the depth into memory and returns its bytes.
Bytes Encode(const std::vector<std::vector<float>>& channels, int bits, int rate = 48000) {
    GP::MemoryStorage storage;
    EXPECT_TRUE(storage.OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    MEDIA::WaveEncoderStream encoder;
    EXPECT_TRUE(encoder.AttachStorage(&storage, true, false));
    MEDIA::AudioStreamFormat format;
    format.channels = static_cast<int>(channels.size());
    format.sampleRate = rate;
    format.bits = bits;
    format.valid = true;
    encoder.SetFormat(format);
    EXPECT_TRUE(encoder.WriteHeader());
    // The first channel sets the frame count, so the list needs at least one channel and none may
    // be longer than the first.
    const int frames = static_cast<int>(channels[0].size());
    DSP::AudioBlock block(format.channels, frames);
    for (int c = 0; c < format.channels; ++c)
        std::copy(channels[c].begin(), channels[c].end(), block.Channel(c));
    EXPECT_EQ(encoder.Write(block), frames);
    EXPECT_EQ(encoder.format.length, frames);
    EXPECT_TRUE(encoder.DetachStorage());
    // The file's length is the position after detaching, not the size of the buffer, which may
    // have grown further. The encoder must therefore leave the position at the end of the file.
    const auto length = static_cast<std::size_t>(storage.Tell());
    return Bytes(storage.GetBuffer(), storage.GetBuffer() + length);
}

// What a value becomes after it is stored at the depth and read back, from the sample coding's definition.
float Quantised(float v, int bits) {
    v = std::clamp(v, -1.0f, 1.0f);
    switch (bits) {
    case 8:
        // Storing scales by 127 but reading divides by 128, so full scale does not come back
        // whole: 1.0 is stored as 127 and read as 0.9921875. 0.25 gives 31.75, is rounded to 32
        // and comes back as exactly 0.25.
        return static_cast<float>(std::lrint(v * 127.0f)) * (1.0f / 128.0f);
    case 16:
        return static_cast<float>(std::lrint(v * 32767.0f)) * (1.0f / 32767.0f);
    case 24: {
        // The product needs a double: as a float the scale would round up to 2^31, and 1.0 would
        // no longer fit into 32 bits.
        const auto full = static_cast<std::int32_t>(std::llrint(static_cast<double>(v) * 2147483640.0));
        // Keeps the top 24 bits, which rounds down rather than to nearest. 1.0 becomes 0x7FFFFFF8,
        // then 0x7FFFFF00, and reads back as about 0.9999999.
        const std::int32_t top = static_cast<std::int32_t>(static_cast<std::uint32_t>(full) & 0xFFFFFF00u);
        return static_cast<float>(top / 2147483640.0);
    }
    // Float samples are stored unscaled but still clamped, so 1.5 is expected back as 1.0.
    default:
        return v;
    }
}

Bytes MonoInt16File(const std::vector<int>& values) {
    return Riff({{"fmt ", FormatContent(1, 1, 44100, 16)}, {"data", Int16Samples(values)}});
}

} // namespace

TEST(WaveFile, EveryDepthRoundTripsThroughItsCoding) {
    const std::vector<float> left = {-1.0f, -0.5f, 0.0f, 0.25f, 0.999f, 1.0f, 1.5f, -3.0f, 1e-3f, -0.123456f};
    // Reversing makes the channels differ, -1.0 against -0.123456 in the first frame, so swapped
    // channels fail the test.
    std::vector<float> right(left.rbegin(), left.rend());
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const Decoded back = Decode(Encode({left, right}, bits), 2, static_cast<int>(left.size()));
        ASSERT_TRUE(back.header);
        EXPECT_EQ(back.format.bits, bits);
        EXPECT_EQ(back.format.channels, 2);
        EXPECT_EQ(back.format.sampleRate, 48000);
        EXPECT_EQ(back.format.length, static_cast<std::int64_t>(left.size()));
        ASSERT_EQ(back.frames, static_cast<int>(left.size()));
        for (std::size_t i = 0; i < left.size(); ++i) {
            EXPECT_FLOAT_EQ(back.samples[0][i], Quantised(left[i], bits)) << i;
            EXPECT_FLOAT_EQ(back.samples[1][i], Quantised(right[i], bits)) << i;
        }
    }
}

TEST(WaveFile, WrittenHeaderFollowsTheLayout) {
    // 24-bit stereo, 5 frames: 30 data bytes.
    const Bytes stereo = Encode({std::vector<float>(5, 0.5f), std::vector<float>(5, -0.5f)}, 24, 96000);
    // The 44 header bytes are 12 for the container, 8 + 16 for the format chunk and 8 for the id
    // and size of "data".
    ASSERT_EQ(stereo.size(), 44u + 30u);
    EXPECT_EQ(std::string(stereo.begin(), stereo.begin() + 4), "RIFF");
    // The container size leaves out its own id and size field: 74 - 8 = 66.
    EXPECT_EQ(U32At(stereo, 4), 36u + 30u);
    EXPECT_EQ(std::string(stereo.begin() + 8, stereo.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32At(stereo, 16), 16u);
    EXPECT_EQ(U16At(stereo, 20), 1u);
    EXPECT_EQ(U16At(stereo, 22), 2u);
    EXPECT_EQ(U32At(stereo, 24), 96000u);
    // Bytes per second are the frame size times the rate, and a frame is 2 channels of 3 bytes.
    EXPECT_EQ(U32At(stereo, 28), 6u * 96000u);
    EXPECT_EQ(U16At(stereo, 32), 6u);
    EXPECT_EQ(U16At(stereo, 34), 24u);
    EXPECT_EQ(std::string(stereo.begin() + 36, stereo.begin() + 40), "data");
    EXPECT_EQ(U32At(stereo, 40), 30u);

    // 8-bit mono, 3 frames: odd data is padded and the container counts the pad. 0.0 is stored as the centre, 128.
    const Bytes mono = Encode({{0.0f, 1.0f, -1.0f}}, 8);
    ASSERT_EQ(mono.size(), 44u + 3u + 1u);
    EXPECT_EQ(U32At(mono, 4), 36u + 4u);
    // The chunk's own size leaves the pad byte out, so a reader does not take it for a fourth
    // sample.
    EXPECT_EQ(U32At(mono, 40), 3u);
    EXPECT_EQ(mono[44], 128);
    // 1.0 is stored as 128 + 127 and -1.0 as 128 - 127, so the encoder's clamped range never
    // reaches code 0.
    EXPECT_EQ(mono[45], 255);
    EXPECT_EQ(mono[46], 1);
    EXPECT_EQ(mono[47], 0);

    // Float for 32 bits, whose format chunk ends in an extension size of 0: 18 bytes, and the rest moves by 2.
    const Bytes floats = Encode({{0.5f}, {-0.5f}}, 32);
    ASSERT_EQ(floats.size(), 46u + 8u);
    EXPECT_EQ(U32At(floats, 4), 38u + 8u);
    EXPECT_EQ(U32At(floats, 16), 18u);
    EXPECT_EQ(U16At(floats, 20), 3u);
    EXPECT_EQ(U16At(floats, 32), 8u);
    EXPECT_EQ(U16At(floats, 36), 0u);
    EXPECT_EQ(std::string(floats.begin() + 38, floats.begin() + 42), "data");
    EXPECT_EQ(U32At(floats, 42), 8u);
}

TEST(WaveFile, EightBitSamplesAreOffsetBinaryAroundTheirCentre) {
    const Bytes file = Riff({{"fmt ", FormatContent(1, 1, 8000, 8)}, {"data", {128, 255, 0, 1, 127, 129}}});
    const Decoded d = Decode(file, 1, 6);
    ASSERT_TRUE(d.header);
    // Each value is (code - 128) / 128. Code 0 gives -1.0 and has to be read although the encoder
    // does not produce it.
    const float expected[] = {0.0f, 127.0f / 128.0f, -1.0f, -127.0f / 128.0f, -1.0f / 128.0f, 1.0f / 128.0f};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_FLOAT_EQ(d.samples[0][i], expected[i]) << i;
}

TEST(WaveFile, ChunksAreFoundInAnyOrderWithAndWithoutPadBytes) {
    const Bytes samples = Int16Samples({1000, -1000, 32767, -32767});
    const Chunk fmt{"fmt ", FormatContent(1, 2, 44100, 16)};
    const Chunk data{"data", samples};
    const Chunk list{"LIST", {'I', 'N', 'F', 'O', 'x'}}; // odd
    Chunk listNoPad = list;
    // The next chunk's id now follows the 'x' directly, at an odd offset, where a reader that
    // always skips a pad byte would miss its first letter.
    listNoPad.pad = false;
    Chunk longFmt = fmt; // a longer "fmt " whose extra bytes are skipped
    longFmt.content.insert(longFmt.content.end(), {0, 0, 7, 7});
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"format after data", Riff({data, fmt})},
        {"list between", Riff({fmt, list, data})},
        {"odd chunk without pad", Riff({fmt, listNoPad, data})},
        {"odd chunk first", Riff({listNoPad, fmt, data})},
        {"long format", Riff({longFmt, data})},
        {"float tag on 16 bits", Riff({{"fmt ", FormatContent(3, 2, 44100, 16)}, data})},
        {"other container id",
         [&] {
             Bytes b = Riff({fmt, data});
             // The adjacent literals join into one string, of which the first four characters,
             // RIFX, are copied. The sizes stay as Riff wrote them.
             std::copy_n("RIFX"
                         "AVI ",
                         4, b.begin());
             std::copy_n("AVI ", 4, b.begin() + 8);
             return b;
         }()},
    };
    // The files all carry the same samples, so one set of checks serves them. That includes the
    // one with the float tag, whose 16-bit samples must still be read as integers.
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Decoded d = Decode(file, 2, 2);
        ASSERT_TRUE(d.header);
        EXPECT_EQ(d.format.length, 2);
        ASSERT_EQ(d.frames, 2);
        EXPECT_FLOAT_EQ(d.samples[0][0], 1000.0f / 32767.0f);
        EXPECT_FLOAT_EQ(d.samples[1][0], -1000.0f / 32767.0f);
        EXPECT_FLOAT_EQ(d.samples[0][1], 1.0f);
        EXPECT_FLOAT_EQ(d.samples[1][1], -1.0f);
    }
}

TEST(WaveFile, UnreadableFormatsAreRefused) {
    const Chunk data{"data", Int16Samples({1, 2, 3, 4})};
    // Tag 0xFFFE marks the extensible format, where a sub-format GUID in the 40-byte form of the
    // chunk names the coding instead of the tag.
    Bytes badGuid = FormatContent(0xFFFE, 2, 44100, 16);
    badGuid.resize(40, 0); // a sub-format that is all zeros
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"no format", Riff({data})},
        {"no data", Riff({{"fmt ", FormatContent(1, 2, 44100, 16)}})},
        {"compressed", Riff({{"fmt ", FormatContent(2, 2, 44100, 16)}, data})},
        {"unknown sub-format", Riff({{"fmt ", badGuid}, data})},
        {"no channels", Riff({{"fmt ", FormatContent(1, 0, 44100, 16, 4)}, data})},
        {"more channels than its frames hold", Riff({{"fmt ", FormatContent(1, 65535, 44100, 16, 2)}, data})},
        {"no sample rate", Riff({{"fmt ", FormatContent(1, 2, 0, 16)}, data})},
        {"12 bits", Riff({{"fmt ", FormatContent(1, 2, 44100, 12)}, data})},
        {"64-bit integer", Riff({{"fmt ", FormatContent(1, 2, 44100, 64, 16)}, data})},
        {"short format", Riff({{"fmt ", Bytes(10, 1)}, data})},
        {"empty", {}},
        {"not riff at all", Bytes(64, 0xFF)},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Decoded d = Decode(file);
        EXPECT_FALSE(d.header);
        EXPECT_EQ(d.frames, 0);
    }
}

TEST(WaveFile, SizesAreBoundedByTheBytesThere) {
    // "data" claims a megabyte, two frames are there: the length is two frames and the rest of the block is silent.
    Chunk data{"data", Int16Samples({100, 200, 300, 400, 500})};
    // The five samples are 10 bytes. At 4 bytes per stereo frame that makes two whole frames, and
    // the fifth sample, 500, belongs to none.
    data.declaredSize = 1'000'000;
    Decoded d = Decode(Riff({{"fmt ", FormatContent(1, 2, 44100, 16)}, data}), 2, 4);
    ASSERT_TRUE(d.header);
    EXPECT_EQ(d.format.length, 2);
    EXPECT_EQ(d.frames, 2);
    EXPECT_FLOAT_EQ(d.samples[0][1], 300.0f / 32767.0f);
    // A half frame read by mistake would show up here as 500 / 32767, and an uncleared block as
    // 9.0.
    EXPECT_EQ(d.samples[0][2], 0.0f);
    EXPECT_EQ(d.samples[1][3], 0.0f);

    // An unknown chunk whose size cannot be stays empty, and the next id is sought right after its size field.
    Chunk junk{"junk", {}};
    // The chunk's content starts at offset 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, so an
    // end computed that way would seem to lie inside the file.
    junk.declaredSize = 0xFFFFFFF0;
    d = Decode(Riff({junk, {"fmt ", FormatContent(1, 1, 44100, 16)}, {"data", Int16Samples({7, 8})}}), 1, 2);
    ASSERT_TRUE(d.header);
    EXPECT_EQ(d.frames, 2);

    // A container size beyond the file, and one of zero.
    EXPECT_TRUE(
        Decode(Riff({{"fmt ", FormatContent(1, 1, 44100, 16)}, {"data", Int16Samples({7})}}, 0xFFFFFFFF)).header);
    // A container of size zero has no room for chunks, so the header is refused although both
    // chunks follow, while the oversized container above is limited to the file.
    EXPECT_FALSE(Decode(Riff({{"fmt ", FormatContent(1, 1, 44100, 16)}, {"data", Int16Samples({7})}}, 0)).header);
}

TEST(WaveFile, DamagedFilesNeverReadOutsideWhatIsThere) {
    std::vector<int> ramp(50);
    // Runs from -15000 to 14400, which stays inside 16 bits.
    for (int i = 0; i < 50; ++i)
        ramp[static_cast<std::size_t>(i)] = i * 600 - 15000;
    const Bytes good =
        Riff({{"LIST", {'a', 'b', 'c'}}, {"fmt ", FormatContent(1, 2, 44100, 16)}, {"data", Int16Samples(ramp)}});
    std::vector<Bytes> damaged;
    // Takes every proper prefix, from the empty file to one that lacks only its last byte.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        damaged.emplace_back(good.begin(), good.begin() + cut);
    // The first 64 bytes cover the container header, the LIST and format chunks, the id and size
    // of "data" and the first few samples, so every size and format field gets hit.
    for (std::size_t at = 0; at < 64; ++at)
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Bytes b = good;
            b[at] = value;
            damaged.push_back(b);
        }
    // Damage may leave a file readable, so either outcome of ReadHeader passes. What must hold is
    // that a refused file gives no frames and an accepted one claims no more audio than it has
    // bytes.
    for (const Bytes& file : damaged) {
        const Decoded d = Decode(file, 2, 32);
        if (!d.header) {
            EXPECT_EQ(d.frames, 0);
            continue;
        }
        // Rounds the bits up to whole bytes, as in (24 + 7) / 8 = 3.
        const std::int64_t frameBytes = d.format.channels * ((d.format.bits + 7) / 8);
        EXPECT_LE(d.format.length * frameBytes, static_cast<std::int64_t>(file.size()));
        EXPECT_LE(d.frames, d.format.length);
    }
}

TEST(WaveFile, SeeksToTheFrameAndReadsSilencePastTheEnd) {
    std::vector<int> ramp(100);
    // Frame n holds n * 100, so a sample's value tells which frame it came from.
    for (int i = 0; i < 100; ++i)
        ramp[static_cast<std::size_t>(i)] = i * 100;
    const Bytes file = MonoInt16File(ramp);
    Decoded d = Decode(file, 1, 10, 40);
    ASSERT_EQ(d.frames, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(d.samples[0][static_cast<std::size_t>(i)], (40 + i) * 100 / 32767.0f);
    d = Decode(file, 1, 10, 95); // five real frames, then silence
    EXPECT_EQ(d.frames, 5);
    // Index 4 of a read from frame 95 is frame 99, the last one, with 99 * 100 = 9900.
    EXPECT_FLOAT_EQ(d.samples[0][4], 9900 / 32767.0f);
    EXPECT_EQ(d.samples[0][5], 0.0f);
    d = Decode(file, 1, 10, 200);
    EXPECT_EQ(d.frames, 0);
    for (float s : d.samples[0])
        EXPECT_EQ(s, 0.0f);
}

TEST(WaveFile, FramesKeepTheFileStrideWhenTheBlockHasFewerChannels) {
    const Bytes file =
        Riff({{"fmt ", FormatContent(1, 4, 44100, 16)}, {"data", Int16Samples({1, 2, 3, 4, 5, 6, 7, 8})}});
    const Decoded d = Decode(file, 2, 2);
    ASSERT_EQ(d.frames, 2);
    // The second frame starts four samples in, at value 5. Stepping by the block's two channels
    // instead would give 3 and 4.
    EXPECT_FLOAT_EQ(d.samples[0][1] * 32767.0f, 5.0f);
    EXPECT_FLOAT_EQ(d.samples[1][1] * 32767.0f, 6.0f);
}

TEST(WaveFile, WriteErrorsAreReported) {
    // The header takes 44 of the 100 bytes and leaves 56, while 100 frames of 16 bits need at
    // least 200, so Write has to stop early.
    unsigned char room[100] = {};
    GP::MemoryStorage storage;
    storage.OpenExternal(GP::StorageMode::Write, room, sizeof room);
    MEDIA::WaveEncoderStream encoder;
    ASSERT_TRUE(encoder.AttachStorage(&storage, true, false));
    MEDIA::AudioStreamFormat format;
    format.bits = 16;
    encoder.SetFormat(format);
    ASSERT_TRUE(encoder.WriteHeader());
    DSP::AudioBlock block(2, 100);
    EXPECT_LT(encoder.Write(block), 100);
    // The failure is remembered: detaching reports it again, so a caller that checks only the end
    // still learns of it.
    EXPECT_FALSE(encoder.DetachStorage());

    GP::MemoryStorage memory;
    MEDIA::WaveEncoderStream unsupported;
    ASSERT_TRUE(memory.OpenGrowable(GP::StorageMode::ReadWrite, 64, 64));
    ASSERT_TRUE(unsupported.AttachStorage(&memory, true, false));
    // One encoder serves all attempts, since a refused header leaves it able to take another
    // format.
    for (int bits : {0, 12, 64}) {
        format.bits = bits;
        unsupported.SetFormat(format);
        EXPECT_FALSE(unsupported.WriteHeader()) << bits;
    }
    // Back to a supported depth, so that the channel count is the only reason left for a refusal.
    format.bits = 16;
    format.channels = 0;
    unsupported.SetFormat(format);
    EXPECT_FALSE(unsupported.WriteHeader());
}
