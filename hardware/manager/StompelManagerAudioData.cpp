/*
 * Keeps the control and lamp values and turns control changes into events. A control writer stores
 * the value, raises the change count, wakes the update thread and queues an event, in that order,
 * so that whoever notices the count or the wake finds the new value. Lamp writes stop after the
 * count, and the Dispatch path stores nothing. Whether hardware input is let in depends on the
 * claim in hardwareActive_ together with the current state of the sources.
 */
#include "hardware/manager/StompelManagerAudioData.h"

#include "hardware/interfaces/StompelInterface.h"

#include <algorithm>

namespace MV::TAV::COMP {

namespace {

// The 4 picks the variant's alternative by position, so it must follow any reordering of
// EventVariant's alternatives. The control index is mapped to the event number here, so callers
// pass manager indices.
AUDIO::EventVariant MakeEvent(int index, float value) {
    AUDIO::Stompel3Event event;
    event.Set(DB::MapControlToEventNumber(index), value);
    return AUDIO::EventVariant(std::in_place_index<4>, event);
}

} // namespace

void StompelManagerAudioData::SetControlFromHardware(int index, float value, bool force) {
    if (!ValidIndex(index) || !isHardwareSKActive()) return;
    auto& stored = controls_[static_cast<std::size_t>(index)];
    // A forced repeat of the same value passes, and then counts, wakes and queues like a real
    // change.
    if (value == stored.load(std::memory_order_relaxed) && !force) return;
    stored.store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
    Changed();
    WakeUpdate();
    QueueControlEvent(index, value);
}

float StompelManagerAudioData::GetControlValue(int index) const {
    return ValidIndex(index) ? controls_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) : 0.0f;
}

float StompelManagerAudioData::GetLEDValue(int index) const {
    return ValidIndex(index) ? leds_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) : 0.0f;
}

void StompelManagerAudioData::SetLEDValue(int index, float value) {
    if (!ValidIndex(index)) return;
    auto& stored = leds_[static_cast<std::size_t>(index)];
    // The update step rewrites the lamps each time it runs. Without this return every step would
    // raise the count and so be announced as a change. No wake follows a store either: the update
    // thread would be asking itself for another step.
    if (stored.load(std::memory_order_relaxed) == value) return;
    stored.store(value, std::memory_order_relaxed);
    Changed();
}

// Counts once for both arrays and queues no events, so the event target does not hear of the
// cleared controls.
void StompelManagerAudioData::ClearValues() {
    for (auto& value : controls_)
        value.store(0.0f, std::memory_order_relaxed);
    for (auto& value : leds_)
        value.store(0.0f, std::memory_order_relaxed);
    Changed();
    WakeUpdate();
}

void StompelManagerAudioData::setHardwareSKActive(bool active) {
    // Called as an interface's hardware comes or goes too: whether the lamps follow period by period may change.
    WakeUpdate();
    if (!sources_.rackHasControllerComponent) return;
    const bool third = sources_.stompel3 && sources_.stompel3->IsHardwareActive();
    const bool second = sources_.stompel2 && sources_.stompel2->IsHardwareActive();
    // With neither interface's hardware active and no first-generation controller, the call leaves
    // the claim as it was, also when active is false. isHardwareSKActive repeats this test, so a
    // claim left standing does not count by itself.
    if (!third && !second && sources_.firstGenerationInput == 2) return;
    hardwareActive_.store(active, std::memory_order_release);
    // Just one interface is told: with both active, the third generation gets the call and the
    // second does not.
    if (third)
        sources_.stompel3->SetActive(active);
    else if (second)
        sources_.stompel2->SetActive(active);
}

// The claim alone is not enough; a source must back it. Example: claimed, third-generation
// hardware active but its IsActive false, no second generation: the answer is false with
// firstGenerationInput 2, and true with any other setting.
bool StompelManagerAudioData::isHardwareSKActive() const {
    if (!hardwareActive_.load(std::memory_order_acquire)) return false;
    const bool third = sources_.stompel3 && sources_.stompel3->IsHardwareActive();
    const bool second = sources_.stompel2 && sources_.stompel2->IsHardwareActive();
    if (!third && !second && sources_.firstGenerationInput == 2) return false;
    if (sources_.stompel3 && sources_.stompel3->IsActive()) return true;
    if (sources_.stompel2 && sources_.stompel2->IsActive()) return true;
    return sources_.firstGenerationInput != 2;
}

// Wider than isHardwareSKActive: an interface with active hardware suffices, even when this
// instance holds no claim.
bool StompelManagerAudioData::HardwareDrives() const {
    return (sources_.stompel3 && sources_.stompel3->IsHardwareActive()) ||
           (sources_.stompel2 && sources_.stompel2->IsHardwareActive()) || isHardwareSKActive();
}

void StompelManagerAudioData::SetSwitchImage(int index, bool on) {
    if (!ValidIndex(index)) return;
    const float v = on ? 1.0f : 0.0f;
    auto& stored = controls_[static_cast<std::size_t>(index)];
    // The comparison is exact, while GetSwitch uses a threshold: a stored 0.7 already reads as on,
    // yet switching on still stores 1.0 and queues an event.
    if (stored.load(std::memory_order_relaxed) == v) return;
    stored.store(v, std::memory_order_relaxed);
    Changed();
    WakeUpdate();
    QueueControlEvent(index, v);
}

void StompelManagerAudioData::SetPedalImage(float value) {
    auto& stored = controls_[kManagerPedal];
    if (stored.load(std::memory_order_relaxed) == value) return;
    stored.store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
    Changed();
    WakeUpdate();
    QueueControlEvent(kManagerPedal, value);
}

void StompelManagerAudioData::QueueControlEvent(int index, float value) {
    // The pointer is loaded once, so the null test and the call see the same target even if
    // SetEventTarget runs in between. A refused event is not retried; the stored value stays.
    if (ControlEventTarget* target = target_.load(std::memory_order_acquire)) {
        (void)target->QueueEvent(MakeEvent(index, value));
    }
}

void StompelManagerAudioData::DispatchControlEvent(int index, float value) {
    if (ControlEventTarget* target = target_.load(std::memory_order_acquire))
        target->HandleEvent(MakeEvent(index, value));
}

// Has no test for an unchanged value, unlike SetPedalImage, because the point is to queue the same
// position once more.
void StompelManagerAudioData::ResendPedal() {
    if (!isHardwareSKActive()) return;
    auto& pedal = controls_[kManagerPedal];
    const float value = std::clamp(pedal.load(std::memory_order_relaxed), 0.0f, 1.0f);
    pedal.store(value, std::memory_order_relaxed);
    Changed();
    WakeUpdate();
    QueueControlEvent(kManagerPedal, value);
}

} // namespace MV::TAV::COMP
