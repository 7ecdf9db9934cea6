#pragma once
// The sample reader under chunked audio files (IFF-shaped: a container of id-and-size chunks): it finds the
// container and its chunks, and turns frames of integer or float samples at a known place in the storage into float
// channels. A format reader on top parses its own header chunks and tells it where the sound data lies.
//
// Every size taken from the file is checked against the bytes the storage really holds: a chunk or container that
// claims more ends the search there, and the sound data never reaches past the storage's end.

#include "dsp/base/AudioBlock.h"
#include "gp/storage/Stream.h"

#include <cstdint>
#include <span>
#include <vector>

namespace MV::MEDIA {

struct ChunkedAudioFormat {
    std::int32_t sampleRate = 44100;
    std::int64_t frames = 0;
    std::int32_t channels = 2;
    std::int32_t bits = 16;
    bool floatSamples = false; // IEEE floats of 32 or 64 bits instead of integers
    std::int32_t bitRate = 705600;
    std::int32_t framesPerBlock = 1024;
    std::int64_t blockCount = 0;
};

// Where a chunk's content lies in the storage.
struct ChunkPlace {
    std::int64_t offset = 0; // first byte of the content
    std::int64_t size = 0;   // content bytes, bounded by the storage
};

class ChunkedAudioStream : public GP::Stream {
public:
    ChunkedAudioStream();

    // Copies the description and chooses the converter again (none for a layout it cannot convert).
    virtual void SetFormat(const ChunkedAudioFormat& format);
    [[nodiscard]] const ChunkedAudioFormat& GetFormat() const { return format_; }
    // The byte order of the samples; the header fields follow the stream's own byte order.
    [[nodiscard]] virtual GP::ByteOrder SampleByteOrder() const { return GetByteOrder(); }
    // Works on the storage from now on; unless keepFormat, the description goes back to its defaults and the
    // sound data to nowhere.
    virtual void AttachTo(GP::IStorage* storage, bool keepFormat);

    // From the current position: the first container with this id whose form type is one of the given ones;
    // other top-level blocks are skipped. The form type found is returned through formType.
    [[nodiscard]] bool FindContainer(std::int32_t id, std::span<const std::int32_t> formTypes, std::int32_t& formType);
    // The first chunk of that id inside the container found last.
    [[nodiscard]] bool FindChunk(std::int32_t id, ChunkPlace& place);

    // The sound data: its first frame at start, and at most frames frames (fewer when the storage ends first).
    void SetSoundData(std::int64_t start, std::int64_t frames);
    [[nodiscard]] std::int64_t GetSoundDataStart() const { return dataStart_; }
    [[nodiscard]] std::int64_t GetBytesPerFrame() const { return bytesPerFrame_; }
    [[nodiscard]] bool HasConverter() const { return converter_ != Converter::None; }

    // Converts up to count frames from the storage's position into frames [offset, offset + count) of the block's
    // first one or two channels (a mono file fills both). Returns the whole frames converted; the storage moves on
    // by them.
    int ReadFrames(DSP::AudioBlock& block, int offset, int count);
    // The frame of the sound data the storage stands at.
    [[nodiscard]] std::int64_t CurrentFrame();
    [[nodiscard]] bool SeekFrame(std::int64_t frame);

protected:
    enum class Converter { None, Int8, Int16, Int24, Int32, Float32, Float64 };
    void ChooseConverter();

    ChunkedAudioFormat format_;
    std::int64_t bytesPerFrame_ = 4;
    std::int64_t dataStart_ = 0;
    std::int64_t dataFrames_ = 0;
    ChunkPlace container_;
    std::vector<unsigned char> buffer_;
    Converter converter_ = Converter::None;
};

} // namespace MV::MEDIA
