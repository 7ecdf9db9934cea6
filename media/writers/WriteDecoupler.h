#pragma once
// The layer that lets the audio thread record without touching a file: it copies each recorded block into a block
// of a pool made when the path opens and queues it, and the path's worker thread writes the queue into the layers
// below, in the order it was recorded, each piece at the frame where it was recorded.
//
// Nothing recorded is given up on the way: Close hands the last, partly filled block down and lets the worker
// finish before the stream is completed. What cannot be written (a storage that fails, a pool that runs dry
// because the worker cannot keep up) is counted, and Close reports it.

#include "dsp/base/AudioBlock.h"
#include "gp/containers/PreAllocatedAtomicQueue.h"
#include "gp/containers/PreAllocatedAtomicStack.h"
#include "gp/threads/Mutex.h"
#include "gp/threads/Timing.h"
#include "media/writers/Asyncer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace MV::MEDIA {

// One recorded piece on its way to the file: the frame (engine rate) at which it starts and its pool block.
struct WriteRequest {
    std::int64_t position = 0;
    DSP::AudioBlock* block = nullptr;
};

template <class L>
class WriteDecoupler : public L {
public:
    static constexpr int kChannels = 2;
    // 64 blocks of 4096 frames: 6 s of audio at 44.1 kHz (3 s at 88.2 kHz) that the worker may lag behind without
    // loss, 2 MiB per track, made when the path opens.
    static constexpr int kBlockFrames = 4096;
    static constexpr int kBlocksPerTrack = 64;
    static constexpr int kMaxTracks = 4;

    WriteDecoupler() = default;
    ~WriteDecoupler() override { worker_.Stop(); }

    // Below the outer layer's pause-and-lock. Makes the pools and starts the worker; the path takes blocks only
    // when the layers below opened.
    [[nodiscard]] bool Open(int tracks) {
        if (worker_.IsRunning() || trackCount_ > 0) (void)CloseLayer();
        const bool opened = L::Open(tracks);
        tracks = std::clamp(tracks, 1, kMaxTracks);
        const int blocks = kBlocksPerTrack * tracks;
        freeBlocks_.SetGrowth(GP::StackGrowth::None);
        freeBlocks_.Reserve(blocks);
        for (int i = 0; i < blocks; ++i) {
            blocks_.push_back(std::make_unique<DSP::AudioBlock>(kChannels, kBlockFrames));
            (void)freeBlocks_.Push(blocks_.back().get());
        }
        for (int t = 0; t < tracks; ++t) {
            Track& track = tracks_[static_cast<std::size_t>(t)];
            track.requests.SetGrowth(GP::StackGrowth::None);
            track.requests.Reserve(blocks);
            track.frames.store(0);
            track.filling = nullptr;
        }
        trackCount_ = tracks;
        failed_.store(false);
        dropped_.store(0);
        lost_.store(0);
        (void)worker_.Start(this, false);
        accepting_.store(opened);
        return opened;
    }

    // Audio thread: queues the block's frames (first two channels; a missing channel records silence). Never
    // waits and never allocates. Returns the frames taken; the rest is counted as dropped.
    int Write(const DSP::ConstAudioBlock& block, int track) {
        if (!accepting_.load()) return 0;
        inFlight_.fetch_add(1); // then accepting_ is read again
        if (!accepting_.load() || track < 0 || track >= trackCount_) {
            inFlight_.fetch_sub(1);
            return 0;
        }
        Track& t = tracks_[static_cast<std::size_t>(track)];
        const int frames = block.Length();
        int done = 0;
        bool queued = false;
        while (done < frames) {
            if (!t.filling) {
                if (!freeBlocks_.Pop(t.filling)) break;
                t.filling->SetLength(0);
                t.fillingStart = t.frames.load(std::memory_order_relaxed);
            }
            const int at = t.filling->Length();
            const int piece = std::min(frames - done, kBlockFrames - at);
            t.filling->SetLength(at + piece);
            for (int c = 0; c < kChannels; ++c) {
                const float* source = c < block.ChannelCount() && !block.IsInactive(c) ? block.Channel(c) : nullptr;
                float* target = t.filling->Channel(c) + at;
                if (source)
                    std::copy_n(source + done, piece, target);
                else
                    std::fill_n(target, piece, 0.0f);
            }
            done += piece;
            t.frames.fetch_add(piece, std::memory_order_relaxed);
            if (t.filling->Length() == kBlockFrames) queued = Queue(t) || queued;
        }
        if (done < frames) {
            // The worker is far behind: keep the time line, so what follows still lands where it was played.
            dropped_.fetch_add(frames - done, std::memory_order_relaxed);
            t.frames.fetch_add(frames - done, std::memory_order_relaxed);
        }
        inFlight_.fetch_sub(1);
        if (queued) worker_.Wake();
        return done;
    }

