#pragma once
// The storage over a file named by a path, and the streams over it. Writing never touches the file in place:
// a file opened for writing is a safe save that replaces the old file only when Close succeeds.

#include "gp/files/FilePath.h"
#include "gp/files/SafeSave.h"
#include "gp/storage/Stream.h"

#include <cstdio>

namespace MV::GP {

class FileStorage final : public IStorage {
public:
    FileStorage() = default;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;
    // Commits a save in progress when nothing failed; owners that need the outcome call Close.
    ~FileStorage() override {
        if (IsOpen()) (void)Close();
    }

    // Read: an existing file. Write: new content for a file path that carries a file type. ReadWrite: the
    // current content (or none), to be changed and saved. Closes a file that is still open.
    [[nodiscard]] bool Open(const FilePath& path, StorageMode mode);
    // Ends reading, or completes the save. False when the save failed; the old file is then left as it was.
    [[nodiscard]] bool Close();
    // Ends a save without replacing the file.
    void Discard();

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Tell() override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

    [[nodiscard]] const FilePath& GetPath() const { return path_; }

private:
    void Failed();

    FilePath path_;
    std::FILE* reader_ = nullptr;
    SafeFileWriter writer_;
    std::FILE* file_ = nullptr; // the reader or the writer's file
};

template <class T>
class FileStreamBase : public T {
public:
    FileStorage& GetFileStorage() { return file_; }

protected:
    FileStorage file_;
};

class FileStream final : public FileStreamBase<Stream> {
public:
    FileStream() { SetStorage(&file_); }
    ~FileStream() override {
        if (file_.IsOpen()) (void)file_.Close();
    }
    [[nodiscard]] bool Open(const FilePath& path, StorageMode mode) { return file_.Open(path, mode); }
    [[nodiscard]] bool Close() { return file_.Close(); }
};

// A compressed document in a file.
class CompressedFileStream final : public FileStreamBase<CompressedStream> {
public:
    ~CompressedFileStream() override {
        if (compressed_.IsOpen()) (void)Close();
    }
    [[nodiscard]] bool Open(const FilePath& path, StorageMode mode, std::string_view documentType,
                            std::int32_t version);
    // Completes the open chunk and the save; false, with the old file kept, when anything on the way failed.
    [[nodiscard]] bool Close();
};

} // namespace MV::GP
