/*
 * Walks a directory tree one entry per call, keeping its position between calls in a stack of open
 * directories instead of recursing. Begin and BeginWithGroup only store the filter and push the
 * start level; the directory itself is opened by the first Next that finds its level unread. Next
 * reads from the top level, classifies the entry, applies the filter and pushes a level for a
 * directory to be entered. levels_ and directory_ have to change together, because the paths
 * handed out are built from directory_ while the entries come from the top level's handle.
 */
#include "gp/files/DirectoryScanner.h"

#include "gp/files/FileOperations.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/text/Convert.h"

#include <sys/stat.h>

namespace MV::GP {

namespace {

enum class EntryKind { Skip, File, Directory, Link };

// Uses the type readdir already gave and asks lstat only for DT_UNKNOWN, which some file systems
// report for their entries. lstat does not follow links, so a link stays a Link; an entry that has
// vanished meanwhile gives Skip.
EntryKind KindOf(const std::string& path, unsigned char type) {
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Directory;
    case DT_LNK:
        return EntryKind::Link;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::File; // devices, pipes and sockets are listed as files, never opened here
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return EntryKind::Skip;
    if (S_ISLNK(info.st_mode)) return EntryKind::Link;
    return S_ISDIR(info.st_mode) ? EntryKind::Directory : EntryKind::File;
}

// stat follows the link, so a dangling link gives false and Next goes on to treat it as a file
// under its own name.
bool IsDirectoryTarget(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void DirectoryScanner::Begin(const FileType* filter, const FilePath& directory, int flags) {
    groupMode_ = false;
    filterType_ = filter;
    filterGroup_ = nullptr;
    Start(directory, flags);
}

void DirectoryScanner::BeginWithGroup(const FileTypeGroup* filter, const FilePath& directory, int flags) {
    groupMode_ = true;
    filterType_ = nullptr;
    filterGroup_ = filter;
    Start(directory, flags);
}

void DirectoryScanner::Start(const FilePath& directory, int flags) {
    Close();
    flags_ = flags;
    directory_ = directory.GetDirectory(true);
    // With no level pushed for an empty path, the first Next gives false.
    if (directory_.empty()) return;
    if (directory_.back() != u'/') directory_ += u'/';
    levels_.push_back(Level{});
}

bool DirectoryScanner::AcceptsEverything() const {
    if (groupMode_)
        return filterGroup_ == nullptr || filterGroup_ == GetStandardFileTypeGroup(StandardFileTypeGroup::AllFiles);
    return filterType_ == nullptr || filterType_ == GetStandardFileType(StandardFileType::AllFiles);
}

bool DirectoryScanner::DirectoriesOnly() const {
    return !groupMode_ && filterType_ != nullptr && filterType_ == GetStandardFileType(StandardFileType::Directory);
}

// An entry without a type passes only when the filter lets everything through.
bool DirectoryScanner::Passes(const FileType* type) const {
    if (AcceptsEverything()) return true;
    if (type == nullptr) return false;
    return groupMode_ ? FileTypeGroupContains(filterGroup_, type) : type == filterType_;
}

bool DirectoryScanner::Leave() {
    if (levels_.empty()) return false;
    if (levels_.back().handle != nullptr) ::closedir(levels_.back().handle);
    levels_.pop_back();
    if (levels_.empty()) return false;
    directory_ = ParentDirectoryText(directory_);
    return true;
}

// A link to a directory passes under the same rule as a real directory, so a filter for files
// rejects it. out may already be filled when the result is false; Next clears it on its next
// round.
bool DirectoryScanner::ResolveLink(const std::u16string& linkText, FilePath& out) const {
    if (!ResolveShortcut(linkText, out)) return false;
    if (out.GetKind() == PathKind::Directory) return AcceptsEverything() || DirectoriesOnly();
    if (out.GetKind() != PathKind::File || DirectoriesOnly()) return false;
    out.AssignFileTypeFromExtension();
    return Passes(out.GetFileType());
}

bool DirectoryScanner::Next(FilePath& out) {
    for (;;) {
        out.Clear();
        if (levels_.empty()) return false;
        Level& level = levels_.back();
        if (level.start) {
            level.start = false;
            const std::string folder = WStringToUtf8(directory_);
            level.handle = folder.empty() ? nullptr : ::opendir(folder.c_str());
        }
        // A directory that could not be opened and one read to its end both give null here, and
        // both go up one level through Leave.
        const dirent* entry = level.handle != nullptr ? ::readdir(level.handle) : nullptr;
        if (entry == nullptr) {
            if (!Leave()) {
                Close();
                return false;
            }
            continue;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        const std::u16string wideName = Utf8ToWString(name);
        if (wideName.empty()) continue; // not valid UTF-8: no path of ours can name it
        const std::u16string entryText = directory_ + wideName;
        const std::string entryPath = WStringToUtf8(entryText);

        EntryKind kind = KindOf(entryPath, entry->d_type);
        if (kind == EntryKind::Skip) continue;
        if (kind == EntryKind::Link) {
            if ((flags_ & kScanResolveLinks) != 0) {
                if (ResolveLink(entryText, out)) return true;
                continue;
            }
            // Under its own name, a directory link is listed as a directory but not entered (links may loop).
            if (IsDirectoryTarget(entryPath)) {
                if (AcceptsEverything() || DirectoriesOnly()) {
                    out.SetDirectory(entryText + u"/", true);
                    return true;
                }
                continue;
            }
            kind = EntryKind::File;
        }
        if (kind == EntryKind::Directory) {
            std::u16string inside = entryText + u"/";
            // The directory is entered even if the filter rejects it, since files below it may
            // pass. The start directory counts as a level, so with 100 levels open a directory is
            // still listed but not entered. The push can move the elements of levels_, so level
            // must not be used after it.
            if ((flags_ & kScanSubdirectories) != 0 && static_cast<int>(levels_.size()) < kMaxLevels) {
                levels_.push_back(Level{});
                directory_ = inside;
            }
            if (AcceptsEverything() || DirectoriesOnly()) {
                out.SetDirectory(inside, true);
                return true;
            }
            continue;
        }
        if (DirectoriesOnly()) continue;
        out.Set(entryText);
        out.AssignFileTypeFromExtension();
        if (Passes(out.GetFileType())) return true;
    }
}

void DirectoryScanner::Close() {
    for (Level& level : levels_) {
        if (level.handle != nullptr) ::closedir(level.handle);
    }
    levels_.clear();
    directory_.clear();
}

} // namespace MV::GP
