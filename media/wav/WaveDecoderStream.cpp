#include "media/wav/WaveDecoderStream.h"

#include <algorithm>
#include <limits>

namespace MV::MEDIA {

WaveDecoderStream::~WaveDecoderStream() {
    (void)WaveDecoderStream::DetachStorage();
}

std::unique_ptr<AudioDecoderStream> CreateWaveDecoderStream() {
    return std::make_unique<WaveDecoderStream>();
}

bool WaveDecoderStream::AttachStorage(GP::IStorage* storage, bool seekable, bool owns) {
    if (!storage) return false;
    if (IsAttached()) (void)DetachStorage();
    if (!AudioStream::AttachStorage(storage, seekable, owns)) return false;
    stream_ = std::make_unique<GP::Stream>(storage);
    stream_->SetByteOrder(GP::ByteOrder::LittleEndian);
    return true;
}

bool WaveDecoderStream::DetachStorage() {
    // The chunks point into the stream, which goes with the storage.
    chunks_.Clear();
    data_ = nullptr;
    formatChunk_ = nullptr;
    coding_ = DETAIL::SampleCoding::None;
    const bool ok = AudioStream::DetachStorage();
    stream_.reset();
    return ok;
}

bool WaveDecoderStream::ReadHeader() {
    if (!stream_) return false;
    (void)chunks_.Read(*stream_, false);
    data_ = chunks_.Find(kDataChunkId);
    formatChunk_ = static_cast<WaveFormatChunk*>(chunks_.Find(kFormatChunkId));
    coding_ = DETAIL::SampleCoding::None;
    if (!data_ || !formatChunk_ || !formatChunk_->complete) return false;
    const WaveFormatChunk& fmt = *formatChunk_;
    const bool isFloat = fmt.effectiveTag == static_cast<std::uint16_t>(WaveFormatTag::IeeeFloat);
    if ((!isFloat && fmt.effectiveTag != static_cast<std::uint16_t>(WaveFormatTag::Pcm)) || fmt.sampleRate == 0 ||
        fmt.sampleRate > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) || fmt.channels == 0)
        return false;
    const DETAIL::SampleCoding coding = DETAIL::WaveStreamTools::CodingFor(fmt.bitsPerSample, isFloat);
    if (coding == DETAIL::SampleCoding::None) return false;
    bytesPerFrame_ = static_cast<std::int64_t>(fmt.channels) * DETAIL::WaveStreamTools::BytesPerSample(coding);
    // A frame is its channels' samples side by side: a header whose channel count its own frame size belies (65,535
    // channels in frames of two bytes) describes no file that was ever written, and is refused as damaged.
    if (fmt.blockAlign != bytesPerFrame_) return false;

    AudioStreamFormat record;
    record.valid = true;
    record.sampleRate = static_cast<std::int32_t>(fmt.sampleRate);
    record.channels = fmt.channels;
    record.bits = fmt.bitsPerSample;
    record.bitRate = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{fmt.bytesPerSecond} * 8, std::numeric_limits<std::int32_t>::max()));
    record.variableBitRate = false;
    // Both factors are the file's 16-bit words: their product can pass the 32-bit range.
    record.framesPerBlock = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{fmt.channels} * fmt.blockAlign, std::numeric_limits<std::int32_t>::max()));
    record.length = data_->GetSize() / bytesPerFrame_;
    record.blockCount = record.framesPerBlock > 0 ? record.length / record.framesPerBlock : 0;
    record.seekable = true;
    SetFormat(record);
    readPosition_ = 0;
    coding_ = coding;
    return true;
}

int WaveDecoderStream::Read(DSP::AudioBlock& block) {
    const int frames = block.Length();
    if (frames <= 0 || coding_ == DETAIL::SampleCoding::None) return 0;
    // Only the frames the data chunk still holds are fetched: the buffer follows the file's bytes, never the block
    // size times a channel count the header may claim.
    const std::int64_t left = data_ ? std::max<std::int64_t>(format.length - readPosition_, 0) : 0;
    const auto wanted = static_cast<int>(std::min<std::int64_t>(frames, left));
    const auto bytes = static_cast<std::size_t>(wanted) * static_cast<std::size_t>(bytesPerFrame_);
    if (buffer_.size() < bytes) buffer_.resize(bytes);
    std::size_t got = 0;
    if (wanted > 0) got = data_->ReadData(buffer_.data(), readPosition_ * bytesPerFrame_, bytes);
    // A partial frame at the end is not handed out as a sample of its own.
    const auto delivered = static_cast<int>(static_cast<std::int64_t>(got) / bytesPerFrame_);
    if (delivered > 0) {
        decoded_.BorrowRange(block, 0, delivered);
        DETAIL::WaveStreamTools::Decode(coding_, stream_ ? stream_->GetByteOrder() : GP::ByteOrder::LittleEndian,
                                        buffer_.data(), decoded_, formatChunk_->channels);
    }
    // Frames past the end are silence.
    const int channels = std::min(block.ChannelCount(), static_cast<int>(formatChunk_->channels));
    for (int c = 0; c < channels; ++c) {
        if (float* out = block.Channel(c)) std::fill(out + delivered, out + frames, 0.0f);
        block.SetSilent(c, false);
    }
    block.SetLength(frames); // drops the cached peaks
    readPosition_ += delivered;
    return delivered;
}

bool WaveDecoderStream::Seek(std::int64_t frame) {
    if (frame < 0) return false;
    readPosition_ = frame;
    return true;
}

} // namespace MV::MEDIA
