#pragma once
// Sample converters between interleaved WAV sample bytes and the channel buffers of an AudioBlock. Each converts
// the block's length in frames, for the smaller of the block's and the file's channel counts; the frame stride in
// the bytes always follows the file's channel count.

#include "dsp/base/AudioBlock.h"
#include "gp/storage/CompressedStorage.h"

#include <cstddef>

namespace MV::MEDIA::DETAIL {

enum class SampleCoding {
    None,
    UInt8,   // 8 bits, offset binary
    Int16,   // 16 bits, two's complement
    Int24,   // 20 and 24 bits in three bytes
    Int32,   // 32 bits, two's complement
    Float32, // IEEE single precision
    Float64, // IEEE double precision, read only
};

struct WaveStreamTools {
    // The coding that stores the depth; a float tag applies to 32 and 64 bits only, as 16-bit data is always integer.
    [[nodiscard]] static SampleCoding CodingFor(int bits, bool floatTag);
    [[nodiscard]] static int BytesPerSample(SampleCoding coding);

    // File bytes to samples. Converted channels lose their silent flag and their cached peak.
    static void Decode(SampleCoding coding, GP::ByteOrder order, const unsigned char* bytes, DSP::AudioBlock& block,
                       int fileChannels);
    // Samples to file bytes, each value clamped to -1..1 first (a NaN is written as 0). File channels the block does
    // not have are left as they are in the bytes. 64-bit floats are not written.
    static void Encode(SampleCoding coding, GP::ByteOrder order, const DSP::ConstAudioBlock& block,
                       unsigned char* bytes, int fileChannels);
};

} // namespace MV::MEDIA::DETAIL
