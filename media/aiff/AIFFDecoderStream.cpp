/*
 * Parses the header of a big-endian IFF audio file and delivers its samples as float blocks. The
 * decoder object owns a parser stream on the same storage. Attaching creates the parser,
 * ReadHeader lets it locate the sound data and copies its findings into the public format record,
 * and Read then pulls frames through it. Both work on one storage position, so the decoder keeps
 * its own frame counter and realigns the storage before reading. Besides 8, 16 and 24 bits, the
 * parser accepts 32-bit integers and the two float compressions.
 */
#include "media/aiff/AIFFDecoderStream.h"

#include "media/wav/RiffChunks.h"

#include <array>
#include <cmath>
#include <limits>

namespace MV::MEDIA {

namespace {

constexpr std::int32_t kFormId = FourCC('F', 'O', 'R', 'M');
constexpr std::int32_t kAiffForm = FourCC('A', 'I', 'F', 'F');
constexpr std::int32_t kAifcForm = FourCC('A', 'I', 'F', 'C');
constexpr std::int32_t kCommonId = FourCC('C', 'O', 'M', 'M');
constexpr std::int32_t kSoundId = FourCC('S', 'S', 'N', 'D');
constexpr std::int32_t kNoCompression = FourCC('N', 'O', 'N', 'E');
constexpr std::int32_t kSwappedCompression = FourCC('s', 'o', 'w', 't');
constexpr std::int32_t kFloat32Compression = FourCC('f', 'l', '3', '2');
constexpr std::int32_t kFloat64Compression = FourCC('f', 'l', '6', '4');

constexpr std::int64_t kCommonSize = 18;         // channels, frames, bits, rate
constexpr std::int64_t kCommonWithNameSize = 23; // an AIFC name follows the compression type
constexpr std::int64_t kSoundHeaderSize = 8;     // offset and block size
constexpr std::int32_t kFramesPerPiece = 1024;

} // namespace

// Bytes 0 and 1 hold the sign and a 15-bit exponent biased by 16383, the other eight a mantissa
// whose top bit counts as 1. For 40 0E AC 44 and six zero bytes the exponent is 16398 - 16383 = 15
// and the mantissa 44100 / 32768, which gives 44100.
std::int32_t ExtendedToSampleRate(const unsigned char bytes[10]) {
    const bool negative = (bytes[0] & 0x80) != 0;
    const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    std::uint32_t high = 0, low = 0;
    for (int i = 0; i < 4; ++i) {
        high = (high << 8) | bytes[2 + i];
        low = (low << 8) | bytes[6 + i];
    }
    if (negative || exponent == 0x7FFF) return 0;
    if (exponent == 0 && high == 0 && low == 0) return 0;
    const double mantissa = std::ldexp(static_cast<double>(high), -31) + std::ldexp(static_cast<double>(low), -63);
    const double value = std::ldexp(mantissa, exponent - 16383);
    // Written as a negated comparison so that a NaN would be refused too. The upper bound keeps
    // the cast to 32 bits defined.
    if (!(value >= 1.0) || value > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return 0;
    return static_cast<std::int32_t>(value);
}

AIFFStream::AIFFStream() {
    SetByteOrder(GP::ByteOrder::BigEndian);
    ChooseConverter();
}

bool AIFFStream::ReadHeader() {
    const bool ok = Parse();
    if (!ok && GetStorage()) GetStorage()->MarkFailed();
    return ok;
}

bool AIFFStream::Parse() {
    // Clears what an earlier parse left. With bytesPerFrame_ at 0, CurrentFrame and SeekFrame
    // refuse to work until SetFormat has accepted a new layout.
    format_ = ChunkedAudioFormat{};
    bytesPerFrame_ = 0;
    dataStart_ = -1;
    converter_ = Converter::None;
    sampleOrder_ = GP::ByteOrder::BigEndian;

    constexpr std::array kForms{kAiffForm, kAifcForm};
    std::int32_t form = 0;
    ChunkPlace common, sound;
    // FindChunk leaves the storage at the chunk's content, so the reads below take the fields in
    // file order: 2 + 4 + 2 + 10 bytes, the 18 of kCommonSize.
    if (!FindContainer(kFormId, kForms, form) || !FindChunk(kCommonId, common) || common.size < kCommonSize)
        return false;
    const std::int16_t channels = ReadInt16();
    const std::uint32_t frames = ReadUInt32();
    std::int16_t bits = ReadInt16();
    unsigned char rate[10] = {};
    if (Read(rate, sizeof rate) != sizeof rate || HasFailed()) return false;

    bool floatSamples = false;
    if (form == kAifcForm) {
        std::int32_t compression = 0;
        if (!DETAIL::ReadFourCC(*this, compression)) return false;
        // The compression's display name (a counted text) is not needed. The float types store big-endian IEEE
        // values whose size is the type's own, whatever the sample size field says.
        if (compression == kSwappedCompression) {
            sampleOrder_ = GP::ByteOrder::LittleEndian;
        } else if (compression == kFloat32Compression || compression == kFloat64Compression) {
            floatSamples = true;
            bits = compression == kFloat32Compression ? 32 : 64;
        } else if (compression != kNoCompression) {
            return false;
        }
    }
    const bool integerDepth = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if ((channels != 1 && channels != 2) || (!floatSamples && !integerDepth)) return false;
    const std::int32_t sampleRate = ExtendedToSampleRate(rate);
    if (sampleRate <= 0) return false;

    // The search starts again at the head of the container, so the sound chunk may stand before or
    // after the common chunk.
    if (!FindChunk(kSoundId, sound) || sound.size < kSoundHeaderSize) return false;
    const std::uint32_t offset = ReadUInt32();
    (void)ReadUInt32(); // block size: the frames are packed
    if (HasFailed() || offset > sound.size - kSoundHeaderSize) return false;

    ChunkedAudioFormat format;
    format.sampleRate = sampleRate;
    format.channels = channels;
    format.bits = bits;
    format.floatSamples = floatSamples;
    format.framesPerBlock = kFramesPerPiece;
    // Has to come before the division below, because choosing the converter is what sets
    // bytesPerFrame_.
    SetFormat(format);
    if (!HasConverter()) return false;
    const std::int64_t start = sound.offset + kSoundHeaderSize + offset;
    // The frames that "COMM" claims, as far as "SSND" and the storage hold them.
    const std::int64_t held = (sound.size - kSoundHeaderSize - offset) / bytesPerFrame_;
    // Takes the smaller count: with 4000 content bytes at 4 bytes per frame, a claim of 1200
    // frames becomes 1000. SetSoundData then cuts it again at the storage's end.
    SetSoundData(start, std::min<std::int64_t>(frames, held));
    format_.frames = dataFrames_;
    // Rounds up so that a partly filled last block counts: 2500 frames make 3 blocks.
    format_.blockCount = (dataFrames_ + kFramesPerPiece - 1) / kFramesPerPiece;
    format_.bitRate = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{bits} * sampleRate * channels, std::numeric_limits<std::int32_t>::max()));
    return SeekFrame(0);
}

