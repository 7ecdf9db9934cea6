/*
 * Turns an interface's text into a socket path in a private per-user folder and opens the
 * connecting or listening end there. Both ends derive the path the same way, so they meet only if
 * they see the same runtime directory and spell the text alike, letter case included. The sockets
 * are sequenced-packet ones, which keep message boundaries.
 */
#include "driver/device/DeviceSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace MV::DEVICE {

namespace {

// The length must stay below the field's size to leave room for the terminating zero, which the
// copy includes.
bool FillAddress(std::string_view interfaceText, sockaddr_un& address) {
    const auto path = DevicePath(interfaceText);
    if (!path || path->size() >= sizeof(address.sun_path)) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    return true;
}

} // namespace

std::optional<std::string> DeviceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return std::nullopt;
    const std::string folder = std::string(runtime) + "/" + std::string(kDeviceFolderName);
    // A folder that already exists is accepted here and has to pass the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat status {};
    // lstat does not follow a symbolic link, so a link fails the directory test. Any group or
    // other permission is refused: 0750 leaves 050 under the mask.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 077) != 0)
        return std::nullopt;
    return folder;
}

// Accepts 36 characters in braces, in dash-separated groups of 8, 4, 4, 4 and 12 hex digits. With
// no slash or dot allowed, the text stays a single file name inside the folder.
bool IsInterfaceText(std::string_view text) noexcept {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

std::optional<std::string> DevicePath(std::string_view interfaceText) {
    if (!IsInterfaceText(interfaceText)) return std::nullopt;
    const auto folder = DeviceFolder();
    if (!folder) return std::nullopt;
    return *folder + "/" + std::string(interfaceText);
}

bool PeerIsSameUser(int socket) noexcept {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof(credentials) &&
           credentials.uid == ::getuid();
}

int ConnectDevice(std::string_view interfaceText) {
    sockaddr_un address;
    if (!FillAddress(interfaceText, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || !PeerIsSameUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ListenDevice(std::string_view interfaceText) {
    sockaddr_un address;
    if (!FillAddress(interfaceText, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    ::unlink(address.sun_path);
    // bind fails if the path exists, so a socket file left by an earlier run is unlinked first.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace MV::DEVICE
