/*
 * Creates, maps and frees one anonymous memory file, keeping address, size and descriptor together
 * so that they are either all set or all cleared.
 */
#include "driver/device/SharedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace MV::DEVICE {

bool SharedMemory::Create(std::size_t bytes, const char* name) {
    Release();
    if (bytes == 0) return false;
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return false;
    // A new memory file is empty; without this size, touching the mapping would raise SIGBUS.
    if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        ::close(fd);
        return false;
    }
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    address_ = at; // a new memory file reads as zeros
    bytes_ = bytes;
    fd_ = fd;
    return true;
}

void SharedMemory::Release() {
    if (address_ != nullptr) ::munmap(address_, bytes_);
    if (fd_ >= 0) ::close(fd_);
    address_ = nullptr;
    bytes_ = 0;
    fd_ = -1;
}

} // namespace MV::DEVICE
