#pragma once
// One channel of a loop's audio, kept in a temporary file that only grows, with a fixed set of 32 KB pages in
// memory. The audio thread writes recorded samples and reads playback samples without waiting; the loop machine's
// worker appends the queued writes to the file and loads the pages that playback will need next.
//
// Threads: Write, Read with zero-fill and DispatchJobs belong to the index owner (the audio thread, or a thread
// holding the loop machine's lock, which keeps the audio thread out). Service and the page loading run on the
// worker, or on the index owner for a synchronous read; the file lock serialises them. The owner's page index is
// changed only by jobs that the loader posts, and a page is reloaded only once the owner has given it up, so the
// owner never reads a page while it is overwritten.

#include "gp/containers/PreAllocatedAtomicStack.h"
#include "gp/containers/ThreadSafePool.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace MV::MEDIA {

// An open file descriptor, closed with its owner.
class CacheFile {
public:
    CacheFile() = default;
    explicit CacheFile(int fd) noexcept
        : fd_(fd) {}
    CacheFile(CacheFile&& other) noexcept
        : fd_(other.Release()) {}
    CacheFile& operator=(CacheFile&& other) noexcept;
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;
    ~CacheFile() { Close(); }

    // A new file in the folder that exists only while it is open (its name is removed at once). Invalid on failure.
    [[nodiscard]] static CacheFile CreateTemporary(const std::string& folder);

    [[nodiscard]] bool IsOpen() const noexcept { return fd_ >= 0; }
    [[nodiscard]] int Get() const noexcept { return fd_; }
    int Release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Close() noexcept;

private:
    int fd_ = -1;
};

class Cache {
public:
    static constexpr std::int64_t kPageBytes = 0x8000;
    static constexpr int kDefaultPageCount = 1024;
    static constexpr int kWriteRequestBytes = 4096;
    static constexpr std::uint32_t kMaxWriteRequests = 4096;
    static constexpr int kStartItems = 256;

    // pageCount pages are allocated by Init, not here: a machine that never starts costs nothing.
    explicit Cache(int pageCount = kDefaultPageCount);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    ~Cache();

    // Takes the file (opened for reading and writing, empty) and allocates the pages. False when the file is not
    // open or the memory cannot be had; the cache then stays unusable.
    [[nodiscard]] bool Init(CacheFile file);
    // Drops the queues and the file; pages and size stay until the next Init.
    void Reset();
    [[nodiscard]] bool IsReady() const noexcept { return file_.IsOpen() && pages_ != nullptr; }

    // Index owner. Queues the bytes for the file and copies them into the cached pages that cover them.
    void Write(const void* data, std::int64_t byteCount);
    // Index owner. A page not in memory reads as zeros with zeroFillMissing; without, it is loaded on this thread
    // (which must then hold off the audio thread). Bytes at or beyond Size read as zeros.
    void Read(std::int64_t byteOffset, void* buffer, std::int64_t byteCount, bool zeroFillMissing);
    // Any thread: asks the worker to load the pages of a range. False when the request stack is full.
    [[nodiscard]] bool RequestPrefetch(std::int64_t byteOffset, std::int64_t byteLength);
    // Worker (or the index owner under the loop machine's lock): refills the pools, appends the queued writes in
    // their order and loads the requested pages.
    void Service();
    // Index owner: applies the page index changes the loader posted.
    void DispatchJobs();

