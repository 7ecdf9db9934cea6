/*
 * Converts between the interleaved sample bytes of a WAV file and float channel buffers. CodingFor
 * picks the coding for a bit depth, BytesPerSample gives its width, and Decode and Encode walk one
 * channel at a time, stepping over the other channels' bytes. Each sample passes through Decode1
 * or Encode1, which assemble or split its bytes in the given order. Nothing is kept between calls,
 * and the caller provides a byte buffer large enough for the block's length in whole frames.
 */
#include "media/wav/WaveStreamTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace MV::MEDIA::DETAIL {

namespace {

// Full scale of each coding; the 32-bit one keeps 7 units of headroom below the largest value. 8-bit samples are
// offset binary around 128, so that silence is 128 and a full negative swing 0.
constexpr float kUInt8Scale = 1.0f / 128.0f;
constexpr int kUInt8Centre = 128;
constexpr float kInt16Scale = 1.0f / 32767.0f;
constexpr double kInt32Scale = 1.0 / 2147483640.0;
constexpr float kUInt8FullScale = 127.0f;
constexpr float kInt16FullScale = 32767.0f;
// Kept in double: a float would round this to 2147483648, one more than a 32-bit integer holds,
// and full scale would overflow on encoding.
constexpr double kInt32FullScale = 2147483640.0;

// Builds the value from 1 to 8 bytes without extending the sign: 34 12 (hex) gives 0x1234 in
// little-endian order and 0x3412 in big-endian. Each byte is widened before the shift, which can
// reach 56 bits.
std::uint64_t Load64(const unsigned char* p, int bytes, bool big) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
        value |= static_cast<std::uint64_t>(p[i]) << shift;
    }
    return value;
}

// For at most four bytes; anything above 32 bits would be cut off.
std::uint32_t Load(const unsigned char* p, int bytes, bool big) {
    return static_cast<std::uint32_t>(Load64(p, bytes, big));
}

// Writes the low bytes of the value and drops the rest, which is how a negative number shrinks to
// its 16-bit form: 0xFFFF8001 (-32767) is stored as 01 80 in little-endian order.
void Store(unsigned char* p, std::uint32_t value, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
        p[i] = static_cast<unsigned char>(value >> shift);
    }
}

// Results are not clamped: a 16-bit -32768 comes out slightly below -1, and float samples keep
// whatever value the file has.
float Decode1(SampleCoding coding, const unsigned char* p, bool big) {
    switch (coding) {
    case SampleCoding::UInt8:
        return static_cast<float>(static_cast<int>(p[0]) - kUInt8Centre) * kUInt8Scale;
    case SampleCoding::Int16:
        // The narrowing cast brings the sign back: bytes FF FF load as 65535 and become -1.
        return static_cast<float>(static_cast<std::int16_t>(Load(p, 2, big))) * kInt16Scale;
    case SampleCoding::Int24:
        // Into the top three bytes of a 32-bit value, so that the sign comes along.
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Load(p, 3, big) << 8)) * kInt32Scale);
    case SampleCoding::Int32:
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Load(p, 4, big))) * kInt32Scale);
    case SampleCoding::Float32: {
        const std::uint32_t bits = Load(p, 4, big);
        float value = 0.0f;
        // Copies the bit pattern; a cast would convert the integer's numeric value instead.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case SampleCoding::Float64: {
        const std::uint64_t bits = Load64(p, 8, big);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return static_cast<float>(value);
    }
    case SampleCoding::None:
        break;
    }
    return 0.0f;
}

void Encode1(SampleCoding coding, float value, unsigned char* p, bool big) {
    // NaN needs its own test because clamp lets it through, and rounding it to an integer gives no
    // defined value. Infinities end up at -1 or 1.
    value = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    switch (coding) {
    case SampleCoding::UInt8:
        // 1 to 255 around the centre: the scale stays symmetric and 0.0 is written as silence.
        p[0] = static_cast<unsigned char>(std::lrint(value * kUInt8FullScale) + kUInt8Centre);
        break;
    case SampleCoding::Int16:
        Store(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lrint(value * kInt16FullScale))), 2, big);
        break;
    case SampleCoding::Int24: {
        // Scaled to 32 bits and then cut to the top three bytes: 1.0 becomes 0x7FFFFFF8 and is
        // stored as 0x7FFFFF, -1.0 becomes 0x80000008 and is stored as 0x800000.
        const auto full = static_cast<std::int32_t>(std::llrint(static_cast<double>(value) * kInt32FullScale));
        Store(p, static_cast<std::uint32_t>(full) >> 8, 3, big);
        break;
    }
    case SampleCoding::Int32:
        Store(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llrint(value * kInt32FullScale))), 4, big);
        break;
    case SampleCoding::Float32: {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Store(p, bits, 4, big);
        break;
    }
    case SampleCoding::Float64:
    case SampleCoding::None:
        break;
    }
}

} // namespace

