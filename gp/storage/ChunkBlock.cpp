#include "gp/storage/ChunkBlock.h"

#include <limits>

namespace MV::GP {

namespace {

constexpr std::int64_t kCountFieldOffset = 12;
// A gathered block starts with this much memory and doubles when it needs more.
constexpr std::size_t kFirstBufferBytes = 4096;
constexpr float kBufferGrowth = 1.0f;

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
    : stream_(stream) {
    IStorage* storage = stream_.GetStorage();
    if (storage == nullptr || !stream_.IsGood()) throw ChunkBlockError("chunk block: stream not open");
    if (dynamic_cast<MemoryStorage*>(storage) == nullptr) {
        buffer_ = std::make_unique<MemoryStorage>();
        if (!buffer_->OpenGrowingByFactor(StorageMode::ReadWrite, kFirstBufferBytes, kBufferGrowth))
            throw ChunkBlockError("chunk block: no memory");
        target_ = storage;
        stream_.SetStorage(buffer_.get());
    }
    start_ = Position(stream_);
    std::size_t written = stream_.WriteUInt32(kChunkBlockMagic);
    written += stream_.WriteInt32(kChunkBlockHeaderVersion);
    written += stream_.WriteInt32(blockVersion);
    written += stream_.WriteInt32(0);
    written += stream_.WriteInt32(0);
    try {
        Check(written, kChunkBlockHeaderBytes);
    } catch (const ChunkBlockError&) {
        if (target_ != nullptr) stream_.SetStorage(target_);
        throw;
    }
}

ChunkBlockWrite::~ChunkBlockWrite() {
    if (!closed_) (void)Patch();
}

void ChunkBlockWrite::Check(std::size_t written, std::size_t expected) {
    if (written != expected || !stream_.IsGood() || (target_ != nullptr && !target_->IsUsable()))
        throw ChunkBlockError("chunk block: write failed");
}

void ChunkBlockWrite::Item(std::size_t written, std::size_t expected) {
    Check(written, expected);
    ++count_;
}

void ChunkBlockWrite::WriteInt32(std::int32_t value) {
    Item(stream_.WriteInt32(value), 4);
}
void ChunkBlockWrite::WriteUInt32(std::uint32_t value) {
    Item(stream_.WriteUInt32(value), 4);
}
void ChunkBlockWrite::WriteInt16(std::int16_t value) {
    Item(stream_.WriteInt16(value), 2);
}
void ChunkBlockWrite::WriteUInt16(std::uint16_t value) {
    Item(stream_.WriteUInt16(value), 2);
}
void ChunkBlockWrite::WriteUInt8(std::uint8_t value) {
    Item(stream_.WriteUInt8(value), 1);
}
void ChunkBlockWrite::WriteBool(bool value) {
    WriteUInt8(value ? 1 : 0);
}
void ChunkBlockWrite::WriteFloat32(float value) {
    Item(stream_.WriteFloat32(value), 4);
}

void ChunkBlockWrite::WriteString(std::string_view text) {
    const std::int64_t before = Position(stream_);
    (void)stream_.WriteString(text);
    Item(static_cast<std::size_t>(Position(stream_) - before), 4 + text.size());
}

void ChunkBlockWrite::WriteWideString(std::u16string_view text) {
    const std::int64_t before = Position(stream_);
    (void)stream_.WriteWString(text);
    Item(static_cast<std::size_t>(Position(stream_) - before), 4 + 2 * text.size());
}

bool ChunkBlockWrite::Patch() {
    closed_ = true;
    const std::int64_t end = Position(stream_);
    const std::int64_t length = end - start_;
    bool patched =
        end >= 0 && length <= std::numeric_limits<std::int32_t>::max() && SeekTo(stream_, start_ + kCountFieldOffset);
    if (patched) {
        std::size_t written = stream_.WriteInt32(count_);
        written += stream_.WriteInt32(static_cast<std::int32_t>(length));
        patched = written == 8 && SeekTo(stream_, end);
    }
    if (target_ == nullptr) return patched;
    // The whole block goes to the stream's own storage at once.
    stream_.SetStorage(target_);
    target_ = nullptr;
    if (!patched || !stream_.IsGood()) return false;
    const auto bytes = static_cast<std::size_t>(length);
    return stream_.Write(buffer_->GetBuffer(), bytes) == bytes && stream_.IsGood();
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
    enclosingEnd_ = stream_.readBlockEnd_;
    if (enclosingEnd_ >= 0 && end_ > enclosingEnd_) throw ChunkBlockError("chunk block: longer than its outer block");
    stream_.readBlockEnd_ = end_;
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

template <class T>
bool ChunkBlockRead::ReadScalar(T& out, T (Stream::*read)()) {
    if (!Fits(static_cast<std::int64_t>(sizeof(T)))) return false;
    const T value = (stream_.*read)();
    Taken();
    out = value;
    return true;
}

bool ChunkBlockRead::IsEmpty() {
    return !Fits(1);
}

bool ChunkBlockRead::ReadInt32(std::int32_t& out) {
    return ReadScalar(out, &Stream::ReadInt32);
}

bool ChunkBlockRead::ReadUInt32(std::uint32_t& out) {
    return ReadScalar(out, &Stream::ReadUInt32);
}

bool ChunkBlockRead::ReadInt16(std::int16_t& out) {
    return ReadScalar(out, &Stream::ReadInt16);
}

bool ChunkBlockRead::ReadUInt16(std::uint16_t& out) {
    return ReadScalar(out, &Stream::ReadUInt16);
}

bool ChunkBlockRead::ReadUInt8(std::uint8_t& out) {
    return ReadScalar(out, &Stream::ReadUInt8);
}

bool ChunkBlockRead::ReadBool(bool& out) {
    std::uint8_t value = 0;
    if (!ReadUInt8(value)) return false;
    out = value != 0;
    return true;
}

bool ChunkBlockRead::ReadFloat32(float& out) {
    return ReadScalar(out, &Stream::ReadFloat32);
}

template <class Text>
bool ChunkBlockRead::ReadText(Text& out, std::int64_t unitBytes, bool (Stream::*read)(Text&)) {
    if (!Fits(4)) return false;
    const std::int64_t position = Position(stream_);
    const std::int32_t count = stream_.ReadInt32();
    if (stream_.HasFailed() || count < 0 || position + 4 + unitBytes * count > end_)
        throw ChunkBlockError("chunk block: text longer than its block");
    // The count is now bounded by the block; the stream reads count and text again as one.
    if (!SeekTo(stream_, position)) throw ChunkBlockError("chunk block: stream failed");
    Text text;
    if (!(stream_.*read)(text)) throw ChunkBlockError("chunk block: text cut short");
    Taken();
    out = std::move(text);
    return true;
}

bool ChunkBlockRead::ReadString(std::string& out) {
    return ReadText(out, 1, &Stream::ReadString);
}

bool ChunkBlockRead::ReadWideString(std::u16string& out) {
    return ReadText(out, 2, &Stream::ReadWString);
}

bool ChunkBlockRead::Finish() {
    if (finished_) return stream_.IsGood();
    finished_ = true;
    stream_.readBlockEnd_ = enclosingEnd_;
    return SeekTo(stream_, end_);
}

void ChunkBlockRead::Close() {
    if (!Finish()) throw ChunkBlockError("chunk block: end lies outside the stream");
}

} // namespace MV::GP
