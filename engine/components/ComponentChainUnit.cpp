#include "engine/components/ComponentChainUnit.h"

namespace MV::TAV::AUDIO {

ComponentChainUnit::ComponentChainUnit(COMP::ComponentAudioBase& u)
    : unit(u) {
    const auto count = static_cast<std::size_t>(std::max(0, unit.GetScratchBufferCount()));
    storage.assign(count * Rack::kControlStep, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        scratch.buffers.push_back(storage.data() + i * Rack::kControlStep);
}

} // namespace MV::TAV::AUDIO
