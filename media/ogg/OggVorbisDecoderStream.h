#pragma once
// Reads Ogg Vorbis files through libvorbisfile, chained files included: the track name and artist of the logical
// stream being played are kept as the tags "MV-TrackName" and "MV-TrackArtist". The decoder opens on first use (a
// header read, a read or a seek), from a probe of the file's first bytes.

#include "media/stream/AudioStream.h"

#include <array>
#include <memory>

namespace MV::MEDIA {

class OggVorbisDecoderStream final : public AudioDecoderStream {
public:
    OggVorbisDecoderStream();
    ~OggVorbisDecoderStream() override;

    [[nodiscard]] bool AttachStorage(GP::IStorage* storage, bool seekable, bool owns) override;
    bool DetachStorage() override;
    // False when the bytes are no Ogg Vorbis stream.
    [[nodiscard]] bool ReadHeader() override;
    // One decoder call: the block may come back partly filled (the rest silent) before the end of the file.
    int Read(DSP::AudioBlock& block) override;
    // Exact to the frame; false past the end or on a storage attached as not seekable.
    [[nodiscard]] bool Seek(std::int64_t frame) override;

    static constexpr std::size_t kProbeSize = 10240;

private:
    struct Decoder;
    bool OpenLazily();
    bool ReadStreamInfo();
    void ReadComments();

    std::unique_ptr<Decoder> decoder_;
    bool opened_ = false;
    std::array<unsigned char, kProbeSize> probe_{};
    std::size_t probeFill_ = 0;
    long lastSerial_ = -1;
    std::int64_t length_ = -1; // of a seekable storage, else -1

    friend struct OggCallbacks;
};

[[nodiscard]] std::unique_ptr<AudioDecoderStream> CreateOggVorbisDecoderStream();

} // namespace MV::MEDIA
