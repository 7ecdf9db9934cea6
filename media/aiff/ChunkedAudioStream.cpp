/*
 * Locates chunks in a container file and converts interleaved integer or float samples to separate
 * float channels. A derived reader attaches a storage, finds the container and then its chunks,
 * describes the layout with SetFormat, and places the samples with SetSoundData. That order
 * matters, because chunk searches use the container found before and frame arithmetic uses the
 * bytes per frame that SetFormat derives. From then on the storage's own position is the read
 * cursor, and frame numbers are computed from it.
 */
#include "media/aiff/ChunkedAudioStream.h"

#include "media/wav/RiffChunks.h"

#include <algorithm>
#include <cstring>

namespace MV::MEDIA {

namespace {

constexpr float kInt8Scale = 1.0f / 128.0f;
constexpr float kInt16Scale = 1.0f / 32768.0f;
constexpr float kInt32Scale = 1.0f / 2147483648.0f;

// Assembles 1 to 4 bytes, most significant first, and shifts them to the top of the word. The
// 24-bit big-endian sample FF FF FE becomes 0xFFFFFE00, which is -512, and scaled by 2^-31 it
// equals -2 / 2^23.
std::int32_t SampleAt(const unsigned char* p, int bytes, bool bigEndian) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const unsigned char byte = bigEndian ? p[i] : p[bytes - 1 - i];
        v = (v << 8) | byte;
    }
    // Into the top bytes, so that the sign is the file's.
    return static_cast<std::int32_t>(v << (32 - 8 * bytes));
}

// Builds the value by shifting, so the result does not depend on the machine's own byte order. The
// float readers then copy these bits unchanged into a float or double.
std::uint64_t BitsAt(const unsigned char* p, int bytes, bool bigEndian) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | (bigEndian ? p[i] : p[bytes - 1 - i]);
    return v;
}

float Float32At(const unsigned char* p, bool bigEndian) {
    const auto bits = static_cast<std::uint32_t>(BitsAt(p, 4, bigEndian));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float Float64At(const unsigned char* p, bool bigEndian) {
    const std::uint64_t bits = BitsAt(p, 8, bigEndian);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return static_cast<float>(value);
}

} // namespace

// The default description is 16-bit stereo, so a new object has the Int16 converter, 4 bytes per
// frame and a 4096-byte buffer.
ChunkedAudioStream::ChunkedAudioStream() {
    ChooseConverter();
}

void ChunkedAudioStream::SetFormat(const ChunkedAudioFormat& format) {
    format_ = format;
    ChooseConverter();
}

void ChunkedAudioStream::AttachTo(GP::IStorage* storage, bool keepFormat) {
    SetStorage(storage);
    // With keepFormat the sound data's place, the container and the converter stay as well, so
    // they must also fit the new storage.
    if (keepFormat) return;
    format_ = ChunkedAudioFormat{};
    bytesPerFrame_ = 0;
    dataStart_ = 0;
    dataFrames_ = 0;
    container_ = {};
    converter_ = Converter::None;
}

// A layout without a converter leaves bytesPerFrame_ and buffer_ as they were, so HasConverter
// must be asked before either is relied on.
void ChunkedAudioStream::ChooseConverter() {
    converter_ = Converter::None;
    const int channels = format_.channels;
    if (channels != 1 && channels != 2) return;
    switch (format_.bits) {
    case 8:
        if (!format_.floatSamples) converter_ = Converter::Int8;
        break;
    case 16:
        if (!format_.floatSamples) converter_ = Converter::Int16;
        break;
    case 24:
        if (!format_.floatSamples) converter_ = Converter::Int24;
        break;
    case 32:
        converter_ = format_.floatSamples ? Converter::Float32 : Converter::Int32;
        break;
    case 64:
        if (format_.floatSamples) converter_ = Converter::Float64;
        break;
    default:
        break;
    }
    if (converter_ == Converter::None) return;
    // Frames are packed: 24-bit stereo gives 3 * 2 = 6 bytes. The buffer holds one block of such
    // frames, and at least one frame when framesPerBlock is 0 or less.
    bytesPerFrame_ = static_cast<std::int64_t>(format_.bits / 8) * channels;
    buffer_.resize(static_cast<std::size_t>(std::max(format_.framesPerBlock, 1)) *
                   static_cast<std::size_t>(bytesPerFrame_));
}

