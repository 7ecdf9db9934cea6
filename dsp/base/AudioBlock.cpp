/*
 * Works on an array of channel pointers that lead either to buffers the block owns or to borrowed
 * memory, so the sample loops treat both alike and pass over null channels. Edits of a range go
 * through Clip, which limits them to the capacity, not to the current length. Changing samples or
 * length drops the cached peaks, and Peak rebuilds them per channel on demand. Allocate, Bind and
 * BorrowRange each replace the whole layout, so channel pointers taken earlier must be fetched
 * again.
 */
#include "dsp/base/AudioBlock.h"

#include "gp/storage/Stream.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

bool PositionStamps::Add(std::int32_t position, std::int32_t offset) {
    if (count >= kCapacity) return false;
    stamps[count++] = {position, offset};
    return true;
}

// An unknown or null channel peaks at 0. Although const, this writes the shared cache, so two
// threads must not call it on one block at the same time.
float ConstAudioBlock::Peak(int channel) const {
    if (channel < 0 || channel >= channelCount || channels[static_cast<std::size_t>(channel)] == nullptr) return 0.0f;
    const auto c = static_cast<std::size_t>(channel);
    if (peakCache.size() < static_cast<std::size_t>(channelCount))
        peakCache.resize(static_cast<std::size_t>(channelCount));
    if (!peakValid.test(c)) {
        float peak = 0.0f;
        const float* p = channels[c];
        // A NaN sample compares false inside std::max and leaves the running peak as it was.
        for (int n = 0; n < length; ++n)
            peak = std::max(peak, std::fabs(p[n]));
        peakCache[c] = peak;
        peakValid.set(c);
    }
    return peakCache[c];
}

// The new buffers start at zero because make_unique value-initialises the array. Even a count of 0
// leaves the block marked not empty, unlike Bind.
void AudioBlock::Allocate(int count, int frames) {
    count = std::clamp(count, 0, kMaxChannels);
    frames = std::max(frames, 0);
    owned.clear();
    channels.assign(static_cast<std::size_t>(count), nullptr);
    for (int c = 0; c < count; ++c) {
        owned.push_back(std::make_unique<float[]>(static_cast<std::size_t>(frames)));
        channels[static_cast<std::size_t>(c)] = owned.back().get();
    }
    peakCache.assign(static_cast<std::size_t>(count), 0.0f);
    channelCount = count;
    capacity = frames;
    length = frames;
    empty = false;
    inactive.reset();
    silent.reset();
    stamps.Clear();
    InvalidatePeaks();
}

void AudioBlock::Resize(int frames) {
    frames = std::max(frames, 0);
    // Only owned buffers can grow. A block bound to 256 frames and resized to 512 skips this
    // branch, and SetLength then holds it at 256.
    if (frames > capacity && !owned.empty()) {
        for (int c = 0; c < channelCount; ++c) {
            auto grown = std::make_unique<float[]>(static_cast<std::size_t>(frames));
            // Only the frames within the current length survive; the rest of the new buffer is
            // zero. The channel pointer must be renewed below, since the assignment frees the old
            // buffer.
            std::copy_n(owned[static_cast<std::size_t>(c)].get(), length, grown.get());
            owned[static_cast<std::size_t>(c)] = std::move(grown);
            channels[static_cast<std::size_t>(c)] = owned[static_cast<std::size_t>(c)].get();
        }
        capacity = frames;
    }
    SetLength(frames);
}

// The pointer array itself is copied and may go away after the call, but the sample buffers stay
// the caller's and must outlive their use here.
void AudioBlock::Bind(float* const* pointers, int count, int frames) {
    count = std::clamp(count, 0, kMaxChannels);
    owned.clear();
    channels.assign(pointers, pointers + count);
    if (peakCache.size() < static_cast<std::size_t>(count)) peakCache.resize(static_cast<std::size_t>(count));
    channelCount = count;
    capacity = std::max(frames, 0);
    length = capacity;
    empty = count == 0;
    inactive.reset();
    for (int c = 0; c < count; ++c)
        inactive.set(static_cast<std::size_t>(c), pointers[c] == nullptr);
    silent.reset();
    stamps.Clear();
    InvalidatePeaks();
}

