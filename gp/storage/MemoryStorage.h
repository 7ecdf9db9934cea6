#pragma once
// A storage over a block of memory: the caller's, or an owned buffer that grows by an increment or a factor.

#include "gp/storage/IStorage.h"

namespace MV::GP {

class MemoryStorage : public IStorage {
public:
    MemoryStorage() = default;
    MemoryStorage(const MemoryStorage&) = delete;
    MemoryStorage& operator=(const MemoryStorage&) = delete;
    ~MemoryStorage() override { Close(); }

    // Wraps caller memory: not owned, never grown, never freed.
    void OpenExternal(StorageMode mode, void* buffer, std::size_t size);
    // Read-only view of constant bytes; writes are refused.
    void OpenReadOnly(const void* buffer, std::size_t size);
    // Allocates the initial size (the increment when it is 0), cleared, so that no stale heap bytes are ever
    // handed on with the buffer.
    [[nodiscard]] bool OpenGrowable(StorageMode mode, std::size_t initialSize, std::size_t increment);
    // Grows by size * factor each step (1.0 doubles); the initial size must not be 0.
    [[nodiscard]] bool OpenGrowingByFactor(StorageMode mode, std::size_t initialSize, float factor);
    void Close();

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Tell() override;
    // Returns the target position.
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

    // The allocated extent, not the count of bytes written: owners take Tell after writing.
    [[nodiscard]] std::size_t GetSize() const { return size_; }
    [[nodiscard]] std::size_t GetPosition() const { return position_; }
    [[nodiscard]] unsigned char* GetBuffer() { return buffer_; }
    [[nodiscard]] const unsigned char* GetBuffer() const { return buffer_; }

private:
    // Returns the count that may be written at the position.
    std::size_t Grow(std::size_t count);
    [[nodiscard]] bool Allocate(StorageMode mode, std::size_t size);

    bool ownsBuffer_ = false;
    bool readOnly_ = false;
    unsigned char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::size_t increment_ = 0;
    float factor_ = 0.0f;
    std::size_t position_ = 0;
};

} // namespace MV::GP
