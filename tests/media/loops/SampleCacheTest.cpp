#include "media/loops/SampleCache.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <vector>

using namespace MV;
using MEDIA::Cache;

namespace {

constexpr std::int64_t kPage = Cache::kPageBytes;
constexpr int kFloatsPerPage = static_cast<int>(kPage / 4);

// Sample i of the test signal: tells every frame apart.
float Sample(std::int64_t i) {
    return static_cast<float>(i % 1000003) + 0.25f;
}

std::vector<float> Signal(std::int64_t first, int count) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = Sample(first + i);
    return v;
}

std::unique_ptr<Cache> MakeCache(int pages) {
    auto cache = std::make_unique<Cache>(pages);
    EXPECT_TRUE(cache->Init(MEDIA::CacheFile::CreateTemporary("")));
    return cache;
}

void WriteFrames(Cache& cache, std::int64_t first, int count) {
    const auto v = Signal(first, count);
    cache.Write(v.data(), static_cast<std::int64_t>(count) * 4);
}

// True when every sample of the range is either the signal or (with zeros allowed) silence.
bool Holds(const std::vector<float>& got, std::int64_t first, bool zerosAllowed) {
    for (std::size_t i = 0; i < got.size(); ++i) {
        const float want = Sample(first + static_cast<std::int64_t>(i));
        if (got[i] != want && !(zerosAllowed && got[i] == 0.0f)) return false;
    }
    return true;
}

} // namespace

TEST(SampleCache, NothingIsAllocatedBeforeInit) {
    Cache cache;
    EXPECT_EQ(cache.PageMemoryBytes(), 0);
    EXPECT_FALSE(cache.IsReady());
    EXPECT_FALSE(cache.Init(MEDIA::CacheFile()));
}

TEST(SampleCache, WrittenDataIsReadBackOnEveryPath) {
    auto cache = MakeCache(8);
    WriteFrames(*cache, 0, 3 * kFloatsPerPage + 100); // crosses page boundaries, ends inside a page
    EXPECT_EQ(cache->Size(), (3 * kFloatsPerPage + 100) * 4);

    // Not yet appended nor cached: the audio thread hears silence.
    std::vector<float> got(256);
    cache->Read(kPage - 512, got.data(), 1024, true);
    EXPECT_EQ(got[0], 0.0f);

    // A synchronous read appends the queued writes and loads the page itself.
    cache->Read(kPage - 512, got.data(), 1024, false);
    EXPECT_TRUE(Holds(got, kFloatsPerPage - 128, false));

    // The worker's way: a request, a service round, the jobs applied by the reader.
    ASSERT_TRUE(cache->RequestPrefetch(0, cache->Size()));
    cache->Service();
    std::vector<float> all(static_cast<std::size_t>(3 * kFloatsPerPage + 100));
    cache->Read(0, all.data(), cache->Size(), true);
    EXPECT_TRUE(Holds(all, 0, false));

    // Bytes written after the page was cached reach it at once; reading past the end gives zeros.
    WriteFrames(*cache, 3 * kFloatsPerPage + 100, 50);
    std::vector<float> tail(60);
    cache->Read((3 * kFloatsPerPage + 100) * 4, tail.data(), 60 * 4, true);
    EXPECT_TRUE(Holds(std::vector<float>(tail.begin(), tail.begin() + 50), 3 * kFloatsPerPage + 100, false));
    EXPECT_EQ(tail[55], 0.0f);
}

TEST(SampleCache, ManyQueuedWritesLandInOrder) {
    // Far more requests than the pools and stacks start with, before a single service round.
    auto cache = MakeCache(64);
    constexpr int kFrames = 1500 * 1024;
    for (std::int64_t at = 0; at < kFrames; at += 1024)
        WriteFrames(*cache, at, 1024);
    cache->Service();
    std::vector<float> all(kFrames);
    cache->Read(0, all.data(), static_cast<std::int64_t>(kFrames) * 4, false);
    EXPECT_TRUE(Holds(all, 0, false));
}

TEST(SampleCache, AReusedPageIsNeverSeenUnderItsOldKey) {
    // Four pages for sixteen pages of data: loading more makes the loader reuse pages the reader still holds.
    auto cache = MakeCache(4);
    WriteFrames(*cache, 0, 16 * kFloatsPerPage);
    cache->Service();
    std::vector<float> got(kFloatsPerPage);
    for (int round = 0; round < 40; ++round) {
        const int key = round % 16;
        ASSERT_TRUE(cache->RequestPrefetch(key * kPage, kPage));
        cache->Service(); // loads without the reader applying the jobs in between
        if (round % 3 == 0) cache->DispatchJobs();
        for (int page = 0; page < 16; ++page) {
            cache->Read(page * kPage, got.data(), kPage, true);
            ASSERT_TRUE(Holds(got, static_cast<std::int64_t>(page) * kFloatsPerPage, true))
                << "page " << page << " round " << round;
        }
        EXPECT_LE(cache->IndexedPageCount(), 4);
    }
    // A request that found no free page is retried: after enough rounds the page is there.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cache->RequestPrefetch(5 * kPage, kPage));
        cache->Service();
        cache->DispatchJobs();
    }
    cache->Read(5 * kPage, got.data(), kPage, true);
    EXPECT_TRUE(Holds(got, 5 * kFloatsPerPage, false));
}

TEST(SampleCache, AFullCacheTurnsOverAWholeWindowInAFewRounds) {
    // The reader holds every page; a request for as many other pages must not wait a round per page.
    constexpr int kPages = 64;
    auto cache = MakeCache(kPages);
    WriteFrames(*cache, 0, 2 * kPages * kFloatsPerPage);
    ASSERT_TRUE(cache->RequestPrefetch(0, kPages * kPage));
    cache->Service();
    cache->DispatchJobs();
    ASSERT_EQ(cache->IndexedPageCount(), kPages);

    ASSERT_TRUE(cache->RequestPrefetch(kPages * kPage, kPages * kPage));
    std::vector<float> got(static_cast<std::size_t>(kPages) * kFloatsPerPage);
    int rounds = 0;
    do {
        cache->Service();
        cache->DispatchJobs();
        ++rounds;
        cache->Read(kPages * kPage, got.data(), kPages * kPage, true);
    } while (!Holds(got, static_cast<std::int64_t>(kPages) * kFloatsPerPage, false) && rounds < 4 * kPages);
    EXPECT_LE(rounds, 3);
    EXPECT_LE(cache->IndexedPageCount(), kPages);
}

TEST(SampleCache, AFullDiskKeepsWhatWasRecorded) {
    // The process's file-size limit stands in for a full disk: writes beyond it fail with EFBIG.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    auto cache = MakeCache(8);
    rlimit small = old;
    small.rlim_cur = 2 * kPage;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    WriteFrames(*cache, 0, 5 * kFloatsPerPage);
    cache->Service();
    EXPECT_TRUE(cache->HasWriteFailed());
    std::vector<float> all(5 * kFloatsPerPage);
    cache->Read(0, all.data(), 5 * kPage, false);
    EXPECT_TRUE(Holds(all, 0, false)); // the refused bytes are still in memory

    // Room again: the kept bytes reach the file on the next round.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    cache->Service();
    std::signal(SIGXFSZ, previous);
    cache->Read(0, all.data(), 5 * kPage, false);
    EXPECT_TRUE(Holds(all, 0, false));
}
