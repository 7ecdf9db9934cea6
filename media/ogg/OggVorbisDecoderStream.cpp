/*
 * Plays Ogg Vorbis through libvorbisfile, which calls back into the stream whenever it wants
 * bytes. Attaching only prepares the state; the first header read, read or seek goes through
 * OpenLazily, which collects a probe and hands it to the decoder as data already read. From then
 * on the decoder moves the storage position itself through the callbacks. Detaching clears the
 * decoder before the storage is let go.
 */
#include "media/ogg/OggVorbisDecoderStream.h"

#include "media/wav/RiffChunks.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

namespace MV::MEDIA {

// Holds the library's file object behind a forward declaration, so that the header does not need
// to include libvorbisfile.
struct OggVorbisDecoderStream::Decoder {
    OggVorbis_File file{};
};

struct OggCallbacks {
    static size_t Read(void* buffer, size_t size, size_t count, void* source) {
        auto* self = static_cast<OggVorbisDecoderStream*>(source);
        GP::IStorage* storage = self->GetStorage();
        if (!storage || size == 0 || !storage->IsUsable()) return 0;
        std::size_t bytes = size * count;
        // Up to the end and not past it, which a storage would count as a failure.
        if (self->length_ >= 0) {
            // With a length of 1000 and the position at 900, a request for 4096 bytes is cut to
            // 100; at or past the end it becomes 0, which the decoder takes as the end of the
            // data.
            const std::int64_t left = self->length_ - storage->Tell();
            bytes = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(bytes)));
        }
        return bytes > 0 ? storage->Read(buffer, bytes) / size : 0;
    }
    static int Seek(void* source, ogg_int64_t offset, int origin) {
        auto* self = static_cast<OggVorbisDecoderStream*>(source);
        GP::IStorage* storage = self->GetStorage();
        // A failing seek is how libvorbisfile learns that the source cannot seek; it then opens it
        // as a plain forward stream.
        if (!storage || !self->IsStorageSeekable()) return -1;
        switch (origin) {
        // From the position as a target of its own: a storage that ran into its end may refuse relative moves.
        case SEEK_SET:
            (void)storage->Seek(offset, GP::SeekOrigin::Begin);
            break;
        case SEEK_CUR:
            (void)storage->Seek(storage->Tell() + offset, GP::SeekOrigin::Begin);
            break;
        case SEEK_END:
            (void)storage->Seek(offset, GP::SeekOrigin::End);
            break;
        default:
            return -1;
        }
        return storage->IsUsable() ? 0 : -1;
    }
    // The storage belongs to the stream's attachment, not to the decoder.
    static int Close(void*) { return 0; }
    static long Tell(void* source) {
        auto* self = static_cast<OggVorbisDecoderStream*>(source);
        GP::IStorage* storage = self->GetStorage();
        return storage ? static_cast<long>(storage->Tell()) : -1;
    }
};

OggVorbisDecoderStream::OggVorbisDecoderStream() = default;

// The detach has to run here, while decoder_ still exists; from the base class's destructor a
// virtual call would no longer reach this override.
OggVorbisDecoderStream::~OggVorbisDecoderStream() {
    (void)OggVorbisDecoderStream::DetachStorage();
}

std::unique_ptr<AudioDecoderStream> CreateOggVorbisDecoderStream() {
    return std::make_unique<OggVorbisDecoderStream>();
}

bool OggVorbisDecoderStream::AttachStorage(GP::IStorage* storage, bool seekable, bool owns) {
    if (!storage) return false;
    // An earlier attachment is closed first, since its open decoder still refers to the old
    // storage and has to be cleared before decoder_ is replaced.
    if (IsAttached()) (void)DetachStorage();
    if (!AudioStream::AttachStorage(storage, seekable, owns)) return false;
    decoder_ = std::make_unique<Decoder>();
    opened_ = false;
    probeFill_ = 0;
    lastSerial_ = -1;
    // At -1 the read callback passes requests on without cutting them to the end.
    length_ = seekable ? DETAIL::StorageLength(*storage) : -1;
    return true;
}

bool OggVorbisDecoderStream::DetachStorage() {
    // Comes before the storage is detached and the decoder freed, because ov_clear works on the
    // file object and calls the Close callback. It runs only after a successful open.
    if (opened_ && decoder_) ov_clear(&decoder_->file);
    opened_ = false;
    const bool ok = AudioStream::DetachStorage();
    decoder_.reset();
    return ok;
}

