// Events, semaphores and the clock over POSIX.
#include "gp/threads/Semaphore.h"
#include "gp/threads/SyncEvent.h"
#include "gp/threads/Timing.h"

#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace MV::GP {

namespace {

constexpr long kNanosPerSecond = 1'000'000'000;

// Mutex and condition on the monotonic clock, so waits do not jump with the wall clock.
struct Waitable {
    // Guards the flag or count that a derived State adds; cond is signalled when that value
    // changes.
    pthread_mutex_t mutex;
    pthread_cond_t cond;

    Waitable() {
        pthread_mutex_init(&mutex, nullptr);
        pthread_condattr_t attr;
        pthread_condattr_init(&attr);
        // pthread_cond_timedwait reads its deadline on the condition's clock, so this must match
        // the clock WaitLocked computes the deadline from.
        pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
        pthread_cond_init(&cond, &attr);
        pthread_condattr_destroy(&attr);
    }
    ~Waitable() {
        pthread_cond_destroy(&cond);
        pthread_mutex_destroy(&mutex);
    }

    // Waits under the held mutex until ready() or the time is up; negative milliseconds wait without limit.
    template <typename Ready>
    bool WaitLocked(int milliseconds, Ready ready) {
        // Each round tests ready() under the mutex, because a condition wait may return without a
        // signal and another waiter may have taken the value first.
        if (milliseconds < 0) {
            while (!ready())
                pthread_cond_wait(&cond, &mutex);
            return true;
        }
        // The deadline is absolute, so repeated wake-ups do not lengthen the wait. With the clock
        // at 10 s 700,000,000 ns, 1500 ms gives 11 s 1,200,000,000 ns, carried over to 12 s
        // 200,000,000 ns; a nanosecond part of a full second or more would be refused as invalid.
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1'000'000;
        if (deadline.tv_nsec >= kNanosPerSecond) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= kNanosPerSecond;
        }
        while (!ready()) {
            // The value may have changed just as the time ran out, so the last word is ready(),
            // not the time-out. With 0 milliseconds this makes the wait a poll.
            if (pthread_cond_timedwait(&cond, &mutex, &deadline) == ETIMEDOUT) return ready();
        }
        return true;
    }
};

struct Locked {
    explicit Locked(pthread_mutex_t& m)
        : m_(m) {
        pthread_mutex_lock(&m_);
    }
    ~Locked() { pthread_mutex_unlock(&m_); }
    pthread_mutex_t& m_;
};

} // namespace

struct SyncEvent::State : Waitable {
    bool signalled = false;
};

SyncEvent::SyncEvent() = default;
SyncEvent::~SyncEvent() = default;

bool SyncEvent::Create() {
    if (!state_) state_ = std::make_unique<State>();
    return true;
}

bool SyncEvent::Close() noexcept {
    if (!state_) return false;
    state_.reset();
    return true;
}

bool SyncEvent::Set() noexcept {
    if (!state_) return false;
    Locked lock(state_->mutex);
    // The signal is a flag, not a count: two calls of Set before a wait release one waiter only.
    state_->signalled = true;
    pthread_cond_signal(&state_->cond);
    return true;
}

bool SyncEvent::Wait() noexcept {
    return WaitTimeout(-1);
}

bool SyncEvent::WaitTimeout(int milliseconds) noexcept {
    if (!state_) return false;
    State& s = *state_;
    Locked lock(s.mutex);
    // WaitLocked returns with the mutex still held, so testing and clearing the flag are one step
    // and no second waiter sees the same signal.
    if (!s.WaitLocked(milliseconds, [&] { return s.signalled; })) return false;
    s.signalled = false; // auto-reset: this waiter consumed the signal
    return true;
}

struct Semaphore::State : Waitable {
    std::int32_t count = 0;
};

Semaphore::Semaphore() = default;
Semaphore::~Semaphore() = default;

bool Semaphore::Create(std::int32_t initialCount) {
    // A second call returns true and ignores its initialCount, even one out of range.
    if (state_) return true;
    if (initialCount < 0 || initialCount > kMaxCount) return false;
    state_ = std::make_unique<State>();
    state_->count = initialCount;
    return true;
}

void Semaphore::Close() noexcept {
    state_.reset();
}

bool Semaphore::Release() noexcept {
    if (!state_) return false;
    Locked lock(state_->mutex);
    if (state_->count >= kMaxCount) return false;
    ++state_->count;
    // One added count can satisfy one waiter, so waking one is enough.
    pthread_cond_signal(&state_->cond);
    return true;
}

bool Semaphore::Wait() noexcept {
    return WaitTimeout(-1);
}

bool Semaphore::WaitTimeout(int milliseconds) noexcept {
    if (!state_) return false;
    State& s = *state_;
    Locked lock(s.mutex);
    if (!s.WaitLocked(milliseconds, [&] { return s.count > 0; })) return false;
    --s.count;
    return true;
}

std::int64_t ReadPerformanceCounter() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 1,000,000,000 / 10,000,000 gives 100 ns per tick. A clock of 2 s 345,678,950 ns reads as
    // 20,000,000 + 3,456,789 = 23,456,789 ticks.
    constexpr long kNanosPerTick = kNanosPerSecond / kPerformanceFrequency;
    return static_cast<std::int64_t>(now.tv_sec) * kPerformanceFrequency + now.tv_nsec / kNanosPerTick;
}

void YieldThread() noexcept {
    sched_yield();
}

void SleepMilliseconds(int milliseconds) noexcept {
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
    // An interrupted nanosleep stores the remaining time in left, so the next round sleeps only
    // for the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace MV::GP
