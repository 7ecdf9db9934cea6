#pragma once
// The bottom layers of every audio path: the media layer builds a path as one object whose class names its whole
// stack of layer templates, each deriving from the one below. Empty declares what every path answers; a
// FadingBlocker adds the lock that serialises the path and the handshake that lets the audio side fade its output
// to silence before another thread changes the path. A worker that reads the path for the audio side (a player's
// read-ahead) takes a lock of its own, the work lock, which every change of the path takes as well: the audio side
// never meets the worker's reads, only the changes it has faded out for.

#include "dsp/base/AudioBlock.h"
#include "gp/threads/Mutex.h"
#include "gp/threads/Timing.h"

#include <atomic>

namespace MV::MEDIA {

template <class S>
class Empty {
public:
    using StreamType = S;
    virtual ~Empty() = default;
    [[nodiscard]] virtual bool IsOpen() const = 0;
};

template <class L>
class FadingBlocker : public L {
public:
    static constexpr int kFadeWaitSteps = 25; // the longest wait for a fade-out: 250 ms
    static constexpr int kFadeWaitStepMs = 10;
    static constexpr int kAudioGoneMs = 100; // an audio side silent this long answers no fade

    FadingBlocker() {
        (void)lock_.Create();
        (void)workLock_.Create();
    }

    // Any thread but the audio thread. On an open path whose audio side runs ApplyFade (it did within the last
    // 100 ms), asks for a fade-out and waits until it is complete (at most 250 ms); then takes the lock and the
    // work lock, both recursive.
    void PauseAndLock() {
        const std::int64_t last = lastFade_.load(std::memory_order_acquire);
        const bool audioRuns =
            last != 0 && GP::CounterTicksToMilliseconds(last, GP::ReadPerformanceCounter()) < kAudioGoneMs;
        if (this->IsOpen() && audioRuns) {
            fadeActive_.exchange(1); // first: an audio side that sees the direction also sees the fade on
            fadeDirection_.exchange(-1);
            for (int step = 0; step < kFadeWaitSteps && fadeDirection_.load() == -1; ++step)
                GP::SleepMilliseconds(kFadeWaitStepMs);
            fadeDirection_.exchange(0);
        }
        lock_.Lock();
        workLock_.Lock();
    }
    // Asks the audio side to fade in again and leaves the locks.
    void Unlock() {
        fadeDirection_.exchange(1);
        workLock_.Unlock();
        lock_.Unlock();
    }

    // Audio thread, on the path's output: ramps the block from the gain towards silence or full level by the step
    // per sample. The first call tells PauseAndLock that a fade will answer it.
    void ApplyFade(DSP::AudioBlock& block) {
        lastFade_.store(GP::ReadPerformanceCounter(), std::memory_order_release);
        if (fadeActive_.load() == 0) return;
        const int frames = block.Length();
        const int direction = fadeDirection_.load();
        float target = gain_ + static_cast<float>(frames * direction) * fadeStep_.load(std::memory_order_relaxed);
        if (target <= 0.0f) {
            target = 0.0f;
            int expected = -1;
            (void)fadeDirection_.compare_exchange_strong(expected, 0); // the fade-out is complete
        } else if (target >= 1.0f) {
            target = 1.0f;
            int expected = 1;
            if (fadeDirection_.compare_exchange_strong(expected, 0)) fadeActive_.exchange(0);
        }
        block.ApplyGainRamp(gain_, target, 0, frames);
        gain_ = target;
    }

    // The owner's fade speed, in gain per sample (20 / rate fades in 50 ms).
    void SetFadeStep(float perSample) { fadeStep_.store(perSample, std::memory_order_relaxed); }
    [[nodiscard]] GP::Mutex& GetLock() { return lock_; }
    // The lock a worker holds while it reads the path for the audio side; the audio side never takes it.
    [[nodiscard]] GP::Mutex& GetWorkLock() { return workLock_; }
    [[nodiscard]] int GetFadeDirection() const { return fadeDirection_.load(); }

private:
    GP::Mutex lock_;
    GP::Mutex workLock_; // taken after lock_ by a change of the path, alone by a worker
    std::atomic<int> fadeActive_{0};
    std::atomic<int> fadeDirection_{0};
    std::atomic<std::int64_t> lastFade_{0}; // when the audio side last ran ApplyFade; 0: never
    std::atomic<float> fadeStep_{0.0f};     // written by the owner
    float gain_ = 1.0f;                     // written by the audio side only
};

} // namespace MV::MEDIA
