/*
 * Encodes float blocks into a WAV file on the attached storage. Attaching notes where the file
 * starts, WriteHeader turns the format record into chunks and reserves the data chunk's header,
 * and Write converts each block and places it at the current frame. Detaching returns to the start
 * and writes the chunk list again, now with the data chunk in it. Write takes nothing until
 * WriteHeader has succeeded, and a failed write is remembered in failed_ until the detach reports
 * it.
 */
#include "media/wav/WaveEncoderStream.h"

#include <limits>

namespace MV::MEDIA {

namespace {
// The data chunk's id and size, written with the rest of the header when the storage is detached.
constexpr std::int64_t kDataChunkHeader = 8;
} // namespace

// Completes the header of a stream still attached but drops the result; a caller that needs it
// detaches first.
WaveEncoderStream::~WaveEncoderStream() {
    (void)WaveEncoderStream::DetachStorage();
}

std::unique_ptr<AudioEncoderStream> CreateWaveEncoderStream() {
    return std::make_unique<WaveEncoderStream>();
}

bool WaveEncoderStream::AttachStorage(GP::IStorage* storage, bool seekable, bool owns) {
    if (!storage) return false;
    if (IsAttached()) (void)DetachStorage();
    if (!AudioStream::AttachStorage(storage, seekable, owns)) return false;
    stream_ = std::make_unique<GP::Stream>(storage);
    stream_->SetByteOrder(GP::ByteOrder::LittleEndian);
    headerOffset_ = storage->Tell();
    writePosition_ = 0;
    // Detaching seeks back to this offset, so a storage that cannot tell its position is refused.
    failed_ = headerOffset_ < 0;
    return !failed_;
}

bool WaveEncoderStream::WriteHeader() {
    if (!stream_ || data_) return false;
    const DETAIL::SampleCoding coding = DETAIL::WaveStreamTools::CodingFor(format.bits, format.bits == 32);
    const int bytesPerSample = DETAIL::WaveStreamTools::BytesPerSample(coding);
    // A frame's size must fit the header's 16-bit field: in 16-bit PCM 32,767 channels make 65,534
    // bytes and pass, 32,768 make 65,536 and do not.
    if (coding == DETAIL::SampleCoding::None || format.channels <= 0 || format.sampleRate <= 0 ||
        format.channels * bytesPerSample > std::numeric_limits<std::uint16_t>::max())
        return false;

    auto fmt = std::make_unique<WaveFormatChunk>();
    fmt->formatTag = static_cast<std::uint16_t>(format.bits == 32 ? WaveFormatTag::IeeeFloat : WaveFormatTag::Pcm);
    fmt->effectiveTag = fmt->formatTag;
    fmt->channels = static_cast<std::uint16_t>(format.channels);
    fmt->sampleRate = static_cast<std::uint32_t>(format.sampleRate);
    fmt->blockAlign = static_cast<std::uint16_t>(format.channels * bytesPerSample);
    fmt->bytesPerSecond = fmt->blockAlign * fmt->sampleRate;
    fmt->bitsPerSample = static_cast<std::uint16_t>(format.bits);
    fmt->complete = true;
    chunks_.Clear();
    chunks_.containerId = kRiffId;
    chunks_.formType = kWaveFormType;
    chunks_.Append(std::move(fmt));
    if (!chunks_.Write(*stream_)) {
        failed_ = true;
        return false;
    }
    GP::IStorage& storage = *stream_->GetStorage();
    // The list just written had no data chunk, so its id goes here: at offset 36, say, the samples
    // would start at 44.
    const std::int64_t dataStart = storage.Tell() + kDataChunkHeader;
    // Room for the data chunk's id and size; the samples follow it.
    const unsigned char placeholder[kDataChunkHeader] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
    if (stream_->Write(placeholder, sizeof placeholder) != sizeof placeholder) {
        failed_ = true;
        return false;
    }
    auto data = std::make_unique<StreamedChunk>(kDataChunkId);
    data->SetContentStart(stream_.get(), dataStart);
    // The list owns the chunk; data_ only points at it and is cleared along with the list.
    data_ = data.get();
    chunks_.Append(std::move(data));
    bytesPerFrame_ = static_cast<std::int64_t>(format.channels) * bytesPerSample;
    coding_ = coding;
    return true;
}

int WaveEncoderStream::Write(const DSP::ConstAudioBlock& block) {
    const int frames = block.Length();
    if (!data_ || frames <= 0 || coding_ == DETAIL::SampleCoding::None) return 0;
    const auto bytes = static_cast<std::size_t>(frames) * static_cast<std::size_t>(bytesPerFrame_);
    if (buffer_.size() < bytes) buffer_.resize(bytes);
    // Encode skips file channels the block does not have, and the reused buffer would still hold
    // an earlier block's bytes there.
    std::fill_n(buffer_.begin(), bytes, 0);
    DETAIL::WaveStreamTools::Encode(coding_, stream_->GetByteOrder(), block, buffer_.data(), format.channels);
    const std::size_t written = data_->WriteData(buffer_.data(), writePosition_ * bytesPerFrame_, bytes);
    if (written < bytes) failed_ = true;
    writePosition_ += frames;
    // The length only grows: seeking back and overwriting frames leaves it alone.
    if (format.length < writePosition_) format.length = writePosition_;
    return static_cast<int>(static_cast<std::int64_t>(written) / bytesPerFrame_);
}

bool WaveEncoderStream::Seek(std::int64_t frame) {
    if (frame < 0) return false;
    writePosition_ = frame;
    return true;
}

bool WaveEncoderStream::DetachStorage() {
    bool ok = !failed_;
    if (stream_ && !data_ && OwnsStorage()) {
        // No header was written: an owned file must not replace an older one with nothing.
        stream_->GetStorage()->MarkFailed();
        ok = false;
    }
    if (stream_ && data_) {
        GP::IStorage& storage = *stream_->GetStorage();
        storage.Seek(headerOffset_, GP::SeekOrigin::Begin);
        // The test of ok comes last, so the header is rewritten even when an earlier write failed.
        ok = storage.IsUsable() && chunks_.Write(*stream_) && ok;
        if (!ok) storage.MarkFailed(); // an owned file then keeps its old content
    }
    // The data chunk was given a pointer to stream_, so the chunks go before the stream does.
    chunks_.Clear();
    data_ = nullptr;
    coding_ = DETAIL::SampleCoding::None;
    failed_ = false;
    ok = AudioStream::DetachStorage() && ok;
    stream_.reset();
    return ok;
}

} // namespace MV::MEDIA
