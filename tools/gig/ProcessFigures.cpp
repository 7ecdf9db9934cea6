#include "tools/gig/ProcessFigures.h"

#include <cstdio>
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

namespace MV::GIG {

namespace {

// Entries of a /proc folder, without "." and "..". The descriptor that reads the folder is counted out.
int CountEntries(const char* folder, bool ownDescriptor) {
    DIR* directory = opendir(folder);
    if (directory == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(directory))
        if (entry->d_name[0] != '.') ++count;
    closedir(directory);
    return ownDescriptor ? count - 1 : count;
}

std::size_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures;
    const struct mallinfo2 heap = mallinfo2();
    figures.heapBytes = heap.uordblks + heap.hblkhd; // the arenas and the large blocks mapped on their own
    figures.residentBytes = ResidentBytes();
    figures.threads = CountEntries("/proc/self/task", false);
    figures.descriptors = CountEntries("/proc/self/fd", true);
    return figures;
}

} // namespace MV::GIG
