#pragma once
// A window onto part of another storage: positions are relative to the window's start and reads stop at its end.

#include "gp/storage/IStorage.h"

namespace MV::GP {

class RangeLimitingStorage final : public IStorage {
public:
    RangeLimitingStorage() = default;
    RangeLimitingStorage(const RangeLimitingStorage&) = delete;
    RangeLimitingStorage& operator=(const RangeLimitingStorage&) = delete;
    ~RangeLimitingStorage() override { Close(); }

    // The inner storage must already stand inside the window; a length of 0 leaves the window open-ended.
    // On failure an owned inner storage is deleted.
    [[nodiscard]] bool Open(std::int64_t start, std::int64_t length, IStorage* inner, bool ownsInner);
    void Close();

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Tell() override;
    // From the end, the offset counts back from the window's end as a non-negative number.
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

private:
    IStorage* inner_ = nullptr;
    bool ownsInner_ = false;
    std::int64_t start_ = 0;
    std::int64_t length_ = 0;
};

} // namespace MV::GP
