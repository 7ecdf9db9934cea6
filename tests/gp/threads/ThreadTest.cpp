/*
 * Starts threads through the Thread class and checks what they saw from inside: their system name,
 * whether Run was entered, and who frees the object. Recorder stores its findings in its own
 * members, which a test reads after joining, while SelfDeleting reports its destruction through a
 * flag that outlives it. Thread identity and the registered main thread are checked by comparing
 * the calling thread with a second one.
 */
#include "gp/threads/Thread.h"
#include "gp/threads/MainThread.h"
#include "gp/threads/SyncEvent.h"
#include "gp/threads/Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <string>
#include <thread>

using namespace MV::GP;

namespace {

class Recorder : public Thread {
public:
    void Run() override {
        char buffer[32] = {};
        // Asks the system for the name of the running thread, so the test sees what was really set
        // and not what was passed to Start.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        seenName = buffer;
        ran.store(true);
    }
    std::string seenName;
    std::atomic<bool> ran{false};
};

class SelfDeleting : public Thread {
public:
    explicit SelfDeleting(std::atomic<bool>& gone)
        : gone_(gone) {}
    ~SelfDeleting() override { gone_.store(true); }
    void Run() override {}

private:
    // Refers to a flag in the test, since the object itself no longer exists when the flag is
    // read.
    std::atomic<bool>& gone_;
};

} // namespace

TEST(Thread, RunsNamedAndJoins) {
    struct Case {
        std::string name;
        std::string seen;
    };
    // "Media Lib Worker" has 16 characters, one more than the system keeps, so its last letter is
    // lost.
    for (const Case& c : {Case{"Media Lib Worker", "Media Lib Worke"}, Case{"", ""}}) {
        Recorder t;
        ASSERT_TRUE(t.Start(c.name, ThreadPriority(0)));
        EXPECT_FALSE(t.Start("again")) << "a started thread is not started twice";
        t.handle().Join();
        EXPECT_TRUE(t.ran.load());
        EXPECT_EQ(t.seenName, c.seen) << "the system keeps 15 bytes";
        EXPECT_TRUE(t.handle().Close());
        EXPECT_FALSE(t.handle().Close());
        t.handle().Join(); // no handle: nothing
    }
}

TEST(Thread, SuspendedStartRunsNothingUntilResumed) {
    Recorder t;
    ASSERT_TRUE(t.Start("Suspended", ThreadPriority(2), true));
    // Time enough for a thread that wrongly ignored the suspended start to enter Run and set the
    // flag.
    SleepMilliseconds(30);
    EXPECT_FALSE(t.ran.load());
    EXPECT_NE(t.handle().id(), 0);
    t.handle().Resume();
    t.handle().Join();
    EXPECT_TRUE(t.ran.load());
    EXPECT_EQ(t.seenName, "Suspended");

    // Never resumed: closing calls the thread off without running it.
    Recorder idle;
    ASSERT_TRUE(idle.Start("Idle", ThreadPriority(0), true));
    EXPECT_TRUE(idle.handle().Close());
    EXPECT_FALSE(idle.ran.load());
}

TEST(Thread, AutoDeleteFreesItself) {
    std::atomic<bool> gone{false};
    // Allocated with new and not deleted here, because the thread frees it. After Start the
    // pointer may already dangle, so only the flag is read.
    auto* t = new SelfDeleting(gone);
    t->SetAutoDelete(true);
    ASSERT_TRUE(t->Start("AutoDelete"));
    // Waits at most 200 times 5 ms, about a second, for the destructor to run.
    for (int i = 0; i < 200 && !gone.load(); ++i)
        SleepMilliseconds(5);
    EXPECT_TRUE(gone.load());
}

TEST(ThreadInfo, Equality) {
    ThreadInfo none1{false, {}, 1};
    ThreadInfo none2{false, {}, 2};
    ThreadInfo mine;
    GetCurrentThreadInfo(mine);
    // Pairs an empty handle with the current thread's id, so that only the id can make the two
    // equal.
    ThreadInfo sameId{true, pthread_t{}, mine.id};
    ThreadInfo other;
    std::thread([&] { GetCurrentThreadInfo(other); }).join();
    EXPECT_TRUE(none1.Equals(none2)) << "no handles: equal whatever the ids";
    EXPECT_FALSE(none1.Equals(mine));
    EXPECT_TRUE(mine.Equals(sameId)) << "handles differ, ids agree";
    EXPECT_FALSE(mine.Equals(other));
}

TEST(MainThread, InitOnceAndKnownOnOtherThreads) {
    ASSERT_TRUE(InitMainThread());
    EXPECT_FALSE(InitMainThread());
    ASSERT_NE(MainThread::Get(), nullptr);
    EXPECT_TRUE(IsMainThread());
    bool elsewhere = true;
    pid_t seenId = 0;
    // The second thread must be told that it is not the main one, yet still reach the main
    // thread's object and read its id.
    std::thread([&] {
        elsewhere = IsMainThread();
        seenId = MainThread::Get()->handle().id();
    }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(seenId, GetCurrentThreadId());
    ExitMainThread();
    EXPECT_EQ(MainThread::Get(), nullptr);
    EXPECT_TRUE(InitMainThread()) << "may start again after exit";
    // Leaves no main thread registered, so that a later test can start from the same state.
    ExitMainThread();
}
