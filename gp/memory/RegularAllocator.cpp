/*
 * Serves fixed-size blocks from a doubly linked list of chunks, with a second list of the chunks
 * that still have free blocks. Allocate takes from the front of that second list, and Free returns
 * a block to the chunk named in its header; chunks leave the list when they fill up and rejoin it
 * when a block comes back. The base class does no locking. The small-block and region functions
 * that allocate and free do so under the pool's own lock, and the region pool also counts its
 * acquirers.
 */
#include "gp/memory/RegularAllocator.h"

#include <new>

namespace MV::GP {
namespace DETAIL {

bool RegularAllocatorBase::Init(std::size_t blockSize, std::uint32_t firstChunkBlocks, std::int64_t maxChunkBytes,
                                std::uint32_t flags) {
    if (initialised_) return true;
    const bool aligned = (flags & kPoolAlign32) != 0;
    blockSize_ = blockSize;
    // One Block precedes each block handed out. With kPoolAlign32 it is given a full 32 bytes, so
    // that the caller's address behind it stays on a boundary.
    blockHeader_ = aligned ? kAlign32 : sizeof(Block);
    chunkHeader_ = aligned ? RoundUp(sizeof(Chunk), kAlign32) : sizeof(Chunk);
    slotSize_ = RoundUp(blockSize + blockHeader_, aligned ? kAlign32 : alignof(Block));
    const auto maxBytes = static_cast<std::uint64_t>(maxChunkBytes <= 0 ? kDefaultMaxChunkBytes : maxChunkBytes);
    // The limit is turned into a block count using the unrounded size and without the chunk
    // header. For the small pool on a 64-bit target, 20480 / (64 + 8) gives 284 blocks.
    const std::uint64_t perChunk = maxBytes / (blockSize + blockHeader_);
    maxBlocksPerChunk_ =
        static_cast<std::uint32_t>(perChunk < 1 ? 1 : (perChunk > 0xFFFFFFFFu ? 0xFFFFFFFFu : perChunk));
    flags_ = flags;
    nextChunkBlocks_ = largestChunkBlocks_ = firstChunkBlocks == 0 ? 1 : firstChunkBlocks;
    blocksInUse_ = 0;
    AddChunk();
    initialised_ = true;
    return true;
}

RegularAllocatorBase::Chunk* RegularAllocatorBase::AddChunk() noexcept {
    if ((flags_ & kPoolSingleChunk) != 0 && first_ != nullptr) return nullptr;
    const bool aligned = (flags_ & kPoolAlign32) != 0;
    const std::uint32_t count = nextChunkBlocks_;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(count), slotSize_, &bytes)) return nullptr;
    // Room for the chunk header, plus 32 bytes that moving start up to a boundary may use.
    if (__builtin_add_overflow(bytes, chunkHeader_ + (aligned ? kAlign32 : 0), &bytes)) return nullptr;
    void* memory = nullptr;
    // AllocateChunk may throw or return null. Both end as a null result, since an exception
    // leaving this noexcept function would terminate the program.
    try {
        memory = AllocateChunk(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (memory == nullptr) return nullptr;
    auto* c = static_cast<Chunk*>(memory);
    *c = Chunk{last_, nullptr, nullptr, nullptr, nullptr, 0, count, bytes};
    (last_ != nullptr ? last_->next : first_) = c;
    last_ = c;
    LinkFree(c);

    // Free blocks are threaded so that the highest address is handed out first.
    auto start = reinterpret_cast<std::uintptr_t>(c) + chunkHeader_;
    if (aligned) start = RoundUp(start, kAlign32);
    Block* previous = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* b = reinterpret_cast<Block*>(start + i * slotSize_);
        b->nextFree = previous;
        previous = b;
    }
    c->firstFree = previous;

    if (count > largestChunkBlocks_) largestChunkBlocks_ = count;
    // A chunk as large as any before it sets the next size to its double, up to the limit: the
    // small pool on a 64-bit target goes 40, 80, 160, 284 and then stays at 284. A smaller chunk
    // leaves the next size alone.
    if (count >= largestChunkBlocks_) {
        const std::uint64_t doubled = 2ull * count;
        nextChunkBlocks_ = static_cast<std::uint32_t>(doubled < maxBlocksPerChunk_ ? doubled : maxBlocksPerChunk_);
    }
    return c;
}

void RegularAllocatorBase::LinkFree(Chunk* c) noexcept {
    c->freePrev = freeLast_;
    c->freeNext = nullptr;
    (freeLast_ != nullptr ? freeLast_->freeNext : freeFirst_) = c;
    freeLast_ = c;
}

// The chunk must be on the free list. An unlinked one has two null links, and both list ends would
// be overwritten with null, losing the other chunks.
void RegularAllocatorBase::UnlinkFree(Chunk* c) noexcept {
    (c->freePrev != nullptr ? c->freePrev->freeNext : freeFirst_) = c->freeNext;
    (c->freeNext != nullptr ? c->freeNext->freePrev : freeLast_) = c->freePrev;
    c->freePrev = c->freeNext = nullptr;
}

void* RegularAllocatorBase::Allocate() {
    if (!initialised_) throw std::bad_alloc();
    if (freeFirst_ == nullptr && AddChunk() == nullptr) throw std::bad_alloc();
    Chunk* c = freeFirst_;
    Block* b = c->firstFree;
    // nextFree has to be read before owner is set, because the two share the same storage.
    c->firstFree = b->nextFree;
    b->owner = c;
    ++c->inUse;
    ++blocksInUse_;
    // Taking a full chunk off keeps the rule that a listed chunk has at least one free block,
    // which is why firstFree is used above without a null test.
    if (c->inUse >= c->blockCount) UnlinkFree(c);
    return reinterpret_cast<std::byte*>(b) + blockHeader_;
}

void RegularAllocatorBase::Free(void* p) noexcept {
    if (p == nullptr) return;
    auto* b = reinterpret_cast<Block*>(static_cast<std::byte*>(p) - blockHeader_);
    // Read first, since linking the block as free overwrites its owner.
    Chunk* c = b->owner;
    b->nextFree = c->firstFree;
    c->firstFree = b;
    if (c->inUse >= c->blockCount) LinkFree(c); // a full chunk goes to the back: older chunks are used up first
    // Lowered only after the test above, which needs the old count to recognise a chunk that was
    // full and therefore off the list.
    --c->inUse;
    --blocksInUse_;
    // A chunk of a single block is linked above and unlinked again here, within one call.
    if (c->inUse == 0 && c != first_) {
        // The next chunk repeats the largest size instead of doubling it. With chunks of 40 and 80
        // the next would have 160 blocks; once the 80 is given back, it has 80 again.
        if (c->blockCount >= largestChunkBlocks_) nextChunkBlocks_ = largestChunkBlocks_;
        UnlinkFree(c);
        (c->prev != nullptr ? c->prev->next : first_) = c->next;
        (c->next != nullptr ? c->next->prev : last_) = c->prev;
        FreeChunk(c);
    }
}

void RegularAllocatorBase::FreeAll() noexcept {
    if (!initialised_) return;
    for (Chunk* c = first_; c != nullptr;) {
        // Saved beforehand, because the link goes away with the chunk's memory.
        Chunk* next = c->next;
        FreeChunk(c);
        c = next;
    }
    first_ = last_ = freeFirst_ = freeLast_ = nullptr;
    blocksInUse_ = 0;
    initialised_ = false;
}

std::size_t RegularAllocatorBase::ChunkCount() const noexcept {
    std::size_t n = 0;
    for (Chunk* c = first_; c != nullptr; c = c->next)
        ++n;
    return n;
}

std::uint32_t RegularAllocatorBase::ChunkBlockCount(std::size_t index) const noexcept {
    Chunk* c = first_;
    for (; c != nullptr && index > 0; --index)
        c = c->next;
    return c != nullptr ? c->blockCount : 0;
}

// The header names the owner only while the block is handed out, so p must be a block that has not
// been freed.
std::ptrdiff_t RegularAllocatorBase::ChunkIndexOf(const void* p) const noexcept {
    const auto* b = reinterpret_cast<const Block*>(static_cast<const std::byte*>(p) - blockHeader_);
    std::ptrdiff_t i = 0;
    for (Chunk* c = first_; c != nullptr; c = c->next, ++i) {
        if (c == b->owner) return i;
    }
    return -1;
}

} // namespace DETAIL

