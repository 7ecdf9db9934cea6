#pragma once
// The command's audio files: any file the media layer reads, in, and a stereo 32-bit float WAV, out.

#include <string>
#include <vector>

namespace MV::HOST {

struct AudioData {
    double sampleRate = 48000.0;
    std::vector<std::vector<float>> channels; // of one length
};

// False with a message naming the file for a file that cannot be opened, a format the media layer does not read,
// or a damaged file.
[[nodiscard]] bool ReadAudioFile(const std::string& path, AudioData& out, std::string& error);
// Saved safely: the old file stays unless every byte was written.
[[nodiscard]] bool WriteFloatWav(const std::string& path, const AudioData& data, std::string& error);

} // namespace MV::HOST
