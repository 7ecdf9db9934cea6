/*
 * Checks how a mount table is parsed, which of its entries count as volumes, and how changes reach
 * registered listeners. One test swaps a temporary file and asks for rescans; the other lets a
 * child process mount and unmount in its own namespaces and waits for the events to come unasked.
 * The path of the table is state shared by the whole process: it is set before the notification
 * starts and put back after it has stopped. Listeners are removed before the stop, while the
 * recorder still exists.
 */
#include "gp/system/DeviceNotification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace MV::GP;

namespace {

// The number of optional fields before the lone "-" varies: two on the card's line, none on the
// share's. Type and source must therefore be found from the separator, not by a fixed column. The
// kernel writes a space in a path as the octal escape \040, which the parser has to turn back.
constexpr const char* kTable = "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                               "26 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                               "40 26 8:17 / /media/user/My\\040Card rw,nosuid shared:30 master:2 - vfat /dev/sdb1 rw\n"
                               "41 26 7:3 / /snap/core/1 ro shared:31 - squashfs /dev/loop3 ro\n"
                               "42 26 0:50 / /mnt/share rw - cifs //server/share rw\n"
                               "garbage line\n";

// Collects events in order of arrival, "+" for a volume that came and "-" for one that went. They
// may be delivered on the watching thread while the test waits, hence the lock around the list.
struct Recorder : DeviceNotificationListener {
    void OnVolumeChanged(bool removed, const std::u16string& volume) override {
        {
            std::lock_guard guard(lock);
            events.push_back((removed ? u"-" : u"+") + volume);
        }
        // Done after the lock is released, so that a woken waiter does not run straight into it.
        changed.notify_all();
    }
    // Whether the event came within the bound.
    bool WaitFor(const std::u16string& event) {
        // The condition is tested before the first wait, so an event that came earlier counts too.
        // Events stay in the list, so waiting twice for the same text would be met by the first
        // one. The ten seconds are used up only when the event fails to come.
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10),
                                [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::u16string> events;
};

// A child process in mount and user namespaces of its own, which binds a folder onto another and takes it away
// again at the parent's word: a change of the kernel's mount table (the child's) that needs no privilege.
class MountingChild {
public:
    MountingChild(const std::string& source, const std::string& target) {
        // Formatted before the fork: the child only makes system calls.
        const std::string uidMap = "0 " + std::to_string(getuid()) + " 1";
        // The maps give the user the id 0 inside the namespace: for user 1000 the text is "0 1000
        // 1". The ids must be read before the namespace is entered, where they no longer show
        // until a map is written.
        const std::string gidMap = "0 " + std::to_string(getgid()) + " 1";
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid = fork();
        // Serve does not return, so everything below runs in the parent alone.
        if (pid == 0) Serve(source, target, uidMap, gidMap);
        close(toChild[0]);
        // With the parent's copy of the writing end closed, a child that exits makes the read in
        // Answer end at once instead of blocking.
        close(fromChild[1]);
        ready = pid > 0 && Answer() == 'r';
    }
    ~MountingChild() {
        if (pid <= 0) return;
        (void)Ask('q');
        close(toChild[1]);
        close(fromChild[0]);
        int status = 0;
        // Collects the exit status, without which the child would stay behind as a zombie.
        waitpid(pid, &status, 0);
    }
    // 'm' binds, 'u' takes it away; true when the child did it.
    bool Ask(char what) {
        // Blocks until the child has replied, so the mount table has already changed when this
        // returns true.
        if (write(toChild[1], &what, 1) != 1) return false;
        return Answer() == 'o';
    }
    // The mount exists only in the child's namespace, so the watcher must look at the child's
    // table. The path is good only as long as the child is there.
    [[nodiscard]] std::string MountTable() const { return "/proc/" + std::to_string(pid) + "/mountinfo"; }

    pid_t pid = -1;
    bool ready = false;

private:
    char Answer() {
        char c = 0;
        // End of file and a failed read both give 0, which is none of the reply letters.
        return read(fromChild[0], &c, 1) == 1 ? c : 0;
    }
    [[noreturn]] void Serve(const std::string& source, const std::string& target, const std::string& uidMap,
                            const std::string& gidMap) {
        close(toChild[1]);
        close(fromChild[0]);
        const auto reply = [&](char c) { (void)!write(fromChild[1], &c, 1); };
        const auto put = [](const char* path, const std::string& text) {
            const int fd = open(path, O_WRONLY);
            const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) close(fd);
            return ok;
        };
        // The order matters: an unprivileged process may write gid_map only after setgroups has
        // been denied. Making the mounts private cuts the propagation of mount events between this
        // namespace and the one it was copied from. A step that fails is answered with 'n', and
        // the test is skipped.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", uidMap) || !put("/proc/self/gid_map", gidMap) ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reply('n');
            // Leaves without running the exit handlers or flushing the output buffers that were
            // copied from the parent by the fork.
            _exit(0);
        }
        reply('r');
        // The loop also ends when the parent's end of the pipe closes, so the child does not
        // outlive a parent that died.
        for (char c = 0; read(toChild[0], &c, 1) == 1 && c != 'q';) {
            // MNT_DETACH takes the mount out of the tree at once, even if something still uses it.
            const int done = c == 'm' ? mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr)
                                      : umount2(target.c_str(), MNT_DETACH);
            reply(done == 0 ? 'o' : 'f');
        }
        _exit(0);
    }
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
};

} // namespace

