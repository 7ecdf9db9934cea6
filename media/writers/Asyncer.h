#pragma once
// The worker thread of the media layer's chains: it sleeps on its wake event and runs its target's work pass each
// time it is woken. The writer chain, the tape deck's read-ahead and the loop machine's cache each own one. The
// target implements `void DoAsyncWork()`; Wake may be called from any thread, the audio thread included.

#include "gp/threads/SyncEvent.h"
#include "gp/threads/Thread.h"
#include "gp/threads/Timing.h"

#include <atomic>

namespace MV::MEDIA {

inline constexpr const char* kMediaWorkerName = "Media Lib Worker";

template <class T>
class Asyncer final : public GP::Thread {
public:
    static constexpr int kWorkerPriorityLevel = 1; // the foundation's highest level

    Asyncer() {
        (void)wake_.Create();
        (void)started_.Create();
    }
    // The owner stops the worker first; a running worker is stopped here as a last resort.
    ~Asyncer() override { Stop(); }

    // Starts the thread on the target and returns once it runs. False when the system could not make the thread.
    // With measure, each pass updates the busy ratio.
    bool Start(T* target, bool measure) {
        if (running_) return true;
        target_ = target;
        measure_ = measure;
        stop_.store(0, std::memory_order_release);
        wakePending_.store(false);
        if (!GP::Thread::Start(kMediaWorkerName, GP::ThreadPriority(kWorkerPriorityLevel))) return false;
        (void)started_.Wait();
        running_ = true;
        return true;
    }
    // The owner's thread: ends the thread after the pass it may be in. The target's state stays as the last pass
    // left it, so the owner can finish the work itself.
    void Stop() {
        if (!running_) return;
        stop_.store(1, std::memory_order_release);
        (void)wake_.Set(); // past the pending flag: the worker must see the stop
        handle().Join();
        (void)handle().Close();
        running_ = false;
    }
    // Any thread. Only the first wake after a pass reaches the event: the audio thread, which wakes every block,
    // touches the event's lock once per pass at most.
    void Wake() noexcept {
        if (!wakePending_.exchange(true, std::memory_order_acq_rel)) (void)wake_.Set();
    }
    [[nodiscard]] bool IsRunning() const noexcept { return running_; }
    [[nodiscard]] bool IsStopping() const noexcept { return stop_.load(std::memory_order_acquire) != 0; }
    [[nodiscard]] float GetBusyRatio() const noexcept { return busy_.load(std::memory_order_relaxed); }

    void Run() override {
        (void)started_.Set();
        GP::PerformanceTimer wait;
        GP::PerformanceTimer work;
        while (stop_.load(std::memory_order_acquire) == 0) {
            if (measure_) wait.Start();
            (void)wake_.Wait();
            if (stop_.load(std::memory_order_acquire) != 0) break;
            wakePending_.store(false, std::memory_order_release); // a wake from here on runs another pass
            if (measure_) {
                wait.Stop();
                work.Start();
            }
            target_->DoAsyncWork();
            if (measure_) {
                work.Stop();
                const auto workMs = static_cast<float>(work.ElapsedMilliseconds());
                const auto waitMs = static_cast<float>(wait.ElapsedMilliseconds());
                const float ratio = (workMs + 1.0f) / (workMs + 1.0f + waitMs + 1.0f);
                busy_.store(ratio * 0.1f + busy_.load(std::memory_order_relaxed) * 0.9f, std::memory_order_relaxed);
            }
        }
    }

private:
    T* target_ = nullptr;
    std::atomic<int> stop_{0};
    std::atomic<bool> wakePending_{false};
    GP::SyncEvent wake_;
    GP::SyncEvent started_;
    bool measure_ = false;
    bool running_ = false; // the owner's view
    std::atomic<float> busy_{0.0f};
};

} // namespace MV::MEDIA
