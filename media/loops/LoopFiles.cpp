/*
 * Moves loops between memory and files: saving and loading the machine's own format, reading an
 * older headerless one, exporting WAV files and importing audio. Loading first decodes the whole
 * file into plain images and checks them, and changes the loops only afterwards. Native images are
 * rebuilt directly as takes and snippets, while old files and imported audio are played through
 * Process as if they were being recorded. Changes to takes are made under lock_, but waiting for
 * an open take happens outside it.
 */
#include "gp/filetypes/FileTypes.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/storage/IStorage.h"
#include "gp/text/Convert.h"
#include "gp/threads/Timing.h"
#include "media/loops/LoopMachine.h"
#include "media/loops/StreamHeader.h"
#include "media/stream/AudioFormatRegistry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace MV::MEDIA {

namespace {

constexpr float kMinimumFileRate = 1000.0f;
constexpr float kMaximumFileRate = 768000.0f;
// The fewest bytes a take can occupy: its block header, two flag bytes and a 4-byte snippet count.
// ReadLoop divides the bytes left by this to refuse impossible counts before it allocates.
constexpr int kTakeBlockBytes = static_cast<int>(GP::kChunkBlockHeaderBytes) + 1 + 1 + 4;
constexpr int kSnippetBlockBytes = static_cast<int>(GP::kChunkBlockHeaderBytes) + 3 * 4;

// Measures by seeking to the end and back, so the position is unchanged afterwards. The stream
// must have a storage.
std::int64_t BytesLeft(GP::Stream& stream) {
    GP::IStorage* storage = stream.GetStorage();
    const std::int64_t here = storage->Tell();
    const std::int64_t end = storage->Seek(0, GP::SeekOrigin::End);
    (void)storage->Seek(here, GP::SeekOrigin::Begin);
    return std::max<std::int64_t>(end - here, 0);
}

// The length field of the block header at the position, counted from the header's first byte.
std::int64_t BlockLength(GP::Stream& stream, std::int64_t headerAt) {
    GP::IStorage* storage = stream.GetStorage();
    const std::int64_t here = storage->Tell();
    (void)storage->Seek(headerAt + 16, GP::SeekOrigin::Begin);
    // Read in the stream's current byte order, so the file header must have been handled before.
    const std::int32_t length = stream.ReadInt32();
    (void)storage->Seek(here, GP::SeekOrigin::Begin);
    return length;
}

// Needed because ReadLoop fetches samples as raw bytes. It swaps without looking at the order, so
// the caller decides when it applies.
void SwapFloats(std::vector<float>& samples) {
    for (float& f : samples)
        f = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(f)));
}

} // namespace

// A decoded loop, held apart from the live one so that a bad file is discovered before anything is
// replaced. left and right hold the samples of all snippets end to end, take by take and in
// snippet order; no offsets are stored, so that order is what ties samples to snippets.
struct LoopMachine::LoopImage {
    struct SnippetImage {
        // end is inclusive: start 0 and end 99 describe 100 frames.
        std::int32_t start = 0, end = 0, period = 0;
    };
    struct TakeImage {
        bool reversed = false;
        std::vector<SnippetImage> snippets;
    };
    std::vector<TakeImage> takes; // oldest first
    std::vector<float> left, right;
};

// The older form has no takes, just one run of samples per loop at the loop's own rate.
struct LoopMachine::OldLoopImage {
    float rate = 0.0f;
    std::vector<float> left, right;
};

// ---- saving

