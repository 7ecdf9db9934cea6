// Files written by sox must read back to the samples it was given, and sox must read what we write. Skipped where
// sox is not installed.

#include "gp/filetypes/FileTypes.h"
#include "media/stream/AudioFormatRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

using namespace MV;

namespace {

// Both programs are needed, sox to convert and soxi to query headers; the shell returns 0 only
// when it finds the two of them.
bool HaveSox() {
    return std::system("command -v sox >/dev/null 2>&1 && command -v soxi >/dev/null 2>&1") == 0;
}

// Runs a shell command and collects its standard output in pieces of up to 255 characters. The
// final newline stays in, so expected texts must end in one, and a pipe that can't be opened gives
// an empty string.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char piece[256];
        while (std::fgets(piece, sizeof piece, pipe))
            out += piece;
        pclose(pipe);
    }
    return out;
}

// A 24-bit test pattern: distinct per frame and channel, over the whole range, both signs.
std::int32_t Pattern24(int frame, int channel) {
    // The remainder by 2^24 lies in 0 to 16,777,215, and taking off 2^23 moves it to -8,388,608 to
    // 8,388,607. Frame 0 gives -8,388,608 on the left and -8,380,689 on the right; the left
    // channel first wraps at frame 161.
    const std::int64_t v = (static_cast<std::int64_t>(frame) * 104729 + channel * 7919) % 16777216;
    return static_cast<std::int32_t>(v - 8388608);
}

// Gives each test a folder of its own and helpers that name one file in two ways: Native for shell
// commands and standard streams, Path for the library under test.
class SoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves SetUp at once and the test body doesn't run, but TearDown still does,
        // with root_ empty.
        if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
        ASSERT_TRUE(GP::InitStandardFileTypes());
        MEDIA::RegisterAudioFormats();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/media-sox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }
    // The result goes unquoted into shell commands, so names must be free of spaces and shell
    // characters.
    std::string Native(const std::string& name) const { return root_ + "/" + name; }
    GP::FilePath Path(const std::string& name) const {
        const std::string full = Native(name);
        GP::FilePath path(std::u16string(full.begin(), full.end()));
        path.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Wav));
        return path;
    }
    // Problems are recorded without ending the test, and the result may be null, so callers check
    // it again before use.
    std::unique_ptr<MEDIA::AudioDecoderStream> Open(const std::string& name) {
        auto decoder = MEDIA::OpenAudioFileForReading(Path(name));
        EXPECT_NE(decoder, nullptr);
        if (decoder) {
            EXPECT_TRUE(decoder->ReadHeader());
        }
        return decoder;
    }

    std::string root_;
};

} // namespace

TEST_F(SoxTest, TwentyFourBitFilesFromSoxReadBackExactlyAndSeek) {
    constexpr int kFrames = 3000;
    std::string raw;
    for (int f = 0; f < kFrames; ++f)
        for (int c = 0; c < 2; ++c) {
            // Converted to unsigned so that the shifts pick out the plain two's complement bytes,
            // lowest first, as the -L option tells sox. For example -8,388,608 becomes 00 00 80.
            const auto v = static_cast<std::uint32_t>(Pattern24(f, c));
            raw += {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16)};
        }
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before sox opens it.
    std::ofstream(Native("in.raw"), std::ios::binary) << raw;
    ASSERT_EQ(std::system(
                  ("sox -t raw -r 48000 -e signed-integer -b 24 -c 2 -L " + Native("in.raw") + " " + Native("sox.wav"))
                      .c_str()),
              0);

    auto decoder = Open("sox.wav");
    ASSERT_TRUE(decoder && decoder->format.valid);
    EXPECT_EQ(decoder->format.channels, 2);
    EXPECT_EQ(decoder->format.sampleRate, 48000);
    EXPECT_EQ(decoder->format.bits, 24);
    EXPECT_EQ(decoder->format.length, kFrames);
    // The 24-bit value is moved to the top of a 32-bit range and then divided, in double, with one
    // rounding to float at the end. The comparisons below are exact, so a change in the order of
    // these steps can break them.
    const auto expected = [](int f, int c) { return static_cast<float>(Pattern24(f, c) * 256.0 / 2147483640.0); };

    DSP::AudioBlock block(2, 512);
    int frame = 0;
    // 3000 frames come as five full blocks of 512 and one of 440; the next read returns 0 and ends
    // the loop.
    for (int got; (got = decoder->Read(block)) > 0; frame += got)
        for (int i = 0; i < got; ++i)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(block.Channel(c)[i], expected(frame + i, c)) << frame + i;
    EXPECT_EQ(frame, kFrames);

    // Seeks back after the end was reached, to a frame that isn't on a 512 boundary, so a position
    // kept only per block would show.
    ASSERT_TRUE(decoder->Seek(1777));
    DSP::AudioBlock ten(2, 10);
    ASSERT_EQ(decoder->Read(ten), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ten.Channel(1)[i], expected(1777 + i, 1));
    EXPECT_TRUE(decoder->DetachStorage());
}

