/*
 * Each record has its own heap allocation, so pointers in the active list hold until Free;
 * DeactivateAll keeps the records for another Activate.
 */
#include "driver/asio/AsioChannelTable.h"

namespace MV::ASIO {

void AsioChannelTable::Allocate(std::uint32_t count) {
    Free();
    channels_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        channels_.push_back(std::make_unique<AsioChannel>());
    active_.reserve(count);
}

void AsioChannelTable::Free() {
    active_.clear();
    channels_.clear();
}

bool AsioChannelTable::Activate(std::uint32_t index, std::uint32_t bufferSize) {
    AsioChannel& channel = *channels_[index];
    if (channel.active) return false;
    // Two halves of 4-byte samples: 256 samples take 2048 bytes. On failure the channel stays
    // inactive and unlisted.
    if (!channel.block.Create(std::size_t{bufferSize} * 8, "channel")) return false;
    channel.active = true;
    active_.push_back(&channel);
    return true;
}

void AsioChannelTable::DeactivateAll() {
    for (auto& channel : channels_) {
        channel->block.Release();
        channel->active = false;
    }
    active_.clear();
}

} // namespace MV::ASIO