bool LoopMachine::SaveLoop(GP::Stream& stream, Loop& loop, GP::ByteOrder order) {
    // Collects from the active layer down to the nearest boundary, so neither takes above the
    // active layer nor anything below the boundary reach the file. The linked lists run from
    // newest to oldest, hence the reversals here and in snippetsOf.
    std::vector<const Loop::Take*> takes; // newest first
    for (const Loop::Take* t = loop.FirstTakeFrom(loop.activeLayer_.load()); t && !t->boundary; t = t->next)
        takes.push_back(t);
    std::reverse(takes.begin(), takes.end());
    auto snippetsOf = [](const Loop::Take* t) {
        std::vector<const Loop::Snippet*> list;
        for (const Loop::Snippet* s = t->newest; s; s = s->previous)
            list.push_back(s);
        std::reverse(list.begin(), list.end());
        return list;
    };
    StreamHeaderWriter header(stream, kLoopType, kLoopVersion, order);
    if (!header.Succeeded()) return false;
    {
        // This block holds the take and snippet descriptions, nested. It must be closed before the
        // two sample blocks, which follow it as siblings.
        GP::ChunkBlockWrite block(stream, 1);
        block.WriteInt32(static_cast<std::int32_t>(takes.size()));
        for (const Loop::Take* t : takes) {
            const auto snippets = snippetsOf(t);
            GP::ChunkBlockWrite take(stream, 1);
            // The boundary flag. It is 0 for each take written, and ReadLoop refuses any other
            // value.
            take.WriteUInt8(0);
            take.WriteUInt8(t->reversed ? 1 : 0);
            take.WriteInt32(static_cast<std::int32_t>(snippets.size()));
            for (const Loop::Snippet* s : snippets) {
                GP::ChunkBlockWrite snippet(stream, 1);
                snippet.WriteInt32(s->start);
                snippet.WriteInt32(s->end);
                snippet.WriteInt32(s->period);
                snippet.Close();
            }
            take.Close();
        }
        block.Close();
    }
    std::vector<float> piece(kSyncReadPieceBytes / 4);
    // All left samples go into one block, then all right samples into another, both in the order
    // of the descriptions above.
    for (Cache* cache : {&loop.left_, &loop.right_}) {
        GP::ChunkBlockWrite samples(stream, 1);
        for (const Loop::Take* t : takes)
            for (const Loop::Snippet* s : snippetsOf(t)) {
                const std::int64_t frames = s->end - s->start + 1;
                for (std::int64_t done = 0; done < frames;) {
                    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(frames - done, piece.size()));
                    // cacheOffset counts frames while the cache is addressed in bytes, hence the
                    // factor 4. Reading in pieces keeps memory use bounded for long snippets.
                    cache->Read((s->cacheOffset + done) * 4, piece.data(), static_cast<std::int64_t>(n) * 4, false);
                    // Values are written one by one so that each follows the stream's byte order.
                    for (std::size_t k = 0; k < n; ++k)
                        if (stream.WriteFloat32(piece[k]) != 4) return false;
                    done += static_cast<std::int64_t>(n);
                }
            }
        samples.Close();
    }
    return stream.IsGood();
}

bool LoopMachine::Save(GP::Stream& stream, GP::ByteOrder order) {
    if (!started_ || stream.GetStorage() == nullptr) return false;
    // Held for the whole save, so both loops and the rate belong to the same moment.
    GP::MutexLock hold(lock_);
    try {
        StreamHeaderWriter header(stream, kFileType, kFileVersion, order);
        if (!header.Succeeded()) return false;
        GP::ChunkBlockWrite block(stream, 1);
        block.WriteInt32(position_.load());
        // Loop B comes before loop A, and Load reads them in that order. The internal rate follows
        // the loops inside the same outer block.
        if (!SaveLoop(stream, loopB_, order) || !SaveLoop(stream, loopA_, order)) return false;
        block.WriteFloat32(internalRate_);
        block.Close();
    } catch (const GP::ChunkBlockError&) {
        return false;
    }
    return stream.IsGood();
}

// ---- loading