AIFFDecoderStream::~AIFFDecoderStream() {
    (void)AIFFDecoderStream::DetachStorage();
}

std::unique_ptr<AudioDecoderStream> CreateAIFFDecoderStream() {
    return std::make_unique<AIFFDecoderStream>();
}

// A null storage is refused before the current attachment is touched. The base class alone is told
// about ownership; the parser gets the same storage pointer to read through.
bool AIFFDecoderStream::AttachStorage(GP::IStorage* storage, bool seekable, bool owns) {
    if (!storage) return false;
    if (IsAttached()) (void)DetachStorage();
    if (!AudioStream::AttachStorage(storage, seekable, owns)) return false;
    aiff_ = std::make_unique<AIFFStream>();
    aiff_->AttachTo(storage, false);
    readPosition_ = 0;
    headerRead_ = false;
    return true;
}

// headerRead_ goes false before the parser is destroyed. Read relies on that flag alone and uses
// aiff_ without a null test, so the flag must not be true while aiff_ is empty.
bool AIFFDecoderStream::DetachStorage() {
    headerRead_ = false;
    const bool ok = AudioStream::DetachStorage();
    aiff_.reset();
    return ok;
}

bool AIFFDecoderStream::ReadHeader() {
    headerRead_ = false;
    if (!aiff_ || !aiff_->ReadHeader()) return false;
    const ChunkedAudioFormat& parsed = aiff_->GetFormat();
    AudioStreamFormat record;
    record.valid = true;
    record.sampleRate = parsed.sampleRate;
    record.length = parsed.frames;
    record.channels = parsed.channels;
    record.bits = parsed.bits;
    record.bitRate = parsed.bitRate;
    record.variableBitRate = false;
    record.framesPerBlock = kFramesPerPiece;
    record.blockCount = parsed.blockCount;
    record.seekable = true;
    SetFormat(record);
    readPosition_ = 0;
    headerRead_ = true;
    return true;
}

int AIFFDecoderStream::Read(DSP::AudioBlock& block) {
    const int frames = block.Length();
    if (!headerRead_ || frames <= 0 || block.ChannelCount() <= 0) return 0;
    // The storage may stand elsewhere after a Seek or a use by others. CurrentFrame gives -1
    // between frames, which also differs from readPosition_ and forces a seek.
    if (aiff_->CurrentFrame() != readPosition_ && !aiff_->SeekFrame(readPosition_)) {
        block.ClearRange(0, frames);
        return 0;
    }
    int delivered = 0;
    while (delivered < frames) {
        // Pieces match the framesPerBlock that sized the parser's buffer: a request for 2500
        // frames goes out as 1024, 1024 and 452.
        const int piece = std::min(kFramesPerPiece, frames - delivered);
        const int got = aiff_->ReadFrames(block, delivered, piece);
        delivered += got;
        if (got < piece) break;
    }
    // Frames past the end of the sound data are silence.
    if (delivered < frames) block.ClearRange(delivered, frames - delivered);
    // Advances by real frames, not by the silence added, so a read at the end can be repeated with
    // the same result.
    readPosition_ += delivered;
    return delivered;
}

bool AIFFDecoderStream::Seek(std::int64_t frame) {
    if (frame < 0) return false;
    // Only notes the target; the storage moves at the next Read. ReadHeader sets the position back
    // to 0, so a seek made before it is lost.
    readPosition_ = frame;
    return true;
}

} // namespace MV::MEDIA
