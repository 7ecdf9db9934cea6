/*
 * Lets one panel per user run and has a later one ask it to show itself. Claim takes a file lock
 * in a private folder under the user's runtime directory; whoever fails to get it sends one byte
 * to the holder's Unix socket instead. The holder calls Listen after Claim, which starts a thread
 * that answers such requests until the destructor signals the stop event. The lock is held for the
 * object's whole life and also guards the socket path.
 */
#include "utilities/panel/SingleInstance.h"

#include "driver/device/DeviceSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace MV::PANEL {

namespace {

constexpr const char* kLockName = "/lock";
constexpr const char* kSocketName = "/show";
constexpr char kShowRequest = 'S';

// An existing folder is accepted too, so its state is checked afterwards. lstat does not follow a
// symbolic link, so a link is refused, as is a folder of another user or one with any group or
// other permission: mode 0750 fails on its group bits.
bool PrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool Address(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit into sun_path, so a path of exactly that size is
    // already too long.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

SingleInstance::~SingleInstance() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof(one));
        // Serve polls both descriptors, so they are closed only after the thread has ended.
        thread_.join();
    }
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink((folder_ + kSocketName).c_str());
    }
    if (stop_ >= 0) ::close(stop_);
    // Released last: until then no other panel can become the first and bind a socket that the
    // unlink above would remove.
    if (lock_ >= 0) ::close(lock_);
}

SingleInstance::Outcome SingleInstance::Claim(std::string_view folderName) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return Outcome::NoPlace;
    folder_ = std::string(runtime) + "/" + std::string(folderName);
    if (!PrivateFolder(folder_)) return Outcome::NoPlace;
    lock_ = ::open((folder_ + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) return Outcome::NoPlace;
    // The kernel drops this lock when its descriptor goes, even after a crash, so a lock file left
    // behind blocks nobody.
    if (::flock(lock_, LOCK_EX | LOCK_NB) == 0) return Outcome::First;
    ::close(lock_);
    // Keeps Listen from running in a panel that is not the first.
    lock_ = -1;

    sockaddr_un address{};
    if (!Address(folder_ + kSocketName, address)) return Outcome::OtherSilent;
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer < 0) return Outcome::OtherSilent;
    // Fails as well while the first panel holds the lock but is not yet listening; the result is
    // then OtherSilent.
    bool asked = ::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 DEVICE::PeerIsSameUser(peer) && ::send(peer, &kShowRequest, 1, MSG_NOSIGNAL) == 1;
    ::close(peer);
    return asked ? Outcome::AskedFirst : Outcome::OtherSilent;
}

bool SingleInstance::Listen(std::function<void()> show) {
    if (lock_ < 0 || thread_.joinable()) return false;
    sockaddr_un address{};
    const std::string path = folder_ + kSocketName;
    if (!Address(path, address)) return false;
    ::unlink(path.c_str()); // a socket a crashed panel left; the lock says none other runs
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listener_ < 0 || stop_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 4) != 0)
        return false;
    // Stored before the thread starts, so Serve can read it without a lock. The function runs on
    // that thread, not on the caller's.
    show_ = std::move(show);
    try {
        thread_ = std::thread([this] { Serve(); });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void SingleInstance::Serve() {
    for (;;) {
        pollfd waits[2] = {{stop_, POLLIN, 0}, {listener_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((waits[0].revents & POLLIN) != 0) return;
        // Without a waiting connection accept4 would block on the listener, and the stop event
        // would go unseen.
        if ((waits[1].revents & POLLIN) == 0) continue;
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;
        // A request is one byte from a process of this user; a peer that sends nothing within a second is dropped.
        pollfd wait{peer, POLLIN, 0};
        char request = 0;
        if (DEVICE::PeerIsSameUser(peer) && ::poll(&wait, 1, 1000) == 1 && ::recv(peer, &request, 1, 0) == 1 &&
            request == kShowRequest && show_)
            show_();
        ::close(peer);
    }
}

} // namespace MV::PANEL
