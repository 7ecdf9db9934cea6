#pragma once
// Where a device is reached: one sequenced-packet Unix socket per device interface, named by the interface's
// identifier in registry text form, in a folder of the user's own under $XDG_RUNTIME_DIR that no other user may
// enter. Both ends check that the process at the other end runs as the same user.

#include <optional>
#include <string>
#include <string_view>

namespace MV::DEVICE {

constexpr std::string_view kDeviceFolderName = "tolvar-device";

// The folder, made (mode 0700) when missing; nothing without an absolute $XDG_RUNTIME_DIR or when the folder is not
// a directory of this user that only this user can reach (a symbolic link is refused).
[[nodiscard]] std::optional<std::string> DeviceFolder();
// An interface identifier as it may name a socket: braces around hexadecimal digits and dashes, 38 characters.
[[nodiscard]] bool IsInterfaceText(std::string_view text) noexcept;
// The socket path of a device interface; nothing for a malformed identifier or without a folder.
[[nodiscard]] std::optional<std::string> DevicePath(std::string_view interfaceText);
[[nodiscard]] bool PeerIsSameUser(int socket) noexcept;

// A connected socket to the device, its peer checked, or -1.
[[nodiscard]] int ConnectDevice(std::string_view interfaceText);
// A listening socket bound at the device's path (a stale socket there is replaced), or -1.
[[nodiscard]] int ListenDevice(std::string_view interfaceText);

} // namespace MV::DEVICE
