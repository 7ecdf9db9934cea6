/*
 * Splits a header word into its bit fields, refuses the combinations it has no table values for,
 * and derives the frame's size in bytes from bit rate and sample rate.
 */
#include "media/mp3/MpegFrameHeader.h"

namespace MV::MEDIA {

namespace {

enum Version : int { Mpeg25 = 0, Reserved = 1, Mpeg2 = 2, Mpeg1 = 3 };
constexpr int kLayerIII = 1;
constexpr int kFreeFormat = 0;
constexpr int kBadBitRate = 15;
constexpr int kReservedRate = 3;

// kbit/s by index, Layer III.
constexpr int kMpeg1BitRates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMpeg2BitRates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kSampleRates[4][3] = {
    {11025, 12000, 8000},  // MPEG 2.5
    {0, 0, 0},             // reserved
    {22050, 24000, 16000}, // MPEG-2
    {44100, 48000, 32000}, // MPEG-1
};

} // namespace

std::optional<MpegFrameHeader> ParseMpegFrameHeader(std::uint32_t header) {
    if ((header & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
    const int version = static_cast<int>((header >> 19) & 3);
    const int layer = static_cast<int>((header >> 17) & 3);
    const int bitRateIndex = static_cast<int>((header >> 12) & 15);
    const int rateIndex = static_cast<int>((header >> 10) & 3);
    const int padding = static_cast<int>((header >> 9) & 1);
    // These refusals also guard the lookups below: bit rate index 15 and rate index 3 lie outside
    // the tables, and the reserved version's row holds zeros that would become a divisor.
    if (version == Reserved || layer != kLayerIII || bitRateIndex == kFreeFormat || bitRateIndex == kBadBitRate ||
        rateIndex == kReservedRate)
        return std::nullopt;
    MpegFrameHeader frame;
    frame.samplesPerFrame = version == Mpeg1 ? 1152 : 576;
    frame.sampleRate = kSampleRates[version][rateIndex];
    const int kbits = version == Mpeg1 ? kMpeg1BitRates[bitRateIndex] : kMpeg2BitRates[bitRateIndex];
    frame.bitRate = kbits * 1000;
    frame.channels = IsMpegSingleChannel(header) ? 1 : 2;
    // The division rounds down before the padding byte is added. MPEG-1 at 128 kbit/s and 44100
    // Hz: 144 * 128 * 1000 / 44100 gives 417, or 418 with padding.
    frame.frameSize = frame.samplesPerFrame / 8 * kbits * 1000 / frame.sampleRate + padding;
    return frame;
}

} // namespace MV::MEDIA