    // Worker: writes every queued request, oldest first.
    void DoAsyncWork() {
        for (int t = 0; t < trackCount_; ++t)
            tracks_[static_cast<std::size_t>(t)].requests.Dispatch([this](WriteRequest& request) { WriteOne(request); },
                                                                   true);
    }

    // Any thread but the audio thread. Writes everything recorded, stops the worker and completes the stream.
    // True only when every recorded frame reached the stream and the stream was completed.
    bool CloseLayer() {
        accepting_.store(false); // then inFlight_ is read: both sequentially consistent
        while (inFlight_.load() != 0)
            GP::YieldThread();
        for (int i = 0; i < trackCount_; ++i) {
            Track& track = tracks_[static_cast<std::size_t>(i)];
            if (track.filling && track.filling->Length() > 0)
                (void)Queue(track);
            else if (track.filling)
                (void)freeBlocks_.Push(track.filling);
            track.filling = nullptr;
        }
        worker_.Stop();
        DoAsyncWork(); // whatever the worker had not taken yet
        this->PauseAndLock();
        const bool completed = this->CloseStream();
        for (int i = 0; i < trackCount_; ++i)
            tracks_[static_cast<std::size_t>(i)].requests.Clear();
        trackCount_ = 0;
        freeBlocks_.Clear();
        blocks_.clear();
        this->Unlock();
        return completed && !failed_.load() && dropped_.load() == 0;
    }

    // The deck's transport state for this path: set while it records.
    void SetRunning(bool on) noexcept { running_.store(on, std::memory_order_relaxed); }
    [[nodiscard]] bool IsRunning() const noexcept { return running_.load(std::memory_order_relaxed); }

    // Frames handed to Write on the track since the path opened (engine rate), dropped ones included.
    [[nodiscard]] std::int64_t GetTrackFrames(int track) const {
        if (track < 0 || track >= kMaxTracks) return 0;
        return tracks_[static_cast<std::size_t>(track)].frames.load(std::memory_order_relaxed);
    }
    // Any thread. The storage refused data: the recording is incomplete from that point on.
    [[nodiscard]] bool HasWriteFailed() const noexcept { return failed_.load(std::memory_order_relaxed); }
    // Frames the pool had no room for, and frames not written after the storage failed.
    [[nodiscard]] std::int64_t GetDroppedFrames() const noexcept { return dropped_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::int64_t GetLostFrames() const noexcept { return lost_.load(std::memory_order_relaxed); }

private:
    struct Track {
        GP::PreAllocatedAtomicStack<WriteRequest> requests;
        std::atomic<std::int64_t> frames{0};
        DSP::AudioBlock* filling = nullptr; // the audio thread's, or Close's once the audio side is shut out
        std::int64_t fillingStart = 0;
    };

    bool Queue(Track& t) {
        DSP::AudioBlock* block = t.filling;
        t.filling = nullptr;
        if (t.requests.Push(WriteRequest{t.fillingStart, block})) return true;
        dropped_.fetch_add(block->Length(), std::memory_order_relaxed);
        (void)freeBlocks_.Push(block);
        return false;
    }

    void WriteOne(WriteRequest& request) {
        DSP::AudioBlock& block = *request.block;
        if (!failed_.load(std::memory_order_relaxed)) {
            GP::MutexLock lock(this->GetLock());
            auto* stream = this->GetStream();
            const double outer = this->GetOuterRate();
            const double scale = outer > 0 ? this->GetInnerRate() / outer : 1.0;
            const bool placed = stream && stream->Seek(std::llround(static_cast<double>(request.position) * scale));
            const int written = placed ? L::Write(block) : 0;
            if (written < block.Length()) {
                failed_.store(true, std::memory_order_relaxed);
                lost_.fetch_add(block.Length() - written, std::memory_order_relaxed);
            }
        } else {
            lost_.fetch_add(block.Length(), std::memory_order_relaxed);
        }
        (void)freeBlocks_.Push(request.block);
    }

    std::vector<std::unique_ptr<DSP::AudioBlock>> blocks_;
    GP::PreAllocatedAtomicQueue<DSP::AudioBlock*> freeBlocks_; // the audio thread takes, the worker gives back
    std::array<Track, 4> tracks_; // made once: the audio thread may look at them at any time
    std::atomic<int> trackCount_{0};
    Asyncer<WriteDecoupler> worker_;
    std::atomic<bool> accepting_{false};
    std::atomic<int> inFlight_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> failed_{false};
    std::atomic<std::int64_t> dropped_{0};
    std::atomic<std::int64_t> lost_{0};
};

} // namespace MV::MEDIA
