#pragma once
// Walks a directory, optionally with all its sub-directories, and hands out the entries that pass a file-type or
// file-type-group filter as paths. The walk is depth-first: a directory comes before its contents. A scanner is a
// stack object of one thread: Begin, Next until false (or until the owner has enough), Close.

#include "gp/files/FilePath.h"

#include <dirent.h>
#include <vector>

namespace MV::GP {

class FileTypeGroup;

enum DirectoryScanFlags : int {
    kScanSubdirectories = 1,
    // A symbolic link is returned as the path it leads to, carrying the link's path, and is never entered.
    // Without this flag a link is returned under its own name and is never entered either.
    kScanResolveLinks = 2,
};

class DirectoryScanner {
public:
    // The start directory and 99 levels below it.
    static constexpr int kMaxLevels = 100;

    DirectoryScanner() = default;
    DirectoryScanner(const DirectoryScanner&) = delete;
    DirectoryScanner& operator=(const DirectoryScanner&) = delete;
    ~DirectoryScanner() { Close(); }

    // Filter by one type: "All Files" (or null) lets everything through, "Directories" only directories; any other
    // type only files of that type. Starts at the directory of the path.
    void Begin(const FileType* filter, const FilePath& directory, int flags);
    // Filter by a group: the "All Files" group (or null) lets everything through; any other only files of its
    // member types.
    void BeginWithGroup(const FileTypeGroup* filter, const FilePath& directory, int flags);

    // The next entry that passes; false when the walk is complete. An unreadable directory ends its level, and
    // the walk goes on one level up.
    [[nodiscard]] bool Next(FilePath& out);

    // Closes every open level; Next gives false afterwards until the next Begin.
    void Close();

private:
    struct Level {
        DIR* handle = nullptr;
        bool start = true;
    };

    void Start(const FilePath& directory, int flags);
    [[nodiscard]] bool AcceptsEverything() const;
    [[nodiscard]] bool DirectoriesOnly() const;
    [[nodiscard]] bool Passes(const FileType* type) const;
    // Up one level; false at the start directory.
    bool Leave();
    // A link entry under flag kScanResolveLinks; true when out is to be returned.
    bool ResolveLink(const std::u16string& linkText, FilePath& out) const;

    int flags_ = 0;
    bool groupMode_ = false;
    const FileType* filterType_ = nullptr;
    const FileTypeGroup* filterGroup_ = nullptr;
    std::vector<Level> levels_;
    std::u16string directory_; // the directory being read, ending with "/"
};

} // namespace MV::GP
