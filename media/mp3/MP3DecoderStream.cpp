/*
 * Decodes MPEG audio frames into blocks of float samples and keeps an index of frame offsets for
 * seeking. ReadHeader walks the file from frame to frame to fill the index and the format and to
 * learn how many samples the encoder added at both ends. Read takes compressed frames through
 * ReadNextFrame, which finds them with FindFrame, and hands out what the decoder returns. Seek
 * moves to an indexed frame and leaves in skip_ the number of samples Read must drop. A storage
 * must be attached first; ReadHeader needs a seekable one, while Read also runs without a header
 * read.
 */
#include "media/mp3/MP3DecoderStream.h"

#include "media/wav/RiffChunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MV::MEDIA {

namespace {

constexpr std::size_t kId3HeaderSize = 10;
constexpr std::size_t kInitialisationBytes = 4096;
constexpr int kFramesWithFullFormat = 5; // later frames only feed the bit-rate average
constexpr int kEmptyFrameLimit = 4;      // frames without samples before a read gives up
// Two frames of 1152 stereo samples: the decoder hands out the first frame after a reset with the second.
constexpr std::size_t kReservedSamples = 2 * 2 * 1152;
// The decoder's own delay, which encoders leave out of the delay they state.
constexpr std::int64_t kDecoderDelay = 529;

// The bytes are widened before the shift, since a plain int would overflow when a byte of 0x80 or
// more moves up by 24.
std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

} // namespace

MP3DecoderStream::~MP3DecoderStream() {
    (void)MP3DecoderStream::DetachStorage();
}

std::unique_ptr<AudioDecoderStream> CreateMP3DecoderStream() {
    return std::make_unique<MP3DecoderStream>();
}

bool MP3DecoderStream::AttachStorage(GP::IStorage* storage, bool seekable, bool owns) {
    if (!storage) return false;
    if (IsAttached()) (void)DetachStorage();
    // The decoder stays in a local until the base has taken the storage, so a failed attach does
    // not store it.
    auto decoder = std::make_unique<Mp3FrameDecoder>();
    if (!decoder->Create() || !AudioStream::AttachStorage(storage, seekable, owns)) return false;
    decoder_ = std::move(decoder);
    samples_.reserve(kReservedSamples);
    currentFrame_ = 0;
    SetFormat(AudioStreamFormat{});
    index_.clear();
    // A length of -1 means unknown and turns off the end-of-file checks in FindFrame and
    // SkipPayload.
    storageLength_ = seekable ? DETAIL::StorageLength(*storage) : -1;
    frameState_ = FrameState::SeekHeader;
    available_ = 0;
    skip_ = 0;
    initialised_ = false;
    synced_ = false;
    trim_ = {};
    position_ = 0;
    return true;
}

bool MP3DecoderStream::DetachStorage() {
    const bool ok = AudioStream::DetachStorage();
    decoder_.reset();
    index_.clear();
    return ok;
}

// Starts from the current format and derives the length from the frames indexed so far: 3 frames
// of 1152 give 3456. Without a seekable storage the index stays empty, so length and block count
// are 0.
void MP3DecoderStream::SetFormatFromFrame(const MpegFrameHeader& frame) {
    AudioStreamFormat record = format;
    record.valid = true;
    record.sampleRate = frame.sampleRate;
    record.channels = frame.channels;
    record.bits = 16;
    record.bitRate = frame.bitRate;
    record.variableBitRate = false;
    record.framesPerBlock = frame.samplesPerFrame;
    record.blockCount = static_cast<std::int64_t>(index_.size());
    record.length = static_cast<std::int64_t>(frame.samplesPerFrame) * record.blockCount;
    record.seekable = IsStorageSeekable() && !index_.empty();
    SetFormat(record);
}

