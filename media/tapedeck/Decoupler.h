#pragma once
// The read-ahead layer of the tape deck's player: a worker decodes, loops, converts and stretches about half a
// second ahead into blocks of a pool, and the audio thread only copies ready blocks. A seek is a new generation:
// blocks decoded before it are dropped where they are met, so no stale audio is heard and no two threads ever
// consume the same queue.

#include "dsp/base/AudioBlock.h"
#include "gp/containers/PreAllocatedAtomicQueue.h"
#include "gp/threads/Mutex.h"
#include "media/adapters/AudioStreamAdapter.h"
#include "media/writers/Asyncer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace MV::MEDIA {

template <class L>
class Decoupler : public L {
public:
    static constexpr int kChannels = 2;
    static constexpr int kDefaultBlockFrames = 1024;
    static constexpr int kDefaultTargetFrames = 32768;

    Decoupler() { (void)decouplerLock_.Create(); }
    ~Decoupler() override { worker_.Stop(); }

    // The fill level the worker keeps ahead, in frames of the engine's rate. GUI thread; an open path is flushed
    // and its tracks made again for the new level.
    void SetReadAhead(int blockFrames, int targetFrames) {
        blockFrames = std::max(blockFrames, 64);
        targetFrames = std::max(targetFrames, blockFrames);
        if (blockFrames == blockFrames_ && targetFrames == target_) return;
        GP::MutexLock lock(decouplerLock_);
        const bool reopen = !tracks_.empty();
        const int tracks = static_cast<int>(tracks_.size());
        // Playback goes on where it is heard, not where the last seek went nor where the worker had got to.
        if (const std::int64_t heard = heardPosition_.load(); reopen && heard >= 0) {
            this->SetSeekTarget(heard);
            generation_.fetch_add(1, std::memory_order_acq_rel);
        }
        if (reopen) Flush();
        blockFrames_ = blockFrames;
        target_ = targetFrames;
        if (reopen) StartTracks(tracks);
    }
    [[nodiscard]] int GetTargetFrames() const { return target_; }

    // Fade speed and the converter's outer rate follow the engine's rate. GUI thread.
    void SetOutputRate(double rate) {
        if (rate <= 0) return;
        this->SetFadeStep(static_cast<float>(20.0 / rate)); // 50 ms
        this->SetRates(rate, -1.0);
    }

    // Any thread: playback of the track continues at this frame of the engine's rate (the stretched timeline).
    void Seek(std::int64_t frames, int /*track*/) {
        const double outer = this->GetOuterRate();
        const double inner = this->GetInnerRate();
        double source = static_cast<double>(std::max<std::int64_t>(frames, 0)) / this->GetEffectiveStretch();
        if (outer > 0) source = source * inner / outer;
        this->SetSeekTarget(static_cast<std::int64_t>(std::llround(source)));
        heardPosition_.store(-1);
        generation_.fetch_add(1, std::memory_order_acq_rel); // after the target: a fill that sees it sees the target
        worker_.Wake();
    }

    // Under the outer pause-and-lock.
    [[nodiscard]] bool Open(int tracks) {
        const bool opened = L::Open(tracks);
        GP::MutexLock lock(decouplerLock_);
        Flush();
        if (opened) StartTracks(std::max(tracks, 1));
        return opened;
    }

    // Audio thread: copies ready frames into the block; what is not ready is silence. Returns the frames copied.
    int ReadTrack(DSP::AudioBlock& block, int track) {
        GP::MutexTryLock lock(decouplerLock_);
        const int frames = block.Length();
        if (!lock.owns() || track < 0 || track >= static_cast<int>(tracks_.size())) {
            block.ClearRange(0, frames);
            return 0;
        }
        Track& t = *tracks_[static_cast<std::size_t>(track)];
        const std::uint32_t generation = generation_.load(std::memory_order_acquire);
        int filled = 0;
        while (filled < frames) {
            if (t.consuming.block && t.consuming.generation != generation) Release(t);
            if (!t.consuming.block) {
                Ready next;
                if (!t.ready.Pop(next)) break;
                // Only the current generation's frames are counted; the worker started its count anew at the seek.
                if (next.generation == generation)
                    t.buffered.fetch_sub(next.block->Length(), std::memory_order_acq_rel);
                t.consuming = next;
                t.offset = 0;
                continue;
            }
            DSP::AudioBlock& source = *t.consuming.block;
            const int n = std::min(frames - filled, source.Length() - t.offset);
            block.CopyRange(source, t.offset, filled, n);
            filled += n;
            t.offset += n;
            if (track == 0) NoteHeard(source, t.offset);
            if (t.offset >= source.Length()) Release(t);
        }
        if (filled < frames) block.ClearRange(filled, frames - filled);
        worker_.Wake();
        return filled;
    }

