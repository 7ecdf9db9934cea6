#pragma once
// The positioned byte container under every stream: memory, files, module resources, windows and zlib streams.

#include <cstddef>
#include <cstdint>

namespace MV::GP {

// What the owner opened the storage for. The byte operations do not test it.
enum class StorageMode : int { None = 0, Read = 1, Write = 2, ReadWrite = 3 };

// Closed until opened; Ok and AtEnd are usable; Error stays until a successful seek or write clears it.
enum class StorageState : int { Closed = 0, Ok = 1, AtEnd = 2, Error = 3 };

enum class SeekOrigin : int { Begin = 0, Current = 1, End = 2 };

// Base of all storages. Failures never throw: they show as a short count and the Error state.
// A storage is used by one thread at a time.
class IStorage {
public:
    virtual ~IStorage() = default;

    [[nodiscard]] bool IsOpen() const { return state_ != StorageState::Closed; }
    [[nodiscard]] StorageMode GetMode() const { return mode_; }
    [[nodiscard]] StorageState GetState() const { return state_; }
    [[nodiscard]] bool IsUsable() const { return state_ == StorageState::Ok || state_ == StorageState::AtEnd; }

    // Returns the bytes read; fewer than asked at the end or on failure.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Returns the bytes written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // The current position, or -1 when not open.
    virtual std::int64_t Tell() = 0;
    // The outcome is read from the state and the new position from Tell.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;

    // For readers above the storage that find its content damaged (a length that cannot be there).
    void MarkFailed() {
        if (state_ != StorageState::Closed) state_ = StorageState::Error;
    }

protected:
    StorageMode mode_ = StorageMode::None;
    StorageState state_ = StorageState::Closed;
};

} // namespace MV::GP
