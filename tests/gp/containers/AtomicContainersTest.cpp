/*
 * Checks containers that hold a fixed stock of nodes, a stack of caller-owned links and an object
 * pool, first from one thread and then under contention. The single-threaded tests fix the order
 * of delivery, the point at which a push is refused, and the return of nodes and objects for
 * reuse. The threaded ones send numbered values through a small container, so that a loss, a
 * repeat or a change of order shows in the receiver's tallies. The last test blocks one consumer
 * in the middle of a copy to make an otherwise rare overlap certain.
 */
#include "gp/containers/PreAllocatedAtomicQueue.h"
#include "gp/containers/PreAllocatedAtomicStack.h"
#include "gp/containers/ThreadSafePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace MV::GP;

namespace {

std::vector<int> Drain(PreAllocatedAtomicStack<int>& s, bool inPushOrder) {
    // Dispatch empties the stack as it visits, so a second call returns only what was pushed since
    // the first.
    std::vector<int> out;
    s.Dispatch([&](int& v) { out.push_back(v); }, inPushOrder);
    return out;
}

} // namespace

TEST(PreAllocatedAtomicStack, DispatchOrderAndNodesComeBack) {
    struct Case {
        bool inPushOrder;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{true, {1, 2, 3}}, Case{false, {3, 2, 1}}}) {
        PreAllocatedAtomicStack<int> s;
        s.Reserve(3);
        EXPECT_TRUE(Drain(s, c.inPushOrder).empty()) << "an empty stack hands out nothing";
        for (int v : {1, 2, 3})
            ASSERT_TRUE(s.Push(v));
        // SetGrowth has not been called here, so the refusal also fixes the default: three
        // reserved nodes stay three.
        EXPECT_FALSE(s.Push(4)) << "all three nodes are in use";
        EXPECT_EQ(Drain(s, c.inPushOrder), c.expected);
        EXPECT_EQ(s.Capacity(), 3u);
        // Every node is free again: three more pushes fit.
        for (int v : {5, 6, 7})
            EXPECT_TRUE(s.Push(v));
        // Three, not six: the values of the first round did not stay behind when their nodes were
        // freed.
        EXPECT_EQ(Drain(s, c.inPushOrder).size(), 3u);
    }
}

