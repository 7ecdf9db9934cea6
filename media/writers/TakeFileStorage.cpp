/*
 * Stores a take in a newly created file through POSIX calls. Reads and writes share position_,
 * which is passed to pread and pwrite, so the descriptor's own offset plays no part. A refused
 * write sets failed_, which outlasts later successful calls and Close, until the next Create.
 */
#include "media/writers/TakeFileStorage.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace MV::MEDIA {

bool TakeFileStorage::Create(const GP::FilePath& path) {
    (void)Close();
    const std::string name = path.GetSystemPath();
    if (name.empty()) return false;
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    position_ = 0;
    failed_ = false;
    mode_ = GP::StorageMode::Write;
    state_ = GP::StorageState::Ok;
    return true;
}

bool TakeFileStorage::Close() {
    // Closing twice is harmless and reports success, so the destructor can follow an explicit
    // Close.
    if (fd_ < 0) return true;
    bool ok = !failed_ && ::fsync(fd_) == 0;
    // The close call stands first so that the descriptor is released even when ok is already
    // false.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    state_ = GP::StorageState::Closed;
    mode_ = GP::StorageMode::None;
    return ok;
}

std::size_t TakeFileStorage::Read(void* buffer, std::size_t count) {
    if (fd_ < 0) return 0;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, count - done, position_);
        // A signal interrupted the call before any byte moved, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            state_ = n == 0 ? GP::StorageState::AtEnd : GP::StorageState::Error;
            break;
        }
        done += static_cast<std::size_t>(n);
        position_ += n;
    }
    return done;
}

std::size_t TakeFileStorage::Write(const void* buffer, std::size_t count) {
    if (fd_ < 0) return 0;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, count - done, position_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            state_ = GP::StorageState::Error;
            break;
        }
        done += static_cast<std::size_t>(n);
        position_ += n;
    }
    // A later full write clears the error state, but failed_ stays set and Close still returns
    // false.
    if (done == count && state_ != GP::StorageState::Closed) state_ = GP::StorageState::Ok;
    return done;
}

std::int64_t TakeFileStorage::Tell() {
    return fd_ < 0 ? -1 : position_;
}

std::int64_t TakeFileStorage::Seek(std::int64_t offset, GP::SeekOrigin origin) {
    if (fd_ < 0) return -1;
    std::int64_t base = 0;
    if (origin == GP::SeekOrigin::Current) base = position_;
    if (origin == GP::SeekOrigin::End) {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0) {
            state_ = GP::StorageState::Error;
            return -1;
        }
        base = end;
    }
    // A target before the start leaves the position where it was. From the end of a 100-byte file,
    // -4 gives 96 and -101 is refused.
    if (base + offset < 0) {
        state_ = GP::StorageState::Error;
        return -1;
    }
    position_ = base + offset;
    state_ = GP::StorageState::Ok;
    return position_;
}

} // namespace MV::MEDIA
