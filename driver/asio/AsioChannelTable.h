#pragma once
// The device's channels of one direction as the driver keeps them: id and name from the device, the double buffer
// while the host uses the channel, and the list of active channels in the order the host asked for them.

#include "driver/device/SharedMemory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MV::ASIO {

struct AsioChannel {
    std::uint32_t id = 0;
    char name[32] = {};         // at most 31 characters and a zero
    DEVICE::SharedMemory block; // bufferSize x 8 bytes: half 0, then half 1; unset when inactive
    bool active = false;
};

class AsioChannelTable {
public:
    // Zeroed records, an empty active list.
    void Allocate(std::uint32_t count);
    void Free();

    [[nodiscard]] std::uint32_t Count() const { return static_cast<std::uint32_t>(channels_.size()); }
    [[nodiscard]] AsioChannel& operator[](std::uint32_t index) { return *channels_[index]; }
    [[nodiscard]] const std::vector<AsioChannel*>& ActiveList() const { return active_; }

    // Commits and zeroes a double buffer of bufferSize samples a half and puts the channel on the active list.
    // False when the block cannot be made or the channel is active already (it is on the list once only).
    [[nodiscard]] bool Activate(std::uint32_t index, std::uint32_t bufferSize);
    // Frees every block and empties the active list.
    void DeactivateAll();

private:
    std::vector<std::unique_ptr<AsioChannel>> channels_;
    std::vector<AsioChannel*> active_;
};

} // namespace MV::ASIO
