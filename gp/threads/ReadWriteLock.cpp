/*
 * Builds the lock from a short-held std::mutex, counters and one condition variable. The Enter
 * functions do the work and expect mutex_ to be held; the public calls take it and choose whether
 * to wait. Nested reads are recognised by a per-thread table, nested writes by comparing thread
 * ids, with writer_ at 0 meaning no writer.
 */
#include "gp/threads/ReadWriteLock.h"

#include <cassert>
#include <unistd.h>

namespace MV::GP {

namespace {

// Read depths of the calling thread, one entry per lock it reads. Fixed size: no allocation on the audio thread.
struct ReadDepth {
    const ReadWriteLock* lock;
    int depth;
};
constexpr int kMaxHeldLocks = 16;
// Starts zeroed, so each entry has a null lock, which marks it as free.
thread_local ReadDepth heldReads[kMaxHeldLocks];

// Passing null finds a free entry, which is how NewDepth uses it.
ReadDepth* FindDepth(const ReadWriteLock* lock) {
    for (auto& entry : heldReads) {
        if (entry.lock == lock) return &entry;
    }
    return nullptr;
}

ReadDepth* NewDepth(const ReadWriteLock* lock) {
    ReadDepth* entry = FindDepth(nullptr);
    assert(entry != nullptr && "a thread reads too many locks at once");
    if (entry != nullptr) *entry = ReadDepth{lock, 0};
    return entry;
}

// The calling thread's id, asked of the kernel once per thread: the lock is taken for every item a query reads.
pid_t Self() noexcept {
    thread_local const pid_t id = gettid();
    return id;
}

} // namespace

bool ReadWriteLock::EnterReadLocked(bool wait, std::unique_lock<std::mutex>& lock) {
    // Must come before the test for waiting writers: a nested reader held back here would wait for
    // a writer that is waiting for that same reader.
    if (ReadDepth* held = FindDepth(this)) {
        ++held->depth; // nested: already counted as a reader
        return true;
    }
    const pid_t self = Self();
    // The writing thread may read at once; waiting for writer_ to become 0 would be waiting for
    // itself.
    if (writer_ != self) {
        auto free = [&] { return writer_ == 0 && waitingWriters_ == 0; };
        if (!free()) {
            if (!wait) return false;
            // The wait releases mutex_ while asleep, so others can leave the lock.
            changed_.wait(lock, free);
        }
    }
    ++readers_;
    if (ReadDepth* entry = NewDepth(this)) entry->depth = 1;
    return true;
}

void ReadWriteLock::LockRead() {
    std::unique_lock lock(mutex_);
    EnterReadLocked(true, lock);
}

bool ReadWriteLock::TryLockRead() {
    // Even mutex_ is not waited for, so this can give false while the lock is free, if another
    // thread is just entering or leaving.
    std::unique_lock lock(mutex_, std::try_to_lock);
    return lock.owns_lock() && EnterReadLocked(false, lock);
}

void ReadWriteLock::UnlockRead() {
    std::lock_guard lock(mutex_);
    ReadDepth* held = FindDepth(this);
    if (held != nullptr && --held->depth > 0) return;
    if (held != nullptr) held->lock = nullptr;
    // Only the thread's outermost release gets here. Readers and writers sleep on the same
    // condition variable, so all are woken and test again.
    if (readers_ > 0 && --readers_ == 0) changed_.notify_all();
}

bool ReadWriteLock::EnterWriteLocked(bool wait, std::unique_lock<std::mutex>& lock) {
    const pid_t self = Self();
    // Tested before the assertion because a writer may also hold the read side.
    if (writer_ == self) {
        ++writeDepth_;
        return true;
    }
    assert(FindDepth(this) == nullptr && "a reader asked for the write side");
    auto free = [&] { return writer_ == 0 && readers_ == 0; };
    if (!free()) {
        if (!wait) return false;
        // Raised before sleeping: this count is what holds new readers back.
        ++waitingWriters_;
        changed_.wait(lock, free);
        --waitingWriters_;
    }
    writer_ = self;
    writeDepth_ = 1;
    return true;
}

void ReadWriteLock::LockWrite() {
    std::unique_lock lock(mutex_);
    EnterWriteLocked(true, lock);
}

bool ReadWriteLock::TryLockWrite() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    return lock.owns_lock() && EnterWriteLocked(false, lock);
}

void ReadWriteLock::UnlockWrite() {
    std::lock_guard lock(mutex_);
    // A call from a thread that is not the writer changes nothing.
    if (writer_ != Self()) return;
    if (--writeDepth_ > 0) return;
    writer_ = 0;
    changed_.notify_all();
}

// LockMode::None takes neither side, and Unlock with None likewise does nothing.
void ReadWriteLock::Lock(LockMode mode) {
    if (mode == LockMode::Read) LockRead();
    if (mode == LockMode::Write) LockWrite();
}

void ReadWriteLock::Unlock(LockMode mode) {
    if (mode == LockMode::Read) UnlockRead();
    if (mode == LockMode::Write) UnlockWrite();
}

// The count may be out of date as soon as mutex_ is released.
int ReadWriteLock::ReaderCount() const {
    std::lock_guard lock(mutex_);
    return readers_;
}

} // namespace MV::GP
