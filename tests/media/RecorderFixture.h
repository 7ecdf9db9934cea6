#pragma once
// Storages and signals shared by the recorder tests: a storage that fills up like a disk after a number of bytes,
// and a signal whose every frame is told apart from its neighbours.

#include "gp/storage/IStorage.h"
#include "media/writers/TakeFileStorage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace MediaTest {

// Bytes in the caller's vector (which outlives the storage); writes beyond `limit` bytes are refused, as a full
// disk refuses them.
class LimitedStorage final : public MV::GP::IStorage {
public:
    LimitedStorage(std::size_t limit, std::vector<unsigned char>& sink)
        : bytes(sink)
        , limit_(limit) {
        state_ = MV::GP::StorageState::Ok;
        mode_ = MV::GP::StorageMode::ReadWrite;
    }
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = position_ < bytes.size() ? std::min(count, bytes.size() - position_) : 0;
        std::memcpy(buffer, bytes.data() + position_, n);
        position_ += n;
        if (n < count) state_ = MV::GP::StorageState::AtEnd;
        return n;
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        const std::size_t room = position_ < limit_ ? limit_ - position_ : 0;
        const std::size_t n = std::min(count, room);
        if (n > 0 && bytes.size() < position_ + n) bytes.resize(position_ + n);
        std::memcpy(bytes.data() + position_, buffer, n);
        position_ += n;
        if (n < count) state_ = MV::GP::StorageState::Error;
        return n;
    }
    std::int64_t Tell() override { return static_cast<std::int64_t>(position_); }
    std::int64_t Seek(std::int64_t offset, MV::GP::SeekOrigin origin) override {
        const std::int64_t base = origin == MV::GP::SeekOrigin::Begin     ? 0
                                  : origin == MV::GP::SeekOrigin::Current ? static_cast<std::int64_t>(position_)
                                                                          : static_cast<std::int64_t>(bytes.size());
        position_ = static_cast<std::size_t>(std::max<std::int64_t>(base + offset, 0));
        state_ = MV::GP::StorageState::Ok;
        return static_cast<std::int64_t>(position_);
    }

    std::vector<unsigned char>& bytes;

private:
    std::size_t limit_;
    std::size_t position_ = 0;
};

// A take file on disk that stops taking bytes beyond `limit`, like a disk that is full.
class FullDiskTakeStorage final : public MV::GP::IStorage {
public:
    explicit FullDiskTakeStorage(std::int64_t limit)
        : limit_(limit) {}
    bool Create(const MV::GP::FilePath& path) {
        const bool ok = file_.Create(path);
        state_ = ok ? MV::GP::StorageState::Ok : MV::GP::StorageState::Closed;
        return ok;
    }
    std::size_t Read(void* buffer, std::size_t count) override { return file_.Read(buffer, count); }
    std::size_t Write(const void* buffer, std::size_t count) override {
        const std::int64_t at = file_.Tell();
        const auto room = static_cast<std::size_t>(std::max<std::int64_t>(limit_ - at, 0));
        const std::size_t n = file_.Write(buffer, std::min(count, room));
        state_ = n < count ? MV::GP::StorageState::Error : MV::GP::StorageState::Ok;
        return n;
    }
    std::int64_t Tell() override { return file_.Tell(); }
    std::int64_t Seek(std::int64_t offset, MV::GP::SeekOrigin origin) override {
        const std::int64_t at = file_.Seek(offset, origin);
        state_ = at < 0 ? MV::GP::StorageState::Error : MV::GP::StorageState::Ok;
        return at;
    }

private:
    MV::MEDIA::TakeFileStorage file_;
    std::int64_t limit_;
};

// Frame n of channel c: a value no other frame of the first million shares, exact in 24 bits.
inline float TellingSample(std::int64_t n, int c) {
    const auto v = static_cast<std::int32_t>((n * 7919 + c * 104729) % 8000000) - 4000000;
    return static_cast<float>(v) / 8388608.0f;
}

} // namespace MediaTest

namespace MediaTest {

// The resident memory of the process in bytes, from /proc.
inline std::int64_t ResidentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return -1;
    long size = 0, resident = 0;
    const int got = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return got == 2 ? static_cast<std::int64_t>(resident) * 4096 : -1;
}

// Takes every byte and keeps none: a take of any length costs no memory here.
class NullStorage final : public MV::GP::IStorage {
public:
    NullStorage() {
        state_ = MV::GP::StorageState::Ok;
        mode_ = MV::GP::StorageMode::Write;
    }
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t count) override {
        position_ += static_cast<std::int64_t>(count);
        end_ = std::max(end_, position_);
        written_.fetch_add(static_cast<std::int64_t>(count), std::memory_order_relaxed);
        return count;
    }
    // Bytes written so far; any thread, while the writer's thread writes.
    [[nodiscard]] std::int64_t Written() const { return written_.load(std::memory_order_relaxed); }
    std::int64_t Tell() override { return position_; }
    std::int64_t Seek(std::int64_t offset, MV::GP::SeekOrigin origin) override {
        const std::int64_t base = origin == MV::GP::SeekOrigin::Begin     ? 0
                                  : origin == MV::GP::SeekOrigin::Current ? position_
                                                                          : end_;
        position_ = std::max<std::int64_t>(base + offset, 0);
        return position_;
    }

private:
    std::int64_t position_ = 0;
    std::int64_t end_ = 0;
    std::atomic<std::int64_t> written_{0};
};

} // namespace MediaTest
