#pragma once
// A fixed-size block pool whose free list changes only by compare-and-swap: any thread, the audio thread among
// them, allocates and frees without a lock. The free list has a counted head, so allocations on several threads
// at once are safe. The heap is called only to grow, when the free list is empty.

#include "gp/containers/AtomicStack.h"
#include "gp/memory/RegularAllocator.h"

#include <cstddef>
#include <cstdint>

namespace MV::GP::Atomic {

class RegularAllocator {
public:
    RegularAllocator() = default;
    RegularAllocator(const RegularAllocator&) = delete;
    RegularAllocator& operator=(const RegularAllocator&) = delete;
    ~RegularAllocator() { FreeAll(); }

    // Sets the geometry and makes initialCount blocks (a failure there shows at the first Allocate). growthCount 0
    // means initialCount (at least 1). Flags: kPoolAlign32. An initialised pool is left as it is. Not concurrent.
    bool Init(std::size_t blockSize, std::uint32_t initialCount, std::uint32_t growthCount, std::uint32_t flags);
    // Adds n blocks to the free list; false when the heap gives nothing (or n is 0).
    bool Grow(std::uint32_t n);
    // Throws std::bad_alloc when the free list is empty and the pool cannot grow.
    [[nodiscard]] void* Allocate();
    // Never calls the heap. Null is ignored.
    void Free(void* p) noexcept;
    // Frees every chunk; only when the pool is about to go and nothing is handed out.
    void FreeAll() noexcept;

    [[nodiscard]] bool IsInitialised() const noexcept { return initialised_; }
    [[nodiscard]] std::size_t SlotSize() const noexcept { return slotSize_; }

private:
    std::size_t slotSize_ = 0;
    std::size_t header_ = 0;
    std::uint32_t growth_ = 0;
    std::uint32_t flags_ = 0;
    bool initialised_ = false;
    AtomicStack chunks_;
    AtomicStack free_;
};

} // namespace MV::GP::Atomic
