#include "driver/device/DeviceConnection.h"

#include "driver/device/DeviceMessage.h"
#include "driver/device/DeviceSocket.h"

#include <algorithm>
#include <unistd.h>

namespace MV::DEVICE {

DeviceConnection::~DeviceConnection() {
    Close();
}

bool DeviceConnection::Open(std::string_view interfaceText) {
    std::lock_guard guard(lock_);
    if (socket_ >= 0) return true;
    socket_ = ConnectDevice(interfaceText);
    return socket_ >= 0;
}

void DeviceConnection::Close() {
    std::lock_guard guard(lock_);
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

bool DeviceConnection::IsOpen() const {
    std::lock_guard guard(lock_);
    return socket_ >= 0;
}

int DeviceConnection::Socket() const {
    std::lock_guard guard(lock_);
    return socket_;
}

std::uint32_t DeviceConnection::Send(Request code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                     std::size_t& outLength, std::span<const int> fds) {
    outLength = 0;
    std::lock_guard guard(lock_);
    if (socket_ < 0) return static_cast<std::uint32_t>(DeviceError::NoConnection);
    const auto request = BuildRequest(code, static_cast<std::uint32_t>(output.size()), input);
    ReceivedDescriptors unexpected;
    std::optional<std::vector<std::uint8_t>> packet;
    if (SendPacket(socket_, request, fds))
        packet = ReceivePacket(socket_, kReplyHeaderBytes + kMaxOutputBytes, unexpected);
    const auto reply = packet ? ParseReply(*packet) : std::nullopt;
    if (!reply) {
        // The device went away or answered out of turn: nothing later on this connection could be trusted.
        ::close(socket_);
        socket_ = -1;
        return static_cast<std::uint32_t>(DeviceError::Transport);
    }
    if (reply->result != 0) return reply->result;
    if (reply->output.size() > output.size()) return static_cast<std::uint32_t>(DeviceError::MalformedReply);
    std::copy(reply->output.begin(), reply->output.end(), output.begin());
    outLength = reply->output.size();
    return 0;
}

std::uint32_t DeviceConnection::Send(Request code, std::span<const std::uint8_t> input, std::span<const int> fds) {
    std::size_t ignored = 0;
    return Send(code, input, {}, ignored, fds);
}

} // namespace MV::DEVICE