// The view holds bare pointers into the other block, which must keep its buffers meanwhile: an
// Allocate or a growing Resize there leaves this view dangling. Flags are taken over as they are
// at this moment; stamps are not, as their offsets count from the other block's start.
void AudioBlock::BorrowRange(AudioBlock& other, int offset, int count) {
    offset = std::clamp(offset, 0, other.length);
    count = std::clamp(count, 0, other.length - offset);
    owned.clear();
    channels.resize(static_cast<std::size_t>(other.channelCount));
    for (int c = 0; c < other.channelCount; ++c) {
        float* p = other.channels[static_cast<std::size_t>(c)];
        channels[static_cast<std::size_t>(c)] = p != nullptr ? p + offset : nullptr;
    }
    if (peakCache.size() < static_cast<std::size_t>(other.channelCount))
        peakCache.resize(static_cast<std::size_t>(other.channelCount));
    channelCount = other.channelCount;
    capacity = count;
    length = count;
    empty = other.empty;
    inactive = other.inactive;
    silent = other.silent;
    stamps.Clear();
    InvalidatePeaks();
}

void AudioBlock::SetLength(int frames) {
    length = std::clamp(frames, 0, capacity);
    InvalidatePeaks();
}

// Returns the limited offset and shortens count in place. With a capacity of 512, offset 500 and
// count 64 become 500 and 12; a negative offset moves to 0 without shortening count by the part
// cut off.
int AudioBlock::Clip(int offset, int& count) const {
    offset = std::clamp(offset, 0, capacity);
    count = std::clamp(count, 0, capacity - offset);
    return offset;
}

void AudioBlock::ClearRange(int offset, int count) {
    offset = Clip(offset, count);
    for (int c = 0; c < channelCount; ++c) {
        if (float* p = Channel(c)) std::fill_n(p + offset, count, 0.0f);
    }
    InvalidatePeaks();
}

void AudioBlock::ApplyGain(int channel, int count, float gain) {
    if (gain == 1.0f || channel < 0 || channel >= channelCount) return;
    // Called only for its effect on count; the offset is 0 anyway.
    Clip(0, count);
    if (float* p = Channel(channel)) {
        for (int n = 0; n < count; ++n)
            p[n] *= gain;
    }
    InvalidatePeaks();
}

void AudioBlock::ApplyGainRampToChannel(int channel, float startGain, float endGain, int offset, int count) {
    if (channel < 0 || channel >= channelCount) return;
    offset = Clip(offset, count);
    float* p = Channel(channel);
    if (p == nullptr || count == 0) return;
    // The end gain itself is not reached: 0 to 1 over 4 frames multiplies by 0, 0.25, 0.5 and
    // 0.75. A following ramp that starts at 1 therefore continues without repeating a value. The
    // count of 0 has to be ruled out before this division.
    const float step = (endGain - startGain) / static_cast<float>(count);
    for (int n = 0; n < count; ++n)
        p[offset + n] *= startGain + step * static_cast<float>(n);
    InvalidatePeaks();
}

void AudioBlock::ApplyGainRamp(float startGain, float endGain, int offset, int count) {
    for (int c = 0; c < channelCount; ++c)
        ApplyGainRampToChannel(c, startGain, endGain, offset, count);
}

// The length becomes the source's, cut to this capacity, while stamps stay untouched. The early
// return for an empty source keeps the old length and samples.
void AudioBlock::CopyFrom(const ConstAudioBlock& source) {
    if (source.IsEmpty() || source.ChannelCount() == 0) {
        empty = true;
        return;
    }
    empty = false;
    const int count = std::min(channelCount, source.ChannelCount());
    const int frames = std::min(capacity, source.Length());
    for (int c = 0; c < count; ++c) {
        // The mask is copied before the skip, so a channel that is inactive in the source becomes
        // inactive here while its old samples remain in the buffer.
        inactive.set(static_cast<std::size_t>(c), source.IsInactive(c));
        if (source.IsInactive(c) || source.Channel(c) == nullptr || Channel(c) == nullptr) continue;
        std::copy_n(source.Channel(c), frames, Channel(c));
        silent.reset(static_cast<std::size_t>(c));
    }
    length = frames;
    InvalidatePeaks();
}

