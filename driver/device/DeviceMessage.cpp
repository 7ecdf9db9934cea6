#include "driver/device/DeviceMessage.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace MV::DEVICE {

std::optional<RequestView> ParseRequest(std::span<const std::uint8_t> packet) {
    if (packet.size() < kRequestHeaderBytes) return std::nullopt;
    RequestView view;
    view.code = GetU32(packet, 0);
    view.outputRoom = GetU32(packet, 4);
    const std::uint32_t inputLength = GetU32(packet, 8);
    if (inputLength > kMaxInputBytes || inputLength != packet.size() - kRequestHeaderBytes) return std::nullopt;
    if (view.outputRoom > kMaxOutputBytes) return std::nullopt;
    view.input = packet.subspan(kRequestHeaderBytes, inputLength);
    return view;
}

std::vector<std::uint8_t> BuildRequest(Request code, std::uint32_t outputRoom, std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> packet(kRequestHeaderBytes + input.size());
    PutU32(packet, 0, static_cast<std::uint32_t>(code));
    PutU32(packet, 4, outputRoom);
    PutU32(packet, 8, static_cast<std::uint32_t>(input.size()));
    std::copy(input.begin(), input.end(), packet.begin() + kRequestHeaderBytes);
    return packet;
}

std::optional<ReplyView> ParseReply(std::span<const std::uint8_t> packet) {
    if (packet.size() < kReplyHeaderBytes) return std::nullopt;
    const std::uint32_t length = GetU32(packet, 4);
    if (length > kMaxOutputBytes || length != packet.size() - kReplyHeaderBytes) return std::nullopt;
    return ReplyView{GetU32(packet, 0), packet.subspan(kReplyHeaderBytes, length)};
}

std::vector<std::uint8_t> BuildReply(std::uint32_t result, std::span<const std::uint8_t> output) {
    std::vector<std::uint8_t> packet(kReplyHeaderBytes + output.size());
    PutU32(packet, 0, result);
    PutU32(packet, 4, static_cast<std::uint32_t>(output.size()));
    std::copy(output.begin(), output.end(), packet.begin() + kReplyHeaderBytes);
    return packet;
}

ReceivedDescriptors::ReceivedDescriptors(ReceivedDescriptors&& other) noexcept
    : fds_(std::move(other.fds_)) {
    other.fds_.clear();
}

ReceivedDescriptors& ReceivedDescriptors::operator=(ReceivedDescriptors&& other) noexcept {
    if (this != &other) {
        CloseAll();
        fds_ = std::move(other.fds_);
        other.fds_.clear();
    }
    return *this;
}

ReceivedDescriptors::~ReceivedDescriptors() {
    CloseAll();
}

int ReceivedDescriptors::Take(std::size_t index) {
    if (index >= fds_.size()) return -1;
    const int fd = fds_[index];
    fds_[index] = -1;
    return fd;
}

void ReceivedDescriptors::CloseAll() {
    for (const int fd : fds_)
        if (fd >= 0) ::close(fd);
    fds_.clear();
}

bool SendPacket(int socket, std::span<const std::uint8_t> bytes, std::span<const int> fds) {
    if (fds.size() > kMaxDescriptors) return false;
    iovec part{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    if (!fds.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        return sent == static_cast<ssize_t>(bytes.size());
    }
}

std::optional<std::vector<std::uint8_t>> ReceivePacket(int socket, std::size_t capacity, ReceivedDescriptors& fds) {
    std::vector<std::uint8_t> bytes(capacity);
    iovec part{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * (kMaxDescriptors + 2))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t received = 0;
    do {
        received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            fds.Add(fd);
        }
    }
    if (received <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        fds.CloseAll();
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(received));
    return bytes;
}

} // namespace MV::DEVICE