TEST(DeviceNotification, ReadsTheMountTable) {
    const auto entries = ParseMountInfo(kTable);
    // Six lines, five entries: the malformed one is dropped without spoiling the rest.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].mountPoint, "/media/user/My Card");
    EXPECT_EQ(entries[2].fsType, "vfat");
    EXPECT_EQ(entries[2].source, "/dev/sdb1");
    // The root disk, the card and the network share count as volumes; proc and the squashfs image
    // on a loop device do not.
    const bool volume[] = {false, true, true, false, true};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(IsVolumeMount(entries[i]), volume[i]) << i;
}

TEST(DeviceNotification, ArrivalsAndRemovalsReachListeners) {
    char path[] = "/tmp/mountinfoXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // Replaced whole, as the kernel's table changes: the watching thread never reads half a table.
    auto write = [&](const std::string& text) {
        const std::string next = std::string(path) + ".next";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is renamed over the old one.
        std::ofstream(next, std::ios::trunc) << text;
        std::rename(next.c_str(), path);
    };
    // The table must be in place before the start: its volumes are the baseline, for which no
    // arrival is reported.
    write(kTable);
    DETAIL::SetMountTablePath(path);
    ASSERT_TRUE(InitDeviceNotification());
    EXPECT_TRUE(InitDeviceNotification());

    Recorder recorder;
    AddDeviceNotificationListener(&recorder);
    // The card goes, a stick arrives.
    write("26 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "42 26 0:50 / /mnt/share rw - cifs //server/share rw\n"
          "43 26 8:33 / /media/user/STICK rw - exfat /dev/sdc1 rw\n");
    // The changes must have been delivered when this returns, because the listener is taken off
    // right after it.
    RescanDeviceNotification();
    RemoveDeviceNotificationListener(&recorder);
    write(kTable);
    // The card comes back and the stick goes, but with the listener removed neither may be
    // recorded.
    RescanDeviceNotification();
    ExitDeviceNotification();
    ExitDeviceNotification();
    DETAIL::SetMountTablePath("/proc/self/mountinfo");
    std::remove(path);

    std::lock_guard guard(recorder.lock);
    // The removal comes before the arrival. The root disk stays silent although its options
    // changed, and so does the share.
    EXPECT_EQ(recorder.events, (std::vector<std::u16string>{u"-/media/user/My Card", u"+/media/user/STICK"}));
}

// The kernel's table reports each change by itself: the watching thread, which waits for that without a time limit,
// hears of a volume that arrives and goes without any rescan asked for, and the stop ends its wait at once.
TEST(DeviceNotification, TheKernelsTableWakesTheWatcherAndTheStopEndsItsWait) {
    char folder[] = "/tmp/tolvar-mountsXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string source = std::string(folder) + "/card", target = std::string(folder) + "/media";
    std::filesystem::create_directory(source);
    std::filesystem::create_directory(target);
    {
        // The inner block ends the child, and with it its mounts, before the folder is deleted
        // below.
        MountingChild child(source, target);
        if (!child.ready) {
            std::filesystem::remove_all(folder);
            GTEST_SKIP() << "no user namespaces here";
        }
        DETAIL::SetMountTablePath(child.MountTable());
        ASSERT_TRUE(InitDeviceNotification());
        Recorder recorder;
        AddDeviceNotificationListener(&recorder);
        ASSERT_TRUE(child.Ask('m'));
        std::vector<MountEntry> volumes;
        ASSERT_TRUE(ReadVolumeMounts(volumes));
        // A bound folder shows the source of the file system it lies on. On a tmpfs, for instance,
        // that is no device, the mount does not count as a volume and no event would come, so
        // waiting for one would be pointless.
        if (std::none_of(volumes.begin(), volumes.end(), [&](const MountEntry& e) { return e.mountPoint == target; })) {
            RemoveDeviceNotificationListener(&recorder);
            ExitDeviceNotification();
            DETAIL::SetMountTablePath("/proc/self/mountinfo");
            (void)child.Ask('u');
            std::filesystem::remove_all(folder);
            GTEST_SKIP() << "the temporary folder lies on no block device";
        }
        // Widening char by char is enough, since the path is plain ASCII.
        const std::u16string volume(target.begin(), target.end());
        EXPECT_TRUE(recorder.WaitFor(u"+" + volume));
        ASSERT_TRUE(child.Ask('u'));
        EXPECT_TRUE(recorder.WaitFor(u"-" + volume));
        RemoveDeviceNotificationListener(&recorder);

        const auto stopping = std::chrono::steady_clock::now();
        ExitDeviceNotification();
        // Nothing is changing in the table at this point, so a stop this quick shows that the wait
        // itself was interrupted.
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::milliseconds(100));
        DETAIL::SetMountTablePath("/proc/self/mountinfo");
    }
    std::filesystem::remove_all(folder);
}
