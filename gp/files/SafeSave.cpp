#include "gp/files/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MV::GP {

namespace {

constexpr mode_t kDefaultMode = 0666;

// The process's file-creation mask, read without changing it (umask() would race with other threads).
mode_t CurrentUmask() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

// The file that is really replaced: the end of a chain of symbolic links, else the target itself.
std::string ResolveTarget(const std::string& target) {
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = realpath(target.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return target;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::size_t kRandomLength = 6;
constexpr char kTemporaryMark[] = ".save-";

// The temporary files of a target are hidden beside it: ".NAME.save-" and six random characters. A name too long
// for that to fit in a folder entry is cut, so that any name a folder takes can be saved.
std::string TemporaryPrefix(const std::string& target) {
    constexpr std::size_t kRoom = NAME_MAX - 1 - (sizeof kTemporaryMark - 1) - kRandomLength;
    return "." + NameOf(target).substr(0, kRoom) + kTemporaryMark;
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Removes the temporary files of the target that no save holds any more: those of a process that was killed or
// lost its power in the middle of a save. A save in progress holds a lock on its temporary file until it is
// renamed, so the lock tells a live save from a dead one, in any process.
void RemoveAbandonedTemporaries(const std::string& target) {
    const std::string folder = DirectoryOf(target);
    const std::string prefix = TemporaryPrefix(target);
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path))
            (void)unlink(path.c_str());
        close(fd);
    }
    closedir(directory);
}

// A new temporary file beside the target, locked for this save; -1 when none can be made.
int CreateTemporary(const std::string& target, std::string& temporary) {
    const std::string folder = DirectoryOf(target);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string pattern = folder + "/" + TemporaryPrefix(target) + std::string(kRandomLength, 'X');
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Another save's clean-up may have taken the file between its creation and the lock: then it is gone.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, pattern)) {
            temporary = pattern;
            return fd;
        }
        close(fd);
    }
    return -1;
}

bool CopyContent(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
    }
}

} // namespace

bool SafeFileWriter::Begin(const std::string& target, bool keepContent) {
    Abandon();
    if (target.empty() || target.back() == '/') return false;
    target_ = ResolveTarget(target);
    RemoveAbandonedTemporaries(target_);
    const int fd = CreateTemporary(target_, temporary_);
    if (fd < 0) return false;
    failed_ = false;
    // The lock lives on this second descriptor until the file is renamed or removed, past the stream's close.
    lock_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    struct stat old {};
    const bool exists = stat(target_.c_str(), &old) == 0;
    const mode_t mode = exists ? (old.st_mode & 07777) : (kDefaultMode & ~CurrentUmask());
    bool ok = fchmod(fd, mode) == 0;
    if (ok && keepContent && exists) {
        const int source = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
        ok = source >= 0 && CopyContent(source, fd) && lseek(fd, 0, SEEK_SET) == 0;
        if (source >= 0) close(source);
    }
    ok = ok && lock_ >= 0;
    if (ok) file_ = fdopen(fd, "r+b");
    if (!file_) {
        close(fd);
        unlink(temporary_.c_str());
        temporary_.clear();
        ReleaseLock();
        return false;
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (!file_) return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
    ok = ok && fsync(fileno(file_)) == 0;
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    ok = ok && rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        unlink(temporary_.c_str());
        temporary_.clear();
        ReleaseLock();
        return false;
    }
    temporary_.clear();
    ReleaseLock();
    // The rename itself reaches the disk with the directory.
    const int directory = open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        (void)fsync(directory);
        close(directory);
    }
    return true;
}

void SafeFileWriter::Abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    ReleaseLock();
    failed_ = false;
}

void SafeFileWriter::ReleaseLock() {
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
}

bool SaveFileSafely(const std::string& target, std::span<const unsigned char> bytes) {
    SafeFileWriter writer;
    if (!writer.Begin(target, false)) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), writer.File()) != bytes.size())
        writer.MarkFailed();
    return writer.Commit();
}

} // namespace MV::GP