bool LoopMachine::ReadLoop(GP::Stream& stream, LoopImage& image) {
    // The header and block readers may throw; this method lets the exceptions pass and Load turns
    // them into a result. Takes are read oldest first, as SaveLoop wrote them.
    StreamHeaderReader header(stream, kLoopType, kLoopVersion);
    GP::ChunkBlockRead block(stream);
    std::int32_t takeCount = 0;
    if (!block.ReadInt32(takeCount) || takeCount < 0 || takeCount > BytesLeft(stream) / kTakeBlockBytes) return false;
    std::int64_t frames = 0;
    image.takes.resize(static_cast<std::size_t>(takeCount));
    for (auto& take : image.takes) {
        GP::ChunkBlockRead t(stream);
        std::uint8_t boundary = 0, reversed = 0;
        std::int32_t snippetCount = 0;
        if (!t.ReadUInt8(boundary) || !t.ReadUInt8(reversed) || !t.ReadInt32(snippetCount)) return false;
        // The count is checked against the bytes left before the resize, so a damaged number
        // cannot ask for a huge allocation.
        if (boundary != 0 || snippetCount < 0 || snippetCount > BytesLeft(stream) / kSnippetBlockBytes) return false;
        take.reversed = reversed != 0;
        take.snippets.resize(static_cast<std::size_t>(snippetCount));
        for (auto& s : take.snippets) {
            GP::ChunkBlockRead sb(stream);
            if (!sb.ReadInt32(s.start) || !sb.ReadInt32(s.end) || !sb.ReadInt32(s.period)) return false;
            // A pass lies inside its period; periods and positions are frames of one loop.
            if (s.period <= 0 || s.start < 0 || s.end < s.start || s.end >= s.period) return false;
            // Widened to 64 bits before the sum, since many long snippets can exceed 32 bits
            // together.
            frames += static_cast<std::int64_t>(s.end) - s.start + 1;
            sb.Close();
        }
        t.Close();
    }
    block.Close();
    // Two channels of 4-byte floats: 1000 frames need 8000 bytes.
    if (frames * 8 > BytesLeft(stream)) return false; // both channels' samples must be there
    for (std::vector<float>* channel : {&image.left, &image.right}) {
        // Noted before the block reader consumes the header, because BlockLength counts from the
        // header's first byte. The length must match exactly, since the snippet descriptions alone
        // say how the samples are divided.
        const std::int64_t headerAt = stream.GetStorage()->Tell();
        GP::ChunkBlockRead samples(stream);
        if (BlockLength(stream, headerAt) != GP::kChunkBlockHeaderBytes + frames * 4) return false;
        channel->resize(static_cast<std::size_t>(frames));
        const std::size_t bytes = channel->size() * 4;
        if (stream.Read(channel->data(), bytes) != bytes) return false;
        if (stream.GetByteOrder() == GP::ByteOrder::BigEndian) SwapFloats(*channel);
        samples.Close();
    }
    return true;
}

// Polls until no take or snippet is open, in both loops or just the current one. The answer can be
// out of date by the time the caller has the lock, which is why Load looks again after locking.
void LoopMachine::WaitForClosedTakes(bool bothLoops) {
    // Outside the lock: the audio thread needs it to close a take.
    auto open = [](const Loop& l) { return l.takeOpen_.load() || l.snippetOpen_.load(); };
    while (bothLoops ? open(loopA_) || open(loopB_) : open(CurrentLoop()))
        GP::SleepMilliseconds(15);
}

// Call with lock_ held. The boundary is pushed on top of the takes that remain and the image's
// takes on top of that, so walks that stop at a boundary see just the loaded ones.
void LoopMachine::ApplyLoop(Loop& loop, const LoopImage& image) {
    loop.DropTakesAbove(loop.activeLayer_.load());
    Loop::Take* boundary = loop.takePool_.Take();
    *boundary = Loop::Take{};
    boundary->boundary = true;
    boundary->number = loop.takeCount_ + 1;
    loop.PushTake(boundary);
    // Runs on through all takes and snippets, in the same order in which ReadLoop counted their
    // frames.
    std::size_t sample = 0;
    for (const auto& takeImage : image.takes) {
        Loop::Take* take = loop.takePool_.Take();
        *take = Loop::Take{};
        take->reversed = takeImage.reversed;
        take->number = loop.takeCount_ + 1;
        for (const auto& s : takeImage.snippets) {
            const int frames = s.end - s.start + 1;
            Loop::Snippet* snippet = loop.snippetPool_.Take();
            *snippet = Loop::Snippet{};
            snippet->start = s.start;
            snippet->end = s.end;
            snippet->period = s.period;
            snippet->recorded = frames;
            // Taken before the writes, so it points at the first new sample: a cache of 4000 bytes
            // gives offset 1000. The one offset serves both channels, which grow by equal amounts
            // here.
            snippet->cacheOffset = loop.left_.Size() / 4;
            snippet->take = take;
            loop.left_.Write(image.left.data() + sample, static_cast<std::int64_t>(frames) * 4);
            loop.right_.Write(image.right.data() + sample, static_cast<std::int64_t>(frames) * 4);
            sample += static_cast<std::size_t>(frames);
            // Snippets arrive oldest first, so each new one links back to the former newest and
            // becomes the newest itself.
            snippet->previous = take->newest;
            if (take->newest) take->newest->next = snippet;
            take->newest = snippet;
            ++take->snippetCount;
        }
        loop.PushTake(take);
    }
    loop.left_.Service(); // into the file before the lock goes
    loop.right_.Service();
    // Layer 0 is the top, so the last take pushed is the one in effect.
    loop.targetLayer_.store(0);
    loop.activeLayer_.store(0);
    loop.forgetWindow_.store(true);
}

