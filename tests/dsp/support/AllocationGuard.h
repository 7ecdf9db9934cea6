#pragma once

namespace MV::DSP::Test {

// Counts heap allocations made on this thread while a guard is alive (the test binary replaces operator new).
class AllocationGuard {
public:
    AllocationGuard();
    ~AllocationGuard();
    static long Count();
};

} // namespace MV::DSP::Test
