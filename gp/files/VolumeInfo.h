#pragma once
// The volumes that are present: the mounted disks, cards, optical discs and network shares of the mount table, each
// with its kind. The list is built at library start-up and follows the device notification as volumes arrive and
// go away. Every read and change of the list takes the volume-list lock, so any thread may ask.

#include "gp/files/FilePath.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace MV::GP {

enum class VolumeKind : std::int32_t {
    Unknown = 0,
    Fixed = 1,
    CD = 2,
    Floppy = 4,
    Removable = 8, // any other removable medium: a stick, a card
    Remote = 16,
};

struct VolumeRecord {
    std::u16string volume; // the mount point, without a trailing "/" (the root is "/")
    VolumeKind kind = VolumeKind::Unknown;
    std::u16string source; // the device or share mounted there

    friend bool operator==(const VolumeRecord&, const VolumeRecord&) = default;
};

// Creates the lock, reads the volumes and registers with the device notification; true at once when running.
bool InitVolumeInfo();
// Unregisters, empties the list and deletes the lock; nothing when not running.
void ExitVolumeInfo();

// Fixed volumes and network shares count as present without being asked (a share may answer slowly); any other
// volume when its file system answers.
[[nodiscard]] bool VolumeHasMedia(const VolumeRecord& volume);
// The listed volume mounted exactly there.
[[nodiscard]] bool FindVolume(std::u16string_view volume, VolumeRecord& out);
// The listed volume that holds the path: the one with the longest mount point the path lies under.
[[nodiscard]] bool IsVolumeAvailable(const FilePath& path, VolumeRecord& out);
// From the device notification: an arrival rescans, a removal drops the volume mounted there.
void UpdateVolume(bool removed, const VolumeRecord& volume);
[[nodiscard]] std::vector<VolumeRecord> GetVolumes();

// The kind of one mount: network file systems are remote; optical and floppy devices by their names and file
// systems; block devices by the system's removable flag.
[[nodiscard]] VolumeKind ClassifyVolume(std::string_view source, std::string_view fsType);

} // namespace MV::GP
