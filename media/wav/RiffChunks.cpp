/*
 * Turns a stream into a list of chunks and back, and gives byte access to their contents.
 * ChunkList::Read takes the list header, then picks a chunk type by id and lets that object read
 * its own size field and content, while the list alone decides where the next header is.
 * ChunkList::Write first adds up the sizes, then writes header and chunks in one pass without
 * going back. The stream is shared state: its byte order must be set before the first size is
 * read, and its position is moved by reads, writes and streamed data access alike.
 */
#include "media/wav/RiffChunks.h"

#include <algorithm>
#include <array>
#include <limits>

namespace MV::MEDIA {

namespace {

constexpr std::size_t kCopyPiece = 1024;
// Bytes a size may claim past the storage's end before the chunk is taken for damaged.
constexpr std::int64_t kSizeSlack = 32;
// The largest size a 32-bit field can hold, kept in 64 bits so that offset sums are compared with
// it without wrapping.
constexpr std::int64_t kMaxChunkSize = std::numeric_limits<std::uint32_t>::max();
// The sub-format of an extensible "fmt " is a GUID whose first two bytes are the tag and whose rest is fixed.
constexpr std::array<unsigned char, 14> kSubFormatSuffix = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// 16 bytes of plain fields, 2 for the extension size, 2 for the valid bits, 4 for the channel mask
// and 16 for the GUID.
constexpr std::int64_t kExtensibleFormatSize = 40;

// Follows the stream's byte order. On failure the caller's size keeps its old value.
bool ReadSizeField(GP::Stream& stream, std::int64_t& size) {
    const std::uint32_t value = stream.ReadUInt32();
    if (stream.HasFailed()) return false;
    size = value;
    return true;
}

bool WriteSizeField(GP::Stream& stream, std::int64_t size) {
    if (size < 0 || size > kMaxChunkSize) return false;
    return stream.WriteUInt32(static_cast<std::uint32_t>(size)) == 4;
}

// Parity is that of the absolute position in the storage, not of an offset in the chunk, so a list
// has to start at an even position for its counted sizes to hold.
bool PadToEven(GP::Stream& stream) {
    const std::int64_t position = stream.GetStorage() ? stream.GetStorage()->Tell() : -1;
    if (position < 0) return false;
    return (position & 1) == 0 || stream.WriteUInt8(0) == 1;
}

std::int64_t RoundUpToEven(std::int64_t size) {
    return size + (size & 1);
}

} // namespace

namespace DETAIL {

// Goes byte by byte, so the code comes out the same whichever byte order the stream is set to.
bool ReadFourCC(GP::Stream& stream, std::int32_t& code) {
    unsigned char bytes[4] = {};
    if (stream.Read(bytes, 4) != 4) return false;
    code = FourCC(static_cast<char>(bytes[0]), static_cast<char>(bytes[1]), static_cast<char>(bytes[2]),
                  static_cast<char>(bytes[3]));
    return true;
}

bool WriteFourCC(GP::Stream& stream, std::int32_t code) {
    const auto value = static_cast<std::uint32_t>(code);
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return stream.Write(bytes, 4) == 4;
}

// Measures by seeking to the end and back. An error state found on entry is set again afterwards,
// so that the seeks cannot hide it from later checks.
std::int64_t StorageLength(GP::IStorage& storage) {
    const std::int64_t position = storage.Tell();
    if (position < 0) return -1;
    const GP::StorageState state = storage.GetState();
    const std::int64_t end = storage.Seek(0, GP::SeekOrigin::End);
    const bool known = storage.IsUsable() && end >= 0;
    (void)storage.Seek(position, GP::SeekOrigin::Begin);
    if (state == GP::StorageState::Error) storage.MarkFailed();
    return known ? end : -1;
}

} // namespace DETAIL

// The bytes one sample takes, not its significant bits: 20-bit samples take 3 bytes, as 24-bit
// ones do.
int WaveBytesPerSample(int bits) {
    switch (bits) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 20:
    case 24:
        return 3;
    case 32:
        return 4;
    case 64:
        return 8;
    default:
        return 0;
    }
}

std::unique_ptr<ChunkBase> MemoryCachedChunk::Clone() const {
    return std::make_unique<MemoryCachedChunk>(*this);
}

