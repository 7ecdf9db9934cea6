/*
 * Unpacks an archive in two passes of the same Walk class: the first, without a progress function,
 * checks every entry and notes which folders and files it would create, and the second writes
 * them. ResolveEntryName turns each raw name into a target, and Run sends that target to Folder,
 * Check or Extract. Disk access below the destination goes through one open directory descriptor
 * and calls that do not follow a link in the last component, so paths are checked or opened level
 * by level. All file data passes through the shared transfer block.
 */
#include "installer/ArchiveExtractor.h"

#include "installer/Messages.h"
#include "installer/Settings.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

namespace MV::INSTALLER {

namespace {

// The one transfer block of the module: no allocation per block.
alignas(64) unsigned char gTransfer[kTransferBlockBytes];

// Numbers the temporary names of one process.
std::atomic<std::uint32_t> gTemporaryCount{0};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct ReaderCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed archive_read_new never gets
    // here.
    void operator()(archive* reader) const {
        archive_read_close(reader);
        archive_read_free(reader);
    }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
using Reader = std::unique_ptr<archive, ReaderCloser>;

// A descriptor closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept
        : fd_(other.fd_) {
        other.fd_ = -1;
    }
    // Swapping hands the old descriptor to the temporary on the right, which closes it at the end
    // of the statement. OpenFolders relies on this: the parent stays open until openat has
    // returned the child.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Gives up ownership without closing, so that the caller can close the descriptor itself and
    // see the result.
    [[nodiscard]] int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// True when a component between separators of either kind is "..".
bool HasParentComponent(std::string_view name) {
    // Whole components are compared, so "a\..\b" is refused while "a..b" passes. The loop also
    // runs once with start equal to the size, for the empty component after a final separator.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string JoinFolders(const std::vector<std::string>& folders, std::size_t count) {
    // Each folder is followed by a slash: "a" and "b" give "a/b/", and a count of 0 gives an empty
    // string. Callers that need the folder's own path remove the last character.
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += folders[i] + "/";
    return text;
}

// The walk over one archive: a check of every entry against the destination as it is and as the earlier entries
// would leave it, or the extraction itself.
class Walk {
public:
    Walk(const ExtractionSettings& settings, const ProgressFunction* progress)
        : settings_(settings)
        , progress_(progress) {}

