#pragma once
// Message ports to the hardware service. A port is a Unix socket of the kind that keeps message boundaries, in the
// private folder of SocketFolder.h; one send or receive is one whole message. Three things are offered:
// - SendPort, the client end of a socket that the service listens on: each send writes one request and, when the
//   caller wants an answer, reads one reply;
// - ReceivePort, a socket this side listens on and the service connects to: its receive thread reads every message,
//   hands it to a handler and writes the handler's answer back on the same connection;
// - CallPipe, a one-shot request and reply on a socket without a port.
// The ports know nothing of message contents: a message is a block of bytes.

#include "gp/threads/Mutex.h"
#include "gp/threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace MV::IPC {

// Every wait for the peer is bounded by this, except the receive thread's waits, which Stop ends.
constexpr int kPeerTimeoutMilliseconds = 2000;

class Port {
public:
    explicit Port(std::string name);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    virtual ~Port();

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] bool IsOpen() const noexcept { return socket_ >= 0; }

protected:
    void CloseSocket() noexcept;

    std::string name_;
    int socket_ = -1;
};

class SendPort : public Port {
public:
    using DroppedHandler = std::function<void()>;

    using Port::Port;
    ~SendPort() override;

    // Connects to the service's socket of this name. False when the port is open already, when the name is not a
    // valid port name, when nobody listens (at once, without waiting) or when the listener is another user.
    [[nodiscard]] bool Open(DroppedHandler droppedHandler);
    void Close() noexcept;

    // Writes the request as one message (false for an empty request or a closed port); when reply is not empty,
    // waits at most kPeerTimeoutMilliseconds for the one reply message and copies at most reply.size() bytes of it.
    // Answers the number of reply bytes read (0 when none was wanted), nothing on failure. A send that finds the
    // connection gone marks the port dropped and then calls the dropped handler once; the handler may destroy the
    // port, which is not touched after the call. Sends of several threads are serialised: a request and its reply
    // are never interleaved with another thread's.
    [[nodiscard]] std::optional<std::size_t> Send(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply);

    [[nodiscard]] bool dropped() const noexcept { return dropped_.load(std::memory_order_acquire); }

private:
    GP::Mutex lock_;
    DroppedHandler droppedHandler_;
    std::atomic<bool> dropped_{false};
};

class ReceivePort : public Port {
public:
    // (bytes read into the receive buffer, out reply, out reply size); on the receive thread.
    using MessageHandler = std::function<void(std::size_t, const std::uint8_t*&, std::size_t&)>;

    explicit ReceivePort(std::string name);
    // Stops the receive thread first. Never destroyed on its own receive thread.
    ~ReceivePort() override;

    // Creates the listening socket, replacing a stale socket file of this user. False for an empty buffer, for an
    // invalid name, when the socket exists already or when it cannot be made.
    [[nodiscard]] bool Create(std::span<std::uint8_t> buffer);
    // Starts the receive thread, which accepts one connection of this user and serves it until the peer goes or
    // Stop is called. On a running port only the handler is replaced. Nothing without a socket.
    void Start(MessageHandler handler);
    // Wakes the receive thread and waits for it, then clears the handler. Called on the receive thread itself it only
    // asks the thread to end; a later Stop on another thread joins it.
    void Stop();
    // Closes the socket when no receive thread runs.
    void Close() noexcept;
    // Called on the receive thread, as its last act, when the peer ended the connection (not when Stop did). Set
    // before Start.
    void SetPeerGoneHandler(std::function<void()> handler) { peerGone_ = std::move(handler); }

    [[nodiscard]] bool IsRunning() const noexcept { return thread_ != nullptr; }
    [[nodiscard]] bool IsReceiveThread() const noexcept;
    // Messages the receive thread refused: larger than the buffer.
    [[nodiscard]] std::uint32_t oversizedMessages() const noexcept {
        return oversized_.load(std::memory_order_relaxed);
    }

protected:
    virtual void OnMessage(std::size_t bytes, const std::uint8_t*& reply, std::size_t& replySize);

private:
    class ReceiveThread;
    friend class ReceiveThread;
    void Serve();
    bool Reply(int connection, const std::uint8_t* reply, std::size_t size) const;

    std::span<std::uint8_t> buffer_;
    std::string path_;
    GP::Mutex handlerLock_;
    MessageHandler handler_;
    std::function<void()> peerGone_;
    std::unique_ptr<ReceiveThread> thread_;
    int wake_ = -1; // eventfd that ends the receive thread's waits
    std::atomic<pid_t> threadId_{0};
    std::atomic<std::uint32_t> oversized_{0};
};

// One request and one reply on the socket of the given name, each bounded by kPeerTimeoutMilliseconds. Answers the
// number of reply bytes read, nothing when the socket is missing, belongs to another user or fails.
[[nodiscard]] std::optional<std::size_t> CallPipe(std::string_view name, std::span<const std::uint8_t> request,
                                                  std::span<std::uint8_t> reply);

} // namespace MV::IPC