namespace DA {

// The lock is not recursive: a caller that already holds Lock() has to use Allocate directly.
void* RegularAllocator::AllocateLocked() {
    std::lock_guard guard(lock_);
    return Allocate();
}

void RegularAllocator::FreeLocked(void* p) noexcept {
    std::lock_guard guard(lock_);
    Free(p);
}

} // namespace DA

namespace {

constexpr std::uint32_t kSmallFirstChunk = 40;
constexpr std::int64_t kSmallMaxChunkBytes = 20480;
constexpr std::uint32_t kRegionFirstChunk = 8192;

// Never destroyed: lock records of static objects may be released after every other static is gone.
DA::RegularAllocator& SmallPool() {
    static auto* pool = new DA::RegularAllocator;
    return *pool;
}
DA::RegularAllocator& RegionPool() {
    static auto* pool = new DA::RegularAllocator;
    return *pool;
}
std::mutex& RegionCountLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
// Read and changed only under RegionCountLock, so a plain int will do.
int regionAcquirers = 0;

} // namespace

DA::RegularAllocator& GetRegionAllocator() {
    return RegionPool();
}

bool InitSmallBlockAllocator() {
    std::lock_guard guard(SmallPool().Lock());
    return SmallPool().Init(kSmallBlockSize, kSmallFirstChunk, kSmallMaxChunkBytes, 0);
}

