#include "media/loops/SampleCache.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace MV::MEDIA {

CacheFile& CacheFile::operator=(CacheFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

void CacheFile::Close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

CacheFile CacheFile::CreateTemporary(const std::string& folder) {
    std::string pattern = (folder.empty() ? std::string("/tmp") : folder) + "/loop-XXXXXX.raw";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return CacheFile();
    ::unlink(name.data()); // the data lives as long as the descriptor; nothing is left behind after a crash
    return CacheFile(fd);
}

// ---- the owner's page index

void Cache::PageIndex::Init(int pageCount) {
    std::size_t size = 16;
    while (size < static_cast<std::size_t>(pageCount) * 4)
        size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    count_ = 0;
}

std::size_t Cache::PageIndex::Home(std::int64_t key) const noexcept {
    const auto page = static_cast<std::uint64_t>(key / kPageBytes);
    return static_cast<std::size_t>(page * 0x9E3779B97F4A7C15ull >> 20) & mask_;
}

Cache::Entry* Cache::PageIndex::Find(std::int64_t key) const noexcept {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
        if (slots_[i].key == key) return slots_[i].page;
        if (slots_[i].key < 0) return nullptr;
    }
}

Cache::Entry* Cache::PageIndex::Insert(std::int64_t key, Entry* page) noexcept {
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
        if (slots_[i].key == key) return std::exchange(slots_[i].page, page);
        if (slots_[i].key < 0) {
            slots_[i] = Slot{key, page};
            ++count_;
            return nullptr;
        }
    }
}

Cache::Entry* Cache::PageIndex::Erase(std::int64_t key) noexcept {
    if (slots_.empty()) return nullptr;
    std::size_t i = Home(key);
    for (;; i = (i + 1) & mask_) {
        if (slots_[i].key == key) break;
        if (slots_[i].key < 0) return nullptr;
    }
    Entry* page = slots_[i].page;
    --count_;
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
        if (slots_[j].key < 0) break;
        const std::size_t home = Home(slots_[j].key);
        const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (between) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = Slot{};
    return page;
}

