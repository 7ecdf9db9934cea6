#include "gp/system/DeviceNotification.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace MV::GP;

namespace {

constexpr const char* kTable = "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                               "26 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                               "40 26 8:17 / /media/user/My\\040Card rw,nosuid shared:30 master:2 - vfat /dev/sdb1 rw\n"
                               "41 26 7:3 / /snap/core/1 ro shared:31 - squashfs /dev/loop3 ro\n"
                               "42 26 0:50 / /mnt/share rw - cifs //server/share rw\n"
                               "garbage line\n";

struct Recorder : DeviceNotificationListener {
    void OnVolumeChanged(bool removed, const std::u16string& volume) override {
        std::lock_guard guard(lock);
        events.push_back((removed ? u"-" : u"+") + volume);
    }
    std::mutex lock;
    std::vector<std::u16string> events;
};

} // namespace

TEST(DeviceNotification, ReadsTheMountTable) {
    const auto entries = ParseMountInfo(kTable);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].mountPoint, "/media/user/My Card");
    EXPECT_EQ(entries[2].fsType, "vfat");
    EXPECT_EQ(entries[2].source, "/dev/sdb1");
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
        std::ofstream(next, std::ios::trunc) << text;
        std::rename(next.c_str(), path);
    };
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
    RescanDeviceNotification();
    RemoveDeviceNotificationListener(&recorder);
    write(kTable);
    RescanDeviceNotification();
    ExitDeviceNotification();
    ExitDeviceNotification();
    DETAIL::SetMountTablePath("/proc/self/mountinfo");
    std::remove(path);

    std::lock_guard guard(recorder.lock);
    EXPECT_EQ(recorder.events, (std::vector<std::u16string>{u"-/media/user/My Card", u"+/media/user/STICK"}));
}
