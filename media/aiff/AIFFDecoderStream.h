#pragma once
// Reads AIFF files, and AIFC files whose samples are uncompressed ("NONE", big-endian) or byte-swapped ("sowt",
// little-endian): one or two channels of 8, 16 or 24 bits. The samples stay in the file and are read in pieces of
// 1024 frames.

#include "media/aiff/ChunkedAudioStream.h"
#include "media/stream/AudioStream.h"

#include <memory>

namespace MV::MEDIA {

// The header parse of AIFF over the chunk reader: header fields are big-endian, samples as the compression says.
class AIFFStream final : public ChunkedAudioStream {
public:
    AIFFStream();
    [[nodiscard]] GP::ByteOrder SampleByteOrder() const override { return sampleOrder_; }
    // Finds "FORM", "COMM" and "SSND" and places the storage at the first frame. A failure marks the storage failed.
    [[nodiscard]] bool ReadHeader();

private:
    bool Parse();
    GP::ByteOrder sampleOrder_ = GP::ByteOrder::BigEndian;
};

// The rate of an 80-bit IEEE 754 extended number (big-endian bytes), truncated toward zero; 0 for a value that is
// no rate (zero, negative, not finite, beyond 32 bits).
[[nodiscard]] std::int32_t ExtendedToSampleRate(const unsigned char bytes[10]);

class AIFFDecoderStream final : public AudioDecoderStream {
public:
    AIFFDecoderStream() = default;
    ~AIFFDecoderStream() override;

    [[nodiscard]] bool AttachStorage(GP::IStorage* storage, bool seekable, bool owns) override;
    bool DetachStorage() override;
    // False for a missing "FORM", "COMM" or "SSND", a "COMM" shorter than 18 bytes, a compression other than "NONE"
    // and "sowt", other than one or two channels, 8, 16 or 24 bits, or no sample rate. The length is the frames
    // the sound data really holds, whatever "COMM" claims.
    [[nodiscard]] bool ReadHeader() override;
    int Read(DSP::AudioBlock& block) override;
    // Any frame from 0 on; reading past the end gives silence and 0 frames.
    [[nodiscard]] bool Seek(std::int64_t frame) override;

private:
    std::unique_ptr<AIFFStream> aiff_;
    std::int64_t readPosition_ = 0;
    bool headerRead_ = false;
};

[[nodiscard]] std::unique_ptr<AudioDecoderStream> CreateAIFFDecoderStream();

} // namespace MV::MEDIA