TEST_F(SoxTest, SoxSineAndFloatFilesRead) {
    // The null input with synth yields 0.1 s, or 4800 frames. The -D option turns dither off, as
    // its noise would blur the comparison with a computed sine.
    ASSERT_EQ(std::system(("sox -D -n -r 48000 -c 2 -b 24 " + Native("sine.wav") + " synth 0.1 sine 440").c_str()), 0);
    ASSERT_EQ(std::system(("sox -D " + Native("sine.wav") + " -e floating-point -b 32 " + Native("float.wav")).c_str()),
              0);
    ASSERT_EQ(
        std::system(("sox -D " + Native("sine.wav") + " -c 1 -b 16 " + Native("mono16.wav") + " remix 1").c_str()), 0);
    ASSERT_EQ(
        std::system(("sox -D -n -r 48000 -c 2 -e floating-point -b 64 " + Native("double.wav") + " synth 0.1 sine 440")
                        .c_str()),
        0);
    // sox stores full scale as 2^(bits - 1) where this reader divides by 2^(bits - 1) - 1: a gain of one step.
    for (auto [name, bits, tolerance] : {std::tuple{"sine.wav", 24, 2e-6}, std::tuple{"float.wav", 32, 2e-6},
                                         std::tuple{"mono16.wav", 16, 1e-4}, std::tuple{"double.wav", 64, 1e-6}}) {
        SCOPED_TRACE(name);
        auto decoder = Open(name);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->format.bits, bits);
        EXPECT_EQ(decoder->format.length, 4800);
        // Frame 1200 is 0.025 s, exactly 11 periods of 440 Hz, so the wave crosses zero here at
        // its steepest. Landing one frame off would change the value by about 0.058, far above
        // each tolerance.
        ASSERT_TRUE(decoder->Seek(1200));
        // The channel count is taken from the file because mono16.wav has one channel and the
        // others have two.
        DSP::AudioBlock block(decoder->format.channels, 100);
        ASSERT_EQ(decoder->Read(block), 100);
        for (int i = 0; i < 100; ++i) {
            const double phase = 2.0 * std::numbers::pi * 440.0 * (1200 + i) / 48000.0;
            for (int c = 0; c < decoder->format.channels; ++c)
                EXPECT_NEAR(block.Channel(c)[i], std::sin(phase), tolerance) << i;
        }
        EXPECT_TRUE(decoder->DetachStorage());
    }
}

TEST_F(SoxTest, EightBitSamplesReadAsSoxReadsThem) {
    // Offset binary around 128: sox's own reading of the file is exact in float, and silence is 128.
    ASSERT_EQ(
        std::system(("sox -D -n -r 8000 -c 2 -b 8 " + Native("u8.wav") + " synth 0.05 sine 440 vol 0.9 pad " + "0 0.01")
                        .c_str()),
        0);
    ASSERT_EQ(
        std::system(("sox -D " + Native("u8.wav") + " -t raw -e floating-point -b 32 -L " + Native("u8.raw")).c_str()),
        0);
    std::ifstream in(Native("u8.raw"), std::ios::binary);
    // 0.05 s of tone at 8000 Hz is 400 frames, and the 0.01 s of padding adds 80; two channels
    // make 960 floats.
    std::vector<float> sox(2 * 480);
    in.read(reinterpret_cast<char*>(sox.data()), static_cast<std::streamsize>(sox.size() * sizeof(float)));
    // A short read would leave zeros at the end of the vector, which could pass for the padded
    // silence.
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(sox.size() * sizeof(float)));

    auto decoder = Open("u8.wav");
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->format.bits, 8);
    ASSERT_EQ(decoder->format.length, 480);
    DSP::AudioBlock block(2, 480);
    ASSERT_EQ(decoder->Read(block), 480);
    for (int i = 0; i < 480; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(block.Channel(c)[i], sox[static_cast<std::size_t>(2 * i + c)]) << i;
    // The padding covers frames 400 to 479, so frame 470 lies well inside it.
    EXPECT_EQ(block.Channel(0)[470], 0.0f); // the padded silence
    EXPECT_TRUE(decoder->DetachStorage());
}

