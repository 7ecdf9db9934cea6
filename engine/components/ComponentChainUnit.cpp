/*
 * Passes the chain's callbacks on to one component's audio unit and gives that unit the buffers
 * its process callback needs. What the unit can do is settled once, at construction, by casts and
 * flags on its embedded object; later calls only test the stored pointers. Bypass changes and the
 * question whether controller events are wanted go to the component that owns the unit, and a unit
 * without an owner answers no.
 */
#include "engine/components/ComponentChainUnit.h"

#include "components/framework/Component.h"

namespace MV::TAV::AUDIO {

ComponentChainUnit::ComponentChainUnit(COMP::ComponentAudioBase& u, Rack* rack)
    : unit(u)
    , cabinet(dynamic_cast<DSP::ConvolutionCabBase*>(&u.GetEmbeddedData()))
    , timeListener(u.GetEmbeddedData().GetTimeInfoFlags() != 0 ? &u.GetEmbeddedData() : nullptr)
    , clock(dynamic_cast<const TransportClock*>(&u.GetEmbeddedData()))
    , clickRack(rack != nullptr && u.TakesClickBlock() ? rack : nullptr) {
    RestOn(unit.RestingWord(), unit.PendingWord());
    if (clickRack != nullptr) click.buffers.assign(Rack::kChannels, nullptr);
    const auto count = static_cast<std::size_t>(std::max(0, unit.GetScratchBufferCount()));
    // The storage reaches its full size before pointers into it are taken, since growing it later
    // would leave them dangling. With two buffers, the second starts kControlStep floats in.
    storage.assign(count * Rack::kControlStep, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        scratch.buffers.push_back(storage.data() + i * Rack::kControlStep);
}

void ComponentChainUnit::RunProcess(float* const* io, int channels, int frames) {
    // A unit on the click block gets the click buffers in place of its scratch buffers.
    if (clickRack == nullptr) {
        unit.RunProcess(io, channels, frames, scratch);
        return;
    }
    float* const* segment = clickRack->GetSegmentClick();
    click.buffers[0] = segment[0];
    click.buffers[1] = segment[1];
    click.silent = clickRack->ClickSilent();
    unit.RunProcess(io, channels, frames, click);
    if (!click.silent) clickRack->NoteClick();
}

bool ComponentChainUnit::WantsControllerEvents() const {
    const COMP::Component* owner = unit.GetOwner();
    return owner != nullptr && owner->WantsControllerEvents();
}

void ComponentChainUnit::OnControllerEvent(const EventVariant& event) {
    if (const auto* midi = std::get_if<MidiEvent>(&event)) {
        unit.EndRest();
        unit.OnControllerEvent(midi->status, midi->data1, midi->data2);
    }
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
