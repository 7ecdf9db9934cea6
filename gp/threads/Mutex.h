#pragma once
// The recursive lock that guards shared state across the module. It is created explicitly (its record comes from
// the small-block pool); TryLock is the only call the audio thread may make on it.

namespace MV::GP {

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex() { Destroy(); }

    // True when the lock exists afterwards; false only when no record could be had. Not thread-safe: belongs to
    // the owner's construction.
    [[nodiscard]] bool Create();
    // Safe on a mutex that was never created, and twice.
    void Destroy() noexcept;
    [[nodiscard]] bool IsCreated() const noexcept { return record_ != nullptr; }

    // Lock, Unlock and TryLock require a created mutex. Re-entrant for the owning thread.
    void Lock() noexcept;
    void Unlock() noexcept;
    // Never waits; true when the lock was obtained.
    [[nodiscard]] bool TryLock() noexcept;

private:
    struct Record;
    Record* record_ = nullptr;
};

// Holds a mutex for its scope, released also when an exception leaves the scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) noexcept
        : mutex_(mutex) {
        mutex_.Lock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    ~MutexLock() { mutex_.Unlock(); }

private:
    Mutex& mutex_;
};

// Holds a mutex for its scope when TryLock obtained it: the audio thread's form. Test owns() before use.
class MutexTryLock {
public:
    explicit MutexTryLock(Mutex& mutex) noexcept
        : mutex_(mutex)
        , owns_(mutex.TryLock()) {}
    MutexTryLock(const MutexTryLock&) = delete;
    MutexTryLock& operator=(const MutexTryLock&) = delete;
    ~MutexTryLock() {
        if (owns_) mutex_.Unlock();
    }
    [[nodiscard]] bool owns() const noexcept { return owns_; }

private:
    Mutex& mutex_;
    bool owns_;
};

} // namespace MV::GP
