#pragma once
// The driver's end of one connection to a device: sends a request and waits for its reply. A request on a closed
// connection sends nothing and fails with NoConnection; a connection whose device went away fails with Transport and
// is closed. Requests are serialised here, so that two threads never read each other's replies.

#include "driver/device/DeviceProtocol.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

namespace MV::DEVICE {

class DeviceConnection {
public:
    DeviceConnection() = default;
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;
    ~DeviceConnection();

    [[nodiscard]] bool Open(std::string_view interfaceText);
    void Close();
    [[nodiscard]] bool IsOpen() const;
    // The socket, for a wait on the device's hang-up; -1 when closed.
    [[nodiscard]] int Socket() const;

    // 0 on success, else the device's or the connection's error code (never 0). outLength receives the reply's byte
    // count, which may be shorter than output.
    [[nodiscard]] std::uint32_t Send(Request code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                     std::size_t& outLength, std::span<const int> fds = {});
    [[nodiscard]] std::uint32_t Send(Request code, std::span<const std::uint8_t> input = {},
                                     std::span<const int> fds = {});

private:
    mutable std::mutex lock_;
    int socket_ = -1;
};

} // namespace MV::DEVICE
