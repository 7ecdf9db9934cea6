/*
 * Reads through a plain stdio stream and writes through a safe save, with file_ pointing at
 * whichever is active so that the transfer methods need not tell them apart. A failed write or
 * seek during a save is marked on the writer, and Close then keeps the old file. The compressed
 * stream sits on top and has to finish its chunk before the file below is closed.
 */
#include "gp/files/FileStorage.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace MV::GP {

namespace {
// A directory opens as a stream too, but reading it fails; it is refused at once instead.
bool IsRegularFile(std::FILE* file) {
    struct stat info {};
    // Only directories are refused; pipes and devices pass.
    return fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
}
} // namespace

bool FileStorage::Open(const FilePath& path, StorageMode mode) {
    // This commits a save still in progress, and its outcome is lost; call Close first when it
    // matters.
    if (IsOpen()) (void)Close();
    const std::string name = path.GetSystemPath();
    bool ok = false;
    if (!name.empty()) {
        switch (mode) {
        case StorageMode::Read:
            reader_ = std::fopen(name.c_str(), "rbe");
            ok = reader_ != nullptr && IsRegularFile(reader_);
            if (!ok && reader_) {
                std::fclose(reader_);
                reader_ = nullptr;
            }
            file_ = reader_;
            break;
        case StorageMode::Write:
            if (path.GetKind() == PathKind::File && path.GetFileType()) {
                ok = writer_.Begin(name, false);
                file_ = writer_.File();
            }
            break;
        case StorageMode::ReadWrite:
            ok = writer_.Begin(name, true);
            file_ = writer_.File();
            break;
        case StorageMode::None:
            break;
        }
    }
    if (!ok) {
        file_ = nullptr;
        mode_ = StorageMode::None;
        state_ = StorageState::Error;
        return false;
    }
    mode_ = mode;
    state_ = StorageState::Ok;
    path_ = path;
    return true;
}

bool FileStorage::Close() {
    bool ok = true;
    if (reader_) {
        std::fclose(reader_);
        reader_ = nullptr;
    }
    // Commit replaces the target only when no failure was marked; reading has nothing to commit
    // and reports true.
    if (writer_.IsActive()) ok = writer_.Commit();
    file_ = nullptr;
    mode_ = StorageMode::None;
    state_ = StorageState::Closed;
    path_.Clear();
    return ok;
}

void FileStorage::Discard() {
    // Abandoned first, so that Close finds nothing to commit and just resets the state.
    writer_.Abandon();
    (void)Close();
}

void FileStorage::Failed() {
    state_ = StorageState::Error;
    writer_.MarkFailed();
}

std::size_t FileStorage::Read(void* buffer, std::size_t count) {
    if (!IsUsable() || !file_) return 0;
    const std::size_t got = std::fread(buffer, 1, count, file_);
    // A short count is an error even at the end of the file, so callers ask only for bytes they
    // know are there.
    if (got < count)
        state_ = StorageState::Error;
    else if (std::feof(file_))
        state_ = StorageState::AtEnd;
    return got;
}

std::size_t FileStorage::Write(const void* buffer, std::size_t count) {
    if (!IsUsable() || !file_) return 0;
    if (std::fwrite(buffer, 1, count, file_) != count) {
        Failed();
        return 0;
    }
    state_ = StorageState::Ok;
    return count;
}

std::int64_t FileStorage::Tell() {
    if (!file_) return -1;
    const off_t position = ftello(file_);
    if (position < 0) state_ = StorageState::Error;
    return position;
}

std::int64_t FileStorage::Seek(std::int64_t offset, SeekOrigin origin) {
    if (!file_) return -1;
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) {
        state_ = StorageState::Error;
        // Later bytes could land in the wrong place, so the whole save is given up.
        if (mode_ != StorageMode::Read) writer_.MarkFailed();
        return -1;
    }
    // Reading can go on after an error once a seek succeeds, but a failure marked on the writer
    // stays and still stops the commit.
    if (state_ == StorageState::Error || state_ == StorageState::Closed) state_ = StorageState::Ok;
    return ftello(file_);
}

bool CompressedFileStream::Open(const FilePath& path, StorageMode mode, std::string_view documentType,
                                std::int32_t version) {
    if (!file_.Open(path, mode)) return false;
    return CompressedStream::Open(documentType, version, &file_);
}

bool CompressedFileStream::Close() {
    const bool writing = file_.GetMode() == StorageMode::Write || file_.GetMode() == StorageMode::ReadWrite;
    // Taken before closing, so an earlier error counts even when the close itself succeeds.
    const bool healthy = compressed_.GetState() != StorageState::Error;
    const bool completed = compressed_.Close();
    // Incomplete content must not replace the old file. When only reading, a damaged chunk does
    // not make the result false.
    if (writing && !(healthy && completed)) {
        file_.Discard();
        return false;
    }
    return file_.Close();
}

} // namespace MV::GP