// Decodes both loops completely before touching the machine. A failure up to that point leaves the
// current loops and rates as they are.
bool LoopMachine::Load(GP::Stream& stream) {
    if (!started_ || stream.GetStorage() == nullptr || !stream.IsGood()) return false;
    LoopImage b, a;
    std::int32_t position = 0;
    float rate = internalRate_;
    // Kept because the header reader may change the stream's byte order, and the older format has
    // to start from the caller's order.
    const GP::ByteOrder order = stream.GetByteOrder();
    const std::int64_t start = stream.GetStorage()->Tell();
    try {
        StreamHeaderReader header(stream, kFileType, kFileVersion);
        GP::ChunkBlockRead block(stream);
        if (!block.ReadInt32(position)) return false;
        if (!ReadLoop(stream, b) || !ReadLoop(stream, a)) return false;
        if (!block.ReadFloat32(rate) || !std::isfinite(rate) || rate < kMinimumFileRate || rate > kMaximumFileRate)
            return false;
        block.Close();
    } catch (const StreamHeader::StreamHeaderException&) {
        // No header at the start: a file of the older form, without one.
        stream.SetByteOrder(order);
        // A header exception can also come from a loop inside the file. The older format is tried
        // only if the position is still where loading began; otherwise the file counts as damaged.
        const bool atStart = stream.GetStorage()->Tell() == start;
        const bool ok = atStart && LoadOldFormat(stream);
        stream.SetByteOrder(order);
        return ok;
    } catch (const GP::ChunkBlockError&) {
        stream.SetByteOrder(order);
        return false;
    }
    stream.SetByteOrder(order);
    fileOperation_.store(true);
    // Waits without the lock, locks, and looks again. When a take has begun in between, continue
    // releases the lock before the next wait, so the audio thread can close that take.
    for (;;) {
        WaitForClosedTakes(true);
        GP::MutexLock hold(lock_);
        if (loopA_.takeOpen_.load() || loopB_.takeOpen_.load()) continue; // a take began meanwhile
        ApplyLoop(loopB_, b);
        ApplyLoop(loopA_, a);
        // The machine adopts the file's internal rate and keeps the host's, so the loaded snippets
        // play at the rate they were stored for.
        SetRates(hostRate_, rate, 128);
        position_.store(0);
        break;
    }
    fileOperation_.store(false);
    return true;
}

// ---- exports

