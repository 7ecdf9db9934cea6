#pragma once
// The 32-bit header of an MPEG audio frame (first byte most significant), checked for Layer III: MPEG-1, MPEG-2
// and MPEG 2.5, every bit rate but free format.

#include <cstdint>
#include <optional>

namespace MV::MEDIA {

struct MpegFrameHeader {
    int samplesPerFrame = 0; // 1152 for MPEG-1, 576 otherwise
    int sampleRate = 0;      // Hz
    int bitRate = 0;         // bit/s
    int channels = 0;        // 1 for single channel, else 2
    int frameSize = 0;       // bytes, header included
    [[nodiscard]] int PayloadSize() const { return frameSize - 4; }
};

// The bits that stay the same over the frames of one stream: sync, version, sample rate.
constexpr std::uint32_t kMpegStreamMask = 0xFFE80C00;

[[nodiscard]] constexpr bool IsMpegSingleChannel(std::uint32_t header) {
    return ((header >> 6) & 3) == 3;
}

// Empty for a header that is no Layer III frame this reader decodes.
[[nodiscard]] std::optional<MpegFrameHeader> ParseMpegFrameHeader(std::uint32_t header);

} // namespace MV::MEDIA
