/*
 * Copies bytes to and from one block of memory at a single position shared by reads, writes and
 * seeks. An open call supplies the block, borrowed or owned, and makes the storage usable. A write
 * past the end of an owned block goes through Grow, which swaps in a larger one before the copy.
 * The position stays between 0 and the size, and the unsigned subtractions of the two rely on
 * that.
 */
#include "gp/storage/MemoryStorage.h"

#include <cstring>
#include <limits>
#include <new>

namespace MV::GP {

namespace {
// Sizes stay within what a 32-bit size field of a stored document can describe.
constexpr std::size_t kMaxSize = std::numeric_limits<std::uint32_t>::max();
} // namespace

void MemoryStorage::OpenExternal(StorageMode mode, void* buffer, std::size_t size) {
    ownsBuffer_ = false;
    readOnly_ = false;
    buffer_ = static_cast<unsigned char*>(buffer);
    size_ = buffer ? size : 0;
    increment_ = 0;
    factor_ = 0.0f;
    position_ = 0;
    mode_ = mode;
    state_ = StorageState::Ok;
}

void MemoryStorage::OpenReadOnly(const void* buffer, std::size_t size) {
    OpenExternal(StorageMode::Read, const_cast<void*>(buffer), size);
    readOnly_ = true;
}

bool MemoryStorage::Allocate(StorageMode mode, std::size_t size) {
    if (size == 0 || size > kMaxSize) return false;
    auto* buffer = new (std::nothrow) unsigned char[size]();
    if (!buffer) return false;
    ownsBuffer_ = true;
    readOnly_ = false;
    buffer_ = buffer;
    size_ = size;
    position_ = 0;
    mode_ = mode;
    state_ = StorageState::Ok;
    return true;
}

bool MemoryStorage::OpenGrowable(StorageMode mode, std::size_t initialSize, std::size_t increment) {
    // Allocate refuses a size of 0, so the open fails when the initial size and the increment are
    // both 0.
    if (!Allocate(mode, initialSize ? initialSize : increment)) return false;
    increment_ = increment;
    factor_ = 0.0f;
    return true;
}

bool MemoryStorage::OpenGrowingByFactor(StorageMode mode, std::size_t initialSize, float factor) {
    if (!Allocate(mode, initialSize)) return false;
    increment_ = 0;
    factor_ = factor;
    return true;
}

void MemoryStorage::Close() {
    if (ownsBuffer_) delete[] buffer_;
    ownsBuffer_ = false;
    readOnly_ = false;
    buffer_ = nullptr;
    size_ = 0;
    increment_ = 0;
    factor_ = 0.0f;
    position_ = 0;
    mode_ = StorageMode::None;
    state_ = StorageState::Closed;
}

std::size_t MemoryStorage::Read(void* buffer, std::size_t count) {
    if (!IsUsable()) return 0;
    // Comparing with the bytes left avoids the overflow that position plus count could have. With
    // size 10 and position 8, a read of 5 copies 2, moves to 10 and sets Error; further reads
    // return 0 until a seek from the beginning or end succeeds.
    if (count > size_ - position_) {
        state_ = StorageState::Error;
        count = size_ - position_;
    }
    if (count) std::memcpy(buffer, buffer_ + position_, count);
    position_ += count;
    if (position_ == size_ && state_ != StorageState::Error) state_ = StorageState::AtEnd;
    return count;
}

std::size_t MemoryStorage::Grow(std::size_t count) {
    const std::size_t room = size_ - position_;
    if (!ownsBuffer_ || count > kMaxSize - position_) return room;
    const std::size_t needed = position_ + count;
    std::size_t newSize = 0;
    if (increment_ > 0) {
        // Rounds up to whole increments: 110 needed with an increment of 64 gives 173 / 64 * 64 =
        // 128.
        newSize = (needed + increment_ - 1) / increment_ * increment_;
    } else if (factor_ > 0.0f) {
        newSize = size_;
        while (newSize < needed) {
            // At least one byte per step, so a small size or factor cannot stall the loop.
            const auto step = static_cast<std::size_t>(static_cast<long double>(factor_) * newSize);
            newSize += step > 0 ? step : 1;
        }
    }
    // With neither increment nor factor the new size is still 0 and is turned down here. The old
    // buffer is untouched, so Write can still fill the room that is left.
    if (newSize < needed || newSize > kMaxSize) return room;
    auto* buffer = new (std::nothrow) unsigned char[newSize]();
    if (!buffer) return room;
    // Only bytes before the position need keeping: Write calls Grow when its data runs past the
    // old end, so it overwrites everything from the position on.
    if (position_) std::memcpy(buffer, buffer_, position_);
    delete[] buffer_;
    buffer_ = buffer;
    size_ = newSize;
    state_ = StorageState::Ok;
    return count;
}

std::size_t MemoryStorage::Write(const void* buffer, std::size_t count) {
    if (!IsUsable() || readOnly_) return 0;
    if (count > size_ - position_ && Grow(count) < count) {
        state_ = StorageState::Error;
        count = size_ - position_;
    }
    if (count) std::memcpy(buffer_ + position_, buffer, count);
    position_ += count;
    if (position_ == size_ && state_ != StorageState::Error) state_ = StorageState::AtEnd;
    return count;
}

std::int64_t MemoryStorage::Tell() {
    return IsOpen() ? static_cast<std::int64_t>(position_) : -1;
}

std::int64_t MemoryStorage::Seek(std::int64_t offset, SeekOrigin origin) {
    if (origin == SeekOrigin::Current && !IsUsable()) return static_cast<std::int64_t>(position_);
    if (!IsOpen()) return -1;
    std::int64_t target = static_cast<std::int64_t>(position_);
    switch (origin) {
    case SeekOrigin::Begin:
        target = offset;
        break;
    case SeekOrigin::Current:
        target = static_cast<std::int64_t>(position_) + offset;
        break;
    case SeekOrigin::End:
        // The offset is added, so reaching back takes a negative one: -4 on 10 bytes gives 6.
        target = static_cast<std::int64_t>(size_) + offset;
        break;
    }
    // A target outside the block leaves the position unchanged, though that target is still
    // returned.
    if (target >= 0 && target <= static_cast<std::int64_t>(size_)) {
        position_ = static_cast<std::size_t>(target);
        state_ = position_ == size_ ? StorageState::AtEnd : StorageState::Ok;
    } else {
        state_ = StorageState::Error;
    }
    return target;
}

} // namespace MV::GP