bool MemoryCachedChunk::Read(GP::Stream& stream) {
    if (!ReadSizeField(stream, size_)) return false;
    content_.clear();
    GP::IStorage& storage = *stream.GetStorage();
    const std::int64_t length = DETAIL::StorageLength(storage);
    const std::int64_t left = length >= 0 ? length - storage.Tell() : kMaxChunkSize;
    // With 100 bytes left, a size of 132 is still taken and 133 is not. The refused chunk still
    // counts as read, with size 0, so the list goes on right behind its size field.
    if (size_ > left + kSizeSlack) {
        size_ = 0;
        return true;
    }
    // In pieces, so that memory follows the bytes that arrive rather than the size that was claimed.
    std::int64_t remaining = size_;
    unsigned char piece[kCopyPiece];
    while (remaining > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(remaining, kCopyPiece));
        const std::size_t got = stream.Read(piece, want);
        content_.insert(content_.end(), piece, piece + got);
        if (got < want) break;
        remaining -= static_cast<std::int64_t>(got);
    }
    // Bytes that did not arrive become zeros: with 100 bytes left and a size of 120, the last 20
    // are zero. Content and size agree again after this.
    content_.resize(static_cast<std::size_t>(size_));
    return true;
}

bool MemoryCachedChunk::Write(GP::Stream& stream) {
    if (!WriteSizeField(stream, size_)) return false;
    // SetSize changes the number alone, so the content is cut or filled with zeros here to match
    // the size field just written.
    content_.resize(static_cast<std::size_t>(size_));
    return content_.empty() || stream.Write(content_.data(), content_.size()) == content_.size();
}

std::size_t MemoryCachedChunk::ReadData(void* buffer, std::int64_t offset, std::size_t count) {
    if (offset < 0 || offset >= static_cast<std::int64_t>(content_.size())) return 0;
    const std::size_t n = std::min(count, content_.size() - static_cast<std::size_t>(offset));
    std::copy_n(content_.begin() + offset, n, static_cast<unsigned char*>(buffer));
    return n;
}

std::size_t MemoryCachedChunk::WriteData(const void* buffer, std::int64_t offset, std::size_t count) {
    if (offset < 0 || offset + static_cast<std::int64_t>(count) > kMaxChunkSize) return 0;
    const std::size_t end = static_cast<std::size_t>(offset) + count;
    // Writing past the end fills the gap with zeros: 4 bytes at offset 10 of an empty chunk give
    // 14 bytes, the first 10 zero.
    if (content_.size() < end) content_.resize(end);
    std::copy_n(static_cast<const unsigned char*>(buffer), count, content_.begin() + offset);
    size_ = std::max<std::int64_t>(size_, static_cast<std::int64_t>(end));
    return count;
}

std::unique_ptr<ChunkBase> UnknownChunk::Clone() const {
    return std::make_unique<UnknownChunk>(*this);
}

// The copy shares the stream and the start offset, not the content: writing through one changes
// the bytes the other reads, while each keeps its own size.
std::unique_ptr<ChunkBase> StreamedChunk::Clone() const {
    return std::make_unique<StreamedChunk>(*this);
}

bool StreamedChunk::Read(GP::Stream& stream) {
    if (!ReadSizeField(stream, size_)) return false;
    // Only the address is kept, so the stream must outlive this chunk and its clones.
    stream_ = &stream;
    GP::IStorage& storage = *stream.GetStorage();
    start_ = storage.Tell();
    const std::int64_t length = DETAIL::StorageLength(storage);
    // A start of 44 in a storage of 544 bytes cuts a claimed 1000 to 500. A start past the end
    // gives 0.
    if (length >= 0) size_ = std::clamp<std::int64_t>(length - start_, 0, size_);
    return start_ >= 0;
}

bool StreamedChunk::Write(GP::Stream& stream) {
    if (!WriteSizeField(stream, size_)) return false;
    GP::IStorage& target = *stream.GetStorage();
    // Relies on the content starting right behind the size field just written; only then does the
    // skip land on the end of this chunk.
    if (&stream == stream_) {
        target.Seek(start_ + size_, GP::SeekOrigin::Begin);
        return stream.IsGood();
    }
    unsigned char piece[kCopyPiece];
    for (std::int64_t offset = 0; offset < size_;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size_ - offset, kCopyPiece));
        // ReadData moves the source storage's position for each piece, so the target must be on
        // another storage. A short read fails the whole write, because the size field has already
        // promised the full length.
        if (ReadData(piece, offset, want) != want || stream.Write(piece, want) != want) return false;
        offset += static_cast<std::int64_t>(want);
    }
    return stream.IsGood();
}