TEST(PreAllocatedAtomicStack, FullStackReportsTheLostPush) {
    PreAllocatedAtomicStack<int> s;
    s.SetGrowth(StackGrowth::None);
    s.Reserve(256);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(s.Push(i));
    EXPECT_FALSE(s.Push(256));
    const std::vector<int> got = Drain(s, true);
    // This has to stop the test on failure, because the loop below indexes got up to 255.
    ASSERT_EQ(got.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(got[i], i);
}

TEST(PreAllocatedAtomicStack, GrowthModes) {
    struct Case {
        StackGrowth growth;
        int reserved;
        std::uint32_t capacityAfterOneMore;
    };
    for (const Case& c :
         {Case{StackGrowth::Double, 4, 8}, Case{StackGrowth::Double, 0, 1}, Case{StackGrowth::One, 4, 5}}) {
        PreAllocatedAtomicStack<int> s;
        s.SetGrowth(c.growth);
        s.Reserve(c.reserved);
        // The bound is inclusive, so this pushes one value more than was reserved. With 4
        // reserved, the fifth push takes Double to 8 and One to 5; with 0 reserved there is
        // nothing to double, and the capacity becomes 1.
        for (int i = 0; i <= c.reserved; ++i)
            ASSERT_TRUE(s.Push(i));
        EXPECT_EQ(s.Capacity(), c.capacityAfterOneMore);
        EXPECT_EQ(Drain(s, true).size(), static_cast<std::size_t>(c.reserved + 1));
    }
}

TEST(AtomicStack, EveryChangeMovesTheCounter) {
    AtomicStack stack;
    AtomicStackLink a;
    stack.Push(&a);
    const std::uint64_t before = stack.ChangeCount();
    // The same node popped and pushed back leaves the same top, but a different head cell.
    ASSERT_EQ(stack.Pop(), &a);
    stack.Push(&a);
    // Pop and Push add one each. A thread that had read the head before this pair would find &a on
    // top again, and only the count tells it that its copy of the head is stale.
    EXPECT_EQ(stack.ChangeCount(), before + 2);
    EXPECT_EQ(stack.PopAll(), &a);
    EXPECT_TRUE(stack.LooksEmpty());
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(PreAllocatedAtomicQueue, FirstInFirstOut) {
    PreAllocatedAtomicQueue<char> q;
    q.Reserve(3);
    int out = 0;
    char v = 0;
    EXPECT_FALSE(q.Pop(v));
    ASSERT_TRUE(q.Push('a'));
    ASSERT_TRUE(q.Push('b'));
    // Taking 'a' out frees its node, which is why four pushes succeed on three nodes and the fifth
    // fails.
    ASSERT_TRUE(q.Pop(v));
    EXPECT_EQ(v, 'a');
    ASSERT_TRUE(q.Push('c'));
    ASSERT_TRUE(q.Push('d'));
    EXPECT_FALSE(q.Push('e')) << "three nodes: b, c and d";
    std::string rest;
    while (q.Pop(v))
        rest += v, ++out;
    EXPECT_EQ(rest, "bcd");
}

TEST(ThreadSafePool, ReusesObjectsAndCountsThem) {
    int made = 0;
    ThreadSafePool<int> pool;
    // With no factory set, Take ends in a call of an empty std::function, which throws. The
    // created count of 1 further down shows that this failed attempt was not counted.
    EXPECT_THROW((void)pool.Take(), std::bad_function_call);
    pool.SetFactory([&] { return new int(++made); });
    pool.SetDeleter([](int* p) { delete p; });
    int* first = pool.Take();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(pool.CreatedCount(), 1u);
    EXPECT_EQ(pool.HandedOutCount(), 1u);
    pool.Return(first);
    EXPECT_EQ(pool.HandedOutCount(), 0u);
    EXPECT_EQ(pool.Take(), first);
    EXPECT_EQ(made, 1) << "the pooled object came back without the factory";
    pool.Return(first);
    pool.Clear();
    EXPECT_EQ(pool.CreatedCount(), 0u);
}

// Several producers and consumers: every value arrives exactly once.
TEST(AtomicContainers, NothingLostOrRepeatedThreads) {
    // Each value is p * kPerProducer + i, so the producers' ranges do not overlap and v /
    // kPerProducer gives the producer back: 40005 is value 5 of producer 2.
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 20000;
    constexpr int kTotal = kProducers * kPerProducer;

    auto produce = [&](auto& container, std::atomic<int>& dropped) {
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            // p is copied because the loop goes on changing it. The container and the counter are
            // the caller's locals, used by threads that still run when produce returns, so the
            // caller must join them before those locals go.
            producers.emplace_back([&, p] {
                for (int i = 0; i < kPerProducer; ++i) {
                    // A refused push is retried with the same value, so dropped counts refusals
                    // and not lost values.
                    while (!container.Push(p * kPerProducer + i)) {
                        dropped.fetch_add(1);
                        std::this_thread::yield();
                    }
                }
            });
        }
        return producers;
    };

    {
        PreAllocatedAtomicStack<int> stack;
        stack.Reserve(512);
        std::atomic<int> full{0};
        std::vector<int> seen(kTotal, 0);
        int received = 0;
        auto producers = produce(stack, full);
        // Draining has to run alongside the producers: joining them first would hang, since 80000
        // values do not fit in 512 nodes. This thread is the sole reader, so seen and received
        // need not be atomic.
        while (received < kTotal) {
            stack.Dispatch([&](int& v) { ++seen[v], ++received; }, true);
        }
        for (auto& t : producers)
            t.join();
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    }
    {
        PreAllocatedAtomicQueue<int> queue;
        queue.Reserve(512);
        std::atomic<int> full{0};
        std::vector<std::atomic<int>> seen(kTotal);
        std::atomic<int> received{0};
        auto producers = produce(queue, full);
        std::vector<std::thread> consumers;
        for (int c = 0; c < 3; ++c) {
            consumers.emplace_back([&] {
                int v = 0;
                std::vector<int> last(kProducers, -1); // each producer's values leave in its push order
                while (received.load() < kTotal) {
                    // False does not mean the work is over, as the queue may be empty for a moment
                    // or another consumer may be inside Pop; the shared count alone ends the loop.
                    if (!queue.Pop(v)) continue;
                    seen[v].fetch_add(1);
                    received.fetch_add(1);
                    // One consumer gets only some of a producer's values, so they may skip but
                    // must rise, such as 0, 3, 7. Starting at -1 lets value 0 pass.
                    EXPECT_GT(v, last[v / kPerProducer]);
                    last[v / kPerProducer] = v;
                }
            });
        }
        for (auto& t : producers)
            t.join();
        for (auto& t : consumers)
            t.join();
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n.load() == 1; }));
    }
    {
        // An object is never handed to two takers at once.
        struct Item {
            std::atomic<int> holders{0};
        };
        ThreadSafePool<Item> pool;
        pool.Init(
            4, [] { return new Item; }, [](Item* p) { delete p; });
        std::atomic<bool> shared{false};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w) {
            workers.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    Item* item = pool.Take();
                    if (item->holders.fetch_add(1) != 0) shared.store(true);
                    // The count must drop before Return, since another worker may take the item
                    // the moment it is back.
                    item->holders.fetch_sub(1);
                    pool.Return(item);
                }
            });
        }
        for (auto& t : workers)
            t.join();
        EXPECT_FALSE(shared.load());
        EXPECT_EQ(pool.HandedOutCount(), 0u);
        // Each worker holds one item at a time, so 80000 takes must be met by reuse.
        EXPECT_LE(pool.CreatedCount(), 8u);
    }
}