bool ChunkedAudioStream::FindContainer(std::int32_t id, std::span<const std::int32_t> formTypes,
                                       std::int32_t& formType) {
    GP::IStorage* storage = GetStorage();
    if (!storage) return false;
    // A negative length stands for an unknown one; the bounds against the storage's end are then
    // skipped and the loop relies on failing reads to stop.
    const std::int64_t length = DETAIL::StorageLength(*storage);
    while (IsGood()) {
        std::int32_t blockId = 0, form = 0;
        if (!DETAIL::ReadFourCC(*this, blockId)) return false;
        const std::int32_t size = ReadInt32();
        const std::int64_t contentStart = storage->Tell();
        // Sizes are read as signed, so a field of 0x80000000 or more turns negative and ends the
        // search.
        if (HasFailed() || size < 0 || !DETAIL::ReadFourCC(*this, form)) return false;
        if (blockId == id && std::find(formTypes.begin(), formTypes.end(), form) != formTypes.end()) {
            formType = form;
            container_.offset = contentStart;
            container_.size = length >= 0 ? std::min<std::int64_t>(size, length - contentStart) : size;
            return true;
        }
        // Blocks of odd size are followed by a pad byte: content at 8 with size 5 puts the next
        // block at 14.
        const std::int64_t next = contentStart + size + (size & 1);
        if (length >= 0 && next >= length) return false;
        (void)storage->Seek(next, GP::SeekOrigin::Begin);
    }
    return false;
}

// Starts at the container's head on each call, so chunks can be asked for in any order. On success
// the storage stands at the content's first byte, ready for the caller's field reads.
bool ChunkedAudioStream::FindChunk(std::int32_t id, ChunkPlace& place) {
    GP::IStorage* storage = GetStorage();
    if (!storage || container_.size < 4) return false;
    const std::int64_t end = container_.offset + container_.size;
    std::int64_t position = container_.offset + 4; // after the form type
    // A chunk needs its 8 header bytes inside the container. With container content at 8 the first
    // chunk starts at 12; if its size is 18, its content lies at 20 and the next chunk at 38.
    while (position + 8 <= end) {
        (void)storage->Seek(position, GP::SeekOrigin::Begin);
        std::int32_t chunkId = 0;
        if (!IsGood() || !DETAIL::ReadFourCC(*this, chunkId)) return false;
        const std::int32_t size = ReadInt32();
        if (HasFailed() || size < 0) return false;
        const std::int64_t content = position + 8;
        if (chunkId == id) {
            place.offset = content;
            place.size = std::min<std::int64_t>(size, end - content);
            return true;
        }
        position = content + size + (size & 1);
    }
    return false;
}

void ChunkedAudioStream::SetSoundData(std::int64_t start, std::int64_t frames) {
    dataStart_ = start;
    // Set to zero first, so an early return leaves no frames to read.
    dataFrames_ = 0;
    GP::IStorage* storage = GetStorage();
    if (!storage || bytesPerFrame_ <= 0 || frames <= 0) return;
    const std::int64_t length = DETAIL::StorageLength(*storage);
    // With start 54, a storage of 4054 bytes and 4 bytes per frame, 1000 frames are held.
    const std::int64_t held = length >= 0 ? std::max<std::int64_t>(length - start, 0) / bytesPerFrame_ : frames;
    dataFrames_ = std::min(frames, held);
}

// Gives -1 when the storage stands before the sound data or inside a frame, which ReadFrames takes
// as nothing to read. There is no upper limit, so a position past the data gives a number beyond
// dataFrames_.
std::int64_t ChunkedAudioStream::CurrentFrame() {
    GP::IStorage* storage = GetStorage();
    if (!storage || bytesPerFrame_ <= 0) return -1;
    const std::int64_t position = storage->Tell();
    if (position < dataStart_ || (position - dataStart_) % bytesPerFrame_ != 0) return -1;
    return (position - dataStart_) / bytesPerFrame_;
}

