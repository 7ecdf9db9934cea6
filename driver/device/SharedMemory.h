#pragma once
// A block of memory the driver shares with the device: an anonymous memory file mapped read and write, zeroed. The
// descriptor goes to the device beside the request that names the block.

#include <cstddef>

namespace MV::DEVICE {

class SharedMemory {
public:
    SharedMemory() = default;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory() { Release(); }

    // False (nothing held) when the block cannot be made; a size of 0 cannot.
    [[nodiscard]] bool Create(std::size_t bytes, const char* name);
    void Release();

    [[nodiscard]] void* data() const { return address_; }
    [[nodiscard]] std::size_t size() const { return bytes_; }
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] bool IsSet() const { return address_ != nullptr; }

private:
    void* address_ = nullptr;
    std::size_t bytes_ = 0;
    int fd_ = -1;
};

} // namespace MV::DEVICE
