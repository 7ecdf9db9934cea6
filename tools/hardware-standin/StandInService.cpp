// A stand-in for the foot-controller hardware service, for the tests: it answers the requests of the controller
// layer over the same sockets and message table, and lets a test drive it through standard input and output.
//
// Standard output, one line each, flushed: "ready" once listening; "request <hex>" for every request received on
// a client's request socket (the bytes from the identifier on); "main <hex>" for each request on the main socket;
// "events-connected" once it reached the client's receive socket.
// Standard input, one command a line: "send <hex>" sends a message on the client's receive socket; "drop-requests"
// closes the request side; "quit".
// Options: --version N (the version word), --refuse CODE (the connect result), --confirm CODE (the confirmation
// answer), --short-replies (every reply one byte short), --bad-names (port names that try to leave the folder).

#include "hardware/ipc/SocketFolder.h"
#include "hardware/protocol/Protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace MV::MHL2;

namespace {

struct Options {
    std::uint32_t version = 0x10002;
    std::uint32_t connectResult = kTrue;
    std::uint32_t confirmAnswer = kTrue;
    bool shortReplies = false;
    bool badNames = false;
};

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    static const char* kDigits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::vector<std::uint8_t> Unhex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int Listen(const std::string& name) {
    const auto path = MV::IPC::SocketPath(name);
    if (!path) return -1;
    ::unlink(path->c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path->c_str(), sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0) {
        return -1;
    }
    return fd;
}

int ConnectTo(const std::string& name) {
    const auto path = MV::IPC::SocketPath(name);
    if (!path) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path->c_str(), sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return -1;
    return fd;
}

class Service {
public:
    explicit Service(Options options)
        : options_(options) {}