    // Bytes written so far, counting writes still queued.
    [[nodiscard]] std::int64_t Size() const noexcept { return size_.load(std::memory_order_acquire); }
    // True once a write to the file failed (a full disk). The bytes are kept in memory and retried.
    [[nodiscard]] bool HasWriteFailed() const noexcept { return writeFailed_.load(std::memory_order_acquire); }
    [[nodiscard]] std::int64_t PageMemoryBytes() const noexcept { return pages_ ? pageCount_ * kPageBytes : 0; }
    [[nodiscard]] std::uint32_t WriteRequestsMade() const noexcept { return requestPool_.CreatedCount(); }
    // Pages the index owner can reach now (tests).
    [[nodiscard]] int IndexedPageCount() const noexcept { return index_.Count(); }

private:
    struct Entry {
        Entry* previous = nullptr;
        Entry* next = nullptr;
        std::int64_t key = -1; // the loader's view: file offset of the page, -1 while it holds nothing
        std::int64_t valid = 0;
        float* data = nullptr; // kPageBytes bytes
        // Set by the loader before it posts the insert, cleared by the owner when it erases the page: while set,
        // the owner may read and write the data and the loader must not touch it.
        std::atomic<bool> reachable{false};
    };
    struct Job {
        enum class Kind : std::int32_t { Insert, Erase } kind = Kind::Insert;
        std::int64_t key = 0;
        Entry* page = nullptr;
    };
    struct WriteRequest {
        std::int64_t offset = 0;
        std::int32_t length = 0;
        unsigned char data[kWriteRequestBytes];
    };
    struct PrefetchRequest {
        std::int64_t offset = 0;
        std::int64_t length = 0;
    };

    // The owner's page index: open addressing over a table four times the page count, so it never allocates.
    class PageIndex {
    public:
        void Init(int pageCount);
        [[nodiscard]] Entry* Find(std::int64_t key) const noexcept;
        // Replaces a page held under the key (which the owner then gives up). Returns the replaced page.
        Entry* Insert(std::int64_t key, Entry* page) noexcept;
        Entry* Erase(std::int64_t key) noexcept;
        void Clear() noexcept;
        [[nodiscard]] int Count() const noexcept { return count_; }

    private:
        struct Slot {
            std::int64_t key = -1;
            Entry* page = nullptr;
        };
        [[nodiscard]] std::size_t Home(std::int64_t key) const noexcept;
        std::vector<Slot> slots_;
        std::size_t mask_ = 0;
        int count_ = 0;
    };

    void RefillPool();
    // Under the file lock.
    void AppendWrites();
    void LoadRange(std::int64_t offset, std::int64_t length, bool ownsIndex);
    [[nodiscard]] bool LoadPage(std::int64_t key, std::int64_t want, std::int64_t fileEnd, bool ownsIndex);
    [[nodiscard]] Entry* TakeFreePage(bool ownsIndex);
    // Under the file lock, when no page was free for the range [rangeFirst, last) at `from`.
    void GiveUpPagesFor(std::int64_t rangeFirst, std::int64_t from, std::int64_t last);
    void MoveToFront(Entry* page) noexcept;
    void PushJob(Job::Kind kind, std::int64_t key, Entry* page);
    [[nodiscard]] bool WriteToFile(const WriteRequest& request);
    void OverlayFailedWrites(Entry* page) const;

    const int pageCount_;
    CacheFile file_;
    std::mutex fileLock_;
    std::atomic<std::int64_t> size_{0};
    std::atomic<bool> writeFailed_{false};

    std::unique_ptr<float[]> pageMemory_;
    std::unique_ptr<Entry[]> pages_;
    Entry* front_ = nullptr; // most recently used; loader's, under the file lock
    Entry* back_ = nullptr;
    std::map<std::int64_t, Entry*> loaderIndex_; // under the file lock
    PageIndex index_;                            // the owner's

    GP::PreAllocatedAtomicStack<Job> jobs_;
    GP::ThreadSafePool<WriteRequest> requestPool_;
    GP::PreAllocatedAtomicStack<WriteRequest*> writeQueue_;
    GP::PreAllocatedAtomicStack<PrefetchRequest> prefetches_;
    // Under the file lock: requests taken this round, those that found no free page, writes the file refused.
    std::vector<PrefetchRequest> batch_;
    std::vector<PrefetchRequest> deferred_;
    std::vector<WriteRequest*> failedWrites_;
};

} // namespace MV::MEDIA
