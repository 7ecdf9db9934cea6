#pragma once
// FNV-1a over samples' bits, fed block by block: the pins that say a faster layout gave the same samples.

#include <bit>
#include <cstdint>

namespace MV::TEST {

class SampleDigest {
public:
    void Add(const float* samples, int count) {
        for (int n = 0; n < count; ++n) {
            std::uint32_t bits = std::bit_cast<std::uint32_t>(samples[n]);
            for (int b = 0; b < 4; ++b, bits >>= 8)
                value = (value ^ (bits & 0xffu)) * 0x100000001b3ull;
        }
    }
    std::uint64_t value = 0xcbf29ce484222325ull;
};

} // namespace MV::TEST