// Slides a four-byte window over the storage until it holds a frame header, and leaves the storage
// just behind that header. Before sync a seekable storage must also show a matching header where
// the next frame starts; afterwards a candidate is compared with the header that gave sync, so the
// last frame needs no successor. A storage that cannot seek never syncs and takes the first header
// that parses.
bool MP3DecoderStream::FindFrame(FoundFrame& found) {
    GP::IStorage* storage = GetStorage();
    if (!storage) return false;
    std::uint32_t candidate = 0;
    // The end of the file ends the search without reading past it, which a storage would count as a failure.
    std::int64_t position = storageLength_ >= 0 ? storage->Tell() : -1;
    for (std::int64_t read = 0; read < kSearchLimit;) {
        unsigned char byte = 0;
        if (position >= 0 && position++ >= storageLength_) return false;
        if (storage->Read(&byte, 1) != 1) return false;
        candidate = (candidate << 8) | byte;
        if (++read < 4) continue;
        if (!synced_) {
            if ((candidate & 0xFFE00000u) != 0xFFE00000u) continue;
        } else if ((candidate & kMpegStreamMask) != (syncHeader_ & kMpegStreamMask) ||
                   IsMpegSingleChannel(candidate) != syncMono_) {
            continue;
        }
        const std::optional<MpegFrameHeader> info = ParseMpegFrameHeader(candidate);
        if (!info) continue;
        const std::int64_t after = storage->Tell();
        if (IsStorageSeekable() && !synced_) {
            // The next frame must follow where this one says it ends.
            // A look-ahead that runs past the end confirms nothing; the search goes on.
            unsigned char next[4] = {};
            std::size_t got = 0;
            // With a header at 1000, the position after it is 1004; a payload of 413 bytes puts
            // the next header at 1417.
            const std::int64_t nextAt = after + info->PayloadSize();
            if (storageLength_ < 0 || nextAt + 4 <= storageLength_) {
                (void)storage->Seek(nextAt, GP::SeekOrigin::Begin);
                if (storage->IsUsable()) got = storage->Read(next, 4);
            }
            (void)storage->Seek(after, GP::SeekOrigin::Begin);
            if (!storage->IsUsable()) return false;
            const std::uint32_t nextHeader = (std::uint32_t{next[0]} << 24) | (std::uint32_t{next[1]} << 16) |
                                             (std::uint32_t{next[2]} << 8) | next[3];
            if (got != 4 || (nextHeader & kMpegStreamMask) != (candidate & kMpegStreamMask) ||
                IsMpegSingleChannel(nextHeader) != IsMpegSingleChannel(candidate))
                continue;
            synced_ = true;
            syncHeader_ = candidate;
            syncMono_ = IsMpegSingleChannel(candidate);
        }
        found.offset = after - 4;
        found.header = candidate;
        found.info = *info;
        // Only offsets beyond the last entry are added, so frames met again after a seek make no
        // duplicates and the index stays ascending.
        if (IsStorageSeekable() && (index_.empty() || found.offset > index_.back())) {
            index_.push_back(found.offset);
            format.seekable = true;
            if (format.valid) format.blockCount = std::max<std::int64_t>(format.blockCount, index_.size());
        }
        return true;
    }
    return false;
}

// The offset is compared because FindFrame may have met a frame without adding it; the last entry
// is then another frame and must stay.
void MP3DecoderStream::DropIndexEntryAt(std::int64_t offset) {
    if (!index_.empty() && index_.back() == offset) index_.pop_back();
}

// Moves to the end of the frame. One at 1000 with 417 bytes ends at 1417: a file of 1417 bytes
// holds it whole, one of 1416 does not.
bool MP3DecoderStream::SkipPayload(const FoundFrame& found) {
    GP::IStorage* storage = GetStorage();
    const std::int64_t end = found.offset + found.info.frameSize;
    if (storageLength_ >= 0 && end > storageLength_) return false;
    (void)storage->Seek(end, GP::SeekOrigin::Begin);
    return storage->IsUsable();
}