void Cache::PageIndex::Clear() noexcept {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

// ---- the cache

Cache::Cache(int pageCount)
    : pageCount_(std::max(pageCount, 2)) {}

Cache::~Cache() {
    Reset();
    DispatchJobs();
    index_.Clear();
}

bool Cache::Init(CacheFile file) {
    Reset();
    if (!file.IsOpen()) return false;
    try {
        if (!pages_) {
            pageMemory_ = std::make_unique<float[]>(static_cast<std::size_t>(pageCount_ * kPageBytes / 4));
            pages_ = std::make_unique<Entry[]>(static_cast<std::size_t>(pageCount_));
            index_.Init(pageCount_);
        }
        jobs_.SetGrowth(GP::StackGrowth::Double); // pushed by the loader only, never by the audio thread
        if (jobs_.Capacity() == 0) jobs_.Reserve(kStartItems);
        writeQueue_.SetGrowth(GP::StackGrowth::Double);
        if (writeQueue_.Capacity() == 0) writeQueue_.Reserve(kStartItems);
        prefetches_.SetGrowth(GP::StackGrowth::None);
        if (prefetches_.Capacity() == 0) prefetches_.Reserve(kStartItems * 4);
        requestPool_.Init(
            kStartItems, [] { return new WriteRequest; }, [](WriteRequest* r) { delete r; });
        batch_.reserve(kStartItems * 4);
        deferred_.reserve(kStartItems * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memset(pageMemory_.get(), 0, static_cast<std::size_t>(pageCount_ * kPageBytes));
    DispatchJobs();
    index_.Clear();
    loaderIndex_.clear();
    front_ = back_ = nullptr;
    for (int i = 0; i < pageCount_; ++i) {
        Entry& page = pages_[static_cast<std::size_t>(i)];
        page.data = pageMemory_.get() + static_cast<std::ptrdiff_t>(i) * (kPageBytes / 4);
        page.key = -1;
        page.valid = 0;
        page.reachable.store(false, std::memory_order_relaxed);
        page.previous = back_;
        page.next = nullptr;
        if (back_)
            back_->next = &page;
        else
            front_ = &page;
        back_ = &page;
    }
    size_.store(0, std::memory_order_release);
    writeFailed_.store(false, std::memory_order_release);
    file_ = std::move(file);
    return true;
}

void Cache::Reset() {
    std::lock_guard<std::mutex> lock(fileLock_);
    writeQueue_.Dispatch([this](WriteRequest* r) { requestPool_.Return(r); }, true);
    prefetches_.Dispatch([](PrefetchRequest&) {}, true);
    for (WriteRequest* r : failedWrites_)
        requestPool_.Return(r);
    failedWrites_.clear();
    deferred_.clear();
    batch_.clear();
    file_.Close();
}

void Cache::Write(const void* data, std::int64_t byteCount) {
    DispatchJobs();
    if (byteCount <= 0 || !IsReady()) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::int64_t offset = size_.load(std::memory_order_relaxed);
    for (std::int64_t done = 0; done < byteCount;) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(byteCount - done, kWriteRequestBytes));
        WriteRequest* request = requestPool_.Take();
        request->offset = offset + done;
        request->length = n;
        std::memcpy(request->data, bytes + done, static_cast<std::size_t>(n));
        (void)writeQueue_.Push(request); // grows: a write is never dropped
        done += n;
    }
    // Keep the cached pages current: the worker may have loaded them before these bytes reach the file.
    for (std::int64_t done = 0; done < byteCount;) {
        const std::int64_t at = offset + done;
        const std::int64_t key = at - at % kPageBytes;
        const std::int64_t n = std::min(byteCount - done, key + kPageBytes - at);
        if (Entry* page = index_.Find(key)) {
            std::memcpy(reinterpret_cast<unsigned char*>(page->data) + (at - key), bytes + done,
                        static_cast<std::size_t>(n));
        }
        done += n;
    }
    size_.store(offset + byteCount, std::memory_order_release);
}

void Cache::Read(std::int64_t byteOffset, void* buffer, std::int64_t byteCount, bool zeroFillMissing) {
    DispatchJobs();
    auto* out = static_cast<unsigned char*>(buffer);
    const std::int64_t size = Size();
    for (std::int64_t done = 0; done < byteCount;) {
        const std::int64_t at = byteOffset + done;
        const std::int64_t key = at - at % kPageBytes;
        const std::int64_t n = std::min(byteCount - done, key + kPageBytes - at);
        Entry* page = at >= 0 && at < size && IsReady() ? index_.Find(key) : nullptr;
        if (page == nullptr && at >= 0 && at < size && IsReady() && !zeroFillMissing) {
            {
                std::lock_guard<std::mutex> lock(fileLock_);
                AppendWrites(); // the bytes may still be queued
                LoadRange(at, n, true);
            }
            DispatchJobs();
            page = index_.Find(key);
        }
        if (page)
            std::memcpy(out + done, reinterpret_cast<const unsigned char*>(page->data) + (at - key), n);
        else
            std::memset(out + done, 0, static_cast<std::size_t>(n));
        done += n;
    }
}

bool Cache::RequestPrefetch(std::int64_t byteOffset, std::int64_t byteLength) {
    if (byteLength <= 0) return true;
    return prefetches_.Push(PrefetchRequest{std::max<std::int64_t>(byteOffset, 0), byteLength});
}

void Cache::Service() {
    if (!IsReady()) return;
    RefillPool();
    std::lock_guard<std::mutex> lock(fileLock_);
    // Requests are taken before the writes are appended, so every write queued before a request is in the file
    // when the request loads its pages.
    batch_.clear();
    for (const PrefetchRequest& r : deferred_)
        batch_.push_back(r);
    deferred_.clear();
    prefetches_.Dispatch([this](PrefetchRequest& r) { batch_.push_back(r); }, true);
    AppendWrites();
    for (const PrefetchRequest& r : batch_)
        LoadRange(r.offset, r.length, false);
    batch_.clear();
}

void Cache::DispatchJobs() {
    jobs_.Dispatch(
        [this](Job& job) {
            if (job.kind == Job::Kind::Insert) {
                if (Entry* old = index_.Insert(job.key, job.page); old && old != job.page)
                    old->reachable.store(false, std::memory_order_release);
            } else {
                if (index_.Find(job.key) == job.page) (void)index_.Erase(job.key);
                job.page->reachable.store(false, std::memory_order_release);
            }
        },
        true);
}

void Cache::RefillPool() {
    // At least as many requests free as in use, up to a ceiling.
    while (requestPool_.CreatedCount() / 2 < requestPool_.HandedOutCount() &&
           requestPool_.CreatedCount() <= kMaxWriteRequests)
        requestPool_.Reserve(1);
}

bool Cache::WriteToFile(const WriteRequest& request) {
    const auto* p = request.data;
    std::int64_t at = request.offset;
    for (std::int32_t left = request.length; left > 0;) {
        const ssize_t n = ::pwrite(file_.Get(), p, static_cast<std::size_t>(left), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        at += n;
        left -= static_cast<std::int32_t>(n);
    }
    return true;
}

void Cache::AppendWrites() {
    if (!file_.IsOpen()) return;
    // Writes the file refused earlier go first; they stay in memory until the disk takes them.
    std::size_t kept = 0;
    for (WriteRequest* r : failedWrites_) {
        if (WriteToFile(*r))
            requestPool_.Return(r);
        else
            failedWrites_[kept++] = r;
    }
    failedWrites_.resize(kept);
    writeQueue_.Dispatch(
        [this](WriteRequest* r) {
            if (failedWrites_.empty() && WriteToFile(*r)) {
                requestPool_.Return(r);
                return;
            }
            writeFailed_.store(true, std::memory_order_release);
            failedWrites_.push_back(r);
        },
        true);
}

void Cache::OverlayFailedWrites(Entry* page) const {
    for (const WriteRequest* r : failedWrites_) {
        const std::int64_t from = std::max(r->offset, page->key);
        const std::int64_t to = std::min(r->offset + r->length, page->key + kPageBytes);
        if (from >= to) continue;
        std::memcpy(reinterpret_cast<unsigned char*>(page->data) + (from - page->key), r->data + (from - r->offset),
                    static_cast<std::size_t>(to - from));
        page->valid = std::max(page->valid, to - page->key);
    }
}

void Cache::LoadRange(std::int64_t offset, std::int64_t length, bool ownsIndex) {
    if (length <= 0 || !file_.IsOpen()) return;
    // The data's end: what the file holds, and what it refused and memory still keeps.
    std::int64_t end = ::lseek(file_.Get(), 0, SEEK_END);
    if (end < 0) return;
    for (const WriteRequest* r : failedWrites_)
        end = std::max(end, r->offset + r->length);
    const std::int64_t first = offset - offset % kPageBytes;
    if (first >= end) return;
    const std::int64_t last = std::min(offset + length, end);
    for (std::int64_t key = first; key < last; key += kPageBytes) {
        const std::int64_t want = std::min(last, key + kPageBytes) - key;
        if (!LoadPage(key, want, end, ownsIndex)) {
            GiveUpPagesFor(first, key + kPageBytes, last);
            deferred_.push_back(PrefetchRequest{key, last - key}); // no page free yet: next round
            return;
        }
    }
}

void Cache::GiveUpPagesFor(std::int64_t rangeFirst, std::int64_t from, std::int64_t last) {
    // Every page is in the owner's hands, and the one given up for the page at hand will be free next round. The
    // rest of the range gets its pages in the same round: as many as it lacks, less those given up already, the
    // least recently used first and none of the range's own. The range is loaded from its start, where the play
    // position is, so the nearest pages come first.
    int needed = 0;
    for (std::int64_t key = from; key < last && needed < pageCount_; key += kPageBytes) {
        const auto it = loaderIndex_.find(key);
        if (it == loaderIndex_.end() || it->second->valid < std::min(kPageBytes, last - key)) ++needed;
    }
    for (Entry* e = back_; e != nullptr && needed > 0; e = e->previous)
        if (e->key < 0 && e->reachable.load(std::memory_order_acquire)) --needed; // on its way back
    for (Entry* e = back_; e != nullptr && needed > 0;) {
        Entry* const next = e->previous;
        if (e->key >= 0 && (e->key < rangeFirst || e->key >= last) && e->reachable.load(std::memory_order_acquire)) {
            loaderIndex_.erase(e->key);
            PushJob(Job::Kind::Erase, e->key, e);
            e->key = -1;
            --needed;
        }
        e = next;
    }
}

bool Cache::LoadPage(std::int64_t key, std::int64_t want, std::int64_t fileEnd, bool ownsIndex) {
    Entry* current = nullptr;
    if (auto it = loaderIndex_.find(key); it != loaderIndex_.end()) current = it->second;
    if (current && (current->valid >= kPageBytes || current->valid >= want)) {
        MoveToFront(current);
        return true;
    }
    // A short page is reloaded into a fresh one, never in place: the owner may be reading it right now.
    Entry* page = TakeFreePage(ownsIndex);
    if (page == nullptr) return false;
    const std::int64_t n = std::min(kPageBytes, fileEnd - key);
    auto* bytes = reinterpret_cast<unsigned char*>(page->data);
    std::int64_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(file_.Get(), bytes + got, static_cast<std::size_t>(n - got), key + got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
    }
    std::memset(bytes + got, 0, static_cast<std::size_t>(kPageBytes - got));
    page->key = key;
    page->valid = got;
    OverlayFailedWrites(page);
    if (current) current->key = -1; // given up by the insert below, which replaces it in the owner's index
    loaderIndex_[key] = page;
    page->reachable.store(true, std::memory_order_release);
    PushJob(Job::Kind::Insert, key, page);
    MoveToFront(page);
    return true;
}

Cache::Entry* Cache::TakeFreePage(bool ownsIndex) {
    for (Entry* e = back_; e != nullptr; e = e->previous) {
        if (!e->reachable.load(std::memory_order_acquire)) {
            if (e->key >= 0) loaderIndex_.erase(e->key);
            e->key = -1;
            return e;
        }
    }
    // Every page is in the owner's hands: give up the least recently used one. The worker may use it once the
    // owner has applied the erase; the index owner itself applies it at once.
    for (Entry* e = back_; e != nullptr; e = e->previous) {
        if (e->key < 0) continue; // already given up, not yet released
        loaderIndex_.erase(e->key);
        PushJob(Job::Kind::Erase, e->key, e);
        e->key = -1;
        if (ownsIndex) {
            DispatchJobs();
            if (!e->reachable.load(std::memory_order_acquire)) return e;
        }
        return nullptr;
    }
    return nullptr;
}

void Cache::MoveToFront(Entry* page) noexcept {
    if (page == front_) return;
    if (page->previous) page->previous->next = page->next;
    if (page->next) page->next->previous = page->previous;
    if (page == back_) back_ = page->previous;
    page->previous = nullptr;
    page->next = front_;
    if (front_) front_->previous = page;
    front_ = page;
    if (!back_) back_ = page;
}

void Cache::PushJob(Job::Kind kind, std::int64_t key, Entry* page) {
    (void)jobs_.Push(Job{kind, key, page}); // the job stack grows: the loader never runs on the audio thread
}

} // namespace MV::MEDIA
