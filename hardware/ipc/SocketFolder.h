#pragma once
// Where the message ports to the hardware service live: a folder of the user's own under $XDG_RUNTIME_DIR, which no
// other user may enter. A port is one Unix socket in it, named by the port's name; every connection checks that the
// process at the other end belongs to the same user.

#include <optional>
#include <string>
#include <string_view>

namespace MV::IPC {

// The folder's name under $XDG_RUNTIME_DIR.
constexpr std::string_view kSocketFolderName = "tolvar-hardware";
// Longest port name: the socket path must fit the system's 108 bytes with the runtime folder before it.
constexpr std::size_t kMaxPortNameLength = 63;

// The folder, made (mode 0700) when missing. Nothing when $XDG_RUNTIME_DIR is unset or not absolute, or when the
// folder is not a directory of this user that only this user can reach (a symbolic link is refused).
[[nodiscard]] std::optional<std::string> SocketFolder();

// A port name as it may come from a peer: 1 to kMaxPortNameLength letters, digits, '_', '-' and '.', not starting with
// '.'. Nothing else ever becomes part of a path.
[[nodiscard]] bool IsValidPortName(std::string_view name) noexcept;

// The socket path of a valid port name, nothing for an invalid name or without a folder.
[[nodiscard]] std::optional<std::string> SocketPath(std::string_view name);

// True when the process at the other end of the connected socket runs as this process's user.
[[nodiscard]] bool PeerIsSameUser(int socket) noexcept;

} // namespace MV::IPC