bool ChunkedAudioStream::SeekFrame(std::int64_t frame) {
    GP::IStorage* storage = GetStorage();
    if (!storage || frame < 0 || bytesPerFrame_ <= 0) return false;
    // A frame past the end is cut to the end position and still counts as success; the next read
    // there gives 0 frames.
    const std::int64_t target = dataStart_ + std::min(frame, dataFrames_) * bytesPerFrame_;
    return storage->Seek(target, GP::SeekOrigin::Begin) == target && storage->IsUsable();
}

// Reads interleaved bytes into buffer_, then walks them once per output channel. The caller keeps
// offset + count within the block's length, since the writes go straight through the channel
// pointers.
int ChunkedAudioStream::ReadFrames(DSP::AudioBlock& block, int offset, int count) {
    if (converter_ == Converter::None || count <= 0 || block.ChannelCount() <= 0) return 0;
    const std::int64_t at = CurrentFrame();
    if (at < 0) return 0;
    const int frames = static_cast<int>(std::min<std::int64_t>(count, std::max<std::int64_t>(dataFrames_ - at, 0)));
    const auto bytes = static_cast<std::size_t>(frames) * static_cast<std::size_t>(bytesPerFrame_);
    if (buffer_.size() < bytes) buffer_.resize(bytes);
    const std::size_t got = frames > 0 ? Read(buffer_.data(), bytes) : 0;
    // Ten bytes read at 4 bytes per frame make 2 whole frames, and the seek below returns the
    // other two.
    const int whole = static_cast<int>(static_cast<std::int64_t>(got) / bytesPerFrame_);
    // A partial frame at a damaged end is given back, so the position stays on a frame boundary.
    if (static_cast<std::int64_t>(got) != whole * bytesPerFrame_)
        (void)GetStorage()->Seek(dataStart_ + (at + whole) * bytesPerFrame_, GP::SeekOrigin::Begin);

    const int sampleBytes = format_.bits / 8;
    const bool bigEndian = SampleByteOrder() == GP::ByteOrder::BigEndian;
    const int fileChannels = format_.channels;
    const int outputs = std::min(block.ChannelCount(), 2);
    for (int c = 0; c < outputs; ++c) {
        if (!block.Channel(c)) continue;
        float* out = block.Channel(c) + offset;
        // For a mono file both outputs take channel 0. A stereo file read into a one-channel block
        // delivers its first channel.
        const int source = std::min(c, fileChannels - 1);
        const unsigned char* p = buffer_.data() + static_cast<std::ptrdiff_t>(source * sampleBytes);
        for (int i = 0; i < whole; ++i, p += bytesPerFrame_) {
            switch (converter_) {
            case Converter::Int8:
                out[i] = static_cast<float>(static_cast<std::int8_t>(p[0])) * kInt8Scale;
                break;
            case Converter::Int16:
                // The shift back down keeps the sign, so -32768 becomes exactly -1.0.
                out[i] = static_cast<float>(SampleAt(p, 2, bigEndian) >> 16) * kInt16Scale;
                break;
            case Converter::Int24:
                // Left in the top three bytes and scaled by 2^-31. A 24-bit value fits a float's
                // significand, so nothing is rounded.
                out[i] = static_cast<float>(SampleAt(p, 3, bigEndian)) * kInt32Scale;
                break;
            case Converter::Int32:
                // The product is exact in double, so rounding happens once, in the cast to float.
                out[i] = static_cast<float>(static_cast<double>(SampleAt(p, 4, bigEndian)) * kInt32Scale);
                break;
            case Converter::Float32:
                out[i] = Float32At(p, bigEndian);
                break;
            case Converter::Float64:
                out[i] = Float64At(p, bigEndian);
                break;
            case Converter::None:
                break;
            }
        }
        block.SetSilent(c, false);
    }
    block.SetLength(block.Length()); // drops the cached peaks
    return whole;
}

} // namespace MV::MEDIA
