#include "engine/components/ComponentChainUnit.h"

#include "components/framework/Component.h"

namespace MV::TAV::AUDIO {

ComponentChainUnit::ComponentChainUnit(COMP::ComponentAudioBase& u)
    : unit(u)
    , cabinet(dynamic_cast<DSP::ConvolutionCabBase*>(&u.GetEmbeddedData())) {
    const auto count = static_cast<std::size_t>(std::max(0, unit.GetScratchBufferCount()));
    storage.assign(count * Rack::kControlStep, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        scratch.buffers.push_back(storage.data() + i * Rack::kControlStep);
}

void ComponentChainUnit::EnterBypass() {
    if (COMP::Component* owner = unit.GetOwner()) owner->EnterBypass();
}

void ComponentChainUnit::LeaveBypass() {
    if (COMP::Component* owner = unit.GetOwner()) owner->LeaveBypass();
}

bool ComponentChainUnit::RunBackgroundWork() {
    return cabinet != nullptr && cabinet->RenderPending() && cabinet->RenderAndLoadImpulse();
}

bool ComponentChainUnit::HasBackgroundWork() const {
    return cabinet != nullptr && cabinet->RenderPending();
}

} // namespace MV::TAV::AUDIO