// Visits the headers without decoding the payloads, then reads the start of the first frame to set
// up the decoder and the trim. On success the storage stands at the first frame, ready for Read.
bool MP3DecoderStream::ReadHeader() {
    index_.clear();
    trim_ = {};
    GP::IStorage* storage = GetStorage();
    if (!storage || !decoder_ || !IsStorageSeekable()) return false;
    storageLength_ = DETAIL::StorageLength(*storage);
    synced_ = false;
    SetFormat(AudioStreamFormat{});

    (void)storage->Seek(0, GP::SeekOrigin::Begin);
    unsigned char tag[kId3HeaderSize] = {};
    if (storage->Read(tag, sizeof tag) == sizeof tag && tag[0] == 'I' && tag[1] == 'D' && tag[2] == '3') {
        // The tag size has seven bits in each byte and leaves out the ten header bytes. Bytes 0,
        // 0, 2, 1 give 2 * 128 + 1 = 257, so the audio search starts at 267.
        const std::int64_t size = (std::int64_t{tag[6] & 0x7F} << 21) | (std::int64_t{tag[7] & 0x7F} << 14) |
                                  (std::int64_t{tag[8] & 0x7F} << 7) | (tag[9] & 0x7F);
        const std::int64_t audio = static_cast<std::int64_t>(kId3HeaderSize) + size;
        if (storageLength_ >= 0 && audio > storageLength_) return false;
        (void)storage->Seek(audio, GP::SeekOrigin::Begin);
    } else {
        (void)storage->Seek(0, GP::SeekOrigin::Begin);
    }
    if (!storage->IsUsable()) return false;

    std::int64_t rateSum = 0, rateCount = 0, average = 0;
    int lastBitRate = 0;
    for (FoundFrame found; FindFrame(found);) {
        // FindFrame has already added this frame, so the size is 1 for the first one and the sixth
        // is the first to enter the average.
        if (index_.size() <= kFramesWithFullFormat) {
            SetFormatFromFrame(found.info);
        } else {
            rateSum += found.info.bitRate;
            ++rateCount;
            average = std::llround(static_cast<double>(rateSum) / static_cast<double>(rateCount));
        }
        lastBitRate = found.info.bitRate;
        if (!SkipPayload(found)) {
            DropIndexEntryAt(found.offset); // cut short: no frame
            break;
        }
    }
    (void)storage->Seek(0, GP::SeekOrigin::Begin);
    if (!storage->IsUsable() || index_.empty()) {
        index_.clear();
        SetFormat(AudioStreamFormat{});
        return false;
    }
    AudioStreamFormat record = format;
    record.blockCount = static_cast<std::int64_t>(index_.size());
    record.length = record.blockCount * record.framesPerBlock;
    record.seekable = true;
    // Rates of 128 and 192 after the fifth frame average 160, which differs from the last rate, so
    // the file counts as variable with rate 160. With five frames or fewer there is no average and
    // the last rate stands.
    record.variableBitRate = rateCount > 0 && average != lastBitRate;
    record.bitRate = record.variableBitRate ? static_cast<std::int32_t>(average) : lastBitRate;
    SetFormat(record);

    (void)storage->Seek(index_.front(), GP::SeekOrigin::Begin);
    std::array<unsigned char, kInitialisationBytes> first{};
    const std::size_t got = storage->Read(first.data(), first.size());
    initialised_ = decoder_->Initialise(first.data(), got);
    if (!initialised_) return false;
    trim_ = ReadEncoderTrim(first.data(), got, static_cast<std::int64_t>(index_.size()));
    // A negative length means that no trim is known, and the length counted from the frames stays.
    if (trim_.length >= 0) {
        record.length = trim_.length;
        SetFormat(record);
    }
    (void)storage->Seek(index_.front(), GP::SeekOrigin::Begin);
    currentFrame_ = 0;
    frameState_ = FrameState::SeekHeader;
    available_ = 0;
    // Read drops the lead before it delivers anything, so stream position 0 is the first sample of
    // the source.
    skip_ = trim_.lead;
    position_ = 0;
    decoder_->Reset();
    return storage->IsUsable();
}

