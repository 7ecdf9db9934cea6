#pragma once
// One device-control request or reply as a packet on the device's socket (a sequenced-packet Unix socket, so each
// request and each reply is one packet). A request is {u32 code, u32 output room, u32 input length, input}, with the
// descriptors its record names beside it; a reply is {u32 result, u32 output length, output}. Both ends check every
// length against the bytes that arrived.

#include "driver/device/DeviceProtocol.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace MV::DEVICE {

constexpr std::size_t kRequestHeaderBytes = 12;
constexpr std::size_t kReplyHeaderBytes = 8;
constexpr std::size_t kMaxInputBytes = 64;
constexpr std::size_t kMaxOutputBytes = 4096;
constexpr std::size_t kMaxDescriptors = 2;

struct RequestView {
    std::uint32_t code = 0;
    std::uint32_t outputRoom = 0; // the most output bytes the caller takes
    std::span<const std::uint8_t> input;
};

// The request in a received packet, or nothing when its lengths do not add up.
[[nodiscard]] std::optional<RequestView> ParseRequest(std::span<const std::uint8_t> packet);
[[nodiscard]] std::vector<std::uint8_t> BuildRequest(Request code, std::uint32_t outputRoom,
                                                     std::span<const std::uint8_t> input);

struct ReplyView {
    std::uint32_t result = 0;
    std::span<const std::uint8_t> output;
};
[[nodiscard]] std::optional<ReplyView> ParseReply(std::span<const std::uint8_t> packet);
[[nodiscard]] std::vector<std::uint8_t> BuildReply(std::uint32_t result, std::span<const std::uint8_t> output);

// Descriptors received beside a packet; closed with the object unless taken.
class ReceivedDescriptors {
public:
    ReceivedDescriptors() = default;
    ReceivedDescriptors(const ReceivedDescriptors&) = delete;
    ReceivedDescriptors& operator=(const ReceivedDescriptors&) = delete;
    ReceivedDescriptors(ReceivedDescriptors&& other) noexcept;
    ReceivedDescriptors& operator=(ReceivedDescriptors&& other) noexcept;
    ~ReceivedDescriptors();

    void Add(int fd) { fds_.push_back(fd); }
    [[nodiscard]] std::size_t size() const { return fds_.size(); }
    // The descriptor at that place, now owned by the caller; -1 when there is none.
    [[nodiscard]] int Take(std::size_t index);
    void CloseAll();

private:
    std::vector<int> fds_;
};

// Sends one packet with the descriptors; false when the socket did not take it whole.
[[nodiscard]] bool SendPacket(int socket, std::span<const std::uint8_t> bytes, std::span<const int> fds = {});
// Receives one packet of at most capacity bytes. Nothing on end of stream, error or a cut packet (which is dropped
// with its descriptors).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReceivePacket(int socket, std::size_t capacity,
                                                                     ReceivedDescriptors& fds);

} // namespace MV::DEVICE
