/*
 * Checks how a mounted volume is classified and how the list of volumes follows the mount table.
 * The second test points the code at a table of its own in a temporary folder, so the machine's
 * real mounts do not matter. Device notification starts before the volume list and stops after it,
 * as its rescans are what bring the list up to date. Each change is made by rewriting the table
 * and asking for a rescan.
 */
#include "gp/files/VolumeInfo.h"

#include "gp/system/DeviceNotification.h"
#include "gp/system/Log.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

using namespace MV::GP;

TEST(VolumeInfo, KindsByFileSystemAndDevice) {
    struct Case {
        const char* source;
        const char* fsType;
        VolumeKind kind;
    };
    // The file system type settles the network and optical cases: "/dev/sdx1" is a CD because of
    // udf. For a floppy the device name has to decide, as vfat is found on many kinds of disk.
    const Case cases[] = {
        {"//server/share", "cifs", VolumeKind::Remote}, {"server:/export", "nfs4", VolumeKind::Remote},
        {"/dev/sr0", "iso9660", VolumeKind::CD},        {"/dev/sdx1", "udf", VolumeKind::CD},
        {"/dev/fd0", "vfat", VolumeKind::Floppy},       {"tmpfs", "tmpfs", VolumeKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyVolume(c.source, c.fsType), c.kind) << c.source;
}

namespace {
struct LineRecorder : LogSink {
    void Write(std::string_view line) override {
        // The lock allows lines from more than one thread. The text is copied into a string, as
        // the view need not outlive the call.
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    }
    std::mutex lock;
    std::vector<std::string> lines;
};
} // namespace

TEST(VolumeInfoThreads, FollowsTheMountTable) {
    char pattern[] = "/tmp/gp-volumes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string table = root + "/mountinfo";
    const std::string disc = root + "/disc";  // a mounted disc answers
    const std::string empty = root + "/none"; // an optical drive whose mount point does not answer
    std::filesystem::create_directory(disc);
    auto write = [&](const std::string& text) {
        // The table is written beside its final place and renamed over it, so a reader sees the
        // old or the new one whole. The stream is a temporary that closes at the end of this
        // statement, before the rename.
        std::ofstream(table + ".next", std::ios::trunc) << text;
        std::rename((table + ".next").c_str(), table.c_str());
    };
    // The fifth field is the mount point; behind the lone dash come file system type and source,
    // here "cifs" and "//server/share".
    const std::string share = "42 26 0:50 / /mnt/share rw - cifs //server/share rw\n";
    const std::string discLine = "43 26 11:0 / " + disc + " ro - iso9660 /dev/sr0 ro\n";
    // A device the system knows nothing about is listed as of unknown kind, and said so on the log.
    const std::string odd = root + "/odd";
    std::filesystem::create_directory(odd);
    // The folder named by empty is never created, so the second optical drive has a mount point
    // that does not answer. The proc line must not reach the list.
    write("22 1 0:21 / /proc rw - proc proc rw\n" + share + discLine + "44 26 11:1 / " + empty +
          " ro - iso9660 /dev/sr1 ro\n" + "45 26 2:0 / " + empty + "/floppy rw - vfat /dev/fd0 rw\n" + "47 26 8:99 / " +
          odd + " rw - ext4 /dev/nosuchdisk9 rw\n");
    // Set before start-up, so that the first reading already uses this table.
    DETAIL::SetMountTablePath(table);
    ASSERT_TRUE(InitDeviceNotification());
    LineRecorder log;
    SetLogSink(&log);
    ASSERT_TRUE(InitVolumeInfo());
    // The sink is taken out before the lines are read, which is why they are read without the
    // lock.
    SetLogSink(nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("GP.VolumeInfo._rescan: unknown volume kind: /dev/nosuchdisk9"))
        << log.lines[0];

    const std::u16string discVolume = Utf8ToWString(disc);
    std::vector<std::u16string> listed;
    for (const VolumeRecord& v : GetVolumes())
        listed.push_back(v.volume);
    // The drive without media is left out; the floppy is listed without being asked.
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"/mnt/share", discVolume, Utf8ToWString(empty + "/floppy"),
                                                   Utf8ToWString(odd)}));

    VolumeRecord found;
    ASSERT_TRUE(IsVolumeAvailable(FilePath(discVolume + u"/music/take.wav"), found));
    EXPECT_EQ(found.volume, discVolume);
    EXPECT_EQ(found.kind, VolumeKind::CD);
    // The path begins with the letters of the volume but names a neighbouring folder, as in
    // ".../discx/take.wav" against ".../disc". A match has to end at a path separator.
    EXPECT_FALSE(IsVolumeAvailable(FilePath(discVolume + u"x/take.wav"), found));
    ASSERT_TRUE(FindVolume(u"/mnt/share", found));
    EXPECT_EQ(found.kind, VolumeKind::Remote);
    // FindVolume compares the whole text, so a closing slash is enough to miss.
    EXPECT_FALSE(FindVolume(u"/mnt/share/", found));

    // The disc is taken out, then a stick arrives: the device notification's thread brings the list up to date.
    write(share);
    // The check on the next line does not wait, so the list must be up to date when this call
    // returns.
    RescanDeviceNotification();
    EXPECT_FALSE(FindVolume(discVolume, found));
    // The same mount point comes back with another file system, so the kind has to follow the new
    // entry and not the disc seen before.
    write(share + "46 26 8:33 / " + disc + " rw - nfs srv:/x rw\n");
    RescanDeviceNotification();
    ASSERT_TRUE(FindVolume(discVolume, found));
    EXPECT_EQ(found.kind, VolumeKind::Remote);

    ExitVolumeInfo();
    EXPECT_TRUE(GetVolumes().empty());
    // Leaving a second time is allowed and changes nothing.
    ExitVolumeInfo();
    ExitDeviceNotification();
    // The path is a setting of the whole process, and the made-up table is about to be deleted.
    DETAIL::SetMountTablePath("/proc/self/mountinfo");
    std::filesystem::remove_all(root);
}
