#pragma once
// Base of every object that holds SIMD data: its class-level allocation returns 16-byte aligned storage.

#include <cstddef>
#include <new>

namespace MV::GP::SIMD {

constexpr std::size_t kAlignment = 16;

class Aligner {
public:
    // Returns null when the heap is exhausted; never throws.
    static void* operator new(std::size_t size) noexcept {
        return ::operator new (size, std::align_val_t{kAlignment}, std::nothrow);
    }
    static void operator delete(void* p) noexcept { ::operator delete (p, std::align_val_t{kAlignment}); }
    static void* operator new[](std::size_t size) noexcept {
        return ::operator new[](size, std::align_val_t{kAlignment}, std::nothrow);
    }
    static void operator delete[](void* p) noexcept { ::operator delete[](p, std::align_val_t{kAlignment}); }
};

} // namespace MV::GP::SIMD
