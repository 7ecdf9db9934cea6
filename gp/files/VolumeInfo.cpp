/*
 * Keeps one process-wide list of mounted volumes and answers questions from it. Start-up fills the
 * list from the mount table, and the device listener feeds later changes through UpdateVolume,
 * which rescans or erases. Lookups copy records out under the list lock, so callers hold no
 * reference into the list. Start-up and exit are serialised by a second mutex, which is taken
 * before the list lock.
 */
#include "gp/files/VolumeInfo.h"

#include "gp/system/DeviceNotification.h"
#include "gp/system/Log.h"
#include "gp/text/Convert.h"
#include "gp/threads/Mutex.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/statvfs.h>

namespace MV::GP {

namespace {

constexpr const char* kRescanChannel = "+GP.VolumeInfo._rescan";
constexpr std::string_view kSystemBlockFolder = "/sys/class/block/";

// Passes on a record with only the mount point set; UpdateVolume reads no other field.
class VolumeListener final : public DeviceNotificationListener {
public:
    void OnVolumeChanged(bool removed, const std::u16string& volume) override {
        VolumeRecord record;
        record.volume = volume;
        UpdateVolume(removed, record);
    }
};

// Made once and never destroyed: the lock outlives every start-up and exit, so that a reader on another thread never
// meets a lock being created or deleted.
struct VolumeList {
    // The result is dropped here because each user of the lock asks IsCreated first and reports
    // failure, or does nothing, without it.
    VolumeList() { (void)lock.Create(); }
    std::mutex control; // start-up and exit
    Mutex lock;         // the list
    std::vector<VolumeRecord> volumes;
    VolumeListener listener;
    // Tells a running list from one that is merely empty: UpdateVolume ignores notifications while
    // it is false.
    bool initialised = false;
};

VolumeList& Volumes() {
    static auto* list = new VolumeList; // the listener may still be called while statics are destroyed
    return *list;
}

// The system's removable flag of a block device, or of the disk a partition belongs to; -1 when unknown.
int RemovableFlag(const std::string& deviceName) {
    // A partition such as sda1 has no flag file of its own. Its entry in the class folder is a
    // link into the folder of its disk, so ".." taken after the link leads to sda, whose flag
    // counts.
    for (const std::string& file : {std::string(kSystemBlockFolder) + deviceName + "/removable",
                                    std::string(kSystemBlockFolder) + deviceName + "/../removable"}) {
        // With a null buffer realpath allocates the result, which has to be freed; null means that
        // this candidate does not exist and the next one is tried.
        char* real = ::realpath(file.c_str(), nullptr);
        if (real == nullptr) continue;
        std::ifstream in(real);
        std::free(real);
        int flag = -1;
        if (in >> flag) return flag;
    }
    return -1;
}

// Without the lock: the caller holds it.
bool RescanLocked(VolumeList& list) {
    // Cleared before the mount table is read, so a failed read leaves an empty list rather than
    // stale entries.
    list.volumes.clear();
    std::vector<MountEntry> mounts;
    if (!ReadVolumeMounts(mounts)) return false;
    for (const MountEntry& mount : mounts) {
        VolumeRecord record;
        record.volume = Utf8ToWString(mount.mountPoint);
        record.source = Utf8ToWString(mount.source);
        record.kind = ClassifyVolume(mount.source, mount.fsType);
        if (record.volume.empty()) continue;
        // An unknown kind is only logged; the volume is still listed when its file system answers.
        if (record.kind == VolumeKind::Unknown) {
            WriteLogLine(kRescanChannel, u"unknown volume kind: " + record.source + u" on " + record.volume);
        }
        // A floppy is listed without touching the drive.
        const bool listed = record.kind == VolumeKind::Floppy || VolumeHasMedia(record);
        if (listed && std::none_of(list.volumes.begin(), list.volumes.end(),
                                   [&](const VolumeRecord& v) { return v.volume == record.volume; }))
            list.volumes.push_back(std::move(record));
    }
    // False also when the table was read but no mount qualified.
    return !list.volumes.empty();
}

// "/a/b" holds "/a/b", "/a/b/" and "/a/b/c", not "/a/bc".
bool Holds(std::u16string_view volume, std::u16string_view path) {
    // The root needs its own test: for "/" and "/home" the general rule would look at path[1],
    // find 'h' instead of '/', and reject the path.
    if (volume == u"/") return path.starts_with(u"/");
    return path.starts_with(volume) && (path.size() == volume.size() || path[volume.size()] == u'/');
}

} // namespace

VolumeKind ClassifyVolume(std::string_view source, std::string_view fsType) {
    static constexpr std::string_view kOpticalTypes[] = {"iso9660", "udf"};
    // Tested before the device prefix, since the source of a network share need not begin with
    // "/dev/" and would otherwise end as Unknown.
    if (IsNetworkFileSystem(fsType)) return VolumeKind::Remote;
    if (!source.starts_with("/dev/")) return VolumeKind::Unknown;
    // The part after the last slash: "/dev/sr0" gives "sr0", which is an optical drive by its name
    // whatever file system is mounted.
    const std::string_view device = source.substr(source.rfind('/') + 1);
    if (device.starts_with("sr") ||
        std::find(std::begin(kOpticalTypes), std::end(kOpticalTypes), fsType) != std::end(kOpticalTypes))
        return VolumeKind::CD;
    if (device.starts_with("fd")) return VolumeKind::Floppy;
    // A mapped device (/dev/mapper/...) is known to the system by its dm name; follow the link to find it.
    std::string name(device);
    // "/dev/mapper/data" may resolve to "/dev/dm-0", giving "dm-0", the name RemovableFlag can
    // look up. When the link cannot be resolved, the last part of the source is used as it stands.
    if (char* real = ::realpath(std::string(source).c_str(), nullptr)) {
        const std::string_view resolved(real);
        name = std::string(resolved.substr(resolved.rfind('/') + 1));
        std::free(real);
    }
    switch (RemovableFlag(name)) {
    case 0:
        return VolumeKind::Fixed;
    case 1:
        return VolumeKind::Removable;
    default:
        return VolumeKind::Unknown;
    }
}

// An empty or failed first scan does not fail the start-up; a later arrival scans again. Only a
// lock that could not be created gives false.
bool InitVolumeInfo() {
    VolumeList& list = Volumes();
    std::lock_guard guard(list.control);
    if (list.initialised) return true;
    if (!list.lock.IsCreated()) return false;
    list.initialised = true;
    {
        MutexLock lock(list.lock);
        (void)RescanLocked(list);
    }
    // Called with the list lock free, because the listener ends in UpdateVolume, which takes that
    // lock. ExitVolumeInfo unregisters outside the lock for the same reason.
    AddDeviceNotificationListener(&list.listener);
    return true;
}

void ExitVolumeInfo() {
    VolumeList& list = Volumes();
    std::lock_guard guard(list.control);
    if (!list.initialised) return;
    RemoveDeviceNotificationListener(&list.listener);
    {
        MutexLock lock(list.lock);
        list.volumes.clear();
        // Reset under the list lock together with the clearing, so that an update arriving late
        // finds false and does not fill the list again. The lock itself stays created for other
        // threads.
        list.initialised = false;
    }
}

bool VolumeHasMedia(const VolumeRecord& volume) {
    if (volume.kind == VolumeKind::Fixed || volume.kind == VolumeKind::Remote) return true;
    const std::string mountPoint = WStringToUtf8(volume.volume);
    struct statvfs info {};
    // Only the success of the call matters, not the figures it returns. A mount point that
    // converts to an empty string counts as having no media.
    return !mountPoint.empty() && ::statvfs(mountPoint.c_str(), &info) == 0;
}

// Compares the whole string, so "/media/stick/" does not find "/media/stick"; out is left alone
// when nothing matches.
bool FindVolume(std::u16string_view volume, VolumeRecord& out) {
    VolumeList& list = Volumes();
    if (!list.lock.IsCreated()) return false;
    MutexLock lock(list.lock);
    for (const VolumeRecord& record : list.volumes) {
        if (record.volume == volume) {
            out = record;
            return true;
        }
    }
    return false;
}

bool IsVolumeAvailable(const FilePath& path, VolumeRecord& out) {
    const std::u16string& text = path.GetFullPath();
    VolumeList& list = Volumes();
    if (text.empty() || !list.lock.IsCreated()) return false;
    MutexLock lock(list.lock);
    const VolumeRecord* best = nullptr;
    for (const VolumeRecord& record : list.volumes) {
        // For "/media/stick/a.wav" both "/" (length 1) and "/media/stick" (length 12) hold the
        // path, and the longer one wins.
        if (Holds(record.volume, text) && (best == nullptr || record.volume.size() > best->volume.size()))
            best = &record;
    }
    if (best == nullptr) return false;
    // Copied while the lock is held; the pointer into the list is good only until the next change.
    out = *best;
    return true;
}

void UpdateVolume(bool removed, const VolumeRecord& volume) {
    VolumeList& list = Volumes();
    if (!list.lock.IsCreated()) return;
    MutexLock lock(list.lock);
    if (!list.initialised) return;
    // An arrival rebuilds the whole list and does not use the given record, so kind and source
    // come from the mount table. A removal needs no scan and erases by mount point alone.
    if (!removed) (void)RescanLocked(list);
    if (removed) std::erase_if(list.volumes, [&](const VolumeRecord& v) { return v.volume == volume.volume; });
}

std::vector<VolumeRecord> GetVolumes() {
    VolumeList& list = Volumes();
    if (!list.lock.IsCreated()) return {};
    MutexLock lock(list.lock);
    // The copy is complete before the lock is released.
    return list.volumes;
}

} // namespace MV::GP
