#pragma once
// The layers that play a file in a loop. Looper holds the loop region and reads a block as segments of the file,
// jumping from the loop's end to its start; SimpleLooper holds the read position and the place a seek asked for. Both
// run on the read-ahead worker; the loop region and the seek are written from other threads.
//
// A block that reaches the end of the file (no loop) keeps the frames read before the end and is silent after it;
// it carries the stamp (file length, offset of the end), which is how the deck learns that the file is over.

#include "dsp/base/AudioBlock.h"
#include "media/stream/AudioStream.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace MV::MEDIA {

template <class L>
class Looper : public L {
public:
    // A loop of this length or shorter is not looped: playback runs on to the end of the file.
    static constexpr std::int64_t kMinimumLoopLength = 256;

    void SetLoop(bool on) noexcept { loop_.store(on, std::memory_order_relaxed); }
    [[nodiscard]] bool GetLoop() const noexcept { return loop_.load(std::memory_order_relaxed); }
    void SetLoopStart(std::int64_t frame) noexcept { loopStart_.store(frame, std::memory_order_relaxed); }
    void SetLoopEnd(std::int64_t frame) noexcept { loopEnd_.store(frame, std::memory_order_relaxed); }
    [[nodiscard]] std::int64_t GetLoopStart() const noexcept { return loopStart_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::int64_t GetLoopEnd() const noexcept { return loopEnd_.load(std::memory_order_relaxed); }
    // The file's length in its own frames; 0 while no file is open. Any thread.
    [[nodiscard]] std::int64_t GetSourceLength() const { return this->GetStreamLength(); }

protected:
    // Fills the block from `position` on, looping or stopping at the end; moves the position. Returns the frames
    // that came from the file.
    int ReadLooped(DSP::AudioBlock& block, std::int64_t& position) {
        const int frames = block.Length();
        block.Stamps().Clear();
        const std::int64_t length = GetSourceLength();
        int done = 0;
        bool ended = false;
        DSP::AudioBlock view;
        for (int guard = 0; done < frames && guard < 2 * frames + 2; ++guard) {
            const std::int64_t start = std::clamp<std::int64_t>(GetLoopStart(), 0, length);
            const std::int64_t end = std::clamp<std::int64_t>(GetLoopEnd(), 0, length);
            const bool looping = GetLoop() && end - start > kMinimumLoopLength;
            std::int64_t stop = length;
            if (looping) {
                if (position >= end) position = start;
                stop = end;
            }
            if (position >= stop || position < 0) {
                ended = true;
                break;
            }
            const int wanted = static_cast<int>(std::min<std::int64_t>(frames - done, stop - position));
            if (!Place(position)) {
                ended = true;
                break;
            }
            view.BorrowRange(block, done, wanted);
            const int got = L::Read(view);
            if (got <= 0) {
                ended = true; // the file holds less than its header says
                break;
            }
            (void)block.Stamps().Add(static_cast<std::int32_t>(position), done);
            done += got;
            position += got;
        }
        if (done < frames) block.ClearRange(done, frames - done);
        if (ended) (void)block.Stamps().Add(static_cast<std::int32_t>(length), done);
        for (int c = 0; c < block.ChannelCount(); ++c)
            block.SetSilent(c, false);
        return done;
    }

private:
    bool Place(std::int64_t position) {
        auto* stream = this->GetStream();
        if (!stream) return false;
        if (this->readPosition_ != position) {
            if (!stream->Seek(position)) return false;
            this->readPosition_ = position;
        }
        return true;
    }

    std::atomic<bool> loop_{false};
    std::atomic<std::int64_t> loopStart_{0};
    std::atomic<std::int64_t> loopEnd_{0};
};

template <class L>
class SimpleLooper : public L {
public:
    [[nodiscard]] bool Open(int tracks) {
        position_ = 0;
        seekTarget_.store(0);
        this->readPosition_ = 0;
        return L::Open(tracks);
    }
    // Any thread: where the read position goes at the next jump. The target stays until another seek replaces it,
    // so a jump taken by a fill that is then thrown away is simply taken again.
    void SetSeekTarget(std::int64_t frame) noexcept {
        seekTarget_.store(std::max<std::int64_t>(frame, 0), std::memory_order_release);
    }
    // The reading thread: the read position becomes the seek target.
    void JumpToSeekTarget() noexcept { position_ = seekTarget_.load(std::memory_order_acquire); }

    int Read(DSP::AudioBlock& block) { return this->ReadLooped(block, position_); }
    [[nodiscard]] std::int64_t GetLooperPosition() const { return position_; }

private:
    std::int64_t position_ = 0; // the reading thread's
    std::atomic<std::int64_t> seekTarget_{0};
};

} // namespace MV::MEDIA
