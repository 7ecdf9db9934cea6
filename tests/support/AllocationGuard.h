#pragma once
// Counts the heap allocations the calling thread makes while a guard is alive: the audio thread must make none.

#include <cstddef>

namespace MV::TEST {

class AllocationGuard {
public:
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    // Allocations made on this thread since the guard began.
    [[nodiscard]] std::size_t Count() const;

private:
    bool outer;
};

} // namespace MV::TEST