TEST_F(SoxTest, SoxReadsWhatWeWrite) {
    constexpr int kFrames = 1234;
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const std::string name = "ours" + std::to_string(bits) + ".wav";
        auto encoder = MEDIA::OpenAudioFileForWriting(Path(name));
        ASSERT_NE(encoder, nullptr);
        MEDIA::AudioStreamFormat format;
        format.sampleRate = 44100;
        format.channels = 2;
        format.bits = bits;
        encoder->SetFormat(format);
        ASSERT_TRUE(encoder->WriteHeader());
        DSP::AudioBlock block(2, kFrames);
        for (int i = 0; i < kFrames; ++i) {
            // The sine covers nearly two periods and comes close to full scale both ways. The
            // right channel is its inverse at half level, so swapped channels can't go unnoticed.
            block.Channel(0)[i] = static_cast<float>(std::sin(i * 0.01));
            block.Channel(1)[i] = -0.5f * block.Channel(0)[i];
        }
        ASSERT_EQ(encoder->Write(block), kFrames);
        // The storage is detached before sox looks at the file, so that the header and all samples
        // are in place by then.
        ASSERT_TRUE(encoder->DetachStorage());

        const std::string file = Native(name);
        EXPECT_EQ(Output("soxi -c " + file), "2\n");
        EXPECT_EQ(Output("soxi -r " + file), "44100\n");
        EXPECT_EQ(Output("soxi -s " + file), std::to_string(kFrames) + "\n");
        EXPECT_EQ(Output("soxi -b " + file), std::to_string(bits) + "\n");

        // sox's view of the samples as 32-bit floats, against what we wrote.
        ASSERT_EQ(std::system(("sox -D " + file + " -t raw -e floating-point -b 32 -L " + Native("back.raw")).c_str()),
                  0);
        std::ifstream in(Native("back.raw"), std::ios::binary);
        std::vector<float> back(2 * kFrames);
        in.read(reinterpret_cast<char*>(back.data()), static_cast<std::streamsize>(back.size() * sizeof(float)));
        ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(back.size() * sizeof(float)));
        // sox scales a stored integer by 1 / 2^(bits - 1) and takes 8-bit samples around 128; the stored integers
        // follow from our coding.
        for (int i = 0; i < kFrames; i += 7)
            for (int c = 0; c < 2; ++c) {
                const float v = block.Channel(c)[i];
                // 32-bit files are expected to give back the float itself; the narrower sizes
                // replace this with the value their coding leaves.
                double expected = v;
                // Full scale doesn't come back as 1: a sample of 1.0 is stored as 127, which sox
                // reads as 127 / 128, about 0.992.
                if (bits == 8) expected = std::lrint(v * 127.0f) / 128.0;
                if (bits == 16) expected = std::lrint(v * 32767.0f) / 32768.0;
                // The value is rounded at 32 bits and then loses its low 8 bits, so it goes down
                // to the next 24-bit step, not to the nearest: 1.0 becomes 2,147,483,640 and then
                // 8,388,607.
                if (bits == 24) expected = (std::llrint(static_cast<double>(v) * 2147483640.0) >> 8) / 8388608.0;
                // The tolerance is just under one 24-bit step of about 1.19e-7, so even a sample
                // that is off by one fails.
                ASSERT_NEAR(back[static_cast<std::size_t>(2 * i + c)], expected, 1e-7) << i;
            }
    }
}
