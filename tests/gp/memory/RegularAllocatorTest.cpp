/*
 * Exercises two block pools, one that reports its chunks and one used from several threads,
 * together with the reference-counted pool for region nodes. Blocks are taken and given back while
 * the tests watch chunk sizes, reuse order, alignment and the failures that throw std::bad_alloc.
 * A pool must be initialised before it can allocate.
 */
#include "gp/memory/RegularAllocator.h"
#include "gp/memory/AtomicRegularAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

using namespace MV::GP;

namespace {

// A block's header holds one pointer: its chunk while handed out, the next free block while free.
constexpr std::size_t kHeader = sizeof(void*);

bool Aligned32(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

} // namespace

TEST(RegularAllocator, ChunksDoubleUpToTheMaximumAndLaterChunksGoBack) {
    DA::RegularAllocator pool;
    ASSERT_TRUE(pool.Init(28, 40, 20480, 0));
    // Each slot carries its header, so with 8-byte pointers this is 20480 / 36 = 568 whole blocks.
    const std::uint32_t maxBlocks = 20480 / (28 + kHeader);
    EXPECT_EQ(pool.MaxBlocksPerChunk(), maxBlocks);

    std::vector<void*> blocks;
    // Starting at 40, each chunk doubles the one before. After 320 the next would be 640, which is
    // over the limit, so it is capped at maxBlocks and stays there.
    const std::uint32_t sizes[] = {40, 80, 160, 320, maxBlocks, maxBlocks};
    std::uint32_t total = 0;
    for (std::uint32_t s : sizes)
        total += s;
    for (std::uint32_t i = 0; i < total; ++i)
        blocks.push_back(pool.AllocateLocked());
    ASSERT_EQ(pool.ChunkCount(), std::size(sizes));
    for (std::size_t c = 0; c < std::size(sizes); ++c)
        EXPECT_EQ(pool.ChunkBlockCount(c), sizes[c]) << c;

    // Every block of the last chunk back: the chunk goes at once, and the next one is as large, not double.
    const std::size_t lastChunk = std::size(sizes) - 1;
    // Gives back the blocks of one chunk and keeps the rest in the list. The index is asked for
    // before the free, because freeing overwrites the header that names the chunk and may remove
    // the chunk itself.
    auto freeChunk = [&](std::ptrdiff_t chunk) {
        std::vector<void*> kept;
        for (void* b : blocks) {
            if (pool.ChunkIndexOf(b) == chunk) {
                pool.FreeLocked(b);
            } else {
                kept.push_back(b);
            }
        }
        blocks.swap(kept);
    };
    freeChunk(static_cast<std::ptrdiff_t>(lastChunk));
    EXPECT_EQ(pool.ChunkCount(), lastChunk);
    EXPECT_EQ(pool.NextChunkBlocks(), maxBlocks);

    // The first chunk stays when it is empty.
    freeChunk(0);
    EXPECT_EQ(pool.ChunkBlockCount(0), 40u);
    EXPECT_EQ(pool.ChunkCount(), lastChunk);
}

TEST(RegularAllocator, OlderNonFullChunksAreUsedFirst) {
    DA::RegularAllocator pool;
    // Four blocks per chunk at first, so the fifth allocation has to open chunk 1.
    ASSERT_TRUE(pool.Init(16, 4, 0, 0));
    std::vector<void*> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(pool.Allocate());
    void* second = pool.Allocate();
    ASSERT_EQ(pool.ChunkIndexOf(second), 1);
    // The full first chunk gets one block back and goes behind the second chunk.
    pool.Free(first[2]);
    EXPECT_EQ(pool.ChunkIndexOf(pool.Allocate()), 1);
    // Blocks of a fresh chunk come from the highest address down.
    EXPECT_GT(first[0], first[1]);
}

TEST(RegularAllocator, EdgeCases) {
    DA::RegularAllocator pool;
    EXPECT_THROW((void)pool.Allocate(), std::bad_alloc) << "not initialised";
    ASSERT_TRUE(pool.Init(8, 2, 0, kPoolSingleChunk));
    // Returns true although the new sizes are ignored; the slot size below is still that of the
    // first call.
    EXPECT_TRUE(pool.Init(100, 50, 0, 0)) << "a second Init changes nothing";
    EXPECT_EQ(pool.SlotSize(), 8 + kHeader);
    pool.Free(nullptr);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    // Both blocks are out, and the flag forbids growing.
    EXPECT_THROW((void)pool.Allocate(), std::bad_alloc) << "a single-chunk pool never adds a chunk";
    EXPECT_EQ(pool.ChunkCount(), 1u);
    pool.Free(a);
    pool.Free(b);
    pool.FreeAll();
    // FreeAll returns the pool to its state before Init, which is why the next Init takes effect.
    EXPECT_FALSE(pool.IsInitialised());
    EXPECT_TRUE(pool.Init(8, 2, 0, 0)) << "may be initialised again";
}

TEST(RegularAllocator, AlignmentFlagGivesThirtyTwoByteBlocks) {
    DA::RegularAllocator pool;
    ASSERT_TRUE(pool.Init(20, 3, 0, kPoolAlign32));
    Atomic::RegularAllocator atomicPool;
    ASSERT_TRUE(atomicPool.Init(20, 3, 2, kPoolAlign32));
    std::vector<void*> blocks;
    // The first chunk has room for three blocks, so ten allocations also check the alignment in
    // later chunks.
    for (int i = 0; i < 10; ++i) {
        void* p = pool.Allocate();
        void* q = atomicPool.Allocate();
        EXPECT_TRUE(Aligned32(p));
        EXPECT_TRUE(Aligned32(q));
        // Fills the whole payload. If slots were too close together this would damage a
        // neighbour's header, which the frees below rely on.
        std::memset(p, 0xAB, 20);
        std::memset(q, 0xCD, 20);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        pool.Free(p);
}

// Two acquires need two releases. The unmatched release at the start must not upset the count, and
// the node goes back while the pool still exists.
TEST(RegularAllocator, RegionPoolReferenceCount) {
    ReleaseRegionAllocator(); // without an acquire: nothing
    ASSERT_TRUE(AcquireRegionAllocator());
    ASSERT_TRUE(AcquireRegionAllocator());
    void* node = AllocateRegionNode();
    ReleaseRegionAllocator();
    EXPECT_TRUE(GetRegionAllocator().IsInitialised());
    FreeRegionNode(node);
    ReleaseRegionAllocator();
    EXPECT_FALSE(GetRegionAllocator().IsInitialised()) << "the last release gives the chunks back";
}

TEST(AtomicRegularAllocator, GrowsWhenEmptyAndReusesFreedBlocks) {
    Atomic::RegularAllocator pool;
    ASSERT_TRUE(pool.Init(48, 2, 3, 0));
    std::set<void*> blocks;
    // Eight blocks from a first chunk of two force the pool to grow; the set would be smaller if a
    // block were handed out twice.
    for (int i = 0; i < 8; ++i)
        blocks.insert(pool.Allocate());
    EXPECT_EQ(blocks.size(), 8u);
    void* p = *blocks.begin();
    pool.Free(p);
    // The block freed last is handed out first.
    EXPECT_EQ(pool.Allocate(), p);
    pool.Free(nullptr);
    Atomic::RegularAllocator unusable;
    // Block count times slot size overflows: no chunk, so the allocation fails cleanly.
    ASSERT_TRUE(unusable.Init(std::size_t(1) << 62, 0, 0xFFFFFFFFu, 0));
    // Init was asked for no blocks, so the impossible chunk size first matters here.
    EXPECT_THROW((void)unusable.Allocate(), std::bad_alloc);
}

// Allocations and releases on several threads at once never hand one block to two owners.
TEST(AtomicRegularAllocator, ConcurrentAllocationThreads) {
    Atomic::RegularAllocator pool;
    ASSERT_TRUE(pool.Init(sizeof(std::uint64_t), 16, 16, 0));
    std::atomic<bool> clash{false};
    std::vector<std::thread> threads;
    // Thread numbers start at 1 and serve as tags in the blocks.
    for (std::uint64_t t = 1; t <= 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::uint64_t*> mine;
            for (int round = 0; round < 20000; ++round) {
                auto* b = static_cast<std::uint64_t*>(pool.Allocate());
                *b = t;
                mine.push_back(b);
                // Holding eight blocks at a time lets the threads own up to 32 together, twice the
                // first chunk, so growing and reuse can happen under contention.
                if (mine.size() == 8) {
                    for (auto* m : mine) {
                        // A different tag means another thread was given this block while it was
                        // still held here.
                        if (*m != t) clash.store(true);
                        pool.Free(m);
                    }
                    mine.clear();
                }
            }
            for (auto* m : mine)
                pool.Free(m);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(clash.load());
}
