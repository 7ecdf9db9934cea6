#pragma once
// Replacing a user's file safely: the new content goes to a temporary file beside the target, which is flushed to
// the disk and then renamed over the target. A save that fails anywhere is reported and leaves the old file whole.
// A target that is a symbolic link is saved through: the file it points to is replaced and the link stays.
// The temporary file is hidden (".NAME.save-" and six characters) and locked while its save runs; one that a killed
// process left is removed by the next save of the same target.

#include <cstdio>
#include <span>
#include <string>

namespace MV::GP {

class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    // Abandons a save that was not committed.
    ~SafeFileWriter() { Abandon(); }

    // Creates the temporary file. With keepContent it starts as a copy of the existing target.
    [[nodiscard]] bool Begin(const std::string& target, bool keepContent);
    // The temporary file, open for reading and writing; null when no save is in progress.
    [[nodiscard]] std::FILE* File() const { return file_; }
    [[nodiscard]] bool IsActive() const { return file_ != nullptr; }
    // A write went wrong: the commit will fail and keep the old file.
    void MarkFailed() { failed_ = true; }
    // Flushes, syncs, closes and renames over the target. False, with the old file kept, when any step fails.
    [[nodiscard]] bool Commit();
    // Removes the temporary file; the target is untouched.
    void Abandon();

private:
    void ReleaseLock();

    std::FILE* file_ = nullptr;
    int lock_ = -1; // a second descriptor of the temporary file, holding its lock until the rename
    std::string target_;
    std::string temporary_;
    bool failed_ = false;
};

// Saves the bytes as the whole new content of the file.
[[nodiscard]] bool SaveFileSafely(const std::string& target, std::span<const unsigned char> bytes);

} // namespace MV::GP