    // False after a message (or a stopped file, while extracting).
    bool Run() {
        // Later lookups start from this descriptor, so they stay in the same directory even if its
        // path is renamed during the walk.
        destination_ = Descriptor(open(settings_.destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // Declared before the reader and therefore destroyed after it, since the reader takes its
        // bytes from this file until it is closed.
        FileHandle file(destination_.valid() ? std::fopen(settings_.archive.c_str(), "rbe") : nullptr);
        if (!file) {
            ShowFatal("Can't open " + (destination_.valid() ? settings_.archive : settings_.destination) + "!");
            return false;
        }
        file_ = file.get();
        // The size is needed for the percentage. The position must be back at 0 before the archive
        // is opened, because reading starts wherever the file stands.
        if (fseeko(file_, 0, SEEK_END) != 0 || (archiveSize_ = ftello(file_)) < 0 || fseeko(file_, 0, SEEK_SET) != 0) {
            ShowFatal("Can't open " + settings_.archive + "!");
            return false;
        }
        Reader reader(archive_read_new());
        if (!reader) {
            ShowFatal("Can't allocate archive!");
            return false;
        }
        reader_ = reader.get();
        archive_read_support_filter_gzip(reader_);
        archive_read_support_format_cpio(reader_);
        if (archive_read_open_FILE(reader_, file_) != ARCHIVE_OK) return Unreadable();
        bool complete = true;
        while (true) {
            archive_entry* entry = nullptr;
            // Anything but a clean header ends the walk, warnings included. The call also passes
            // over data left unread, so skipped entries, folders and stopped files need no
            // draining.
            const int header = archive_read_next_header(reader_, &entry);
            if (header == ARCHIVE_EOF) return complete;
            if (header != ARCHIVE_OK) return Unreadable();
            const char* name = archive_entry_pathname(entry);
            if (name == nullptr) {
                ShowFatal("Entry is NULL!");
                return false;
            }
            // Cropping and name checks happen here, before the disk is touched; the same crop in
            // both passes gives the same targets.
            const EntryTarget target =
                ResolveEntryName(name, archive_entry_filetype(entry) == AE_IFDIR, settings_.crop);
            switch (target.kind) {
            case EntryTarget::Kind::Skip:
                break;
            case EntryTarget::Kind::Unsafe:
                ShowFatal("Unsafe entry " + std::string(name) + " in " + settings_.archive + "!");
                return false;
            case EntryTarget::Kind::Directory:
                if (!Folder(target)) return false;
                break;
            case EntryTarget::Kind::File: {
                // The progress pointer doubles as the mode: null means check only.
                const Outcome outcome = progress_ != nullptr ? Extract(target) : Check(target);
                if (outcome == Outcome::Fatal) return false;
                if (outcome == Outcome::Failed) complete = false;
                break;
            }
            }
        }
    }

private:
    // Failed makes the final result false but lets the walk go on with the next entry; Fatal ends
    // it at once.
    enum class Outcome { Done, Failed, Fatal };

    bool Unreadable() {
        ShowFatal("Can't read " + settings_.archive + "!");
        return false;
    }
    [[nodiscard]] std::string FullPath(const EntryTarget& target) const {
        return settings_.destination + JoinFolders(target.folders, target.folders.size()) + target.name;
    }

    // What a path below the destination is: a folder (real, or made by an earlier entry of this walk), missing, or
    // something that must not be entered or replaced (a link, a file, a device).
    enum class Found { Folder, Missing, Blocked };
    Found Look(const std::string& relative) const {
        struct stat info {};
        if (fstatat(destination_.get(), relative.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            return S_ISDIR(info.st_mode) ? Found::Folder : Found::Blocked;
        // Only a missing name may count as free. Any other error, such as a denied search, blocks
        // the entry rather than being taken for an empty place.
        if (errno != ENOENT) return Found::Blocked;
        // The disk is asked first and the plan second. While extracting, both sets are empty,
        // because the entries before this one are already on disk.
        return plannedFolders_.count(relative) != 0 ? Found::Folder
               : plannedFiles_.count(relative) != 0 ? Found::Blocked
                                                    : Found::Missing;
    }
    // True when every folder of the target exists as a real folder; each is looked at from the top, so no link
    // on the way is ever passed through.
    bool FoldersExist(const EntryTarget& target, std::size_t count) const {
        for (std::size_t i = 1; i <= count; ++i) {
            std::string relative = JoinFolders(target.folders, i);
            // The slash has to go for two reasons: with it, lookup would follow a link despite
            // AT_SYMLINK_NOFOLLOW, and the planned sets hold names without it.
            relative.pop_back();
            if (Look(relative) != Found::Folder) return false;
        }
        return true;
    }

    // Opens the target's folders one by one without following a link; the destination itself for none.
    Descriptor OpenFolders(const EntryTarget& target, std::size_t count) const {
        // A duplicate, so that the returned descriptor can be closed on its own while destination_
        // stays open.
        Descriptor at(dup(destination_.get()));
        // The first level that is missing, a link or no folder makes the descriptor invalid. That
        // ends the loop, and callers need only test valid().
        for (std::size_t i = 0; i < count && at.valid(); ++i)
            at = Descriptor(
                openat(at.get(), target.folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return at;
    }

    // Makes sure the entry's folder exists; only its last level is made, the ones above must be there.
    bool Folder(const EntryTarget& target) {
        const std::size_t levels = target.folders.size();
        // No folders left after cropping means the destination itself, which Run has already
        // opened.
        if (levels == 0) return true;
        bool ok = FoldersExist(target, levels - 1);
        if (ok) {
            std::string relative = JoinFolders(target.folders, levels);
            relative.pop_back();
            const Found found = Look(relative);
            if (found == Found::Blocked) {
                ok = false;
            } else if (found == Found::Missing) {
                if (progress_ == nullptr) {
                    // Later entries of the checking pass find this folder through Look as if it
                    // were real: after "a", the entry "a/b" is accepted.
                    plannedFolders_.insert(relative);
                } else {
                    const Descriptor parent = OpenFolders(target, levels - 1);
                    // EEXIST is accepted in case something else created the name in the meantime.
                    // Opening the full path again then proves that it is a real folder and no
                    // link.
                    ok = parent.valid() &&
                         (mkdirat(parent.get(), target.folders.back().c_str(), 0755) == 0 || errno == EEXIST);
                    if (ok) ok = OpenFolders(target, levels).valid();
                }
            }
        }
        if (!ok) ShowFatal("Can't create " + FullPath(target) + "!");
        return ok;
    }

    // The check of a file entry: its folder is there (or made earlier), its name is no folder or link, and its data
    // reads to the end.
    Outcome Check(const EntryTarget& target) {
        std::string relative = JoinFolders(target.folders, target.folders.size()) + target.name;
        const Found found = Look(relative);
        // Look reports a planned file and an existing plain file alike as blocked, yet both may be
        // replaced. A name that occurs twice in the archive therefore passes, and the later entry
        // wins; a folder, link or device of that name does not.
        const bool free = found == Found::Missing || (found == Found::Blocked && plannedFiles_.count(relative) != 0) ||
                          IsPlainFile(relative);
        if (!FoldersExist(target, target.folders.size()) || !free) {
            ShowFatal("Can't open " + FullPath(target) + "!");
            return Outcome::Fatal;
        }
        // From now on a folder entry with this name is refused, as is any entry that would lie
        // below it.
        plannedFiles_.insert(std::move(relative));
        if (archive_read_data_skip(reader_) == ARCHIVE_OK) return Outcome::Done;
        (void)Unreadable();
        return Outcome::Fatal;
    }
    bool IsPlainFile(const std::string& relative) const {
        struct stat info {};
        return fstatat(destination_.get(), relative.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    }

    [[nodiscard]] std::int32_t Percent() const {
        // Measures compressed bytes taken from the archive file, not bytes written: position 512
        // of 2048 gives 25. The product is formed in 64 bits before the division, which would
        // otherwise round to 0 until the end. An unknown position counts as 100.
        const std::int64_t position = ftello(file_);
        if (archiveSize_ <= 0 || position < 0) return 100;
        return static_cast<std::int32_t>(position * 100 / archiveSize_);
    }

    // Writes the entry's data to a temporary name in its folder and renames it over the target when complete.
    Outcome Extract(const EntryTarget& target) {
        const std::string path = FullPath(target);
        const Descriptor folder = OpenFolders(target, target.folders.size());
        struct stat existing {};
        // renameat would replace a link or device without complaint, so anything but a regular
        // file is ruled out beforehand.
        const bool blocked = folder.valid() &&
                             fstatat(folder.get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                             !S_ISREG(existing.st_mode);
        // The process id separates installers running side by side, and the counter separates the
        // files of one process.
        const std::string temporary = ".tolvar-extract-" + std::to_string(getpid()) + "-" +
                                      std::to_string(gTemporaryCount.fetch_add(1, std::memory_order_relaxed));
        // O_EXCL refuses a name that already exists. Creating the file in the target's own folder
        // keeps both names on one file system, which the rename needs.
        Descriptor out(!folder.valid() || blocked ? -1
                                                  : openat(folder.get(), temporary.c_str(),
                                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // One message covers a folder that can't be opened, a blocked target and a failed
        // creation. No temporary file exists yet, so nothing has to be removed.
        if (!out.valid()) {
            ShowFatal("Can't open " + path + "!");
            return Outcome::Fatal;
        }
        std::string status = settings_.status;
        ReplaceAll(status, kFileKey, target.name);
        bool written = true;
        bool stopped = false;
        while (true) {
            // Asked before the read, so that an empty file also gets its one call and a stop takes
            // effect before the next block.
            if (!(*progress_)(Percent(), status)) {
                stopped = true;
                break;
            }
            const la_ssize_t read = archive_read_data(reader_, gTransfer, sizeof gTransfer);
            if (read < 0) {
                (void)Unreadable();
                written = false;
                break;
            }
            if (!WriteAll(out.get(), static_cast<std::size_t>(read))) {
                ShowFatal("Can't write " + path + "!");
                written = false;
                break;
            }
            // A block that is not full marks the end of the entry. 12 MiB arrive as 5, 5 and 2;
            // exactly 10 MiB arrive as 5, 5 and 0, where the last write has nothing to do.
            if (static_cast<std::size_t>(read) != sizeof gTransfer) break;
        }
        if (stopped || !written) {
            // Assigning an empty descriptor closes the temporary file before its name is removed.
            out = Descriptor();
            unlinkat(folder.get(), temporary.c_str(), 0);
            return Outcome::Failed;
        }
        // Some file systems report a write error only on close, so the result is tested before the
        // rename, and a failure there leaves the old file untouched. The release keeps the
        // destructor from closing the number a second time.
        if (close(out.release()) != 0 ||
            renameat(folder.get(), temporary.c_str(), folder.get(), target.name.c_str()) != 0) {
            ShowFatal("Can't write " + path + "!");
            unlinkat(folder.get(), temporary.c_str(), 0);
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    static bool WriteAll(int fd, std::size_t size) {
        const unsigned char* at = gTransfer;
        // write may take fewer bytes than asked, so the rest is offered again until none is left;
        // an interrupted call is simply repeated. A size of 0 succeeds at once.
        while (size > 0) {
            const ssize_t done = write(fd, at, size);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return false;
            at += done;
            size -= static_cast<std::size_t>(done);
        }
        return true;
    }

    // Settings and progress function are borrowed from the caller and must outlive the walk.
    const ExtractionSettings& settings_;
    const ProgressFunction* progress_;
    Descriptor destination_;
    // This pointer and reader_ are borrowed from locals of Run and are valid only while it runs.
    std::FILE* file_ = nullptr;
    std::int64_t archiveSize_ = 0;
    archive* reader_ = nullptr;
    // Paths relative to the destination, filled only by the checking pass.
    std::set<std::string> plannedFolders_;
    std::set<std::string> plannedFiles_;
};

} // namespace

// With a crop of 1, "./app/lib/x.so" becomes the folder "lib" and the file "x.so", and the folder
// entry "app" is skipped.
EntryTarget ResolveEntryName(std::string_view name, bool isDirectory, std::uint32_t crop) {
    EntryTarget target;
    if (name == ".")
        name = {};
    else if (name.starts_with("./"))
        name.remove_prefix(2);
    // Tested before cropping, so a ".." among the components that would be dropped refuses the
    // archive too.
    if ((!name.empty() && IsSeparator(name.front())) || HasParentComponent(name)) {
        target.kind = EntryTarget::Kind::Unsafe;
        return target;
    }
    std::uint32_t counter = crop;
    // The result for a name that is used up without a last component: "." gives no folders at all,
    // and "a/" gives the folder "a" whatever isDirectory says.
    target.kind = EntryTarget::Kind::Directory;
    while (!name.empty()) {
        // Only "/" splits a name here. A backslash counts as a separator in the check above but
        // stays part of the component, so "a\b" is one file name.
        const std::size_t slash = name.find('/');
        if (slash == std::string_view::npos) {
            // The name ran out before the crop did: with a crop of 2, "app/x" has nothing left to
            // extract.
            if (counter != 0) {
                target.kind = EntryTarget::Kind::Skip;
                target.folders.clear();
            } else if (isDirectory) {
                target.folders.emplace_back(name);
            } else {
                target.kind = EntryTarget::Kind::File;
                target.name = name;
            }
            break;
        }
        const std::string_view component = name.substr(0, slash);
        name.remove_prefix(slash + 1);
        // "a//b" names the same file as "a/b".
        if (component.empty()) continue;
        if (counter != 0)
            --counter;
        else
            target.folders.emplace_back(component);
    }
    return target;
}

bool ExtractArchive(const ExtractionSettings& settings, const ProgressFunction& progress) {
    // Each pass gets its own Walk and reads the archive from the start. The second opens every
    // folder anew, since the disk may have changed after the check.
    if (!Walk(settings, nullptr).Run()) return false;
    return Walk(settings, &progress).Run();
}

} // namespace MV::INSTALLER
