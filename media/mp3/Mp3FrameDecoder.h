#pragma once
// Decodes MPEG audio Layer III one frame at a time into interleaved float samples, over libmpg123 fed from
// memory. After a reset the decoder accepts frames from any point of a stream; the first frame after a reset comes
// out together with the second (the decoder looks one header ahead), so the samples keep their order and count.

#include <cstddef>
#include <vector>

struct mpg123_handle_struct;

namespace MV::MEDIA {

class Mp3FrameDecoder {
public:
    Mp3FrameDecoder() = default;
    ~Mp3FrameDecoder();
    Mp3FrameDecoder(const Mp3FrameDecoder&) = delete;
    Mp3FrameDecoder& operator=(const Mp3FrameDecoder&) = delete;

    [[nodiscard]] bool Create();
    // Forgets every frame fed so far.
    void Reset();
    // True when the first bytes of a stream hold a frame the decoder can take. The decoder itself is not fed.
    [[nodiscard]] bool Initialise(const unsigned char* bytes, std::size_t count) const;
    // Feeds one whole frame (header included) and replaces samples with what it completes, interleaved, channels
    // per frame in channels. False when the decoder fails; no samples is not a failure.
    [[nodiscard]] bool Decode(const unsigned char* frame, std::size_t size, std::vector<float>& samples, int& channels);

private:
    mpg123_handle_struct* handle_ = nullptr;
};

} // namespace MV::MEDIA