    // Worker: tops every track up to the target level.
    void DoAsyncWork() {
        if (tracks_.empty()) return;
        Track& t = *tracks_[0]; // one source feeds the path
        // The work lock, not the path's lock: the audio thread tries that one for every block, and a decode that
        // held it would cost the block its sound.
        using Base = FadingBlocker<AudioStreamAdapter<AudioDecoderStream>>;
        GP::Mutex& pathLock = static_cast<Base&>(*this).GetWorkLock();
        const auto jumpIfSought = [&](std::uint32_t generation) {
            if (generation == filledGeneration_.load(std::memory_order_relaxed)) return;
            this->ResetAfterJump();
            this->JumpToSeekTarget();
            t.buffered.store(0, std::memory_order_release); // what is queued is stale from here on
            filledGeneration_.store(generation, std::memory_order_release);
        };
        {
            GP::MutexLock path(pathLock);
            jumpIfSought(generation_.load(std::memory_order_acquire));
        }
        while (t.buffered.load(std::memory_order_acquire) < target_ && !worker_.IsStopping()) {
            DSP::AudioBlock* block = nullptr;
            if (!t.free.Pop(block)) break;
            const std::uint32_t generation = generation_.load(std::memory_order_acquire);
            {
                GP::MutexLock path(pathLock);
                jumpIfSought(generation);
                const int frames = std::min(target_ - t.buffered.load(std::memory_order_acquire), blockFrames_);
                if (frames <= 0) {
                    (void)t.free.Push(block);
                    break;
                }
                block->SetLength(frames);
                block->Stamps().Clear();
                (void)L::Read(*block);
            }
            if (generation != generation_.load(std::memory_order_acquire) || !t.ready.Push(Ready{block, generation})) {
                (void)t.free.Push(block); // a seek came meanwhile
                continue;
            }
            t.buffered.fetch_add(block->Length(), std::memory_order_acq_rel);
        }
    }

    // Under the outer pause-and-lock: stops the worker and frees the tracks, then closes the stream.
    bool CloseLayer() {
        this->PauseAndLock();
        {
            GP::MutexLock lock(decouplerLock_);
            Flush();
        }
        this->CloseStretcher();
        const bool ok = this->CloseStream();
        this->Unlock();
        return ok;
    }

    // The worker has decoded the target level at the place of the latest seek (tests, and owners that prefer to
    // wait before they start playback).
    [[nodiscard]] bool IsReadAheadFull(int track) const {
        return filledGeneration_.load(std::memory_order_acquire) == generation_.load(std::memory_order_acquire) &&
               GetBufferedFrames(track) >= target_;
    }
    [[nodiscard]] int GetBufferedFrames(int track) const {
        if (track < 0 || track >= static_cast<int>(tracks_.size())) return 0;
        return tracks_[static_cast<std::size_t>(track)]->buffered.load(std::memory_order_relaxed);
    }

private:
    struct Ready {
        DSP::AudioBlock* block = nullptr;
        std::uint32_t generation = 0;
    };
    struct Track {
        std::vector<std::unique_ptr<DSP::AudioBlock>> blocks;
        GP::PreAllocatedAtomicQueue<DSP::AudioBlock*> free; // the worker takes, the audio thread gives back
        GP::PreAllocatedAtomicQueue<Ready> ready;           // the worker gives, the audio thread takes
        std::atomic<int> buffered{0};
        Ready consuming; // the audio thread's
        int offset = 0;
    };

    // The source frame that the next frame of the block at `offset` stands for, from the stamp before it.
    void NoteHeard(const DSP::AudioBlock& source, int offset) {
        const DSP::PositionStamps& stamps = static_cast<const DSP::ConstAudioBlock&>(source).Stamps();
        for (int i = stamps.Count() - 1; i >= 0; --i) {
            if (stamps[i].offset > offset) continue;
            heardPosition_.store(stamps[i].position + (offset - stamps[i].offset), std::memory_order_relaxed);
            return;
        }
    }

    void Release(Track& t) {
        (void)t.free.Push(t.consuming.block);
        t.consuming = Ready{};
        t.offset = 0;
    }

    // Under the decoupler lock, with no worker running.
    void StartTracks(int tracks) {
        // Twice the level, and one more for the block being played: a seek can fill a fresh queue while the stale
        // one still waits for the audio thread to drop it.
        const int count = 2 * ((target_ + blockFrames_ - 1) / blockFrames_) + 2;
        for (int i = 0; i < tracks; ++i) {
            auto t = std::make_unique<Track>();
            t->free.Reserve(count);
            t->ready.Reserve(count);
            for (int b = 0; b < count; ++b) {
                t->blocks.push_back(std::make_unique<DSP::AudioBlock>(kChannels, blockFrames_));
                (void)t->free.Push(t->blocks.back().get());
            }
            tracks_.push_back(std::move(t));
        }
        filledGeneration_.store(generation_.load() - 1); // the first fill starts clean
        (void)worker_.Start(this, false);
        worker_.Wake();
    }

    // Under the decoupler lock.
    void Flush() {
        worker_.Stop();
        tracks_.clear();
    }

    GP::Mutex decouplerLock_;
    std::vector<std::unique_ptr<Track>> tracks_;
    Asyncer<Decoupler> worker_;
    std::atomic<std::uint32_t> generation_{0};
    std::atomic<std::int64_t> heardPosition_{-1};    // source frame next to be heard on track 0; -1 after a seek
    std::atomic<std::uint32_t> filledGeneration_{0}; // written by the worker
    int blockFrames_ = kDefaultBlockFrames;
    int target_ = kDefaultTargetFrames;
};

} // namespace MV::MEDIA