SampleCoding WaveStreamTools::CodingFor(int bits, bool floatTag) {
    switch (bits) {
    case 8:
        return SampleCoding::UInt8;
    case 16:
        return SampleCoding::Int16;
    case 20:
    case 24:
        // The depth is lost here: 20-bit samples are read and written over the full 24-bit range.
        return SampleCoding::Int24;
    case 32:
        return floatTag ? SampleCoding::Float32 : SampleCoding::Int32;
    case 64:
        return floatTag ? SampleCoding::Float64 : SampleCoding::None;
    default:
        return SampleCoding::None;
    }
}

int WaveStreamTools::BytesPerSample(SampleCoding coding) {
    switch (coding) {
    case SampleCoding::UInt8:
        return 1;
    case SampleCoding::Int16:
        return 2;
    case SampleCoding::Int24:
        return 3;
    case SampleCoding::Int32:
    case SampleCoding::Float32:
        return 4;
    case SampleCoding::Float64:
        return 8;
    case SampleCoding::None:
        break;
    }
    // Zero marks a coding without a size; Decode and Encode return on it, and code that divides by
    // a frame size must rule it out first.
    return 0;
}

void WaveStreamTools::Decode(SampleCoding coding, GP::ByteOrder order, const unsigned char* bytes,
                             DSP::AudioBlock& block, int fileChannels) {
    const int size = BytesPerSample(coding);
    if (size == 0 || fileChannels <= 0) return;
    const bool big = order == GP::ByteOrder::BigEndian;
    // With 16-bit samples and three file channels the stride is 6 bytes: channel 1 starts at byte
    // 2, and its frame 4 is at byte 26. A stereo block then leaves the third channel unread.
    const std::size_t stride = static_cast<std::size_t>(size) * static_cast<std::size_t>(fileChannels);
    const int channels = std::min(block.ChannelCount(), fileChannels);
    for (int c = 0; c < channels; ++c) {
        float* out = block.Channel(c);
        if (!out) continue;
        const unsigned char* in = bytes + static_cast<std::size_t>(c) * static_cast<std::size_t>(size);
        for (int frame = 0; frame < block.Length(); ++frame, in += stride)
            out[frame] = Decode1(coding, in, big);
        block.SetSilent(c, false);
    }
    block.SetLength(block.Length()); // drops the cached peaks
}

void WaveStreamTools::Encode(SampleCoding coding, GP::ByteOrder order, const DSP::ConstAudioBlock& block,
                             unsigned char* bytes, int fileChannels) {
    // Treating 64-bit floats as having no size stops here, before the loop could step over bytes
    // that Encode1 never fills.
    const int size = coding == SampleCoding::Float64 ? 0 : BytesPerSample(coding);
    if (size == 0 || fileChannels <= 0) return;
    const bool big = order == GP::ByteOrder::BigEndian;
    const std::size_t stride = static_cast<std::size_t>(size) * static_cast<std::size_t>(fileChannels);
    const int channels = std::min(block.ChannelCount(), fileChannels);
    for (int c = 0; c < channels; ++c) {
        const float* in = block.Channel(c);
        unsigned char* out = bytes + static_cast<std::size_t>(c) * static_cast<std::size_t>(size);
        // A null or inactive channel is still encoded, as 0.0, so in 8-bit files it gets the
        // centre value 128 and not 0.
        for (int frame = 0; frame < block.Length(); ++frame, out += stride)
            Encode1(coding, in && !block.IsInactive(c) ? in[frame] : 0.0f, out, big);
    }
}

} // namespace MV::MEDIA::DETAIL
