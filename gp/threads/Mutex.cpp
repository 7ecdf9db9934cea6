/*
 * Keeps a recursive pthread mutex in a record built inside a pool block. Create sets record_ only
 * after the mutex is initialised, so a non-null record_ means a usable lock, which Lock, Unlock
 * and TryLock rely on; Destroy gives the block back and allows Create again.
 */
#include "gp/threads/Mutex.h"

#include "gp/memory/RegularAllocator.h"

#include <cassert>
#include <new>
#include <pthread.h>

namespace MV::GP {

struct Mutex::Record {
    pthread_mutex_t mutex;
    bool initialised;
};

bool Mutex::Create() {
    static_assert(sizeof(Record) <= kSmallBlockSize, "a lock record must fit a small block");
    if (record_ != nullptr) return true;
    void* block = AllocateSmallBlock(); // std::bad_alloc passes on when the pool cannot grow
    if (block == nullptr) return false;
    auto* r = ::new (block) Record{};
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    r->initialised = pthread_mutex_init(&r->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    if (!r->initialised) {
        // record_ is still null here, so the block must be returned now; Destroy would not find
        // it.
        FreeSmallBlock(block);
        return false;
    }
    record_ = r;
    return true;
}

// No thread may hold or wait for the lock at this point: destroying a locked pthread mutex is
// undefined.
void Mutex::Destroy() noexcept {
    if (record_ == nullptr) return;
    if (record_->initialised) pthread_mutex_destroy(&record_->mutex);
    record_->initialised = false;
    FreeSmallBlock(record_);
    record_ = nullptr;
}

void Mutex::Lock() noexcept {
    assert(record_ != nullptr);
    pthread_mutex_lock(&record_->mutex);
}

void Mutex::Unlock() noexcept {
    assert(record_ != nullptr);
    pthread_mutex_unlock(&record_->mutex);
}

bool Mutex::TryLock() noexcept {
    assert(record_ != nullptr);
    // Each success adds one level of ownership and needs its own Unlock.
    return pthread_mutex_trylock(&record_->mutex) == 0;
}

} // namespace MV::GP