    int Run() {
        main_ = Listen(std::string(kMainHandlerName));
        if (main_ < 0) return 1;
        Say("ready");
        for (;;) {
            std::vector<pollfd> waits = {{STDIN_FILENO, POLLIN, 0}, {main_, POLLIN, 0}};
            if (requestListener_ >= 0) waits.push_back({requestListener_, POLLIN, 0});
            for (const int client : requestClients_)
                waits.push_back({client, POLLIN, 0});
            if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) return 1;
            if (waits[0].revents != 0 && !Command()) return 0;
            if (waits[1].revents != 0) ServeMain();
            // A command or a connect may have replaced the sockets polled: serve only those still current.
            for (std::size_t i = 2; i < waits.size(); ++i) {
                if (waits[i].revents == 0) continue;
                if (waits[i].fd == requestListener_) {
                    const int client = ::accept4(requestListener_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0) requestClients_.push_back(client);
                } else if (std::find(requestClients_.begin(), requestClients_.end(), waits[i].fd) !=
                           requestClients_.end()) {
                    ServeRequest(waits[i].fd);
                }
            }
        }
    }

private:
    // Reads what standard input has and carries out every whole line; false at its end or on "quit".
    bool Command() {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof(chunk));
        if (got <= 0) return false;
        input_.append(chunk, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = input_.find('\n')) != std::string::npos) {
            const std::string line = input_.substr(0, end);
            input_.erase(0, end + 1);
            if (!Execute(line)) return false;
        }
        return true;
    }

    bool Execute(const std::string& text) {
        if (text == "quit") return false;
        if (text == "drop-requests") {
            // The request side goes away while the event side stays: the client finds out on its next send.
            for (const int client : requestClients_)
                ::close(client);
            requestClients_.clear();
            if (requestListener_ >= 0) ::close(requestListener_);
            requestListener_ = -1;
            Say("dropped");
        }
        if (text.rfind("send ", 0) == 0 && events_ >= 0) {
            const auto bytes = Unhex(text.substr(5));
            (void)::send(events_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
        return true;
    }

    void Reply(int fd, std::vector<std::uint8_t> bytes) {
        if (options_.shortReplies && !bytes.empty()) bytes.pop_back();
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    static std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
        std::vector<std::uint8_t> bytes(words.size() * 4);
        std::size_t at = 0;
        for (const std::uint32_t word : words) {
            StoreU32(bytes.data() + at, word);
            at += 4;
        }
        return bytes;
    }

    void ServeMain() {
        const int fd = ::accept4(main_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::uint8_t buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got >= 4) {
            Say("main " + Hex(buffer, static_cast<std::size_t>(got)));
            const std::uint32_t id = LoadU32(buffer);
            if (id == Request::kServiceVersion) Reply(fd, Words({options_.version}));
            if (id == Request::kConnect) Connect(fd);
        }
        ::close(fd);
    }

    void Connect(int fd) {
        ++clients_;
        const std::string base = "standin-" + std::to_string(::getpid()) + "-" + std::to_string(clients_);
        std::string send = options_.badNames ? "../../escape" : base + "-requests";
        std::string receive = base + "-events";
        if (options_.connectResult == kTrue && !options_.badNames) {
            if (requestListener_ >= 0) ::close(requestListener_);
            requestListener_ = Listen(send);
        }
        std::uint8_t buffer[kConnectReplyBytes] = {};
        MessageWriter reply(buffer);
        reply.U32(options_.connectResult).U32(static_cast<std::uint32_t>(send.size() + 1));
        reply.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(send.c_str()), send.size() + 1));
        reply.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(receive.c_str()), receive.size() + 1));
        Reply(fd, std::vector<std::uint8_t>(reply.bytes().begin(), reply.bytes().end()));
    }

    void ServeRequest(int fd) {
        std::uint8_t buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            ::close(fd);
            std::erase(requestClients_, fd);
            return;
        }
        Say("request " + Hex(buffer, static_cast<std::size_t>(got)));
        if (got < 4) return;
        const PayloadReader request(std::span(buffer, static_cast<std::size_t>(got)));
        switch (*request.U32(0)) {
        case Request::kConfirm: {
            Reply(fd, Words({options_.confirmAnswer}));
            const auto name = request.Text(16);
            if (options_.confirmAnswer == kTrue && name && MV::IPC::IsValidPortName(*name)) {
                events_ = ConnectTo(std::string(*name));
                if (events_ >= 0) {
                    Say("events-connected");
                    const auto connected = Words({0x02434E00, kTrue});
                    const auto active = Words({0x02444E00, kTrue});
                    (void)::send(events_, connected.data(), connected.size(), MSG_NOSIGNAL);
                    (void)::send(events_, active.data(), active.size(), MSG_NOSIGNAL);
                }
            }
            break;
        }
        case Request::kServiceVersion:
            Reply(fd, Words({options_.version}));
            break;
        case Request::kDisconnect:
            Reply(fd, Words({kTrue}));
            break;
        case Request::kGetDeviceFloat:
            Reply(fd, Words({std::bit_cast<std::uint32_t>(0.25f)}));
            break;
        case Request::kGetDeviceInt:
            Reply(fd, Words({42}));
            break;
        case Request::kGetDeviceFlag:
            Reply(fd, Words({kTrue}));
            break;
        case Request::kQueryCgR:
            Reply(fd, Words({7}));
            break;
        case Request::kQueryCgF:
            Reply(fd, Words({9}));
            break;
        case Request::kQueryDgD:
        case Request::kQueryCgS: {
            std::uint8_t text[4 + kQueryTextBytes] = {};
            MessageWriter reply(text);
            const std::string name = "Stand-in device";
            reply.U32(0).Bytes(std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1));
            Reply(fd, std::vector<std::uint8_t>(reply.bytes().begin(), reply.bytes().end()));
            break;
        }
        default:
            break;
        }
    }

    Options options_;
    std::string input_;
    int main_ = -1;
    int requestListener_ = -1;
    std::vector<int> requestClients_;
    int events_ = -1;
    int clients_ = 0;
};

std::uint32_t ParseCode(const char* text) {
    if (std::strlen(text) == 4) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
               static_cast<unsigned char>(text[3]);
    }
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "0";
        if (option == "--version")
            options.version = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 0)), ++i;
        else if (option == "--refuse")
            options.connectResult = ParseCode(value), ++i;
        else if (option == "--confirm")
            options.confirmAnswer = ParseCode(value), ++i;
        else if (option == "--short-replies")
            options.shortReplies = true;
        else if (option == "--bad-names")
            options.badNames = true;
    }
    return Service(options).Run();
}
