/*
 * Drives each lock type from two or three threads and checks who gets in, who is refused and who
 * waits. Ownership belongs to a thread, so a refusal can only be seen from elsewhere:
 * OnOtherThread makes one attempt on a fresh thread and brings back its answer. Tests of waiting
 * threads pair an atomic flag or counter with short sleeps or bounded polling. The rest is
 * single-threaded: counts, time limits, the priority table and the tick arithmetic.
 */
#include "gp/threads/Mutex.h"
#include "gp/threads/ReadWriteLock.h"
#include "gp/threads/RealtimeLock.h"
#include "gp/threads/Semaphore.h"
#include "gp/threads/SyncEvent.h"
#include "gp/threads/Thread.h"
#include "gp/threads/Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>

using namespace MV::GP;

namespace {

// Runs f on another thread and returns its result.
template <typename F>
auto OnOtherThread(F f) {
    // Written by the new thread and read only after join, which orders the two accesses, so no
    // atomic is needed. The result type must be default-constructible.
    decltype(f()) result{};
    std::thread([&] { result = f(); }).join();
    return result;
}

} // namespace

TEST(Mutex, CreateDestroyRecursionAndTryLock) {
    Mutex m;
    m.Destroy(); // never created: nothing
    ASSERT_TRUE(m.Create());
    ASSERT_TRUE(m.Create()) << "a second Create keeps the lock";
    m.Lock();
    EXPECT_TRUE(m.TryLock()) << "re-entrant for the owner";
    EXPECT_FALSE(OnOtherThread([&] { return m.TryLock(); }));
    // Lock and the successful TryLock each added a level, so two unlocks are needed before another
    // thread can take the mutex.
    m.Unlock();
    m.Unlock();
    EXPECT_TRUE(OnOtherThread([&] {
        const bool got = m.TryLock();
        if (got) m.Unlock();
        return got;
    }));
    m.Destroy();
    m.Destroy();
    EXPECT_FALSE(m.IsCreated());
}

TEST(RealtimeLock, TheTryingThreadAndTheWaitingThreadsExcludeEachOther) {
    RealtimeLock lock;
    ASSERT_TRUE(lock.Create());
    ASSERT_TRUE(lock.TryLock());
    EXPECT_FALSE(lock.TryLock()) << "the trying side is not re-entrant";
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        lock.Lock();
        lock.Lock(); // re-entrant for the waiting holder
        waited.store(true);
        lock.Unlock();
        // One Unlock of two leaves the waiter holding the lock. The attempt comes from a third
        // thread because the waiter itself is the holder.
        EXPECT_FALSE(OnOtherThread([&] { return lock.TryLock(); })) << "still held once";
        lock.Unlock();
    });
    // Gives the waiter time to reach Lock. If it starts late, the next check passes without
    // proving anything, but it cannot fail wrongly.
    SleepMilliseconds(20);
    EXPECT_FALSE(waited.load()) << "a waiter got in while the trying side held the lock";
    lock.Release();
    waiter.join();
    EXPECT_TRUE(waited.load());
    // Both of the waiter's levels are gone after the join, so the trying side gets in at the first
    // attempt.
    ASSERT_TRUE(lock.TryLock()) << "the waiter let go";
    lock.Release();

    // Both sides counting under the lock: no increment is lost.
    int counter = 0;
    constexpr int kRounds = 20000;
    std::thread trying([&] {
        // Only a round that got the lock advances done; a refused try goes round again. Each side
        // therefore adds exactly 20000, and the plain int ends at 40000 only if the lock keeps the
        // two apart.
        for (int done = 0; done < kRounds;) {
            const RealtimeTryLock hold(lock);
            if (!hold.owns()) continue;
            ++counter;
            ++done;
        }
    });
    for (int n = 0; n < kRounds; ++n) {
        const RealtimeLockHold hold(lock);
        ++counter;
    }
    trying.join();
    EXPECT_EQ(counter, 2 * kRounds);
}

TEST(SyncEvent, AutoResetAndTimeouts) {
    SyncEvent e;
    EXPECT_FALSE(e.Set()) << "no event yet";
    EXPECT_FALSE(e.WaitTimeout(0));
    EXPECT_FALSE(e.Close());
    ASSERT_TRUE(e.Create());
    EXPECT_FALSE(e.WaitTimeout(0)) << "starts non-signalled";
    e.Set();
    EXPECT_TRUE(e.WaitTimeout(0));
    EXPECT_FALSE(e.WaitTimeout(0)) << "one wait consumed the signal";

    const std::int64_t start = ReadPerformanceCounter();
    EXPECT_FALSE(e.WaitTimeout(60));
    // The wait must last at least its full 60 ms; no upper bound is set, since a busy machine may
    // wake the thread late.
    EXPECT_GE(CounterTicksToMilliseconds(start, ReadPerformanceCounter()), 60);
    EXPECT_TRUE(e.Close());
}