// Seeks on every call, so callers need not keep the stream's position, but must expect it to have
// moved. The count is clipped to the chunk, so the bytes of a following chunk are not returned.
std::size_t StreamedChunk::ReadData(void* buffer, std::int64_t offset, std::size_t count) {
    if (!stream_ || offset < 0 || offset >= size_) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size_ - offset));
    GP::IStorage& storage = *stream_->GetStorage();
    storage.Seek(start_ + offset, GP::SeekOrigin::Begin);
    if (!storage.IsUsable()) return 0;
    return stream_->Read(buffer, n);
}

std::size_t StreamedChunk::WriteData(const void* buffer, std::int64_t offset, std::size_t count) {
    if (!stream_ || offset < 0 || offset + static_cast<std::int64_t>(count) > kMaxChunkSize) return 0;
    GP::IStorage& storage = *stream_->GetStorage();
    storage.Seek(start_ + offset, GP::SeekOrigin::Begin);
    if (!storage.IsUsable()) return 0;
    const std::size_t written = stream_->Write(buffer, count);
    // A refused write claims nothing: the chunk must not count bytes that never reached the storage.
    if (written > 0) size_ = std::max<std::int64_t>(size_, offset + static_cast<std::int64_t>(written));
    return written;
}

std::unique_ptr<ChunkBase> WaveFormatChunk::Clone() const {
    return std::make_unique<WaveFormatChunk>(*this);
}

// A short or unknown format still returns true, so that the list goes on to the next chunk.
// Callers must check complete before they use the fields.
bool WaveFormatChunk::Read(GP::Stream& stream) {
    if (!ReadSizeField(stream, size_)) return false;
    complete = false;
    if (size_ < kWrittenSize) return true;
    formatTag = stream.ReadUInt16();
    channels = stream.ReadUInt16();
    sampleRate = stream.ReadUInt32();
    bytesPerSecond = stream.ReadUInt32();
    blockAlign = stream.ReadUInt16();
    bitsPerSample = stream.ReadUInt16();
    if (stream.HasFailed()) return true;
    effectiveTag = formatTag;
    if (formatTag == static_cast<std::uint16_t>(WaveFormatTag::Extensible)) {
        // Stays 0 unless the whole sub-format is read and its suffix matches. With a sub-format of
        // 3, formatTag remains 0xFFFE and effectiveTag becomes 3.
        effectiveTag = 0;
        if (size_ < kExtensibleFormatSize) return true;
        (void)stream.ReadUInt16(); // size of the extension
        (void)stream.ReadUInt16(); // valid bits: the container depth decides the coding
        (void)stream.ReadUInt32(); // channel mask
        const std::uint16_t subFormat = stream.ReadUInt16();
        std::array<unsigned char, kSubFormatSuffix.size()> suffix{};
        if (stream.Read(suffix.data(), suffix.size()) != suffix.size() || suffix != kSubFormatSuffix) return true;
        effectiveTag = subFormat;
    }
    complete = true;
    return true;
}

bool WaveFormatChunk::Write(GP::Stream& stream) {
    // Two channels of 16 bits at 44100 give 2 * 2 * 44100 = 176400. A depth that
    // WaveBytesPerSample does not know gives 0.
    bytesPerSecond = static_cast<std::uint32_t>(channels) *
                     static_cast<std::uint32_t>(WaveBytesPerSample(bitsPerSample)) * sampleRate;
    const bool extended = WrittenSize(formatTag) > kWrittenSize;
    // Computed from the tag rather than taken from size_; PrepareForWriting sets size_ to the same
    // value, so the total counted by the list fits.
    stream.WriteUInt32(static_cast<std::uint32_t>(WrittenSize(formatTag)));
    stream.WriteUInt16(formatTag);
    stream.WriteUInt16(channels);
    stream.WriteUInt32(sampleRate);
    stream.WriteUInt32(bytesPerSecond);
    stream.WriteUInt16(blockAlign);
    stream.WriteUInt16(bitsPerSample);
    if (extended) stream.WriteUInt16(0); // no extension bytes follow
    return stream.IsGood();
}