bool LoopMachine::ExportLayer(const GP::FilePath& path, Loop& loop, int layer, bool subtractNext) {
    // The type is set on a copy of the path, so WAV is chosen whatever extension the caller gave.
    GP::FilePath typed(path);
    typed.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Wav));
    auto encoder = OpenAudioFileForWriting(typed);
    if (!encoder) return false;
    // Length and samples are both taken at the internal rate, so the export involves no rate
    // conversion of its own.
    const int length = loop.LengthAt(layer);
    AudioStreamFormat format;
    format.valid = true;
    format.sampleRate = static_cast<std::int32_t>(internalRate_);
    format.channels = 2;
    format.bits = 24;
    format.bitRate = 705600;
    format.framesPerBlock = 6;
    format.seekable = true;
    format.length = length;
    encoder->SetFormat(format);
    if (!encoder->WriteHeader()) {
        (void)encoder->DetachStorage();
        return false;
    }
    DSP::AudioBlock block(2, kExportBlockFrames), next(2, kExportBlockFrames);
    // Read once, so a change of direction during the export cannot split the file.
    const bool reverse = reverse_.load();
    bool ok = true;
    for (int done = 0; done < length && ok;) {
        const int n = std::min(kExportBlockFrames, length - done);
        // In reverse the start counts down from the last frame: with length 1000 and 256 frames
        // done, rendering starts at 743.
        const int at = reverse ? length - 1 - done : done;
        block.SetLength(n);
        loop.Render(at, block, 0, n, layer, reverse, false);
        // Rendering the next layer and subtracting it leaves just what this layer adds to those
        // below.
        if (subtractNext) {
            next.SetLength(n);
            loop.Render(at, next, 0, n, layer + 1, reverse, false);
            block.Add(next, -1.0f);
        }
        ok = encoder->Write(block) == n;
        done += n;
    }
    // DetachStorage stands first so that it runs even after a failed write; the other order would
    // skip it.
    return encoder->DetachStorage() && ok;
}

// The lock is held until the file is written, so the loop cannot change between blocks.
bool LoopMachine::ExportMix(const GP::FilePath& path) {
    if (!started_) return false;
    GP::MutexLock hold(lock_);
    Loop& loop = CurrentLoop();
    return ExportLayer(path, loop, loop.activeLayer_.load(), false);
}

bool LoopMachine::ExportLayers(const GP::FilePath& folder) {
    if (!started_) return false;
    GP::MutexLock hold(lock_);
    Loop& loop = CurrentLoop();
    const int active = loop.activeLayer_.load();
    const int count = loop.CountTakesFrom(active);
    bool ok = true;
    for (int k = 0; k < count; ++k) {
        // Files are numbered from the oldest take up: with three takes, the active layer is
        // written as 3 and the last one as 1.
        const std::u16string name =
            std::u16string(kLayerPrefix) + GP::Utf8ToWString(std::to_string(count - k)) + u".wav";
        // The export is the left operand, so one failed layer does not stop the others from being
        // written.
        ok = ExportLayer(GP::FilePath(folder.GetFullPath() + u"/" + name), loop, active + k, true) && ok;
    }
    return ok;
}

} // namespace MV::MEDIA

namespace MV::MEDIA {

// Records frames from next into the current loop by feeding Process as live input. The caller
// holds lock_ and has already put the loop into the state the new take should start from. next
// fills the block with n frames, or returns false to stop early.
template <class Next>
bool LoopMachine::RecordFresh(float rate, int blockFrames, std::int64_t frames, Next&& next) {
    const float savedVolume = laneTarget_[kRecordVolume].load(), savedPan = laneTarget_[kRecordPan].load();
    // Sets target and current value together and clears the step, so the new volume and pan apply
    // from the first sample instead of being ramped to.
    auto setLanes = [&](float volume, float pan) {
        laneTarget_[kRecordVolume].store(volume);
        laneTarget_[kRecordPan].store(pan);
        laneTarget0_[kRecordVolume] = laneCurrent_[kRecordVolume] = volume;
        laneTarget0_[kRecordPan] = laneCurrent_[kRecordPan] = pan;
        laneStep_[kRecordVolume] = laneStep_[kRecordPan] = 0.0f;
    };
    setLanes(1.0f, 0.5f);
    const float hostRate = hostRate_;
    // Declares the source's rate as the host rate, which makes Process convert the input to the
    // internal rate as it would for live sound.
    SetRates(rate, internalRate_, 128);
    DSP::AudioBlock stereo(2, blockFrames), out(2, blockFrames + 64);
    bool ok = true;
    for (std::int64_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<std::int64_t>(blockFrames, frames - done));
        stereo.SetLength(n);
        if (!next(stereo, n)) {
            // Leaves the loop rather than the method, because the take must still be closed and
            // the host rate, volume and pan put back.
            ok = false;
            break;
        }
        out.SetLength(blockFrames + 64);
        Process(stereo, out, false, true, false); // re-entrant lock: this thread holds it
        done += n;
    }
    stereo.SetLength(0);
    out.SetLength(0);
    Process(stereo, out, false, false, false); // the take closes like a recording that stops
    SetRates(hostRate, internalRate_, 128);
    setLanes(savedVolume, savedPan);
    return ok;
}

