/*
 * Maps a port name to a socket path in a folder closed to other users, and tells whether a
 * connection's peer is the same user. SocketPath tests the name first, then has SocketFolder
 * create or re-examine the folder on each call, as no result is kept.
 */
#include "hardware/ipc/SocketFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace MV::IPC {

namespace {

bool IsPrivateFolder(const std::string& path) {
    // lstat reads a symbolic link itself, so a link to a private directory fails S_ISDIR. Mode
    // 0700 passes; 0750 fails, since 0750 & 077 leaves 050.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

} // namespace

std::optional<std::string> SocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return std::nullopt;
    std::string folder = std::string(runtime) + "/" + std::string(kSocketFolderName);
    // EEXIST is no failure: new or old, the folder must pass the check below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!IsPrivateFolder(folder)) return std::nullopt;
    return folder;
}

bool IsValidPortName(std::string_view name) noexcept {
    // Refusing a leading dot also rules out "." and "..", and '/' fails the loop, so a name cannot
    // lead out of the folder.
    if (name.empty() || name.size() > kMaxPortNameLength || name.front() == '.') return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

std::optional<std::string> SocketPath(std::string_view name) {
    if (!IsValidPortName(name)) return std::nullopt;
    auto folder = SocketFolder();
    if (!folder) return std::nullopt;
    std::string path = *folder + "/" + std::string(name);
    // The terminating NUL needs a byte too: of the 108 in sun_path, a path may use 107.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) return std::nullopt;
    return path;
}

bool PeerIsSameUser(int socket) noexcept {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return length == sizeof(credentials) && credentials.uid == ::getuid();
}

} // namespace MV::IPC