bool ChunkList::Read(GP::Stream& stream, bool bigEndian) {
    chunks_.clear();
    if (!stream.GetStorage()) return false;
    stream.SetByteOrder(bigEndian ? GP::ByteOrder::BigEndian : GP::ByteOrder::LittleEndian);
    GP::IStorage& storage = *stream.GetStorage();
    const std::int64_t listStart = storage.Tell();
    std::int64_t size = 0;
    if (listStart < 0 || !DETAIL::ReadFourCC(stream, containerId) || !ReadSizeField(stream, size) ||
        !DETAIL::ReadFourCC(stream, formType))
        return false;
    containerSize = size;
    // The container size counts from the form type on: a list at 0 with size 36 ends at 44.
    const std::int64_t containerEnd = listStart + kHeaderSize + size;

    // Every round moves at least 8 bytes on, and a position past the storage's end ends the list, so the walk ends
    // whatever the sizes say.
    while (stream.IsGood()) {
        const std::int64_t position = storage.Tell();
        std::int32_t id = 0;
        if (position < 0 || position + kHeaderSize > containerEnd || !DETAIL::ReadFourCC(stream, id)) break;
        std::unique_ptr<ChunkBase> chunk;
        if (id == kDataChunkId)
            chunk = std::make_unique<StreamedChunk>(id);
        else if (id == kFormatChunkId)
            chunk = std::make_unique<WaveFormatChunk>();
        else
            chunk = std::make_unique<UnknownChunk>(id);
        if (!chunk->Read(stream)) break;
        // Computed from the header's position, not from where the chunk stopped reading, so a
        // chunk may leave the stream anywhere. A chunk at 12 with 16 bytes of content puts the
        // next one at 36.
        std::int64_t next = position + kHeaderSize + chunk->GetSize();
        if ((next & 1) != 0 && next < containerEnd) {
            // A writer that forgot the pad byte leaves the next id right here.
            std::uint8_t pad = 1;
            storage.Seek(next, GP::SeekOrigin::Begin);
            // Only a zero byte is skipped as padding. The start value of 1 makes a failed read
            // count as no pad.
            if (stream.Read(&pad, 1) == 1 && pad == 0) ++next;
        }
        chunks_.push_back(std::move(chunk));
        storage.Seek(next, GP::SeekOrigin::Begin);
    }
    // A walk that stopped early keeps the chunks found so far and can still return true, so
    // callers have to look for the ones they need.
    return storage.IsOpen() && storage.GetState() != GP::StorageState::Error;
}

bool ChunkList::Write(GP::Stream& stream) {
    // Starts with the 4 bytes of the form type. Contents of 16 and 5 bytes then give 4 + (8 + 16)
    // + (8 + 6) = 42.
    std::int64_t size = 4;
    for (const auto& chunk : chunks_) {
        // Must come before GetSize, because the format chunk settles its size here.
        chunk->PrepareForWriting();
        size += kHeaderSize + RoundUpToEven(chunk->GetSize());
    }
    if (size > kMaxChunkSize) return false;
    containerSize = size;
    bool ok = PadToEven(stream) && DETAIL::WriteFourCC(stream, containerId) && WriteSizeField(stream, size) &&
              PadToEven(stream) && DETAIL::WriteFourCC(stream, formType);
    for (const auto& chunk : chunks_) {
        if (!ok) break;
        // The pad goes out before the next id, so each chunk writes just its true size; the last
        // chunk's pad follows after the loop.
        ok = PadToEven(stream) && DETAIL::WriteFourCC(stream, chunk->GetId()) && chunk->Write(stream);
    }
    return ok && PadToEven(stream) && stream.IsGood();
}

// Returns the first match when an id occurs twice, or null. The list keeps ownership, so the
// pointer ends with Clear or the next Read.
ChunkBase* ChunkList::Find(std::int32_t id) const {
    for (const auto& chunk : chunks_)
        if (chunk->GetId() == id) return chunk.get();
    return nullptr;
}

// An index past the end appends.
void ChunkList::Insert(std::size_t index, std::unique_ptr<ChunkBase> chunk) {
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(std::min(index, chunks_.size())), std::move(chunk));
}

} // namespace MV::MEDIA
