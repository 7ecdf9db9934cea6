/*
 * Replaces the binary's global operator new and delete so that heap allocations can be counted per
 * thread. The allocating forms lead to CountedAllocate, which adds to the count only while the
 * thread's guard depth is above zero. The total stays readable after the last guard ends.
 */
#include "AllocationGuard.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace MV::DSP::Test {
namespace {
// Both counters start from constants, so operator new can use them even before main runs.
thread_local int guardDepth = 0;
thread_local long allocations = 0;

void NoteAllocation() {
    if (guardDepth > 0) ++allocations;
}
} // namespace

// Only the outermost guard resets the count; a nested one adds to the same total.
AllocationGuard::AllocationGuard() {
    if (guardDepth++ == 0) allocations = 0;
}
AllocationGuard::~AllocationGuard() {
    --guardDepth;
}
long AllocationGuard::Count() {
    return allocations;
}

void* CountedAllocate(std::size_t size, std::size_t alignment) {
    NoteAllocation();
    // malloc(0) may return null, which the check below would take for exhausted memory.
    if (size == 0) size = 1;
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
    // Plain new passes 0 and so takes malloc.
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace MV::DSP::Test

using MV::DSP::Test::CountedAllocate;

void* operator new(std::size_t size) {
    return CountedAllocate(size, 0);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return CountedAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return CountedAllocate(size, static_cast<std::size_t>(a));
}
// The throw must be caught here, since an exception leaving a noexcept function ends the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
    return operator new(size, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size, static_cast<std::size_t>(a));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t& t) noexcept {
    return operator new(size, a, t);
}
// free releases blocks from malloc and aligned_alloc alike, so the delete forms can ignore size
// and alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
