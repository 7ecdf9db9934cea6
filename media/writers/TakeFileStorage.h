#pragma once
// The storage a recording is written into. Unlike a saved document, a take is not replaced as a whole on success:
// it is written in place as it is played, so that whatever reached the disk stays there when the disk fills up or
// the program goes away. The file must not exist yet; it is flushed to the disk when the storage closes.

#include "gp/files/FilePath.h"
#include "gp/storage/IStorage.h"

#include <cstdint>

namespace MV::MEDIA {

class TakeFileStorage final : public GP::IStorage {
public:
    TakeFileStorage() = default;
    TakeFileStorage(const TakeFileStorage&) = delete;
    TakeFileStorage& operator=(const TakeFileStorage&) = delete;
    ~TakeFileStorage() override { (void)Close(); }

    // Creates the file; false when it exists already or cannot be made.
    [[nodiscard]] bool Create(const GP::FilePath& path);
    // Flushes and closes; false when anything written was refused or the flush failed. The file stays.
    bool Close();

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Tell() override;
    std::int64_t Seek(std::int64_t offset, GP::SeekOrigin origin) override;

    // A write was refused (a full disk, say).
    [[nodiscard]] bool HasFailed() const { return failed_; }

private:
    int fd_ = -1;
    std::int64_t position_ = 0;
    bool failed_ = false;
};

} // namespace MV::MEDIA