bool OggVorbisDecoderStream::OpenLazily() {
    if (opened_) return true;
    GP::IStorage* storage = GetStorage();
    if (!decoder_ || !storage) return false;
    // One read may return less than asked for, so the loop goes on until the probe is full, the
    // storage is no longer usable or a read brings nothing.
    while (probeFill_ < kProbeSize && storage->IsUsable()) {
        const std::size_t got = OggCallbacks::Read(probe_.data() + probeFill_, 1, kProbeSize - probeFill_, this);
        probeFill_ += got;
        if (got == 0) break;
    }
    // A file shorter than the probe is all in it: the decoder opens on what there is, from a storage that is
    // usable again.
    if (probeFill_ == 0) return false;
    const ov_callbacks callbacks{&OggCallbacks::Read, &OggCallbacks::Seek, &OggCallbacks::Close, &OggCallbacks::Tell};
    if (ov_open_callbacks(this, &decoder_->file, reinterpret_cast<const char*>(probe_.data()),
                          static_cast<long>(probeFill_), callbacks) != 0) {
        // Nothing of the failed attempt stays; a later one reads on from where the storage stands.
        probeFill_ = 0;
        return false;
    }
    opened_ = true;
    return true;
}

bool OggVorbisDecoderStream::ReadStreamInfo() {
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || info->rate > std::numeric_limits<std::int32_t>::max())
        return false;
    // Starting from the current format keeps the fields that are not set below.
    AudioStreamFormat record = format;
    record.valid = true;
    record.sampleRate = static_cast<std::int32_t>(info->rate);
    record.channels = info->channels;
    // A negative nominal rate becomes 0.
    record.bitRate = static_cast<std::int32_t>(std::clamp<long>(info->bitrate_nominal, 0, 0x7FFFFFFF));
    record.variableBitRate = info->bitrate_upper != info->bitrate_lower;
    // On a source that cannot seek, ov_pcm_total returns a negative error code, which is stored as
    // length 0.
    record.length = std::max<ogg_int64_t>(ov_pcm_total(&decoder_->file, -1), 0);
    record.bits = 16;
    record.seekable = ov_seekable(&decoder_->file) != 0;
    SetFormat(record);
    return true;
}

bool OggVorbisDecoderStream::ReadHeader() {
    return OpenLazily() && ReadStreamInfo();
}

// Looks at the tags only when the serial number of the current logical stream differs from the
// last one seen, so the call at the start of each Read is cheap. It needs an open decoder.
void OggVorbisDecoderStream::ReadComments() {
    const long serial = ov_serialnumber(&decoder_->file, -1);
    if (serial == lastSerial_) return;
    lastSerial_ = serial;
    const vorbis_comment* comments = ov_comment(&decoder_->file, -1);
    if (!comments) return;
    for (int i = 0; i < comments->comments; ++i) {
        if (!comments->user_comments[i] || comments->comment_lengths[i] <= 0) continue;
        const std::string_view text(comments->user_comments[i], static_cast<std::size_t>(comments->comment_lengths[i]));
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const char* key = text.starts_with("TITLE")    ? "MV-TrackName"
                          : text.starts_with("ARTIST") ? "MV-TrackArtist"
                                                       : nullptr;
        // The value is everything behind the first equals sign: "TITLE=Night" stores "Night", and
        // "ARTIST=A=B" stores "A=B".
        if (key) Set({key, MetadataKind::Text, std::string(text.substr(equals + 1))});
    }
}

int OggVorbisDecoderStream::Read(DSP::AudioBlock& block) {
    const int frames = block.Length();
    if (frames <= 0 || !OpenLazily()) return 0;
    ReadComments();
    float** pcm = nullptr;
    int link = 0;
    // The decoder returns pointers to its own buffers, one per channel, which hold good only until
    // it decodes again, so the samples are copied out below. It may give fewer frames than asked
    // for.
    const long n = ov_read_float(&decoder_->file, &pcm, frames, &link);
    if (n <= 0 || !pcm) {
        block.ClearRange(0, frames);
        return 0;
    }
    // Fills in the format for a caller that reads without a header read first.
    if (!format.valid) (void)ReadStreamInfo();
    // The channel count of the link being played: a chained file may change it.
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    // The smaller count keeps the copy inside both the block's channels and the decoder's.
    const int channels = std::min(block.ChannelCount(), info ? info->channels : 0);
    const int got = static_cast<int>(std::min<long>(n, frames));
    for (int c = 0; c < channels; ++c) {
        float* out = block.Channel(c);
        if (!out) continue;
        std::copy_n(pcm[c], got, out);
        // If 1024 frames were asked for and 576 came, the last 448 are zeroed. The block keeps its
        // length of 1024 and the return value of 576 tells how many are real.
        std::fill(out + got, out + frames, 0.0f);
        block.SetSilent(c, false);
    }
    block.SetLength(frames); // drops the cached peaks
    return got;
}

bool OggVorbisDecoderStream::Seek(std::int64_t frame) {
    if (frame < 0 || !OpenLazily()) return false;
    return ov_pcm_seek(&decoder_->file, frame) == 0;
}

} // namespace MV::MEDIA
