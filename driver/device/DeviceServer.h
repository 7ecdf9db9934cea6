#pragma once
// Serves simulated devices on their sockets: one thread accepts connections and answers their requests in turn,
// each device's clock runs on a thread of its own. The service program runs one; tests run one in their process.

#include "driver/device/SimulatedDevice.h"

#include <memory>
#include <thread>
#include <vector>

namespace MV::DEVICE {

class DeviceServer {
public:
    DeviceServer() = default;
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;
    ~DeviceServer();

    // Listens for every device; false (nothing started) when a socket cannot be made.
    [[nodiscard]] bool Start(std::vector<DeviceConfig> devices);
    // Closes every connection and socket and stops the devices; the drivers see them go away.
    void Stop();

    [[nodiscard]] SimulatedDevice& Device(std::size_t index) { return *devices_[index]; }

private:
    void Serve();

    std::vector<std::unique_ptr<SimulatedDevice>> devices_;
    std::vector<int> listeners_;
    int wake_ = -1;
    std::thread thread_;
};

} // namespace MV::DEVICE
