#pragma once
// The manager's object in the component framework: the foot controller's control and lamp values (held by
// StompelManagerAudioData) behind the setters and getters that the manager's parameter rows name. It processes no
// audio; its control step runs the second-generation pedal smoothing once per 128 frames.

#include "dsp/base/EffectBase.h"
#include "hardware/interfaces/StompelInterface.h"
#include "hardware/manager/StompelManagerAudioData.h"

#include <atomic>

namespace MV::TAV::COMP {

class StompelManagerDSP final : public DSP::EffectBase {
public:
    // A parameter set like a press on the hardware: dispatched on the setting thread, the stored value left alone.
    template <int Index>
    void setSwitch(bool on) {
        controls.SetSwitch(Index, on);
    }
    void setPedal(float value) { controls.SetPedal(value); }
    // The on-screen controller: a changed value is stored and queued.
    template <int Index>
    void setSwitchImg(bool on) {
        controls.SetSwitchImage(Index, on);
    }
    void setPedalImg(float value) { controls.SetPedalImage(value); }
    void setInstanceActive(bool active) { controls.setHardwareSKActive(active); }

    template <int Index>
    [[nodiscard]] float getLED() const {
        return controls.GetLED(Index) ? 1.0f : 0.0f;
    }
    [[nodiscard]] float getPedal() const { return controls.GetControlValue(kManagerPedal); }

    void Process(float* const*, float* const*, int) {}
    // Audio thread, once per control step.
    void ProcessControl() {
        if (Stompel2Interface* second = pedalSmoothing.load(std::memory_order_acquire)) second->ProcessPedal();
    }

    StompelManagerAudioData controls;
    // The second-generation interface while it runs; its pedal is smoothed on the audio thread.
    std::atomic<Stompel2Interface*> pedalSmoothing{nullptr};

protected:
    bool DoInit() override {
        controls.ClearValues();
        return true;
    }
    void DoRelease() override {}
    void DoSetup() override {}
    void DoReset() override {}
    void DoSwitchOn(bool) override {}
    void DoSwitchOff(bool) override {}
};

} // namespace MV::TAV::COMP