TEST(SyncEvent, OneSetReleasesOneWaiterThreads) {
    SyncEvent e;
    ASSERT_TRUE(e.Create());
    std::atomic<int> released{0};
    // A wait that returned without the signal would add 0, so released counts signals taken and
    // not threads finished.
    std::thread a([&] { released += e.WaitTimeout(-1) ? 1 : 0; });
    std::thread b([&] { released += e.WaitTimeout(-1) ? 1 : 0; });
    // The set stays until a waiter takes it, whether or not either waits yet; then the other keeps waiting.
    e.Set();
    // Polls for up to 10000 sleeps of 1 ms, so a fast machine goes on at once and a broken event
    // fails instead of hanging here.
    for (int ms = 0; ms < 10000 && released.load() == 0; ++ms)
        SleepMilliseconds(1);
    EXPECT_EQ(released.load(), 1);
    // Leaves time for a wrongly released second waiter to show up in the count.
    SleepMilliseconds(50);
    EXPECT_EQ(released.load(), 1) << "one set released both";
    EXPECT_FALSE(e.WaitTimeout(0)) << "non-signalled again";
    // The second waiter has no time limit, so without this signal one of the joins would never
    // return.
    e.Set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(Semaphore, CountsAndBounds) {
    Semaphore s;
    EXPECT_FALSE(s.Release());
    EXPECT_FALSE(s.Create(-1));
    EXPECT_FALSE(s.Create(Semaphore::kMaxCount + 1));
    ASSERT_TRUE(s.Create(2));
    EXPECT_TRUE(s.WaitTimeout(0));
    EXPECT_TRUE(s.WaitTimeout(0));
    EXPECT_FALSE(s.WaitTimeout(10));
    EXPECT_TRUE(s.Release());
    // The Release before it put one unit back, so even the wait without a limit returns at once.
    EXPECT_TRUE(OnOtherThread([&] { return s.WaitTimeout(-1); }));
    s.Close();
    Semaphore full;
    ASSERT_TRUE(full.Create(Semaphore::kMaxCount));
    EXPECT_FALSE(full.Release()) << "at its maximum";
}

TEST(ThreadPriority, LevelTable) {
    // Levels outside the table's middle, here 8, 9 and -1, give 0 just as level 0 does; 3 and 4
    // share a value, and so do 6 and 7.
    const std::pair<int, std::int32_t> table[] = {
        {0, 0}, {1, 2}, {2, -2}, {3, 15}, {4, 15}, {5, -15}, {6, -1}, {7, -1}, {8, 0}, {9, 0}, {-1, 0},
    };
    for (auto [level, value] : table)
        EXPECT_EQ(ThreadPriority(level).value(), value) << level;
}

TEST(Timing, CounterArithmetic) {
    constexpr std::int64_t f = kPerformanceFrequency;
    // The end value is 12 in its low 32 bits; the 3 above them is dropped, and 12 - 5 gives 7.
    EXPECT_EQ(PerformanceTimer::ElapsedTicks(5, (std::int64_t{3} << 32) + 12), 7u) << "low 32 bits only";
    EXPECT_EQ(CounterTicksToMilliseconds(f, 0), -1000);
    EXPECT_EQ(TicksToMilliseconds(f * 3 / 2), 1500);
    // One tick more than a millisecond, negated, lies just below -1; rounding down would give -2.
    EXPECT_EQ(TicksToMilliseconds(-(f / 1000) - 1), -1) << "truncated toward zero";
    // Exact where ticks × 1000 would not fit 64 bits.
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // The expected value is multiplied out in 128 bits, where the product fits, and then divided
    // by the frequency.
    EXPECT_EQ(TicksToMilliseconds(big), static_cast<std::int64_t>(static_cast<__int128>(big) * 1000 / f));
    PerformanceTimer t;
    t.Start();
    SleepMilliseconds(20);
    t.Stop();
    EXPECT_GE(t.ElapsedMilliseconds(), 20);
    EXPECT_LT(t.ElapsedMilliseconds(), 2000);
}

TEST(ReadWriteLock, SidesExcludeEachOther) {
    ReadWriteLock lock;
    lock.LockRead();
    EXPECT_TRUE(OnOtherThread([&] {
        const bool got = lock.TryLockRead();
        if (got) lock.UnlockRead();
        return got;
    })) << "readers share";
    EXPECT_FALSE(OnOtherThread([&] { return lock.TryLockWrite(); }));
    lock.UnlockRead();
    lock.LockWrite();
    lock.LockWrite();
    lock.LockRead(); // the writer may read
    // The writer's own read does not open the lock to readers on other threads.
    EXPECT_FALSE(OnOtherThread([&] { return lock.TryLockRead(); }));
    lock.UnlockRead();
    lock.UnlockWrite();
    // Two LockWrite calls and one UnlockWrite leave one write level, which still shuts readers
    // out.
    EXPECT_FALSE(OnOtherThread([&] { return lock.TryLockRead(); })) << "still held once";
    lock.UnlockWrite();
    EXPECT_TRUE(OnOtherThread([&] {
        const bool got = lock.TryLockWrite();
        if (got) lock.UnlockWrite();
        return got;
    }));
}

// A reader that reads again while a writer waits is let in; the writer follows once the reader leaves.
TEST(ReadWriteLock, NestedReadPassesWaitingWriterThreads) {
    ReadWriteLock lock;
    std::atomic<bool> written{false};
    lock.LockRead();
    std::thread writer([&] {
        ReadWriteLockGuard guard(lock, LockMode::Write);
        written = true;
    });
    // The writer waits once a new reader on another thread is turned away.
    const auto newReaderPasses = [&] {
        // The probe needs its own thread, because this one already reads and would be let in even
        // with a writer waiting. It gives back at once any read lock it gets.
        return OnOtherThread([&] {
            if (!lock.TryLockRead()) return false;
            lock.UnlockRead();
            return true;
        });
    };
    for (int ms = 0; ms < 10000 && newReaderPasses(); ++ms)
        SleepMilliseconds(1);
    // If this read queued behind the writer, the two would wait for each other for ever: the
    // writer needs this thread's first read lock to go.
    lock.LockRead();
    EXPECT_FALSE(written.load());
    EXPECT_FALSE(OnOtherThread([&] { return lock.TryLockRead(); })) << "new readers wait behind the writer";
    lock.UnlockRead();
    // Only this second unlock ends the outer read and lets the writer in; the join would hang
    // without it.
    lock.UnlockRead();
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(lock.ReaderCount(), 0);
}
