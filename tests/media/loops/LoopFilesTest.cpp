/*
 * Saves, loads, exports and imports loops and compares the audio sample by sample. Machine drives
 * a LoopMachine block by block on the test's own thread, with a worker pass after each block, so
 * results don't depend on timing; its Cycle renders one turn of a loop for comparison.
 * LoopFilesTest registers the file types and audio formats before a test opens files and gives it
 * a temporary folder. Refused files are tried on a machine that already holds a loop, which must
 * stay as it was.
 */
#include "gp/filetypes/FileTypes.h"
#include "gp/storage/MemoryStorage.h"
#include "media/loops/LoopMachine.h"
#include "media/stream/AudioFormatRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

using namespace MV;
using MEDIA::LoopMachine;

namespace {

constexpr float kRate = 8000.0f;
constexpr int kBlock = 64;
// A whole number of blocks, 2048 / 64 = 32, so Run records exactly this many frames.
constexpr int kLength = 2048;

// A repeatable signal from -0.5 up to just under 0.5. It repeats after 991 frames, which divides
// neither the block nor the loop length, so shifted audio doesn't match by chance; the channel
// term keeps left and right apart.
float Input(std::int64_t i, int channel) {
    return static_cast<float>((i * 53 + channel * 7) % 991) / 991.0f - 0.5f;
}

struct Machine {
    LoopMachine machine{64};
    DSP::AudioBlock in{2, kBlock}, out{2, kBlock};
    std::int64_t clock = 0;

    Machine() {
        machine.SetRates(kRate, kRate, kBlock);
        EXPECT_TRUE(machine.Start(false));
    }
    // Record (play, record) for frames, input silent when quiet.
    void Run(bool play, bool record, int frames, bool quiet = false) {
        // Works in whole blocks, so a count that is no multiple of 64 is rounded up: 100 frames
        // would run 128.
        for (int done = 0; done < frames; done += kBlock) {
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < kBlock; ++k)
                    in.Channel(c)[k] = quiet ? 0.0f : Input(clock + k, c);
            out.SetLength(kBlock);
            machine.Process(in, out, play, record);
            // The clock also advances through quiet and idle runs, so a later recording gets a
            // different stretch of the signal from an earlier one.
            clock += kBlock;
            machine.RunWorkerPass();
        }
    }
    // A loop of kLength and, with overdubs, that many cycles of overdub from position 0.
    void MakeLoop(int overdubs) {
        Run(false, false, 1024);
        Run(false, true, kLength);
        // 4096 - 64 = 4032 frames, one block short of two cycles. The length matters to where the
        // overdubs begin, so changing it moves them within the loop.
        Run(true, false, 2 * kLength - kBlock, true);
        for (int i = 0; i < overdubs; ++i) {
            Run(true, true, kLength);
            // With the 2048 frames of overdub this makes 6144, exactly three cycles, so the next
            // overdub starts at the same loop position as the last.
            Run(true, false, 2 * kLength, true);
        }
    }
    // One cycle of the current loop from its start, through the synchronous render.
    std::vector<float> Cycle(int layer, int channel) {
        // IsLoopSelected is false for loop A and true for loop B, and serves here as the index of
        // the current loop.
        MEDIA::Loop& loop = machine.GetLoop(machine.IsLoopSelected());
        const int length = loop.LengthAt(layer);
        // An empty loop still gets a block of one frame, and the returned vector is then empty.
        DSP::AudioBlock block(2, std::max(length, 1));
        GP::MutexLock hold(machine.GetLock());
        loop.Render(0, block, 0, length, layer, false, false);
        return std::vector<float>(block.Channel(channel), block.Channel(channel) + length);
    }
};

class LoopFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GP::InitStandardFileTypes());
        MEDIA::RegisterAudioFormats();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/loop-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    GP::FilePath Path(const std::string& name) const {
        const std::string full = root_ + (name.empty() ? "" : "/" + name);
        // Each byte becomes one UTF-16 unit, which is correct for ASCII names only. An empty name
        // yields the folder itself, as ExportLayers needs it.
        return GP::FilePath(std::u16string(full.begin(), full.end()));
    }
    // Returns one channel of the whole file. If the file can't be opened or its header is refused,
    // the result is empty and `rate` keeps its old value, so callers check the size before they
    // index.
    static std::vector<float> ReadWave(const GP::FilePath& path, int channel, int& rate) {
        auto decoder = MEDIA::OpenAudioFileForReading(path);
        std::vector<float> samples;
        if (!decoder || !decoder->ReadHeader()) return samples;
        rate = decoder->format.sampleRate;
        DSP::AudioBlock block(2, 4096);
        for (;;) {
            block.SetLength(4096);
            const int n = decoder->Read(block);
            if (n <= 0) break;
            samples.insert(samples.end(), block.Channel(channel), block.Channel(channel) + n);
        }
        return samples;
    }
    std::string root_;
};

} // namespace

TEST_F(LoopFilesTest, ASavedLoopFileLoadsBackTheSameInEitherByteOrder) {
    Machine source;
    source.MakeLoop(2); // three takes in loop A
    source.machine.SelectLoop(true);
    source.MakeLoop(0); // one in loop B
    source.machine.SelectLoop(false);
    for (const GP::ByteOrder order : {GP::ByteOrder::LittleEndian, GP::ByteOrder::BigEndian}) {
        GP::MemoryStream file;
        ASSERT_TRUE(file.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 65536));
        ASSERT_TRUE(source.machine.Save(file, order));
        Machine target;
        // The internal rate differs from the file's on purpose; otherwise the check after Load
        // would pass even if the rate were never taken over.
        target.machine.SetRates(kRate, 11025.0f, kBlock);
        (void)file.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        ASSERT_TRUE(target.machine.Load(file));
        EXPECT_EQ(target.machine.GetInternalRate(), kRate); // the machine goes on at the file's rate
        for (const bool loopB : {false, true}) {
            source.machine.SelectLoop(loopB);
            target.machine.SelectLoop(loopB);
            ASSERT_EQ(target.machine.CountTakes(), loopB ? 1 : 3);
            for (int layer = 0; layer < (loopB ? 1 : 3); ++layer)
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(target.Cycle(layer, c), source.Cycle(layer, c)) << loopB << layer << c;
        }
        // Back to loop A, so the second save starts from the same selection as the first.
        source.machine.SelectLoop(false);
    }
}

TEST_F(LoopFilesTest, ADamagedOrForeignFileIsRefusedAndChangesNothing) {
    Machine source;
    source.MakeLoop(1);
    GP::MemoryStream closed;
    EXPECT_FALSE(source.machine.Save(closed)); // a stream that cannot be written is a failed save
    GP::MemoryStream good;
    ASSERT_TRUE(good.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 65536));
    ASSERT_TRUE(source.machine.Save(good));
    const auto& bytes = good.GetMemoryStorage();
    std::vector<unsigned char> whole(static_cast<std::size_t>(bytes.GetSize()));
    std::memcpy(whole.data(), bytes.GetBuffer(), whole.size());

    Machine target;
    target.MakeLoop(0);
    // The one take the target holds. Each refused file is followed by a comparison with it, so a
    // load that fails halfway must not have replaced anything.
    const auto before = target.Cycle(0, 0);
    struct Case {
        const char* what;
        std::vector<unsigned char> file;
    };
    std::vector<Case> cases;
    cases.push_back({"garbage", std::vector<unsigned char>(300, 0x5A)});
    cases.push_back({"empty", {}});
    cases.push_back({"truncated", std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2)});
    auto version3 = whole;
    version3[2] = 3; // the file version, little-endian
    cases.push_back({"version 3", version3});
    auto badCount = whole;
    // The take count of loop B: after the file header, the outer block header, the position item, the loop header
    // ("loopmachine loop") and the take-count block header.
    const std::size_t takeCountAt = (10 + 11) + 20 + 4 + (10 + 16) + 20;
    // The count is a little-endian 32-bit number, so its fourth byte is the highest, and 0x7F
    // there claims more than two billion takes.
    badCount[takeCountAt + 3] = 0x7F;
    cases.push_back({"take count", badCount});
    for (const Case& c : cases) {
        GP::MemoryStream file;
        file.GetMemoryStorage().OpenReadOnly(c.file.data(), c.file.size());
        EXPECT_FALSE(target.machine.Load(file)) << c.what;
        EXPECT_EQ(target.machine.CountTakes(), 1) << c.what;
        EXPECT_EQ(target.Cycle(0, 0), before) << c.what;
        EXPECT_EQ(target.machine.GetInternalRate(), kRate) << c.what;
    }
}

