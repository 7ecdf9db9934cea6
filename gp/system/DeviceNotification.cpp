/*
 * Follows the system's mount table and tells registered listeners which volumes appeared or went
 * away. The exported functions forward to one process-wide Notifier, which owns the listener list,
 * the last known set of mount points and the WatchThread. The thread waits for a change and calls
 * Rescan, which reads and parses the table, compares it with the stored set and broadcasts the
 * differences. Init must store a first set before the thread starts, so that volumes already
 * mounted are not announced as new.
 */
#include "gp/system/DeviceNotification.h"

#include "gp/text/Convert.h"
#include "gp/threads/Mutex.h"
#include "gp/threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace MV::GP {

namespace {

constexpr const char* kDefaultMountTable = "/proc/self/mountinfo";
// Rescan interval of a table that gives no change events (a plain file instead of the kernel's). The kernel's own
// tables signal each change, and the thread waits for that without a time limit.
constexpr int kRescanIntervalMs = 1000;
// A mount table larger than this is not read further.
constexpr std::size_t kMaxMountTableBytes = 4u << 20;

// Undoes the kernel's octal escapes (\040 for a blank) in mount table paths.
std::string Unescape(std::string_view s) {
    // Three octal digits give one byte: for \040 the sum is 0<<6 | 4<<3 | 0 = 32, a blank. A
    // backslash without three octal digits behind it is copied as it stands.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool octal =
            s[i] == '\\' && i + 3 < s.size() &&
            std::all_of(s.begin() + i + 1, s.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            out += static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits at runs of blanks, so no field is empty. The fields point into the line, whose text must
// outlive them. Paths are unescaped only after this split; otherwise a blank inside a path would
// break it into two fields.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// False only when the file cannot be opened, and then out is left as it was. A read error other
// than an interruption ends the text like the end of the file does.
bool ReadFile(const std::string& path, std::string& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        // Tested after the append, so the text can pass the limit by up to one buffer of 4096
        // bytes.
        if (out.size() > kMaxMountTableBytes) break;
    }
    close(fd);
    return true;
}

class Notifier;

class WatchThread : public Thread {
public:
    explicit WatchThread(Notifier& owner)
        : owner_(owner) {}
    void Run() override;
    std::atomic<bool> stop{false};
    // Both descriptors are opened by Init and closed by Exit after the join; -1 means not opened,
    // which lets a failed Init close just those it got.
    int wakeFd = -1;
    int tableFd = -1;
    // The table is the kernel's (of the proc file system), which reports every change by itself.
    bool signalsChanges = false;

private:
    Notifier& owner_;
};

class Notifier {
public:
    bool Init() {
        std::lock_guard guard(control_);
        if (thread_) return true;
        if (!listenersLock_.Create()) return false;
        const std::string path = Path();
        auto thread = std::make_unique<WatchThread>(*this);
        // Opened before the first reading: a change after it is reported on this descriptor.
        thread->tableFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        thread->wakeFd = eventfd(0, EFD_CLOEXEC);
        std::string text;
        const auto fail = [&] {
            if (thread->wakeFd >= 0) close(thread->wakeFd);
            if (thread->tableFd >= 0) close(thread->tableFd);
            return false;
        };
        if (thread->tableFd < 0 || thread->wakeFd < 0 || !ReadFile(path, text)) return fail();
        struct statfs where {};
        // Decided from the opened descriptor, not from the path name, so a plain file given to
        // SetPath gets the timed rescan.
        thread->signalsChanges = fstatfs(thread->tableFd, &where) == 0 && where.f_type == PROC_SUPER_MAGIC;
        // Stored before Start, while no watch thread can compare against it yet.
        volumes_ = Volumes(text);
        if (!thread->Start("DeviceNotify")) return fail();
        thread_ = std::move(thread);
        return true;
    }

    void Exit() {
        std::lock_guard guard(control_);
        if (!thread_) return;
        // The flag goes first: the thread tests it right after poll returns, so the write wakes it
        // to leave and not to rescan. The descriptors may be closed only after the join, since the
        // thread polls them until then.
        thread_->stop.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(thread_->wakeFd, &one, sizeof one);
        thread_->handle().Join();
        thread_->handle().Close();
        close(thread_->wakeFd);
        close(thread_->tableFd);
        thread_.reset();
    }

    void Add(DeviceNotificationListener* l) {
        EnsureLock();
        MutexLock lock(listenersLock_);
        listeners_.push_back(l);
    }
    void Remove(DeviceNotificationListener* l) {
        EnsureLock();
        MutexLock lock(listenersLock_);
        std::erase(listeners_, l);
    }

    // Compares mount points only: with {/a, /b} stored and {/b, /c} read, /a is reported as
    // removed and then /c as arrived. Another device mounted at the same path between two readings
    // is not noticed. When the table cannot be read, the stored set stays and nothing is reported.
    // A listener must not call this from its callback, because scan_ is held during the
    // broadcasts.
    void Rescan() {
        std::lock_guard guard(scan_);
        std::string text;
        if (!ReadFile(Path(), text)) return;
        std::set<std::string> now = Volumes(text);
        std::vector<std::string> gone, arrived;
        // set_difference needs both ranges sorted, which std::set guarantees.
        std::set_difference(volumes_.begin(), volumes_.end(), now.begin(), now.end(), std::back_inserter(gone));
        std::set_difference(now.begin(), now.end(), volumes_.begin(), volumes_.end(), std::back_inserter(arrived));
        volumes_ = std::move(now);
        for (const auto& v : gone)
            Broadcast(true, v);
        for (const auto& v : arrived)
            Broadcast(false, v);
    }

    void SetPath(std::string path) {
        std::lock_guard guard(pathLock_);
        path_ = std::move(path);
    }
    // Takes no other lock of the notifier: listeners read the table from inside a broadcast.
    std::string Path() {
        std::lock_guard guard(pathLock_);
        return path_;
    }

private:
    static std::set<std::string> Volumes(std::string_view text) {
        // A set, so several mounts stacked on one path count as one volume, which goes away only
        // with the last of them.
        std::set<std::string> volumes;
        for (const MountEntry& e : ParseMountInfo(text)) {
            if (IsVolumeMount(e)) volumes.insert(e.mountPoint);
        }
        return volumes;
    }

    // Lets listeners register before Init has run; throws std::bad_alloc when the lock cannot be
    // created.
    void EnsureLock() {
        std::lock_guard guard(control_);
        if (!listenersLock_.IsCreated() && !listenersLock_.Create()) throw std::bad_alloc();
    }

    void Broadcast(bool removed, const std::string& mountPoint) {
        const std::u16string volume = Utf8ToWString(mountPoint);
        if (volume.empty()) return;
        EnsureLock();
        MutexLock lock(listenersLock_);
        // A copy, so a listener may add or remove listeners from inside its callback.
        const std::vector<DeviceNotificationListener*> listeners = listeners_;
        for (DeviceNotificationListener* l : listeners) {
            // Looked up again in the live list, since an earlier callback may have removed this
            // listener and its object may be gone. A listener added during the broadcast is first
            // called for the next change.
            if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
                l->OnVolumeChanged(removed, volume);
        }
    }

    std::mutex control_;
    // Held for a whole Rescan, so a rescan asked for by a caller and one by the thread cannot
    // compare against the same old set and report a change twice.
    std::mutex scan_;
    Mutex listenersLock_;
    std::vector<DeviceNotificationListener*> listeners_;
    std::set<std::string> volumes_;
    std::mutex pathLock_;
    std::string path_ = kDefaultMountTable;
    std::unique_ptr<WatchThread> thread_;
};

void WatchThread::Run() {
    while (!stop.load()) {
        // The kernel's mount table reports a change as an exceptional condition; a plain file is rescanned on time.
        pollfd fds[2] = {{tableFd, POLLPRI, 0}, {wakeFd, POLLIN, 0}};
        // A time-out also leads to a rescan; that is how changes of a plain file are found. An
        // interrupted wait just starts again.
        const int ready = poll(fds, 2, signalsChanges ? -1 : kRescanIntervalMs);
        if (stop.load()) break;
        if (ready < 0 && errno == EINTR) continue;
        owner_.Rescan();
    }
}

Notifier& TheNotifier() {
    static auto* notifier = new Notifier; // listeners may unregister from static destructors
    return *notifier;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto f = Fields(line);
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        // At least six fields stand before the dash and two must follow it. The number of optional
        // fields varies, so type and source are found from the dash. In "36 35 98:0 / /mnt/data rw
        // shared:1 - ext4 /dev/sda1 rw" the dash is field 7, f[4] is the mount point, dash[1] is
        // ext4 and dash[2] is /dev/sda1.
        if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
        entries.push_back(MountEntry{Unescape(f[4]), Unescape(dash[1]), Unescape(dash[2])});
    }
    return entries;
}

bool IsNetworkFileSystem(std::string_view fsType) {
    static constexpr std::string_view kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs"};
    return std::find(std::begin(kNetworkTypes), std::end(kNetworkTypes), fsType) != std::end(kNetworkTypes);
}

bool IsVolumeMount(const MountEntry& e) {
    // Tested first, because the source of a network share, such as server:/share, does not start
    // with /dev/.
    if (IsNetworkFileSystem(e.fsType)) return true;
    return e.source.starts_with("/dev/") && !e.source.starts_with("/dev/loop");
}

// Reads the table afresh instead of using the notifier's stored set, and keeps several mounts on
// one path as separate entries. After a failure out is empty.
bool ReadVolumeMounts(std::vector<MountEntry>& out) {
    out.clear();
    std::string text;
    if (!ReadFile(TheNotifier().Path(), text)) return false;
    for (MountEntry& e : ParseMountInfo(text)) {
        if (IsVolumeMount(e)) out.push_back(std::move(e));
    }
    return true;
}

void AddDeviceNotificationListener(DeviceNotificationListener* listener) {
    TheNotifier().Add(listener);
}
void RemoveDeviceNotificationListener(DeviceNotificationListener* listener) {
    TheNotifier().Remove(listener);
}
bool InitDeviceNotification() {
    return TheNotifier().Init();
}
void ExitDeviceNotification() {
    TheNotifier().Exit();
}
void RescanDeviceNotification() {
    TheNotifier().Rescan();
}

namespace DETAIL {
void SetMountTablePath(std::string path) {
    // A thread already running keeps waiting on the table opened by Init, while its rescans would
    // read the new path.
    TheNotifier().SetPath(std::move(path));
}
} // namespace DETAIL

} // namespace MV::GP
