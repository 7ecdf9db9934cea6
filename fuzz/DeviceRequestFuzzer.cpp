// Answers requests as the device service does: each input is a run of packets, each led by one byte that gives its
// length, read by the service's request reader and handed to a fresh simulated device on a stepped clock.
#include "driver/device/DeviceMessage.h"
#include "driver/device/SimulatedDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::DEVICE::DeviceConfig config;
    config.clock = MV::DEVICE::ClockMode::Stepped;
    MV::DEVICE::SimulatedDevice device(config);
    const auto connection = device.Connect();
    std::vector<std::uint8_t> output;
    while (size > 0) {
        const std::size_t length = std::min<std::size_t>(data[0], size - 1);
        const std::span<const std::uint8_t> packet(data + 1, length);
        data += 1 + length;
        size -= 1 + length;
        const auto request = MV::DEVICE::ParseRequest(packet);
        if (!request) continue;
        MV::DEVICE::ReceivedDescriptors none;
        (void)device.Handle(connection, *request, none, output);
        if (output.size() > request->outputRoom) __builtin_trap();
    }
    device.Disconnect(connection);
    return 0;
}
