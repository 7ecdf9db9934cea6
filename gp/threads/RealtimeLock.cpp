/*
 * Only the outermost Lock and Unlock touch held; clearing it before waiters is released lets the
 * next queued thread find it free.
 */
#include "gp/threads/RealtimeLock.h"

#include <thread>

namespace MV::GP {

void RealtimeLock::Lock() noexcept {
    waiters.Lock();
    if (depth++ > 0) return;
    while (held.exchange(true, std::memory_order_acquire))
        std::this_thread::yield();
}

void RealtimeLock::Unlock() noexcept {
    if (--depth == 0) held.store(false, std::memory_order_release);
    waiters.Unlock();
}

} // namespace MV::GP
