#pragma once
// What the process holds at a moment: heap in use, resident memory, threads and open descriptors, read from the
// allocator and from /proc. A long run compares these between its checkpoints.

#include <cstddef>

namespace MV::GIG {

struct ProcessFigures {
    std::size_t heapBytes = 0;     // allocated and not yet freed, in every arena and in mapped blocks
    std::size_t residentBytes = 0; // pages of the process in memory
    int threads = 0;
    int descriptors = 0;
};

[[nodiscard]] ProcessFigures ReadProcessFigures();

} // namespace MV::GIG
