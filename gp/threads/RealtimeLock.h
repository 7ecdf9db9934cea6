#pragma once
// The lock between a real-time thread and the threads that change what it reads. The real-time thread only tries
// it, once a block: one atomic exchange to take it and one store to let it go, no lock record and no call into the
// system. The other threads take it waiting and re-entrantly: they queue on a recursive mutex of their own, then
// yield until the real-time thread lets go, which it does within its block.

#include "gp/threads/Mutex.h"

#include <atomic>

namespace MV::GP {

class RealtimeLock {
public:
    RealtimeLock() = default;
    RealtimeLock(const RealtimeLock&) = delete;
    RealtimeLock& operator=(const RealtimeLock&) = delete;

    // As Mutex::Create; not thread-safe.
    [[nodiscard]] bool Create() { return waiters.Create(); }

    // Any thread but the real-time one; re-entrant for the holder. Waits while the real-time thread holds the lock.
    void Lock() noexcept;
    void Unlock() noexcept;

    // The real-time thread: never waits; true when the lock was obtained, and then Release must follow. Not
    // re-entrant: it fails while any thread holds the lock, the caller included.
    [[nodiscard]] bool TryLock() noexcept { return !held.exchange(true, std::memory_order_acquire); }
    void Release() noexcept { held.store(false, std::memory_order_release); }

private:
    Mutex waiters;
    std::atomic<bool> held{false};
    int depth = 0; // the waiting holder's nesting, under `waiters`
};

// Holds a RealtimeLock for its scope, waiting for it.
class RealtimeLockHold {
public:
    explicit RealtimeLockHold(RealtimeLock& lock) noexcept
        : lock_(lock) {
        lock_.Lock();
    }
    RealtimeLockHold(const RealtimeLockHold&) = delete;
    RealtimeLockHold& operator=(const RealtimeLockHold&) = delete;
    ~RealtimeLockHold() { lock_.Unlock(); }

private:
    RealtimeLock& lock_;
};

// The real-time thread's form: holds the lock for its scope when TryLock obtained it. Test owns() before use.
class RealtimeTryLock {
public:
    explicit RealtimeTryLock(RealtimeLock& lock) noexcept
        : lock_(lock)
        , owns_(lock.TryLock()) {}
    RealtimeTryLock(const RealtimeTryLock&) = delete;
    RealtimeTryLock& operator=(const RealtimeTryLock&) = delete;
    ~RealtimeTryLock() {
        if (owns_) lock_.Release();
    }
    [[nodiscard]] bool owns() const noexcept { return owns_; }

private:
    RealtimeLock& lock_;
    bool owns_;
};

} // namespace MV::GP