// Decodes the older form into memory and changes nothing in the machine. The stream may be left in
// the other byte order, which Load puts back.
bool LoopMachine::ReadOldFormat(GP::Stream& stream, OldLoopImage (&loops)[2], std::int32_t& selected) {
    // The leading 1 as it appears when read in the wrong order: the bytes 01 00 00 00 give 1
    // little-endian and 0x01000000 big-endian.
    constexpr std::int32_t kOtherOrder = 0x01000000;
    constexpr int kOldBlockFrames = 1024;
    const std::int32_t first = stream.ReadInt32();
    if (first == kOtherOrder)
        stream.SetByteOrder(stream.GetByteOrder() == GP::ByteOrder::LittleEndian ? GP::ByteOrder::BigEndian
                                                                                 : GP::ByteOrder::LittleEndian);
    else if (first != 1)
        return false;
    (void)stream.ReadInt32();
    selected = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    for (OldLoopImage& loop : loops) {
        const std::int32_t frames = stream.ReadInt32();
        loop.rate = stream.ReadFloat32();
        // A rough early test, as a frame takes at least one 4-byte sample. The product is formed
        // in 64 bits so that a large count cannot wrap.
        if (!stream.IsGood() || frames < 0 || static_cast<std::int64_t>(frames) * 4 > BytesLeft(stream)) return false;
        // The rate of an empty loop is not checked, because LoadOldFormat skips such a loop before
        // using it.
        if (frames > 0 && !(std::isfinite(loop.rate) && loop.rate >= kMinimumFileRate && loop.rate <= kMaximumFileRate))
            return false;
        DSP::AudioBlock block;
        for (std::int32_t done = 0; done < frames;) {
            if (!block.Read(stream) || block.ChannelCount() < 1) return false;
            const int n = block.Length();
            // Blocks must be full except for the last: 2500 frames have to come as 1024, 1024 and
            // 452. This also rules out an empty block, which would keep the loop from advancing.
            if (n != std::min(kOldBlockFrames, frames - done)) return false;
            // A block with one channel supplies both sides.
            const float* right = block.Channel(block.ChannelCount() > 1 ? 1 : 0);
            loop.left.insert(loop.left.end(), block.Channel(0), block.Channel(0) + n);
            loop.right.insert(loop.right.end(), right, right + n);
            done += n;
        }
        (void)stream.ReadInt32();
        if (!stream.IsGood()) return false;
    }
    return true;
}

// Starts an empty loop on top of the existing takes. Unlike ApplyLoop it drops what lies above the
// target layer, not the active one. Call with lock_ held.
void LoopMachine::PutBoundary(Loop& loop) {
    loop.DropTakesAbove(loop.targetLayer_.load());
    Loop::Take* boundary = loop.takePool_.Take();
    *boundary = Loop::Take{};
    boundary->boundary = true;
    boundary->number = loop.takeCount_ + 1;
    loop.PushTake(boundary);
    loop.targetLayer_.store(0);
    loop.activeLayer_.store(0);
    loop.forgetWindow_.store(true);
}

