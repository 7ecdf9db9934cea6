#pragma once
// The RIFF chunk container of WAV files: a list header (container id, size, form type) and chunks of an id, a size
// and content padded to an even length. The "data" chunk's content stays in the file and is reached through its
// stream; "fmt " is parsed into its fields; every other chunk is kept in memory.
//
// Sizes are read as unsigned 32-bit values and bounded by the bytes that are really in the storage, so a damaged
// size can neither loop nor allocate more than the file holds.

#include "gp/storage/CompressedStorage.h"
#include "gp/storage/Stream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MV::MEDIA {

using GP::FourCC;

constexpr std::int32_t kRiffId = FourCC('R', 'I', 'F', 'F');
constexpr std::int32_t kWaveFormType = FourCC('W', 'A', 'V', 'E');
constexpr std::int32_t kFormatChunkId = FourCC('f', 'm', 't', ' ');
constexpr std::int32_t kDataChunkId = FourCC('d', 'a', 't', 'a');

class ChunkBase {
public:
    explicit ChunkBase(std::int32_t id)
        : id_(id) {}
    virtual ~ChunkBase() = default;

    [[nodiscard]] virtual std::unique_ptr<ChunkBase> Clone() const = 0;
    // Reads the size field and the content from a stream placed right after the id.
    [[nodiscard]] virtual bool Read(GP::Stream& stream) = 0;
    // Writes the size field and the content; false when the stream did not take it.
    [[nodiscard]] virtual bool Write(GP::Stream& stream) = 0;
    // Bytes of the content at an offset; returns the count read.
    virtual std::size_t ReadData(void* buffer, std::int64_t offset, std::size_t count) = 0;
    // Returns the count written; the size grows to the furthest byte written.
    virtual std::size_t WriteData(const void* buffer, std::int64_t offset, std::size_t count) = 0;
    virtual void PrepareForWriting() {}

    [[nodiscard]] std::int32_t GetId() const { return id_; }
    [[nodiscard]] std::int64_t GetSize() const { return size_; }
    void SetSize(std::int64_t size) { size_ = size; }

protected:
    std::int32_t id_;
    std::int64_t size_ = 0;
};

// The content copied into memory. A size beyond the bytes left in the storage by more than 32 leaves the chunk
// empty and reads nothing.
class MemoryCachedChunk : public ChunkBase {
public:
    using ChunkBase::ChunkBase;
    [[nodiscard]] std::unique_ptr<ChunkBase> Clone() const override;
    [[nodiscard]] bool Read(GP::Stream& stream) override;
    [[nodiscard]] bool Write(GP::Stream& stream) override;
    std::size_t ReadData(void* buffer, std::int64_t offset, std::size_t count) override;
    std::size_t WriteData(const void* buffer, std::int64_t offset, std::size_t count) override;

protected:
    std::vector<unsigned char> content_;
};

class UnknownChunk final : public MemoryCachedChunk {
public:
    using MemoryCachedChunk::MemoryCachedChunk;
    [[nodiscard]] std::unique_ptr<ChunkBase> Clone() const override;
};

// The content stays in its stream, from a start offset on. Reading bounds the size by the storage's length.
class StreamedChunk final : public ChunkBase {
public:
    using ChunkBase::ChunkBase;
    [[nodiscard]] std::unique_ptr<ChunkBase> Clone() const override;
    [[nodiscard]] bool Read(GP::Stream& stream) override;
    // On its own stream the content is already in place: the position moves behind it. Another stream gets a copy.
    [[nodiscard]] bool Write(GP::Stream& stream) override;
    std::size_t ReadData(void* buffer, std::int64_t offset, std::size_t count) override;
    std::size_t WriteData(const void* buffer, std::int64_t offset, std::size_t count) override;

    // For a chunk being written: its content begins at start in stream.
    void SetContentStart(GP::Stream* stream, std::int64_t start) {
        stream_ = stream;
        start_ = start;
    }
    [[nodiscard]] std::int64_t GetContentStart() const { return start_; }

private:
    GP::Stream* stream_ = nullptr;
    std::int64_t start_ = 0;
};

enum class WaveFormatTag : std::uint16_t {
    Pcm = 1,
    IeeeFloat = 3,
    Extensible = 0xFFFE,
};

// The 16 bytes of "fmt ". An extensible format names its sample coding in its sub-format; that coding is kept as
// the effective tag.
class WaveFormatChunk final : public ChunkBase {
public:
    WaveFormatChunk()
        : ChunkBase(kFormatChunkId) {}
    [[nodiscard]] std::unique_ptr<ChunkBase> Clone() const override;
    [[nodiscard]] bool Read(GP::Stream& stream) override;
    // Writes the size and the six fields, the byte rate recomputed from the others. A format other than integer
    // PCM carries the extension size field as well (0: no extension bytes), as such formats must.
    [[nodiscard]] bool Write(GP::Stream& stream) override;
    std::size_t ReadData(void*, std::int64_t, std::size_t) override { return 0; }
    std::size_t WriteData(const void*, std::int64_t, std::size_t) override { return 0; }
    void PrepareForWriting() override { size_ = WrittenSize(formatTag); }

    static constexpr std::int64_t kWrittenSize = 16;
    [[nodiscard]] static constexpr std::int64_t WrittenSize(std::uint16_t tag) {
        return tag == static_cast<std::uint16_t>(WaveFormatTag::Pcm) ? kWrittenSize : kWrittenSize + 2;
    }

    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    // The tag, or for an extensible format the tag its sub-format names.
    std::uint16_t effectiveTag = 0;
    bool complete = false; // all 16 bytes were there
};

// Bytes per sample of a bit depth as stored in WAV files: 0 for a depth no converter takes.
[[nodiscard]] int WaveBytesPerSample(int bits);

class ChunkList {
public:
    // Reads the list header and the chunks up to the container's end or the storage's end. True when the storage
    // is still open and not in error.
    bool Read(GP::Stream& stream, bool bigEndian);
    // Prepares and writes the list at the stream's position, pad bytes included; false when the stream failed.
    [[nodiscard]] bool Write(GP::Stream& stream);

    [[nodiscard]] ChunkBase* Find(std::int32_t id) const;
    void Insert(std::size_t index, std::unique_ptr<ChunkBase> chunk);
    void Append(std::unique_ptr<ChunkBase> chunk) { chunks_.push_back(std::move(chunk)); }
    void Clear() { chunks_.clear(); }
    [[nodiscard]] std::size_t GetChunkCount() const { return chunks_.size(); }
    [[nodiscard]] const ChunkBase& GetChunk(std::size_t index) const { return *chunks_[index]; }

    std::int32_t containerId = kRiffId;
    std::int32_t formType = kWaveFormType;
    std::int64_t containerSize = 0;
    static constexpr std::int64_t kHeaderSize = 8;

private:
    std::vector<std::unique_ptr<ChunkBase>> chunks_;
};

// Helpers shared by the chunk readers.
namespace DETAIL {
// A four-character code as it lies in the file, first character first.
bool ReadFourCC(GP::Stream& stream, std::int32_t& code);
bool WriteFourCC(GP::Stream& stream, std::int32_t code);
// The storage's length, or -1 when it cannot tell; the position is kept.
std::int64_t StorageLength(GP::IStorage& storage);
} // namespace DETAIL

} // namespace MV::MEDIA
