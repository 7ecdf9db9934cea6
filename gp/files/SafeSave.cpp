#include "gp/files/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    std::string pattern = target_ + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    temporary_ = pattern;
    failed_ = false;
    struct stat old {};
    const bool exists = stat(target_.c_str(), &old) == 0;
    const mode_t mode = exists ? (old.st_mode & 07777) : (kDefaultMode & ~CurrentUmask());
    bool ok = fchmod(fd, mode) == 0;
    if (ok && keepContent && exists) {
        const int source = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
        ok = source >= 0 && CopyContent(source, fd) && lseek(fd, 0, SEEK_SET) == 0;
        if (source >= 0) close(source);
    }
    if (ok) file_ = fdopen(fd, "r+b");
    if (!file_) {
        close(fd);
        unlink(temporary_.c_str());
        temporary_.clear();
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
        return false;
    }
    temporary_.clear();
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
    failed_ = false;
}

bool SaveFileSafely(const std::string& target, std::span<const unsigned char> bytes) {
    SafeFileWriter writer;
    if (!writer.Begin(target, false)) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), writer.File()) != bytes.size())
        writer.MarkFailed();
    return writer.Commit();
}

} // namespace MV::GP
