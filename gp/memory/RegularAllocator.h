#pragma once
// Fixed-size block pools that grow by chunks. Blocks find their chunk through a header word, so allocation and
// release are constant time; chunks double in size up to a per-chunk maximum, and a later chunk that becomes unused
// goes back at once. The first chunk stays until FreeAll.

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace MV::GP {

// Pool flags.
enum RegularAllocatorFlags : std::uint32_t {
    kPoolSingleChunk = 1, // never add a chunk once one exists
    kPoolAlign32 = 4,     // every block 32-byte aligned
};

namespace DETAIL {
// The alignment of kPoolAlign32, and the rounding both pools use for it.
constexpr std::size_t kAlign32 = 32;
constexpr std::size_t RoundUp(std::size_t v, std::size_t to) {
    return (v + to - 1) / to * to;
}
} // namespace DETAIL

namespace DETAIL {

// The pool itself, not thread-safe; a subclass supplies the chunk memory.
class RegularAllocatorBase {
public:
    // maxChunkBytes <= 0 means 256 MiB.
    static constexpr std::int64_t kDefaultMaxChunkBytes = 0x10000000;

    RegularAllocatorBase() = default;
    RegularAllocatorBase(const RegularAllocatorBase&) = delete;
    RegularAllocatorBase& operator=(const RegularAllocatorBase&) = delete;
    virtual ~RegularAllocatorBase() = default;

    // Sets the geometry and adds the first chunk. True also when that chunk could not be had (Allocate tries
    // again); an initialised pool is left as it is. A first chunk of 0 blocks counts as 1.
    bool Init(std::size_t blockSize, std::uint32_t firstChunkBlocks, std::int64_t maxChunkBytes, std::uint32_t flags);
    // A block of the requested size. Throws std::bad_alloc when no chunk can be had (or the pool is single-chunk
    // and full, or not initialised).
    [[nodiscard]] void* Allocate();
    // Gives a block back; null is ignored.
    void Free(void* p) noexcept;
    // Gives every chunk back; blocks still handed out become invalid. The pool may be initialised again.
    void FreeAll() noexcept;

    [[nodiscard]] bool IsInitialised() const noexcept { return initialised_; }
    [[nodiscard]] std::size_t SlotSize() const noexcept { return slotSize_; }
    [[nodiscard]] std::uint32_t NextChunkBlocks() const noexcept { return nextChunkBlocks_; }
    [[nodiscard]] std::uint32_t MaxBlocksPerChunk() const noexcept { return maxBlocksPerChunk_; }
    [[nodiscard]] std::size_t BlocksInUse() const noexcept { return blocksInUse_; }
    // Chunks in the order they were added.
    [[nodiscard]] std::size_t ChunkCount() const noexcept;
    [[nodiscard]] std::uint32_t ChunkBlockCount(std::size_t index) const noexcept;
    // Index of the chunk that holds a block handed out by this pool, or -1.
    [[nodiscard]] std::ptrdiff_t ChunkIndexOf(const void* p) const noexcept;

protected:
    virtual void* AllocateChunk(std::size_t bytes) = 0; // may throw std::bad_alloc
    virtual void FreeChunk(void* chunk) noexcept = 0;

private:
    struct Chunk;
    union Block {
        Chunk* owner;    // while handed out
        Block* nextFree; // while free
    };
    struct Chunk {
        Chunk* prev;
        Chunk* next;
        Chunk* freePrev;
        Chunk* freeNext;
        Block* firstFree;
        std::uint32_t inUse;
        std::uint32_t blockCount;
        std::size_t bytes;
    };

    Chunk* AddChunk() noexcept;
    void LinkFree(Chunk* c) noexcept;
    void UnlinkFree(Chunk* c) noexcept;

    std::size_t blockSize_ = 0;
    std::size_t slotSize_ = 0;
    std::size_t blockHeader_ = 0;
    std::size_t chunkHeader_ = 0;
    std::uint32_t nextChunkBlocks_ = 0;
    std::uint32_t largestChunkBlocks_ = 0;
    std::uint32_t maxBlocksPerChunk_ = 0;
    std::uint32_t flags_ = 0;
    std::size_t blocksInUse_ = 0;
    bool initialised_ = false;
    Chunk* first_ = nullptr;
    Chunk* last_ = nullptr;
    Chunk* freeFirst_ = nullptr;
    Chunk* freeLast_ = nullptr;
};

} // namespace DETAIL

namespace DA {

// A block pool on the heap guarded by its own lock.
class RegularAllocator : public DETAIL::RegularAllocatorBase {
public:
    ~RegularAllocator() override { FreeAll(); }

    [[nodiscard]] void* AllocateLocked();
    void FreeLocked(void* p) noexcept;
    // The pool's lock, for callers that combine several pool operations.
    std::mutex& Lock() noexcept { return lock_; }

protected:
    void* AllocateChunk(std::size_t bytes) override { return new std::byte[bytes]; }
    void FreeChunk(void* chunk) noexcept override { delete[] static_cast<std::byte*>(chunk); }

private:
    std::mutex lock_;
};

} // namespace DA

// The library's small-block pool: the lock records of every Mutex come from it. It starts on first use (or at
// library start-up) and lives until the library exits.
constexpr std::size_t kSmallBlockSize = 64;
bool InitSmallBlockAllocator();
// Gives the pool's chunks back when no block is in use; false (pool kept) when blocks are still out.
bool ExitSmallBlockAllocator();
[[nodiscard]] void* AllocateSmallBlock();
void FreeSmallBlock(void* p) noexcept;

// The pool of Region rectangle nodes, held by reference count by the GUI layers. The last release gives the
// chunks back when no node is in use; a release without an acquire does nothing.
constexpr std::size_t kRegionNodeSize = 32;
bool AcquireRegionAllocator();
void ReleaseRegionAllocator();
[[nodiscard]] void* AllocateRegionNode();
void FreeRegionNode(void* p) noexcept;
DA::RegularAllocator& GetRegionAllocator();

} // namespace MV::GP
