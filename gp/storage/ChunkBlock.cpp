#include "gp/storage/ChunkBlock.h"

#include <bit>
#include <limits>

namespace MV::GP {

namespace {

constexpr std::int64_t kCountFieldOffset = 12;

std::int64_t Position(Stream& stream) {
    IStorage* storage = stream.GetStorage();
    return storage != nullptr && stream.IsGood() ? storage->Tell() : -1;
}

bool SeekTo(Stream& stream, std::int64_t position) {
    IStorage* storage = stream.GetStorage();
    if (storage == nullptr || !stream.IsGood()) return false;
    storage->Seek(position, SeekOrigin::Begin);
    return stream.IsGood() && storage->Tell() == position;
}

} // namespace

ChunkBlockWrite::ChunkBlockWrite(Stream& stream, std::int32_t blockVersion)
    : stream_(stream)
    , start_(Position(stream)) {
    if (start_ < 0) throw ChunkBlockError("chunk block: stream not open");
    std::size_t written = stream_.WriteUInt32(kChunkBlockMagic);
    written += stream_.WriteInt32(kChunkBlockHeaderVersion);
    written += stream_.WriteInt32(blockVersion);
    written += stream_.WriteInt32(0);
    written += stream_.WriteInt32(0);
    Check(written, kChunkBlockHeaderBytes);
}

ChunkBlockWrite::~ChunkBlockWrite() {
    if (!closed_) (void)Patch();
}

void ChunkBlockWrite::Check(std::size_t written, std::size_t expected) {
    if (written != expected || !stream_.IsGood()) throw ChunkBlockError("chunk block: write failed");
}

void ChunkBlockWrite::WriteInt32(std::int32_t value) {
    Check(stream_.WriteInt32(value), 4);
    ++count_;
}
void ChunkBlockWrite::WriteUInt32(std::uint32_t value) {
    Check(stream_.WriteUInt32(value), 4);
    ++count_;
}
void ChunkBlockWrite::WriteInt16(std::int16_t value) {
    Check(stream_.WriteInt16(value), 2);
    ++count_;
}
void ChunkBlockWrite::WriteUInt16(std::uint16_t value) {
    Check(stream_.WriteUInt16(value), 2);
    ++count_;
}
void ChunkBlockWrite::WriteUInt8(std::uint8_t value) {
    Check(stream_.WriteUInt8(value), 1);
    ++count_;
}
void ChunkBlockWrite::WriteBool(bool value) {
    WriteUInt8(value ? 1 : 0);
}
void ChunkBlockWrite::WriteFloat32(float value) {
    Check(stream_.WriteFloat32(value), 4);
    ++count_;
}

void ChunkBlockWrite::WriteString(std::string_view text) {
    const std::int64_t before = Position(stream_);
    (void)stream_.WriteString(text);
    Check(static_cast<std::size_t>(Position(stream_) - before), 4 + text.size());
    ++count_;
}

void ChunkBlockWrite::WriteWideString(std::u16string_view text) {
    const std::int64_t before = Position(stream_);
    (void)stream_.WriteWString(text);
    Check(static_cast<std::size_t>(Position(stream_) - before), 4 + 2 * text.size());
    ++count_;
}

bool ChunkBlockWrite::Patch() {
    closed_ = true;
    const std::int64_t end = Position(stream_);
    const std::int64_t length = end - start_;
    if (end < 0 || length > std::numeric_limits<std::int32_t>::max()) return false;
    if (!SeekTo(stream_, start_ + kCountFieldOffset)) return false;
    std::size_t written = stream_.WriteInt32(count_);
    written += stream_.WriteInt32(static_cast<std::int32_t>(length));
    return written == 8 && SeekTo(stream_, end);
}

void ChunkBlockWrite::Close() {
    if (closed_) return;
    if (!Patch()) throw ChunkBlockError("chunk block: closing failed");
}

ChunkBlockRead::ChunkBlockRead(Stream& stream)
    : stream_(stream) {
    const std::int64_t start = Position(stream_);
    if (start < 0) throw ChunkBlockError("chunk block: stream not open");
    const std::uint32_t magic = stream_.ReadUInt32();
    const std::int32_t headerVersion = stream_.ReadInt32();
    version_ = stream_.ReadInt32();
    remaining_ = stream_.ReadInt32();
    const std::int32_t length = stream_.ReadInt32();
    finished_ = true; // nothing to skip unless the header proves sound
    if (stream_.HasFailed()) throw ChunkBlockError("chunk block: header cut short");
    if (magic != kChunkBlockMagic || headerVersion != kChunkBlockHeaderVersion)
        throw ChunkBlockError("chunk block: not a block header");
    if (remaining_ < 0 || length < kChunkBlockHeaderBytes) throw ChunkBlockError("chunk block: damaged header");
    end_ = start + length;
    finished_ = false;
}

ChunkBlockRead::~ChunkBlockRead() {
    if (!finished_) (void)Finish();
}

bool ChunkBlockRead::Fits(std::int64_t bytes) {
    if (remaining_ <= 0 || finished_) return false;
    const std::int64_t position = Position(stream_);
    if (position < 0) throw ChunkBlockError("chunk block: stream failed");
    return position + bytes <= end_;
}

void ChunkBlockRead::Taken() {
    if (stream_.HasFailed()) throw ChunkBlockError("chunk block: item cut short");
    --remaining_;
}

bool ChunkBlockRead::IsEmpty() {
    return !Fits(1);
}

bool ChunkBlockRead::ReadInt32(std::int32_t& out) {
    if (!Fits(4)) return false;
    const std::int32_t value = stream_.ReadInt32();
    Taken();
    out = value;
    return true;
}

bool ChunkBlockRead::ReadUInt32(std::uint32_t& out) {
    std::int32_t value = 0;
    if (!ReadInt32(value)) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ChunkBlockRead::ReadInt16(std::int16_t& out) {
    if (!Fits(2)) return false;
    const std::int16_t value = stream_.ReadInt16();
    Taken();
    out = value;
    return true;
}

bool ChunkBlockRead::ReadUInt16(std::uint16_t& out) {
    std::int16_t value = 0;
    if (!ReadInt16(value)) return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool ChunkBlockRead::ReadUInt8(std::uint8_t& out) {
    if (!Fits(1)) return false;
    const std::uint8_t value = stream_.ReadUInt8();
    Taken();
    out = value;
    return true;
}

bool ChunkBlockRead::ReadBool(bool& out) {
    std::uint8_t value = 0;
    if (!ReadUInt8(value)) return false;
    out = value != 0;
    return true;
}

bool ChunkBlockRead::ReadFloat32(float& out) {
    std::int32_t bits = 0;
    if (!ReadInt32(bits)) return false;
    out = std::bit_cast<float>(bits);
    return true;
}

bool ChunkBlockRead::ReadString(std::string& out) {
    if (!Fits(4)) return false;
    const std::int64_t position = Position(stream_);
    const std::int32_t length = stream_.ReadInt32();
    if (stream_.HasFailed() || length < 0 || position + 4 + length > end_)
        throw ChunkBlockError("chunk block: text longer than its block");
    // The length is now bounded by the block; seek back so the stream reads count and text as one.
    if (!SeekTo(stream_, position)) throw ChunkBlockError("chunk block: stream failed");
    std::string text;
    if (!stream_.ReadString(text)) throw ChunkBlockError("chunk block: text cut short");
    Taken();
    out = std::move(text);
    return true;
}

bool ChunkBlockRead::ReadWideString(std::u16string& out) {
    if (!Fits(4)) return false;
    const std::int64_t position = Position(stream_);
    const std::int32_t count = stream_.ReadInt32();
    if (stream_.HasFailed() || count < 0 || position + 4 + 2 * static_cast<std::int64_t>(count) > end_)
        throw ChunkBlockError("chunk block: text longer than its block");
    if (!SeekTo(stream_, position)) throw ChunkBlockError("chunk block: stream failed");
    std::u16string text;
    if (!stream_.ReadWString(text)) throw ChunkBlockError("chunk block: text cut short");
    Taken();
    out = std::move(text);
    return true;
}

bool ChunkBlockRead::Finish() {
    if (finished_) return stream_.IsGood();
    finished_ = true;
    return SeekTo(stream_, end_);
}

void ChunkBlockRead::Close() {
    if (!Finish()) throw ChunkBlockError("chunk block: end lies outside the stream");
}

} // namespace MV::GP