// Looks in the first frame for the encoder's info tag. The frames argument counts that frame too,
// and any tag that is absent, foreign or too short gives an empty trim.
MP3DecoderStream::Trim MP3DecoderStream::ReadEncoderTrim(const unsigned char* frame, std::size_t size,
                                                         std::int64_t frames) {
    if (!frame || size < 4 || frames < 1) return {};
    const std::uint32_t header = BigEndian32(frame);
    const std::optional<MpegFrameHeader> info = ParseMpegFrameHeader(header);
    if (!info) return {};
    const bool mpeg1 = info->samplesPerFrame == 1152;
    const bool mono = IsMpegSingleChannel(header);
    // The tag follows the side information, whose size is the version's and the channel mode's.
    std::size_t at = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    // The tag must lie both within the bytes read and within its own frame.
    const std::size_t end = std::min(size, static_cast<std::size_t>(info->frameSize));
    if (at + 8 > end) return {};
    if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0) return {};
    const std::uint32_t flags = BigEndian32(frame + at + 4);
    at += 8;
    std::int64_t statedFrames = -1;
    // The flagged fields follow each other in this order, so the unused ones must still be stepped
    // over. In MPEG-1 stereo the tag is at 36 and the fields start at 44; with all four present
    // the extension starts at 156.
    if (flags & 1) {
        if (at + 4 > end) return {};
        statedFrames = BigEndian32(frame + at);
        at += 4;
    }
    if (flags & 2) at += 4;   // byte count
    if (flags & 4) at += 100; // table of contents
    if (flags & 8) at += 4;   // quality
    // The encoder's extension: a 9-byte version, 12 bytes of levels and settings, then delay and padding in 12 bits
    // each.
    constexpr std::size_t kVersionSize = 9, kDelayAt = 21;
    // This one check also covers the steps above, which moved the offset without reading.
    if (at + kDelayAt + 3 > end) return {};
    const unsigned char* version = frame + at;
    if (std::memcmp(version, "LAME", 4) != 0 && std::memcmp(version, "Lavc", 4) != 0 &&
        std::memcmp(version, "Lavf", 4) != 0)
        return {};
    static_assert(kDelayAt > kVersionSize);
    const unsigned char* d = frame + at + kDelayAt;
    // Bytes 0x24, 0x04, 0x5C give a delay of 0x240 = 576 and a padding of 0x45C = 1116.
    const std::int64_t delay = (std::int64_t{d[0]} << 4) | (d[1] >> 4);
    const std::int64_t padding = (std::int64_t{d[1] & 0x0F} << 8) | d[2];

    // The info frame decodes as a frame of silence before the audio.
    const std::int64_t spf = info->samplesPerFrame;
    Trim trim;
    // With 1152 samples per frame and a delay of 576, the lead is 1152 + 576 + 529 = 2257.
    trim.lead = spf + delay + kDecoderDelay;
    const std::int64_t held = frames - 1;
    // The stated count leaves out the info frame, as the fallback does. For 100 frames with the
    // values above, the length is 115200 - 576 - 1116 = 113508.
    const std::int64_t whole = statedFrames >= 0 ? statedFrames : held;
    // A file cut short keeps what its frames decode to.
    trim.length =
        std::clamp<std::int64_t>(whole * spf - delay - padding, 0, std::max<std::int64_t>(frames * spf - trim.lead, 0));
    return trim;
}

// Collects one whole frame, header included, in frame_. When the storage runs dry midway, the
// state stays at Payload and the fill count is kept, so the next call goes on with the same frame.
bool MP3DecoderStream::ReadNextFrame() {
    GP::IStorage* storage = GetStorage();
    if (!storage) return false;
    if (frameState_ != FrameState::Payload) {
        FoundFrame found;
        if (!FindFrame(found) || found.info.PayloadSize() > static_cast<int>(kMaxPayload) ||
            found.info.PayloadSize() < 0)
            return false;
        // FindFrame has consumed the header from the storage, so its bytes are put back in front
        // of the payload for the decoder.
        for (int i = 0; i < 4; ++i)
            frame_[static_cast<std::size_t>(i)] = static_cast<unsigned char>(found.header >> (24 - 8 * i));
        frameFill_ = 4;
        frameSize_ = static_cast<std::size_t>(found.info.frameSize);
        frameInfo_ = found.info;
        frameState_ = FrameState::Payload;
    }
    // The storage may deliver the payload in pieces.
    while (frameFill_ < frameSize_) {
        const std::size_t got = storage->Read(frame_.data() + frameFill_, frameSize_ - frameFill_);
        if (got == 0) return false;
        frameFill_ += got;
    }
    frameState_ = FrameState::Complete;
    ++currentFrame_;
    return true;
}