bool ExitSmallBlockAllocator() {
    std::lock_guard guard(SmallPool().Lock());
    // The test and FreeAll share one hold of the lock, so no block can be handed out between them.
    if (SmallPool().BlocksInUse() != 0) return false;
    SmallPool().FreeAll();
    return true;
}

void* AllocateSmallBlock() {
    std::lock_guard guard(SmallPool().Lock());
    // Does nothing on a running pool; after ExitSmallBlockAllocator has given the chunks back, it
    // starts the pool again.
    SmallPool().Init(kSmallBlockSize, kSmallFirstChunk, kSmallMaxChunkBytes, 0);
    return SmallPool().Allocate();
}

void FreeSmallBlock(void* p) noexcept {
    SmallPool().FreeLocked(p);
}

bool AcquireRegionAllocator() {
    std::lock_guard count(RegionCountLock());
    // Only the caller that finds the count at 0 goes on to Init. The count lock is held until that
    // is done, so a second acquirer cannot return before the pool is ready.
    if (regionAcquirers++ > 0) return true;
    std::lock_guard guard(RegionPool().Lock());
    return RegionPool().Init(kRegionNodeSize, kRegionFirstChunk, 0, 0);
}

void ReleaseRegionAllocator() {
    // The count lock comes before the pool's lock, as in AcquireRegionAllocator; taking them in
    // opposite orders could deadlock.
    std::lock_guard count(RegionCountLock());
    if (regionAcquirers <= 0) return;
    if (--regionAcquirers > 0) return;
    std::lock_guard guard(RegionPool().Lock());
    // With nodes still out the chunks stay, and FreeRegionNode goes on working for them after the
    // last release.
    if (RegionPool().BlocksInUse() == 0) RegionPool().FreeAll();
}

void* AllocateRegionNode() {
    std::lock_guard guard(RegionPool().Lock());
    // A region made outside an acquire still gets its nodes; the pool then stays until the next last release.
    RegionPool().Init(kRegionNodeSize, kRegionFirstChunk, 0, 0);
    return RegionPool().Allocate();
}

void FreeRegionNode(void* p) noexcept {
    RegionPool().FreeLocked(p);
}

} // namespace MV::GP