TEST_F(LoopFilesTest, MixAndLayerExportsAddUp) {
    Machine m;
    m.MakeLoop(1); // take 1 the recording, take 2 the overdub
    ASSERT_TRUE(m.machine.ExportMix(Path("mix.wav")));
    ASSERT_TRUE(m.machine.ExportLayers(Path("")));
    int rate = 0;
    const auto mix = ReadWave(Path("mix.wav"), 0, rate);
    EXPECT_EQ(rate, 8000);
    const auto newest = ReadWave(Path("Loop Layer 2.wav"), 0, rate);
    const auto oldest = ReadWave(Path("Loop Layer 1.wav"), 0, rate);
    // The sizes are fatal checks because the loop below indexes all three files by the length of
    // the mix.
    ASSERT_EQ(mix.size(), static_cast<std::size_t>(kLength));
    ASSERT_EQ(newest.size(), mix.size());
    ASSERT_EQ(oldest.size(), mix.size());
    const auto first = m.Cycle(1, 0);
    // Two steps of a 24-bit sample, whose full scale is 2^23 = 8388608. The sum of two layers gets
    // twice that, since each file was rounded on its own.
    constexpr float k24Bit = 2.0f / 8388608.0f;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        ASSERT_NEAR(oldest[i], first[i], k24Bit) << i;               // the first recording
        ASSERT_NEAR(newest[i] + oldest[i], mix[i], 2 * k24Bit) << i; // the overdub alone, on top of it
    }
    // With reverse on the mix runs backwards.
    m.machine.SetReverse(true);
    ASSERT_TRUE(m.machine.ExportMix(Path("reverse.wav")));
    const auto backwards = ReadWave(Path("reverse.wav"), 0, rate);
    ASSERT_EQ(backwards.size(), mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        ASSERT_NEAR(backwards[i], mix[mix.size() - 1 - i], k24Bit) << i;
    // An export into a folder that does not exist says so.
    EXPECT_FALSE(m.machine.ExportMix(Path("missing/mix.wav")));
}

