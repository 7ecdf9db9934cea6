/*
 * Carries whole messages between processes of one user over local sequenced-packet sockets, each
 * named by a path in a private folder. A receiving port binds the path and serves one client on
 * its own thread: it reads a message into the caller's buffer, runs the handler and sends back the
 * reply the handler points to. The sending port keeps a connection open and makes one request at a
 * time under its lock, while CallPipe connects afresh for a single exchange. Create must come
 * before Start, and Stop before Close.
 */
#include "hardware/ipc/Port.h"

#include "gp/locale/PositionalFormat.h"
#include "gp/system/Log.h"
#include "gp/text/Convert.h"
#include "hardware/ipc/SocketFolder.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace MV::IPC {

namespace {

constexpr const char* kChannel = "IPC.Port";
constexpr const char* kQuietChannel = "-IPC.Port";
constexpr const char* kLoudChannel = "+IPC.Port";

// The channel is tested first, so a disabled one costs no text conversion. Both arguments are
// passed even when the format uses the name alone.
void Log(const char* channel, std::u16string_view format, std::string_view name, long number = 0) {
    if (!GP::IsLogChannelEnabled(channel)) return;
    const std::u16string wideName = GP::Utf8ToWString(name);
    const std::u16string wideNumber = GP::Utf8ToWString(std::to_string(number));
    GP::WriteLogLine(channel, GP::PositionalFormat(format)(wideName, wideNumber));
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    // The path needs room for its terminating null too: with the 108 bytes Linux gives sun_path,
    // 107 characters fit and 108 are refused.
    if (path.size() >= sizeof(address.sun_path)) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected, non-blocking socket to the listener at the path, checked to be this user's; -1 on failure (errno set).
int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // A local socket connects at once or not at all; a full backlog counts as not listening.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // close may overwrite errno, and the callers log the reason for the failed connect.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!PeerIsSameUser(fd)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Waits for the events on fd, at most the milliseconds; true when one came.
bool WaitFor(int fd, short events, int milliseconds) {
    // A hang-up or error on the socket also ends the wait with true, so the caller's next send or
    // recv is what reports it. After a signal the wait starts again with the full time.
    pollfd entry{fd, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, milliseconds);
        if (result > 0) return true;
        if (result == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Broken means that the peer is gone and is the one outcome that makes SendPort run its dropped
// handler. TimedOut leaves the connection usable, and Failed covers other errors.
enum class Transfer { Done, TimedOut, Broken, Failed };

Transfer SendMessage(int fd, std::span<const std::uint8_t> bytes) {
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a signal that would
        // end the process. A packet goes out whole or not at all, so a full queue means waiting
        // for room and sending the same bytes again.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(bytes.size())) return Transfer::Done;
        if (sent >= 0) return Transfer::Failed;
        if (errno == EINTR) continue;
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) return Transfer::Broken;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Transfer::Failed;
        if (!WaitFor(fd, POLLOUT, kPeerTimeoutMilliseconds)) return Transfer::TimedOut;
    }
}

// Reads one message; bytes beyond the buffer are discarded. received is the part that was kept.
Transfer ReceiveMessage(int fd, std::span<std::uint8_t> buffer, std::size_t& received, int milliseconds) {
    for (;;) {
        // Each recv takes exactly one packet. A 100-byte reply read into a 64-byte buffer gives
        // received = 64 and Done, so the caller is not told that the rest was cut off.
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got > 0) {
            received = static_cast<std::size_t>(got);
            return Transfer::Done;
        }
        if (got == 0) return Transfer::Broken; // the peer closed its end
        if (errno == EINTR) continue;
        if (errno == ECONNRESET) return Transfer::Broken;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Transfer::Failed;
        if (!WaitFor(fd, POLLIN, milliseconds)) return Transfer::TimedOut;
    }
}

// Throws away replies that came after their request gave up waiting, so that the next reply is the right one.
void DiscardLateReplies(int fd) {
    // The size does not limit what can be discarded: recv drops the rest of a longer packet, so
    // one call removes one reply whatever its length.
    std::uint8_t scrap[64];
    while (::recv(fd, scrap, sizeof(scrap), MSG_DONTWAIT) > 0) {
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

Port::Port(std::string name)
    : name_(std::move(name)) {}

Port::~Port() {
    CloseSocket();
}

void Port::CloseSocket() noexcept {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

SendPort::~SendPort() = default;

bool SendPort::Open(DroppedHandler droppedHandler) {
    // The lock is made on the first Open; until then Send and Close return without doing anything.
    if (!lock_.IsCreated() && !lock_.Create()) return false;
    GP::MutexLock hold(lock_);
    // A port whose peer has gone still holds its socket, so it needs Close before it can be opened
    // again.
    if (socket_ >= 0) return false;
    droppedHandler_ = std::move(droppedHandler);
    const auto path = SocketPath(name_);
    if (!path) {
        Log(kChannel, u"Could not open port %1% (invalid name or no private folder)", name_);
        return false;
    }
    socket_ = ConnectTo(*path);
    if (socket_ < 0) {
        Log(kChannel, u"Could not open port %1% (error %2%)", name_, errno);
        return false;
    }
    // Arms the dropped handler again for the new connection.
    dropped_.store(false, std::memory_order_release);
    return true;
}

void SendPort::Close() noexcept {
    if (!lock_.IsCreated()) return;
    GP::MutexLock hold(lock_);
    CloseSocket();
}

// Returns the bytes kept of the reply, 0 when an empty reply span says that none is wanted, and
// nothing on failure. The lock is held through the wait for the reply, so requests from several
// threads queue up and each gets its own answer.
std::optional<std::size_t> SendPort::Send(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) {
    if (request.empty() || !lock_.IsCreated()) return std::nullopt;
    std::optional<std::size_t> result;
    DroppedHandler handler;
    {
        GP::MutexLock hold(lock_);
        if (socket_ < 0) return std::nullopt;
        bool broken = false;
        if (!reply.empty()) DiscardLateReplies(socket_);
        // A step that did not go through: a time-out is logged, a broken socket drops the connection.
        const auto failed = [&](Transfer outcome, std::u16string_view timedOut) {
            if (outcome == Transfer::TimedOut) Log(kChannel, timedOut, name_, kPeerTimeoutMilliseconds);
            if (outcome == Transfer::Broken) broken = true;
        };
        const Transfer sent = SendMessage(socket_, request);
        if (sent != Transfer::Done) {
            failed(sent, u"sendMessage on port %1% timed out after %2% ms");
        } else if (reply.empty()) {
            result = 0;
        } else {
            std::size_t received = 0;
            const Transfer got = ReceiveMessage(socket_, reply, received, kPeerTimeoutMilliseconds);
            if (got == Transfer::Done)
                result = received;
            else
                failed(got, u"waitForReply on port %1% timed out after %2% ms");
        }
        // The exchange lets the handler run once per connection, however many later sends find it
        // broken. It is copied here but called after the lock is released, so it may call back
        // into the port.
        if (broken && !dropped_.exchange(true, std::memory_order_acq_rel)) handler = droppedHandler_;
    }
    // The handler may destroy this port: nothing of it is touched from here on.
    if (handler) handler();
    return result;
}

// ---------------------------------------------------------------------------------------------------------------

class ReceivePort::ReceiveThread final : public GP::Thread {
public:
    explicit ReceiveThread(ReceivePort& port)
        : port_(port) {}
    ~ReceiveThread() override = default;
    void Run() override { port_.Serve(); }

private:
    ReceivePort& port_;
};

ReceivePort::ReceivePort(std::string name)
    : Port(std::move(name)) {
    (void)handlerLock_.Create();
}

// Stop has to come first, because Close does nothing while the thread object exists.
ReceivePort::~ReceivePort() {
    Stop();
    Close();
}

// The port keeps a reference to the buffer, not a copy, so the caller must keep it valid until the
// port is closed. Its size is the largest message that can be received.
bool ReceivePort::Create(std::span<std::uint8_t> buffer) {
    if (buffer.empty() || socket_ >= 0) return false;
    const auto path = SocketPath(name_);
    sockaddr_un address{};
    if (!path || !FillAddress(*path, address)) {
        Log(kChannel, u"Could not create port %1% (invalid name or no private folder)", name_);
        return false;
    }
    // A socket file left by a process of this user that ended without removing it.
    struct stat status {};
    if (::lstat(path->c_str(), &status) == 0) {
        // Anything that is not this user's socket is left in place and Create fails. lstat does
        // not follow links, so a symbolic link is refused as well.
        if (!S_ISSOCK(status.st_mode) || status.st_uid != ::getuid()) return false;
        // A successful connection proves that a live listener holds the name; otherwise the file
        // is removed, since bind fails on an existing path.
        const int probe = ConnectTo(*path);
        if (probe >= 0) {
            ::close(probe);
            Log(kChannel, u"Could not create port %1% (in use)", name_);
            return false;
        }
        ::unlink(path->c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0) {
        Log(kChannel, u"Could not create port %1% (error %2%)", name_, errno);
        ::close(fd);
        return false;
    }
    if (wake_ < 0) wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        ::close(fd);
        ::unlink(path->c_str());
        return false;
    }
    // The members are set once nothing can fail any more, so after a failed Create the port still
    // counts as not created and Create can be tried again.
    socket_ = fd;
    path_ = *path;
    buffer_ = buffer;
    return true;
}

// With a thread already present this just replaces the handler, waiting for a message in progress
// to finish.
void ReceivePort::Start(MessageHandler handler) {
    if (socket_ < 0) return;
    {
        GP::MutexLock hold(handlerLock_);
        handler_ = std::move(handler);
    }
    if (thread_) return;
    // Serve polls the wake event but never reads it, so the signal of an earlier Stop is still
    // pending. Without this read the new thread would end at its first poll.
    std::uint64_t drained = 0;
    (void)!::read(wake_, &drained, sizeof(drained));
    thread_ = std::make_unique<ReceiveThread>(*this);
    if (!thread_->Start(name_, GP::ThreadPriority(1))) {
        Log(kChannel, u"Could not start receive thread for port %1%", name_);
        thread_.reset();
    }
}

bool ReceivePort::IsReceiveThread() const noexcept {
    const pid_t id = threadId_.load(std::memory_order_acquire);
    // The id is 0 until a thread has entered Serve, which therefore never matches a caller.
    return id != 0 && id == GP::GetCurrentThreadId();
}

void ReceivePort::Stop() {
    if (thread_) {
        const std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof(one));
        // A thread cannot join itself. Called from the handler, Stop just leaves the wake signal,
        // which ends Serve at its next poll; the thread object and handler stay until Stop is
        // called from another thread.
        if (IsReceiveThread()) return;
        thread_->handle().Join();
        thread_->handle().Close();
        thread_.reset();
    }
    GP::MutexLock hold(handlerLock_);
    handler_ = nullptr;
}

void ReceivePort::Close() noexcept {
    // The thread still uses the socket, the wake event and the buffer, so nothing is released
    // before Stop has joined it.
    if (thread_) return;
    if (socket_ >= 0) {
        CloseSocket();
        ::unlink(path_.c_str());
    }
    if (wake_ >= 0) {
        ::close(wake_);
        wake_ = -1;
    }
    buffer_ = {};
}

// The message lies at the start of the port's buffer and the handler is given its length. The
// reply is sent after the lock is released, so the memory the handler points to must outlive its
// return.
void ReceivePort::OnMessage(std::size_t bytes, const std::uint8_t*& reply, std::size_t& replySize) {
    GP::MutexLock hold(handlerLock_);
    if (handler_) handler_(bytes, reply, replySize);
}

bool ReceivePort::Reply(int connection, const std::uint8_t* reply, std::size_t size) const {
    return SendMessage(connection, std::span(reply, size)) == Transfer::Done;
}

// Accepts one client and ends when that client leaves. The thread object remains after that, so
// another client is served only after Stop and a new Start.
void ReceivePort::Serve() {
    threadId_.store(GP::GetCurrentThreadId(), std::memory_order_release);
    Log(kQuietChannel, u"Waiting for connection on port %1%", name_);
    int connection = -1;
    while (connection < 0) {
        pollfd waits[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Log(kLoudChannel, u"Waiting on port %1% failed, giving up (error %2%)", name_, errno);
            return;
        }
        // The wake event is looked at before the listener, so a Stop wins over a client that
        // arrives at the same moment.
        if (waits[1].revents != 0) return;
        const int accepted = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0) continue;
        if (PeerIsSameUser(accepted)) {
            connection = accepted;
        } else {
            Log(kLoudChannel, u"Refused a connection of another user on port %1%", name_);
            ::close(accepted);
        }
    }
    Log(kQuietChannel, u"Connection established on port %1%", name_);
    bool stopped = false;
    for (;;) {
        pollfd waits[2] = {{connection, POLLIN | POLLRDHUP, 0}, {wake_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (waits[1].revents != 0) {
            stopped = true;
            break;
        }
        iovec part{buffer_.data(), buffer_.size()};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        // A client that sends and leaves at once loses nothing: its queued messages are read
        // first, and the hang-up matters only when a read returns 0.
        const ssize_t got = ::recvmsg(connection, &header, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            break;
        }
        if (got == 0) {
            // A zero-byte message and the end of the connection look alike; a hang-up tells them apart.
            if ((waits[0].revents & (POLLHUP | POLLRDHUP)) != 0) break;
            continue;
        }
        // A message cut to the buffer is dropped whole: 100 bytes sent to a 64-byte buffer never
        // reach the handler. No reply goes out, so a sender that waits for one runs into its
        // time-out.
        if ((header.msg_flags & MSG_TRUNC) != 0) {
            oversized_.fetch_add(1, std::memory_order_relaxed);
            Log(kLoudChannel, u"Dropped a message larger than the buffer of port %1%", name_);
            continue;
        }
        const std::uint8_t* reply = nullptr;
        std::size_t replySize = 0;
        OnMessage(static_cast<std::size_t>(got), reply, replySize);
        if (reply != nullptr && replySize > 0) (void)Reply(connection, reply, replySize);
    }
    Log(kQuietChannel, u"Disconnecting port %1%", name_);
    ::close(connection);
    // Runs on the receive thread when the connection ended by itself or failed, not when Stop
    // ended it.
    if (!stopped && peerGone_) peerGone_();
}

// ---------------------------------------------------------------------------------------------------------------

std::optional<std::size_t> CallPipe(std::string_view name, std::span<const std::uint8_t> request,
                                    std::span<std::uint8_t> reply) {
    if (request.empty()) return std::nullopt;
    const auto path = SocketPath(name);
    if (!path) return std::nullopt;
    // A fresh connection cannot hold late replies, so none are discarded here. Towards a
    // ReceivePort the call takes up the one client that its thread serves.
    const int fd = ConnectTo(*path);
    if (fd < 0) {
        Log(kChannel, u"Error sending message to %1% (error %2%)", *path, errno);
        return std::nullopt;
    }
    std::optional<std::size_t> result;
    if (SendMessage(fd, request) == Transfer::Done) {
        std::size_t received = 0;
        if (reply.empty()) {
            result = 0;
        } else if (ReceiveMessage(fd, reply, received, kPeerTimeoutMilliseconds) == Transfer::Done) {
            result = received;
        }
    }
    if (!result) Log(kChannel, u"Error sending message to %1% (no reply)", *path);
    ::close(fd);
    return result;
}

} // namespace MV::IPC
