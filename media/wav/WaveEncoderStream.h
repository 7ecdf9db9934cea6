#pragma once
// Writes WAV files: integer PCM of 8, 16, 20 (in three bytes) and 24 bits, or 32-bit float. The header is written
// first with room for the "data" chunk's size and written again with the final sizes when the storage is detached.

#include "media/stream/AudioStream.h"
#include "media/wav/RiffChunks.h"
#include "media/wav/WaveStreamTools.h"

#include <memory>
#include <vector>

namespace MV::MEDIA {

class WaveEncoderStream final : public AudioEncoderStream {
public:
    WaveEncoderStream() = default;
    ~WaveEncoderStream() override;

    // The header goes at the storage's position at this moment.
    [[nodiscard]] bool AttachStorage(GP::IStorage* storage, bool seekable, bool owns) override;
    // Completes the header. False when any write on the way failed or no header was written; an owned file is then
    // not saved.
    bool DetachStorage() override;
    // From the format record: false for a depth without converter, no channels, too many channels or a sample rate
    // of 0.
    [[nodiscard]] bool WriteHeader() override;
    // Returns the frames that reached the storage; fewer means the storage failed, and the save with it.
    int Write(const DSP::ConstAudioBlock& block) override;
    [[nodiscard]] bool Seek(std::int64_t frame) override;

private:
    ChunkList chunks_;
    StreamedChunk* data_ = nullptr;
    std::unique_ptr<GP::Stream> stream_;
    std::int64_t headerOffset_ = 0;
    std::int64_t writePosition_ = 0;
    std::int64_t bytesPerFrame_ = 0;
    std::vector<unsigned char> buffer_;
    DETAIL::SampleCoding coding_ = DETAIL::SampleCoding::None;
    bool failed_ = false;
};

[[nodiscard]] std::unique_ptr<AudioEncoderStream> CreateWaveEncoderStream();

} // namespace MV::MEDIA