TEST_F(LoopFilesTest, AnImportedFileBecomesAFreshTakeAtTheMachinesRate) {
    // A mono file at half the machine's rate, holding a constant level.
    GP::FilePath file = Path("mono.wav");
    file.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Wav));
    {
        // The inner scope destroys the encoder before the machine opens the same file for import.
        auto encoder = MEDIA::OpenAudioFileForWriting(file);
        ASSERT_TRUE(encoder);
        MEDIA::AudioStreamFormat format;
        format.valid = true;
        format.sampleRate = 4000;
        format.channels = 1;
        format.bits = 24;
        encoder->SetFormat(format);
        ASSERT_TRUE(encoder->WriteHeader());
        DSP::AudioBlock block(1, 3000);
        for (int k = 0; k < 3000; ++k)
            block.Channel(0)[k] = 0.5f;
        ASSERT_EQ(encoder->Write(block), 3000);
        ASSERT_TRUE(encoder->DetachStorage());
    }
    Machine m;
    m.MakeLoop(0);
    const auto before = m.Cycle(0, 0);

    // Files that cannot be read leave the loop as it was.
    std::FILE* junk = std::fopen((root_ + "/junk.wav").c_str(), "wb");
    // Begins with the right four letters, so the refusal has to come from what follows them.
    std::fputs("RIFF not really a wave file", junk);
    std::fclose(junk);
    for (const char* name : {"junk.wav", "absent.wav"}) {
        EXPECT_FALSE(m.machine.ImportAudioFile(Path(name))) << name;
        EXPECT_EQ(m.machine.CountTakes(), 1) << name;
        EXPECT_EQ(m.Cycle(0, 0), before) << name;
    }

    ASSERT_TRUE(m.machine.ImportAudioFile(Path("mono.wav")));
    EXPECT_FALSE(m.machine.IsFileOperationRunning());
    // 3000 frames at 4000 Hz last 0.75 seconds, which is 6000 frames at 8000 Hz; the tolerance
    // leaves room for the rate conversion.
    EXPECT_NEAR(m.machine.CurrentLoopLength(), 6000, 16);
    // The quadratic 1.4142 - 0.2642x - 1.15x² at x = 0.5, about 0.9946, so the level of 0.5 is
    // expected back as about 0.4973.
    const float gain = 1.4142f - 0.2642f * 0.5f - 1.15f * 0.25f;
    const auto left = m.Cycle(0, 0), right = m.Cycle(0, 1);
    // The first 200 and last 600 frames are left out, so the level is checked only away from the
    // loop's edges.
    for (std::size_t i = 200; i + 600 < left.size(); i += 13) {
        ASSERT_NEAR(left[i], 0.5f * gain, 1e-3f) << i;
        ASSERT_EQ(left[i], right[i]) << i;
    }
    // The loop it replaced is one Undo away.
    m.machine.Undo();
    m.machine.Undo();
    m.Run(true, false, 8000, true);
    EXPECT_EQ(m.machine.CurrentLoopLength(), kLength);
}

TEST_F(LoopFilesTest, AnOlderFileWithoutHeaderLoadsAsFreshRecordingsInEitherByteOrder) {
    constexpr int kFrames = 1500;
    for (const GP::ByteOrder order : {GP::ByteOrder::LittleEndian, GP::ByteOrder::BigEndian}) {
        GP::MemoryStream file;
        ASSERT_TRUE(file.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 65536));
        file.SetByteOrder(order);
        file.WriteInt32(1);
        file.WriteInt32(0);
        file.WriteInt32(1); // the second stored loop, Loop A, is selected
        // Loop B: a constant level in blocks of 1024 frames.
        file.WriteInt32(kFrames);
        file.WriteFloat32(kRate);
        for (int done = 0; done < kFrames; done += 1024) {
            // 1500 frames make one block of 1024 and a last one of 476.
            DSP::AudioBlock block(2, std::min(1024, kFrames - done));
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < block.Length(); ++k)
                    block.Channel(c)[k] = c == 0 ? 0.25f : -0.25f;
            ASSERT_TRUE(block.Write(file));
        }
        file.WriteInt32(0);
        // Loop A: empty.
        file.WriteInt32(0);
        file.WriteFloat32(kRate);
        file.WriteInt32(0);

        Machine m;
        (void)file.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        // The stream is set to little-endian in both passes, so for the big-endian file Load has
        // to find the order from the data.
        file.SetByteOrder(GP::ByteOrder::LittleEndian);
        ASSERT_TRUE(m.machine.Load(file));
        EXPECT_FALSE(m.machine.IsLoopSelected());
        EXPECT_EQ(m.machine.CurrentLoopLength(), 0);
        m.machine.SelectLoop(true);
        EXPECT_EQ(m.machine.CurrentLoopLength(), kFrames);
        const float gain = 1.4142f - 0.2642f * 0.5f - 1.15f * 0.25f;
        const auto left = m.Cycle(0, 0), right = m.Cycle(0, 1);
        // The last 512 frames are not compared. The tolerance is tighter than for the import
        // because the file already has the machine's rate.
        for (int i = 0; i < kFrames - 512; i += 11) {
            ASSERT_NEAR(left[static_cast<std::size_t>(i)], 0.25f * gain, 1e-6f) << i;
            ASSERT_NEAR(right[static_cast<std::size_t>(i)], -0.25f * gain, 1e-6f) << i;
        }
    }
}
