#pragma once
// A lock with a shared read side and an exclusive write side, guarding the rack's audio-side structure. Writers
// are preferred: a waiting writer holds new readers back. A thread that holds the read side may take it again
// even while a writer waits, and the writer may take either side again, so nested calls never deadlock. A reader
// must not ask for the write side (that would wait for itself). The Try forms never wait: the audio thread's forms.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/types.h>

namespace MV::GP {

enum class LockMode : std::int32_t { None = 0, Read = 1, Write = 2 };

class ReadWriteLock {
public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void LockRead();
    [[nodiscard]] bool TryLockRead();
    void UnlockRead();

    void LockWrite();
    [[nodiscard]] bool TryLockWrite();
    void UnlockWrite();

    void Lock(LockMode mode);
    void Unlock(LockMode mode);

    // Readers inside now (nested entries of one thread count once).
    [[nodiscard]] int ReaderCount() const;

private:
    bool EnterReadLocked(bool wait, std::unique_lock<std::mutex>& lock);
    bool EnterWriteLocked(bool wait, std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int readers_ = 0;
    int waitingWriters_ = 0;
    pid_t writer_ = 0;
    int writeDepth_ = 0;
};

// Holds one side of a ReadWriteLock for its scope.
class ReadWriteLockGuard {
public:
    ReadWriteLockGuard(ReadWriteLock& lock, LockMode mode)
        : lock_(lock)
        , mode_(mode) {
        lock_.Lock(mode_);
    }
    ReadWriteLockGuard(const ReadWriteLockGuard&) = delete;
    ReadWriteLockGuard& operator=(const ReadWriteLockGuard&) = delete;
    ~ReadWriteLockGuard() { lock_.Unlock(mode_); }

private:
    ReadWriteLock& lock_;
    LockMode mode_;
};

} // namespace MV::GP
