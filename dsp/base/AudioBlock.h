#pragma once
// A multi-channel block of 32-bit float audio: channel buffers of one capacity, a length in frames, the channels that
// carry nothing, and up to 16 position stamps that tie frames of the block to frames of a source (a file, a loop).
// A block either owns its buffers (Allocate) or borrows them (Bind, BorrowRange); borrowing never allocates.

#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace MV::GP {
class Stream;
}

namespace MV::DSP {

struct PositionStamp {
    std::int32_t position; // source frame
    std::int32_t offset;   // frame in the block
};

class PositionStamps {
public:
    static constexpr int kCapacity = 16;
    static constexpr std::int32_t kEnd = std::numeric_limits<std::int32_t>::max();

    void Clear() { count = 0; }
    // Returns false when the list is full.
    bool Add(std::int32_t position, std::int32_t offset);
    int Count() const { return count; }
    const PositionStamp& operator[](int i) const { return stamps[i]; }
    float base = 0.0f;

private:
    PositionStamp stamps[kCapacity] = {};
    int count = 0;
};

class ConstAudioBlock {
public:
    static constexpr int kMaxChannels = 512;

    int ChannelCount() const { return channelCount; }
    int Capacity() const { return capacity; }
    int Length() const { return length; }
    bool IsEmpty() const { return empty; }
    bool IsInactive(int channel) const { return inactive.test(static_cast<std::size_t>(channel)); }
    bool IsSilent(int channel) const { return silent.test(static_cast<std::size_t>(channel)); }
    const float* Channel(int channel) const { return channels[static_cast<std::size_t>(channel)]; }
    const PositionStamps& Stamps() const { return stamps; }

    // The largest magnitude in [0, length) of one channel, cached until the block is written through this object.
    float Peak(int channel) const;

protected:
    int channelCount = 0;
    int capacity = 0;
    int length = 0;
    bool empty = true;
    std::bitset<kMaxChannels> inactive;
    std::bitset<kMaxChannels> silent;
    std::vector<float*> channels;
    PositionStamps stamps;
    mutable std::vector<float> peakCache;
    mutable std::bitset<kMaxChannels> peakValid;

    void InvalidatePeaks() const { peakValid.reset(); }
};

class AudioBlock : public ConstAudioBlock {
public:
    AudioBlock() = default;
    AudioBlock(int channelCount, int frames) { Allocate(channelCount, frames); }
    AudioBlock(const AudioBlock&) = delete;
    AudioBlock& operator=(const AudioBlock&) = delete;

    // Gives the block its own zeroed buffers; earlier content is discarded. Counts are limited to kMaxChannels and
    // to non-negative frames.
    void Allocate(int channelCount, int frames);
    // Grows the owned buffers when `frames` exceeds the capacity (allocates, keeps the content); sets the length.
    void Resize(int frames);
    // Uses the caller's buffers (host outputs); a null pointer marks the channel inactive.
    void Bind(float* const* pointers, int channelCount, int frames);
    // A view of frames [offset, offset + count) of another block.
    void BorrowRange(AudioBlock& other, int offset, int count);

    float* Channel(int channel) { return channels[static_cast<std::size_t>(channel)]; }
    using ConstAudioBlock::Channel;
    void SetLength(int frames);
    void SetEmpty(bool isEmpty) { empty = isEmpty; }
    void SetInactive(int channel, bool isInactive) { inactive.set(static_cast<std::size_t>(channel), isInactive); }
    void SetSilent(int channel, bool isSilent) { silent.set(static_cast<std::size_t>(channel), isSilent); }
    PositionStamps& Stamps() { return stamps; }

    void ClearRange(int offset, int count);
    void ApplyGain(int channel, int count, float gain);
    void ApplyGainRamp(float startGain, float endGain, int offset, int count);
    void ApplyGainRampToChannel(int channel, float startGain, float endGain, int offset, int count);
    // Same channel layout: copies the inactive mask and every active channel, and clears their silent flags. An
    // empty or channel-less source only marks this block empty.
    void CopyFrom(const ConstAudioBlock& source);
    // Copies `count` frames of every common channel from source[sourceOffset] to this[offset], with the stamps that
    // fall in that range.
    void CopyRange(const ConstAudioBlock& source, int sourceOffset, int offset, int count);
    void ReverseRange(int offset, int count);
    // this += gain * source over the common channels and the shorter length.
    void Add(const ConstAudioBlock& source, float gain);

    // The stream form: Int32 1, Int32 channels, Int32 frames, then the samples channel by channel as Float32. A read
    // that fails (another version, impossible counts, too few bytes) returns false and leaves the block as it was;
    // it never allocates more than the bytes that arrive.
    [[nodiscard]] bool Read(GP::Stream& stream);
    [[nodiscard]] bool Write(GP::Stream& stream) const;

    // Stamps of `source` whose position lies in [first, last], offsets scaled by `factor` and rounded.
    static void TransferMarkers(PositionStamps& destination, const PositionStamps& source, std::int32_t first,
                                std::int32_t last, float factor);

private:
    std::vector<std::unique_ptr<float[]>> owned;
    int Clip(int offset, int& count) const;
};

} // namespace MV::DSP
