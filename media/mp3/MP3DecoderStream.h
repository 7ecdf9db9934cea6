#pragma once
// Reads MPEG audio Layer III files. The header read walks the whole file once and keeps the offset of every frame,
// so that a seek goes straight to the frame it needs; decoding starts up to four frames early to fill the
// decoder's bit reservoir, and the samples before the target are dropped. An ID3v2 tag at the start is skipped.
//
// An encoder's info frame at the start that states the encoder's delay and padding (the tag behind the "Xing" or
// "Info" header) makes the stream gapless: frame 0 is the first sample of the source and the length is the
// source's, so the silent info frame, the delays of encoder and decoder and the padding of the last frame are never
// handed out. Without such a tag every decoded sample counts.

#include "media/mp3/Mp3FrameDecoder.h"
#include "media/mp3/MpegFrameHeader.h"
#include "media/stream/AudioStream.h"

#include <array>
#include <memory>
#include <vector>

namespace MV::MEDIA {

class MP3DecoderStream final : public AudioDecoderStream {
public:
    MP3DecoderStream() = default;
    ~MP3DecoderStream() override;

    [[nodiscard]] bool AttachStorage(GP::IStorage* storage, bool seekable, bool owns) override;
    bool DetachStorage() override;
    // False on a storage attached as not seekable, without a frame in reach of the search, or when the decoder
    // refuses the stream. The length counts the whole frames; a cut last frame is not one.
    [[nodiscard]] bool ReadHeader() override;
    int Read(DSP::AudioBlock& block) override;
    // False past the last frame.
    [[nodiscard]] bool Seek(std::int64_t frame) override;

    // Decoded frames before frame 0 and the stream's length in frames when the file states them; 0 and -1 when not.
    struct Trim {
        std::int64_t lead = 0;
        std::int64_t length = -1;
    };
    // From the bytes of the first frame (header included) and the count of frames indexed.
    [[nodiscard]] static Trim ReadEncoderTrim(const unsigned char* frame, std::size_t size, std::int64_t frames);

    [[nodiscard]] const std::vector<std::int64_t>& GetFrameIndex() const { return index_; }

    static constexpr std::size_t kMaxPayload = 8192;
    static constexpr std::int64_t kSearchLimit = 0xA0000; // bytes one frame search reads at most
    static constexpr int kPreRollFrames = 4;

private:
    enum class FrameState { SeekHeader, Payload, Complete };
    struct FoundFrame {
        std::int64_t offset = 0;
        std::uint32_t header = 0;
        MpegFrameHeader info;
    };

    bool FindFrame(FoundFrame& found);
    // Past the payload of a found frame; false when the file ends inside it.
    bool SkipPayload(const FoundFrame& found);
    bool ReadNextFrame();
    void SetFormatFromFrame(const MpegFrameHeader& frame);
    void DropIndexEntryAt(std::int64_t offset);

    std::unique_ptr<Mp3FrameDecoder> decoder_;
    std::vector<std::int64_t> index_;
    std::int64_t currentFrame_ = 0;
    std::int64_t storageLength_ = -1;

    std::array<unsigned char, 4 + kMaxPayload> frame_{};
    std::size_t frameFill_ = 0;
    std::size_t frameSize_ = 0;
    FrameState frameState_ = FrameState::SeekHeader;
    MpegFrameHeader frameInfo_;

    std::vector<float> samples_;
    int sampleChannels_ = 0;
    int available_ = 0;    // decoded frames not handed out yet
    int sampleOffset_ = 0; // in frames
    std::int64_t skip_ = 0;
    Trim trim_;
    std::int64_t position_ = 0; // the next frame handed out, in the stream's frames

    bool initialised_ = false;
    bool synced_ = false;
    std::uint32_t syncHeader_ = 0;
    bool syncMono_ = false;
};

[[nodiscard]] std::unique_ptr<AudioDecoderStream> CreateMP3DecoderStream();

} // namespace MV::MEDIA