// A consumer that finds another inside Pop gets false at once, although the queue holds values.
TEST(PreAllocatedAtomicQueue, SecondConsumerIsTurnedAwayThreads) {
    // Static because the member functions of a local struct cannot use the enclosing function's
    // automatic variables.
    static std::atomic<bool> inside{false};
    static std::atomic<bool> release{false};
    struct Slow {
        int v = 0;
        bool slow = false;
        Slow& operator=(const Slow& o) {
            v = o.v;
            // The flag travels with the value, so the copy stored in the queue waits again when
            // Pop assigns it out.
            slow = o.slow;
            if (slow) { // the first consumer copies this value out and waits meanwhile
                inside = true;
                while (!release.load())
                    std::this_thread::yield();
            }
            return *this;
        }
    };
    PreAllocatedAtomicQueue<Slow> q;
    q.Reserve(2);
    Slow first, second;
    first.slow = true;
    second.v = 2;
    release = true; // pushing copies `first` in without waiting
    ASSERT_TRUE(q.Push(first));
    ASSERT_TRUE(q.Push(second));
    // Pushing the slow value has already set inside. Both flags must be reset before the consumer
    // starts, or the wait below would pass too early and the consumer would not stop.
    inside = false;
    release = false;
    std::thread consumer([&] {
        Slow out;
        EXPECT_TRUE(q.Pop(out));
    });
    while (!inside.load())
        std::this_thread::yield();
    Slow out;
    EXPECT_FALSE(q.Pop(out));
    release = true;
    consumer.join();
    // The refused Pop took nothing: the second value is still there.
    ASSERT_TRUE(q.Pop(out));
    EXPECT_EQ(out.v, 2);
}
