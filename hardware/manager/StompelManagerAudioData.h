#pragma once
// The data of the foot-controller manager: the current value of every control of the foot controller (eight
// switches, the kick-down, the pedal) and the lamp and display values computed for the hardware. Every source feeds
// it: the hardware interfaces, the first-generation decoder and the on-screen controller; each change becomes a
// controller event for the audio class, where the assignment layer maps it onto parameters, presets and snapshots.
//
// Values are single floats written and read from several threads without a lock; events cross to the audio thread
// through the audio class's lock-free queue.

#include "engine/events/EventVariant.h"
#include "hardware/interfaces/StompelManagerLink.h"
#include "rack/databases/AELayer.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace MV::TAV::COMP {

class Stompel2Interface;
class Stompel3Interface;

// Where the events go: the audio class. QueueEvent from any thread (dropped outside the audio class's life);
// HandleEvent dispatches at once on the calling thread.
class ControlEventTarget {
public:
    virtual bool QueueEvent(const AUDIO::EventVariant& event) = 0;
    virtual void HandleEvent(const AUDIO::EventVariant& event) = 0;

protected:
    ~ControlEventTarget() = default;
};

// Which source drives the instance: the two interfaces, the first-generation input setting, and whether the rack has
// its fixed second- or third-generation component.
struct StompelSources {
    Stompel2Interface* stompel2 = nullptr;
    Stompel3Interface* stompel3 = nullptr;
    std::uint32_t firstGenerationInput = 2; // the "Stompel1" setting: 2 no first-generation controller
    bool rackHasControllerComponent = false;
};

class StompelManagerAudioData final : public StompelManagerLink {
public:
    void SetEventTarget(ControlEventTarget* target) noexcept { target_.store(target, std::memory_order_release); }
    void SetSources(const StompelSources& sources) noexcept {
        sources_ = sources;
        WakeUpdate();
    }

    // From a hardware source: dropped while no hardware drives the instance; an unchanged value only with force.
    void SetControlFromHardware(int index, float value, bool force) override;
    [[nodiscard]] float GetControlValue(int index) const override;
    [[nodiscard]] float GetLEDValue(int index) const override;
    void SetLEDValue(int index, float value);
    void ClearValues() override;
    void SetHardwareActive(bool active) override { setHardwareSKActive(active); }

    // Claims the hardware for this instance (passed to the interface whose hardware is active, third generation
    // first) when some hardware can drive it.
    void setHardwareSKActive(bool active);
    [[nodiscard]] bool isHardwareSKActive() const;

    // A parameter set like a press or a movement on the hardware: dispatched at once, the value left alone.
    void SetSwitch(int index, bool on) { DispatchControlEvent(index, on ? 1.0f : 0.0f); }
    void SetPedal(float value) { DispatchControlEvent(kManagerPedal, value); }
    // The on-screen controller: a change of value is stored and queued, whether or not hardware is active.
    void SetSwitchImage(int index, bool on);
    void SetPedalImage(float value);
    // The switch or kick-down's state.
    [[nodiscard]] bool GetSwitch(int index) const { return GetControlValue(index) > 0.5f; }
    [[nodiscard]] bool GetLED(int index) const { return GetLEDValue(index) > 0.5f; }
    // Any thread: grows with every change of a control or lamp value, so that a reader that saw the same count
    // before knows its copies still hold (the values are read after the count).
    [[nodiscard]] std::uint32_t ChangeCount() const noexcept { return changes_.load(std::memory_order_acquire); }

    void QueueControlEvent(int index, float value);
    void DispatchControlEvent(int index, float value);
    // While hardware drives the instance: the pedal's value is clamped and queued again.
    void ResendPedal();

    // The manager's update thread computes the lamps from the values: a wake asks it for a step. The writers of the
    // control values, the sources and the hardware state wake it themselves; what else the lamps read (the states
    // that toggling assignments leave) wakes it from outside. Any thread, the audio thread too: lock-free, the word
    // and its notify.
    void WakeUpdate() noexcept {
        // Only the first wake after the thread took the last one reaches the kernel.
        if (updateWake_.exchange(1, std::memory_order_seq_cst) == 0) updateWake_.notify_all();
    }
    // The update thread: takes the wake before a step reads the values, so that a later change asks for another step.
    void TakeUpdateWake() noexcept { (void)updateWake_.exchange(0, std::memory_order_seq_cst); }
    // The update thread: returns once a wake came since the last TakeUpdateWake.
    void WaitForUpdateWake() const noexcept { updateWake_.wait(0, std::memory_order_seq_cst); }
    // Whether hardware drives the instance (either interface's, or the first generation's input): its lamps and
    // display then follow the values period by period.
    [[nodiscard]] bool HardwareDrives() const;

private:
    static bool ValidIndex(int index) noexcept { return index >= 0 && index < kManagerControlCount; }
    // After the value is stored.
    void Changed() noexcept { changes_.fetch_add(1, std::memory_order_release); }

    std::array<std::atomic<float>, kManagerControlCount> controls_{};
    std::array<std::atomic<float>, kManagerControlCount> leds_{};
    std::atomic<std::uint32_t> changes_{0};
    mutable std::atomic<std::uint32_t> updateWake_{0};
    std::atomic<bool> hardwareActive_{false};
    std::atomic<ControlEventTarget*> target_{nullptr};
    StompelSources sources_;
};

} // namespace MV::TAV::COMP