void AudioBlock::CopyRange(const ConstAudioBlock& source, int sourceOffset, int offset, int count) {
    sourceOffset = std::clamp(sourceOffset, 0, source.Length());
    // The count is cut first by what the source still has, then by Clip to the room here, which
    // also turns a negative count into 0. The length is not changed, even when the copy ends
    // beyond it.
    count = std::min(count, source.Length() - sourceOffset);
    offset = Clip(offset, count);
    const int channelsToCopy = std::min(channelCount, source.ChannelCount());
    for (int c = 0; c < channelsToCopy; ++c) {
        if (source.Channel(c) != nullptr && Channel(c) != nullptr)
            std::copy_n(source.Channel(c) + sourceOffset, count, Channel(c) + offset);
    }
    const PositionStamps& from = source.Stamps();
    // Stamps are appended to those already here, and once the list is full further ones are
    // dropped. Copying from source frame 100 to frame 20 moves a stamp at offset 130 to 50.
    for (int i = 0; i < from.Count(); ++i) {
        if (from[i].offset >= sourceOffset && from[i].offset < sourceOffset + count)
            (void)stamps.Add(from[i].position, from[i].offset - sourceOffset + offset);
    }
    InvalidatePeaks();
}

void AudioBlock::ReverseRange(int offset, int count) {
    offset = Clip(offset, count);
    for (int c = 0; c < channelCount; ++c) {
        if (float* p = Channel(c)) std::reverse(p + offset, p + offset + count);
    }
    InvalidatePeaks();
}

void AudioBlock::Add(const ConstAudioBlock& source, float gain) {
    const int count = std::min(channelCount, source.ChannelCount());
    const int frames = std::min(length, source.Length());
    for (int c = 0; c < count; ++c) {
        const float* s = source.Channel(c);
        float* d = Channel(c);
        if (s == nullptr || d == nullptr || source.IsInactive(c)) continue;
        for (int n = 0; n < frames; ++n)
            d[n] += gain * s[n];
        // The channel may now carry signal, so its silent flag has to go.
        silent.reset(static_cast<std::size_t>(c));
    }
    InvalidatePeaks();
}

void AudioBlock::TransferMarkers(PositionStamps& destination, const PositionStamps& source, std::int32_t first,
                                 std::int32_t last, float factor) {
    // Source and destination must be different lists, since clearing a shared one would leave
    // nothing to transfer.
    destination.Clear();
    for (int i = 0; i < source.Count(); ++i) {
        const PositionStamp& s = source[i];
        if (s.position >= first && s.position <= last)
            (void)destination.Add(s.position,
                                  static_cast<std::int32_t>(std::lround(static_cast<double>(s.offset) * factor)));
    }
    destination.base = factor * source.base;
}

// Null channels are written as zeros to keep the layout regular, so they come back from Read as
// ordinary zeroed buffers. Flags and stamps are not stored.
bool AudioBlock::Write(GP::Stream& stream) const {
    stream.WriteInt32(1);
    stream.WriteInt32(channelCount);
    stream.WriteInt32(length);
    for (int c = 0; c < channelCount; ++c) {
        const float* p = channels[static_cast<std::size_t>(c)];
        for (int n = 0; n < length; ++n)
            stream.WriteFloat32(p != nullptr ? p[n] : 0.0f);
    }
    return stream.IsGood();
}

bool AudioBlock::Read(GP::Stream& stream) {
    constexpr int kPiece = 65536;
    if (stream.ReadInt32() != 1 || !stream.IsGood()) return false;
    const std::int32_t count = stream.ReadInt32();
    const std::int32_t frames = stream.ReadInt32();
    if (!stream.IsGood() || count < 0 || count > kMaxChannels || frames < 0) return false;
    // Grow as the samples arrive, so a damaged count costs no more than the bytes that are there.
    std::vector<std::vector<float>> samples(static_cast<std::size_t>(count));
    for (auto& channel : samples) {
        for (std::int32_t done = 0; done < frames;) {
            // The stream is checked once per piece: 100000 frames are read as 65536 and then
            // 34464, so a stream that ends early is noticed within one piece.
            const int piece = std::min(kPiece, frames - done);
            for (int n = 0; n < piece; ++n)
                channel.push_back(stream.ReadFloat32());
            if (!stream.IsGood()) return false;
            done += piece;
        }
    }
    // The block is touched only from here on, when every sample has arrived; that is what keeps it
    // unchanged after a failed read.
    Allocate(count, frames);
    for (int c = 0; c < count; ++c)
        std::copy(samples[static_cast<std::size_t>(c)].begin(), samples[static_cast<std::size_t>(c)].end(), Channel(c));
    return true;
}

} // namespace MV::DSP
