/*
 * Runs simulated devices behind per-device listening sockets, with one thread polling a wake
 * event, the listeners and the connected clients together. A packet is parsed, handed to the
 * device its connection belongs to, and answered before the next client is looked at, so a slow
 * request delays the others. A listener and its device share an index in two parallel vectors, and
 * each client keeps that index to find its device again. Stopping joins the thread before anything
 * it uses is closed or destroyed.
 */
#include "driver/device/DeviceServer.h"

#include "driver/device/DeviceMessage.h"
#include "driver/device/DeviceSocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace MV::DEVICE {

DeviceServer::~DeviceServer() {
    Stop();
}

// Stops an earlier run first. A failure at any device also goes through Stop, which closes the
// listeners opened so far. The thread starts last, so the vectors no longer change while it reads
// them.
bool DeviceServer::Start(std::vector<DeviceConfig> devices) {
    Stop();
    for (auto& config : devices) {
        const int listener = ListenDevice(config.interfaceText);
        if (listener < 0) {
            Stop();
            return false;
        }
        listeners_.push_back(listener);
        devices_.push_back(std::make_unique<SimulatedDevice>(std::move(config)));
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) {
        Stop();
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void DeviceServer::Stop() {
    if (thread_.joinable()) {
        // An eventfd takes writes of exactly 8 bytes. The count makes the wait in Serve return,
        // and Serve then disconnects its clients before the join completes.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof(one));
        thread_.join();
    }
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        ::close(listeners_[i]);
        if (const auto path = DevicePath(devices_[i]->Config().interfaceText)) ::unlink(path->c_str());
    }
    listeners_.clear();
    devices_.clear();
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
}

void DeviceServer::Serve() {
    struct Client {
        int socket;
        std::size_t device;
        SimulatedDevice::ConnectionId id;
    };
    std::vector<Client> clients;
    std::vector<pollfd> waits;
    std::vector<std::uint8_t> output;
    for (;;) {
        waits.clear();
        waits.push_back({wake_, POLLIN, 0});
        for (const int listener : listeners_)
            waits.push_back({listener, POLLIN, 0});
        for (const Client& client : clients)
            waits.push_back({client.socket, POLLIN, 0});
        if (::poll(waits.data(), waits.size(), -1) < 0) continue;
        if (waits[0].revents != 0) break;
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            if ((waits[1 + i].revents & POLLIN) == 0) continue;
            const int socket = ::accept4(listeners_[i], nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) continue;
            if (!PeerIsSameUser(socket)) {
                ::close(socket);
                continue;
            }
            clients.push_back({socket, i, devices_[i]->Connect()});
        }
        // Entry 0 is the wake event and the listeners follow: with two listeners, the first client
        // sits at entry 3.
        const std::size_t first = 1 + listeners_.size();
        std::vector<std::size_t> gone;
        // Clients accepted in this pass have no entry in waits yet, so the bound stops at those
        // that were polled.
        for (std::size_t c = 0; c < waits.size() - first && c < clients.size(); ++c) {
            const short events = waits[first + c].revents;
            if (events == 0) continue;
            Client& client = clients[c];
            ReceivedDescriptors fds;
            const auto packet = (events & POLLIN) != 0
                                    ? ReceivePacket(client.socket, kRequestHeaderBytes + kMaxInputBytes, fds)
                                    : std::nullopt;
            // A hangup without readable data ends up here too, and the client is dropped after the
            // loop.
            if (!packet) {
                gone.push_back(c);
                continue;
            }
            const auto request = ParseRequest(*packet);
            // Stands when the packet does not parse: the client gets this code with no output and
            // stays connected.
            std::uint32_t result = static_cast<std::uint32_t>(DeviceError::InvalidInput);
            output.clear();
            if (request) result = devices_[client.device]->Handle(client.id, *request, fds, output);
            if (!SendPacket(client.socket, BuildReply(result, output))) gone.push_back(c);
        }
        // Indices are in ascending order without repeats. Erasing from the back keeps the
        // remaining ones valid: for 0 and 2, erasing 2 first leaves 0 in place.
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
            devices_[clients[*it].device]->Disconnect(clients[*it].id);
            ::close(clients[*it].socket);
            clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }
    for (const Client& client : clients) {
        devices_[client.device]->Disconnect(client.id);
        ::close(client.socket);
    }
}

} // namespace MV::DEVICE