bool LoopMachine::ImportAudioFile(const GP::FilePath& path) {
    if (!started_) return false;
    auto decoder = OpenAudioFileForReading(path);
    if (!decoder || !decoder->ReadHeader()) return false;
    const AudioStreamFormat format = decoder->format;
    const auto fileRate = static_cast<float>(format.sampleRate);
    if (format.channels < 1 || !(fileRate >= kMinimumFileRate && fileRate <= kMaximumFileRate) || format.length <= 0)
        return false;
    // Blocks that the work blocks hold once converted to the internal rate.
    const int blockFrames = std::clamp(static_cast<int>(kWorkFrames * fileRate / internalRate_) - 8, 1, 8192);
    // Conversion to the internal rate stretches or shrinks a block: a file at half that rate
    // doubles its frames, so it is read in blocks of half kWorkFrames, less 8. The lower clamp of
    // 1 keeps the loops moving at extreme ratios.
    DSP::AudioBlock block(std::max(format.channels, 2), blockFrames);
    // The first pass proves the file readable to its end before the loop changes.
    std::int64_t frames = 0;
    while (frames < format.length) {
        block.SetLength(static_cast<int>(std::min<std::int64_t>(blockFrames, format.length - frames)));
        const int n = decoder->Read(block);
        // A file that ends before its stated length is refused here, while the old loop is still
        // intact.
        if (n <= 0) return false;
        frames += n;
    }
    // The same decoder delivers the samples again for the recording pass, so it has to be able to
    // return to the start.
    if (!decoder->Seek(0)) return false;

    fileOperation_.store(true);
    Clear();
    GP::MutexLock hold(lock_);
    const bool ok = RecordFresh(fileRate, blockFrames, frames, [&](DSP::AudioBlock& stereo, int n) {
        block.SetLength(n);
        if (decoder->Read(block) <= 0) return false; // the take keeps what was read, as a recording that stopped
        stereo.CopyRange(block, 0, 0, n);
        // A mono file is copied to the right side, since RecordFresh always passes on two
        // channels.
        if (format.channels == 1) std::memcpy(stereo.Channel(1), stereo.Channel(0), sizeof(float) * n);
        return true;
    });
    position_.store(0);
    fileOperation_.store(false);
    return ok;
}

bool LoopMachine::LoadOldFormat(GP::Stream& stream) {
    OldLoopImage loops[2];
    std::int32_t selected = 0;
    // Everything is read before the wait and the lock, so file access does not hold up the audio
    // thread and a bad file changes nothing.
    if (!ReadOldFormat(stream, loops, selected)) return false;
    fileOperation_.store(true);
    WaitForClosedTakes(true);
    GP::MutexLock hold(lock_);
    const bool wasSelected = selector_.load();
    // Turned off while the samples are fed in, so they are recorded forwards, and restored at the
    // end.
    const bool reverse = reverse_.exchange(false);
    previousPlay_ = false;
    pendingSwitch_.store(0);
    // The first stored loop is Loop B's.
    for (int i = 0; i < 2; ++i) {
        // CurrentLoop follows the selector, and both PutBoundary here and Process within
        // RecordFresh work on the selected loop.
        selector_.store(i == 0);
        PutBoundary(CurrentLoop());
        const OldLoopImage& image = loops[i];
        const std::int64_t frames = static_cast<std::int64_t>(image.left.size());
        // An empty stored loop still gets its boundary, so it replaces the old content with
        // nothing.
        if (frames == 0) continue;
        const int blockFrames = std::clamp(static_cast<int>(kWorkFrames * image.rate / internalRate_) - 8, 1, 1024);
        std::int64_t at = 0;
        (void)RecordFresh(image.rate, blockFrames, frames, [&](DSP::AudioBlock& stereo, int n) {
            std::memcpy(stereo.Channel(0), image.left.data() + at, sizeof(float) * n);
            std::memcpy(stereo.Channel(1), image.right.data() + at, sizeof(float) * n);
            // Carries the read position from one call to the next. The callback has all samples in
            // memory and returns true each time, so RecordFresh cannot fail here.
            at += n;
            return true;
        });
    }
    // 0 selects loop B and 1 loop A; any other stored value keeps the selection from before the
    // load.
    selector_.store(selected == 0 ? true : (selected == 1 ? false : wasSelected));
    reverse_.store(reverse);
    position_.store(0);
    fileOperation_.store(false);
    return true;
}

} // namespace MV::MEDIA
