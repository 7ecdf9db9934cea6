/*
 * Carves heap chunks into equal slots and hands them out through an atomic stack. Each slot begins
 * with a header that links it while it is free; callers get the address just past the header, and
 * Free steps back by the same distance. Allocate pops free_ and calls Grow when it finds nothing,
 * while chunks_ remembers each chunk for FreeAll.
 */
#include "gp/memory/AtomicRegularAllocator.h"

#include <cstdlib>
#include <new>

namespace MV::GP::Atomic {

using DETAIL::kAlign32;
using DETAIL::RoundUp;

bool RegularAllocator::Init(std::size_t blockSize, std::uint32_t initialCount, std::uint32_t growthCount,
                            std::uint32_t flags) {
    if (initialised_) return true;
    const bool aligned = (flags & kPoolAlign32) != 0;
    // The header holds the free-list link, so the caller's bytes never overlap it.
    header_ = aligned ? kAlign32 : sizeof(AtomicStackLink);
    // With kPoolAlign32 a 40-byte block needs 40 + 32 = 72 bytes, rounded up to a slot of 96, so
    // that the next block is aligned as well.
    slotSize_ = RoundUp(blockSize + header_, aligned ? kAlign32 : alignof(AtomicStackLink));
    flags_ = flags;
    growth_ = growthCount != 0 ? growthCount : (initialCount != 0 ? initialCount : 1);
    Grow(initialCount);
    initialised_ = true;
    return true;
}

bool RegularAllocator::Grow(std::uint32_t n) {
    if (n == 0 || slotSize_ == 0) return false;
    const bool aligned = (flags_ & kPoolAlign32) != 0;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(n), slotSize_, &bytes)) return false;
    // The extra header_ bytes hold the chunk's own link; the further 32 make up for moving start
    // to an aligned address.
    if (__builtin_add_overflow(bytes, header_ + (aligned ? kAlign32 : 0), &bytes)) return false;
    auto* chunk = static_cast<std::byte*>(std::malloc(bytes));
    if (chunk == nullptr) return false;
    auto start = reinterpret_cast<std::uintptr_t>(chunk) + header_;
    if (aligned) start = RoundUp(start, kAlign32);
    auto blockAt = [&](std::uint32_t i) {
        return ::new (reinterpret_cast<void*>(start + i * slotSize_)) AtomicStackLink;
    };
    AtomicStackLink* first = blockAt(0);
    AtomicStackLink* previous = first;
    for (std::uint32_t i = 1; i < n; ++i) {
        AtomicStackLink* b = blockAt(i);
        // Relaxed order is enough here, because no other thread can reach the chain before
        // PushChain.
        previous->next.store(b, std::memory_order_relaxed);
        previous = b;
    }
    chunks_.Push(::new (chunk) AtomicStackLink);
    free_.PushChain(first, previous);
    return true;
}

void* RegularAllocator::Allocate() {
    AtomicStackLink* b;
    // This is a loop because other threads may take all the new blocks before this one pops again.
    while ((b = free_.Pop()) == nullptr) {
        if (!Grow(growth_)) throw std::bad_alloc();
    }
    return reinterpret_cast<std::byte*>(b) + header_;
}

void RegularAllocator::Free(void* p) noexcept {
    if (p == nullptr) return;
    free_.Push(reinterpret_cast<AtomicStackLink*>(static_cast<std::byte*>(p) - header_));
}

void RegularAllocator::FreeAll() noexcept {
    if (!initialised_) return;
    free_.PopAll();
    for (AtomicStackLink* c = chunks_.PopAll(); c != nullptr;) {
        // The link lies inside the chunk, so it has to be read before the chunk is freed.
        AtomicStackLink* next = c->next.load(std::memory_order_relaxed);
        std::free(c);
        c = next;
    }
    initialised_ = false;
}

} // namespace MV::GP::Atomic
