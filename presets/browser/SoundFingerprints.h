#pragma once
// What the last rescan of the sounds folder learnt of each file, so that the next one can leave a file unopened
// when neither it nor its item changed since: the file's size, modification and status-change times and inode, and
// a digest of the item as the rescan left it (its address, name, author, comment, bank, components and tags). It is
// kept in a file of its own beside the store, never in the store: a missing, damaged or foreign file is an empty
// record, and an empty record only means that every file is read. Used by the library's thread alone.

#include "gp/files/FilePath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace MV::PM::MGR {

struct FileFingerprint {
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    std::int64_t changed = 0;  // the status-change time, which no program can set back
    std::uint64_t inode = 0;

    bool operator==(const FileFingerprint&) const = default;
};

// The file's fingerprint; none for a path that is not a regular file.
[[nodiscard]] std::optional<FileFingerprint> ReadFileFingerprint(const GP::FilePath& path);

// What a rescan decided on a file that it may skip next time.
struct FingerprintEntry {
    FileFingerprint file;
    // The digest of the item that held everything the file says; 0 for a file refused for its inner name.
    std::uint64_t itemDigest = 0;
};

class SoundFingerprints {
public:
    // A file is recorded only when it was last modified this long before the rescan began: a change in the same
    // tick of the file system's clock would leave the fingerprint as it was.
    static constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

    // Empty, for the folder (a directory path).
    explicit SoundFingerprints(std::u16string folder = {})
        : folder_(std::move(folder)) {}

    // The record of the file for the folder. False, with the record empty, when the file is missing, damaged, of
    // another version or of another folder.
    bool Load(const GP::FilePath& file, std::u16string_view folder);
    // Saved safely over the old file; false when the save failed (the old file stays).
    [[nodiscard]] bool Save(const GP::FilePath& file) const;

    [[nodiscard]] const FingerprintEntry* Find(std::u16string_view fileName) const;
    void Set(std::u16string fileName, const FingerprintEntry& entry) { entries_[std::move(fileName)] = entry; }
    [[nodiscard]] std::size_t Count() const { return entries_.size(); }

private:
    std::u16string folder_;
    std::unordered_map<std::u16string, FingerprintEntry> entries_;
};

// A 64-bit digest of texts, each ended so that ("ab", "c") and ("a", "bc") differ. Never 0.
class TextDigest {
public:
    void Add(std::u16string_view text);
    [[nodiscard]] std::uint64_t Value() const { return value_ == 0 ? 1 : value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

} // namespace MV::PM::MGR
