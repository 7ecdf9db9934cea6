#pragma once
// Reads WAV files: integer PCM of 8, 16, 20, 24 and 32 bits and 32-bit float, plain or in the extensible format.
// The chunks may come in any order with others between them; the samples stay in the file and are read block by
// block from the "data" chunk.

#include "media/stream/AudioStream.h"
#include "media/wav/RiffChunks.h"
#include "media/wav/WaveStreamTools.h"

#include <memory>
#include <vector>

namespace MV::MEDIA {

class WaveDecoderStream final : public AudioDecoderStream {
public:
    WaveDecoderStream() = default;
    ~WaveDecoderStream() override;

    [[nodiscard]] bool AttachStorage(GP::IStorage* storage, bool seekable, bool owns) override;
    bool DetachStorage() override;
    // False without "fmt " or "data", for a coding other than integer PCM or float, no channels, a sample rate of
    // 0 or a depth no converter takes. The length is what the file really holds, whatever "data" claims.
    [[nodiscard]] bool ReadHeader() override;
    int Read(DSP::AudioBlock& block) override;
    // Any frame from 0 on; reading past the end gives silence and 0 frames.
    [[nodiscard]] bool Seek(std::int64_t frame) override;

    [[nodiscard]] const ChunkList& GetChunks() const { return chunks_; }

private:
    ChunkList chunks_;
    ChunkBase* data_ = nullptr;
    WaveFormatChunk* formatChunk_ = nullptr;
    std::unique_ptr<GP::Stream> stream_;
    std::int64_t readPosition_ = 0;
    std::int64_t bytesPerFrame_ = 0;
    std::vector<unsigned char> buffer_;
    DSP::AudioBlock decoded_; // a view of the frames of the caller's block that come from the file
    DETAIL::SampleCoding coding_ = DETAIL::SampleCoding::None;
};

[[nodiscard]] std::unique_ptr<AudioDecoderStream> CreateWaveDecoderStream();

} // namespace MV::MEDIA
