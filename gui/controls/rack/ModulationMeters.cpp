#include "gui/controls/rack/ModulationMeters.h"

#include "components/framework/Component.h"

#include "uia/events/Events.h"

namespace MV::TAV::GUI {

ModulationLevelMeter::ModulationLevelMeter() {
    SetDecay(1.0f);
    SetWarnLevel(kUnreachable);
    SetClipLevel(kUnreachable);
    SetBipolar(true);
}

void ModulationLevelMeter::SetForm(MGL::Form* form) {
    LevelMeter::SetForm(form);
    if (form != nullptr) StartTimer(kTimerId, 0);
}

void ModulationLevelMeter::DetachFromForm() {
    StopTimer(kTimerId);
    LevelMeter::DetachFromForm();
}

bool ModulationLevelMeter::HandleEvent(std::uint32_t code, void* data) {
    if (Control::HandleEvent(code, data)) return true;
    if (code != UIA::Event::Timer || source == nullptr) return false;
    // The output is written by the audio thread; one relaxed read per tick is all the meter needs.
    const COMP::Component* owner = source->owner;
    const float x = owner != nullptr && owner->IsAudioOff() ? 0.0f : source->value.load(std::memory_order_relaxed);
    SetLevel((x + 1.0f) * 0.5f);
    return false;
}

} // namespace MV::TAV::GUI