// Returns the number of sample frames delivered and fills the rest of the block with zeros. The
// early return leaves the block untouched.
int MP3DecoderStream::Read(DSP::AudioBlock& block) {
    const int length = block.Length();
    if (length <= 0 || !decoder_ || !IsAttached()) return 0;
    // The padding after the source's last sample is not handed out.
    const int wanted =
        trim_.length < 0 ? length : static_cast<int>(std::clamp<std::int64_t>(trim_.length - position_, 0, length));
    int delivered = 0;
    int emptyFrames = 0;
    bool gotSamples = false;
    while (delivered < wanted) {
        // Samples left from the previous call go out first: a block of 1000 takes part of a
        // 1152-sample frame and leaves 152.
        if (available_ == 0) {
            if (!ReadNextFrame()) break;
            // Without a header read the decoder starts on the first frame that arrives; decoding it is the test.
            initialised_ = true;
            int channels = 0;
            if (!decoder_->Decode(frame_.data(), frameSize_, samples_, channels)) break;
            format.channels = frameInfo_.channels;
            if (samples_.empty() || channels < 1) {
                // An empty result is normal right after a reset, so a few are tolerated. Once this
                // call has had samples, empty frames no longer count.
                if (!gotSamples && ++emptyFrames >= kEmptyFrameLimit) break;
                continue;
            }
            gotSamples = true;
            sampleChannels_ = channels;
            available_ = static_cast<int>(samples_.size() / static_cast<std::size_t>(channels));
            sampleOffset_ = 0;
            if (!format.valid) SetFormatFromFrame(frameInfo_);
        }
        // The skip can span several frames: 2257 drops a whole frame of 1152, then 1105 of the
        // next, and leaves 47 to deliver.
        const auto dropped = static_cast<int>(std::min<std::int64_t>(skip_, available_));
        skip_ -= dropped;
        available_ -= dropped;
        sampleOffset_ += dropped;
        if (available_ == 0) continue;

        const int count = std::min(available_, wanted - delivered);
        const int channels = std::min(sampleChannels_, block.ChannelCount());
        for (int c = 0; c < channels; ++c) {
            float* out = block.Channel(c);
            if (!out) continue;
            // The decoded samples are interleaved, so the step is the decoder's channel count even
            // when the block takes fewer. At offset 1105 in stereo, channel 1 starts at index
            // 2211.
            const float* in = samples_.data() + static_cast<std::size_t>(sampleOffset_) * sampleChannels_ + c;
            for (int i = 0; i < count; ++i, in += sampleChannels_)
                out[delivered + i] = *in;
            block.SetSilent(c, false);
        }
        delivered += count;
        available_ -= count;
        sampleOffset_ += count;
    }
    if (delivered < length) block.ClearRange(delivered, length - delivered);
    block.SetLength(length); // drops the cached peaks
    position_ += delivered;
    return delivered;
}

// Works in decoded samples, which include the lead. With a lead of 2257, position 10000 is decoded
// sample 12257: frame 10, sample 737 in frames of 1152.
bool MP3DecoderStream::Seek(std::int64_t streamFrame) {
    GP::IStorage* storage = GetStorage();
    if (!storage || !decoder_ || streamFrame < 0 || !format.seekable || format.framesPerBlock <= 0) return false;
    const std::int64_t frame = streamFrame + trim_.lead; // in decoded frames
    const std::int64_t samplesPerFrame = format.framesPerBlock;
    const std::int64_t target = frame / samplesPerFrame;
    // A frame can draw on data from the ones before it, so decoding starts earlier and the extra
    // output is skipped. With a pre-roll of two, the frame above starts at 8 and skips 737 + 2304
    // = 3041.
    const std::int64_t preRoll = std::min<std::int64_t>(kPreRollFrames, target);
    const std::int64_t skip = frame % samplesPerFrame + preRoll * samplesPerFrame;

    // When Read ran without ReadHeader, the index holds only the frames passed so far.
    if (target >= static_cast<std::int64_t>(index_.size())) {
        if (index_.empty()) return false;
        // Grow the index from its last frame on.
        const std::int64_t position = storage->Tell();
        const std::int64_t current = currentFrame_;
        (void)storage->Seek(index_.back(), GP::SeekOrigin::Begin);
        bool found = storage->IsUsable();
        while (found && target >= static_cast<std::int64_t>(index_.size())) {
            FoundFrame next;
            found = FindFrame(next);
            if (found && !SkipPayload(next)) {
                DropIndexEntryAt(next.offset);
                found = false;
            }
        }
        // The decoder and the pending samples have not been touched yet, so restoring the position
        // lets playback go on; frames found meanwhile stay indexed.
        if (!found) {
            (void)storage->Seek(position, GP::SeekOrigin::Begin);
            currentFrame_ = current;
            return false;
        }
    }
    const std::int64_t start = target - preRoll;
    (void)storage->Seek(index_[static_cast<std::size_t>(start)], GP::SeekOrigin::Begin);
    currentFrame_ = start;
    if (!storage->IsUsable()) return false;
    // The decoder's history, the undelivered samples and a half-read frame all belong to the old
    // position and must go together.
    decoder_->Reset();
    available_ = 0;
    frameState_ = FrameState::SeekHeader;
    skip_ = skip;
    position_ = streamFrame;
    return true;
}

} // namespace MV::MEDIA
