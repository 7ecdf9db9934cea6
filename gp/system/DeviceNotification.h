#pragma once
// Tells registered listeners when a volume (a mounted disk, card or network share) arrives or goes away. A thread
// of the library follows the system's mount table, sleeping until the kernel reports a change of it; listeners are
// called on that thread, in registration order, under the listener list's lock.

#include <string>
#include <string_view>
#include <vector>

namespace MV::GP {

class DeviceNotificationListener {
public:
    // volume: the mount point.
    virtual void OnVolumeChanged(bool removed, const std::u16string& volume) = 0;

protected:
    ~DeviceNotificationListener() = default;
};

// Appends a listener; removing takes out every entry of it. Safe from any thread, also from inside a callback.
void AddDeviceNotificationListener(DeviceNotificationListener* listener);
void RemoveDeviceNotificationListener(DeviceNotificationListener* listener);

// Reads the mount table and starts the watching thread; true at once when already running. False when the table
// cannot be read or the thread cannot start (nothing is left running then).
[[nodiscard]] bool InitDeviceNotification();
// Stops the thread; nothing when not running. Not from inside a listener (it runs on that thread).
void ExitDeviceNotification();
// Compares the mount table with the last reading now and broadcasts the differences (the thread does this itself
// when the table changes).
void RescanDeviceNotification();

// One entry of the mount table.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
};
// Parses the text of a mount table in the kernel's mountinfo form; malformed lines are skipped.
[[nodiscard]] std::vector<MountEntry> ParseMountInfo(std::string_view text);
[[nodiscard]] bool IsNetworkFileSystem(std::string_view fsType);
// Volumes are mounts of block devices (not loop devices) and network shares; pseudo file systems are not.
[[nodiscard]] bool IsVolumeMount(const MountEntry& entry);
// The volume mounts of the followed table, in its order; false when it cannot be read. Safe from any thread, also
// from inside a listener.
[[nodiscard]] bool ReadVolumeMounts(std::vector<MountEntry>& out);

namespace DETAIL {
// The mount table to follow; the process's own by default. Set before InitDeviceNotification. A table outside the
// kernel's proc file system gives no change events and is read again every second.
void SetMountTablePath(std::string path);
} // namespace DETAIL

} // namespace MV::GP
