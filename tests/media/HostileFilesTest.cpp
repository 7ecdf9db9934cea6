// Files that once broke a reader, kept in tests/media/fixtures/. Each goes through its reader as a player drives
// it (the header, a few blocks, a seek into the middle); the reader must refuse it or read what is there, and the
// sanitizers of the asan build watch every step.

#include "dsp/base/AudioBlock.h"
#include "gp/storage/MemoryStorage.h"
#include "media/aiff/AIFFDecoderStream.h"
#include "media/mp3/MP3DecoderStream.h"
#include "media/ogg/OggVorbisDecoderStream.h"
#include "media/wav/WaveDecoderStream.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's run-time; not every compiler ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace MV;

namespace {

std::vector<unsigned char> Fixture(const std::string& name) {
    std::ifstream in(std::string(TOLVAR_SOURCE_DIR) + "/tests/media/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Outcome { Refused, Empty };

struct Case {
    const char* file;
    std::unique_ptr<MEDIA::AudioDecoderStream> (*create)();
    Outcome outcome;
};

// The frames read, or -1 when the header was refused.
std::int64_t Play(MEDIA::AudioDecoderStream& decoder, const std::vector<unsigned char>& bytes) {
    GP::MemoryStorage storage;
    storage.OpenReadOnly(bytes.data(), bytes.size());
    EXPECT_TRUE(decoder.AttachStorage(&storage, true, false));
    std::int64_t frames = -1;
    if (decoder.ReadHeader()) {
        frames = 0;
        DSP::AudioBlock block(std::clamp(decoder.format.channels, 1, DSP::ConstAudioBlock::kMaxChannels), 256);
        for (int i = 0; i < 8; ++i) {
            block.SetLength(256);
            const int n = decoder.Read(block);
            if (n <= 0) break;
            frames += n;
        }
        if (decoder.format.length > 0) (void)decoder.Seek(decoder.format.length / 2);
    }
    (void)decoder.DetachStorage();
    return frames;
}

// Heap bytes in use by the process.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace

// A reader's memory follows the bytes of the file, not the counts its header claims: 65535 channels of 32-bit
// float in an 8-byte data chunk ask for 256 KiB a frame. Their frame cannot be the header's (16-bit) block align, so
// the header is refused as damaged, and a read after it gives nothing.
TEST(HostileFiles, MemoryFollowsTheBytesThatAreThere) {
    const auto bytes = Fixture("wav-65535-channels-in-eight-bytes.wav");
    ASSERT_FALSE(bytes.empty());
    GP::MemoryStorage storage;
    storage.OpenReadOnly(bytes.data(), bytes.size());
    auto decoder = MEDIA::CreateWaveDecoderStream();
    ASSERT_TRUE(decoder->AttachStorage(&storage, true, false));
    EXPECT_FALSE(decoder->ReadHeader());
    DSP::AudioBlock block(2, 1024);
    block.Channel(0)[5] = 1.0f;
    const std::size_t before = HeapInUse();
    EXPECT_EQ(decoder->Read(block), 0);
    EXPECT_LT(HeapInUse(), before + (std::size_t{1} << 20)); // the decoder keeps its buffer: it would show here
    (void)decoder->DetachStorage();
}

TEST(HostileFiles, AreRefusedOrReadForWhatIsThere) {
    const Case cases[] = {
        // 62466 channels with a block align of 42752: their product passed the 32-bit range; no frame is that.
        {"wav-channels-times-block-align.wav", &MEDIA::CreateWaveDecoderStream, Outcome::Refused},
        // Six channels of 16 bits in frames of four bytes, and a data chunk without one whole frame.
        {"wav-no-whole-frame.wav", &MEDIA::CreateWaveDecoderStream, Outcome::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = Fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        auto decoder = c.create();
        const std::int64_t frames = Play(*decoder, bytes);
        if (c.outcome == Outcome::Refused)
            EXPECT_EQ(frames, -1);
        else
            EXPECT_EQ(frames, 0);
    }
}
