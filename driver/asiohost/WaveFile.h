#pragma once
// The host program's audio files: WAV read as 16-, 24- or 32-bit integers or 32-bit floats, and written as 32-bit
// integers, the driver's own sample type, so that what the inputs recorded is kept bit for bit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MV::ASIOHOST {

struct WaveData {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::vector<std::int32_t> samples; // interleaved, full scale at 2^31
    [[nodiscard]] std::size_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Nothing, with the reason in error, for a file that is not a WAV file this reads.
[[nodiscard]] std::optional<WaveData> ReadWaveFile(const std::string& path, std::string& error);
// Written to a temporary name and renamed; false when it could not be written whole.
[[nodiscard]] bool WriteWaveFile(const std::string& path, const WaveData& data);

} // namespace MV::ASIOHOST
