#pragma once
// A component's audio unit as a link of the processing chain: the chain's callbacks reach the unit's own control
// and process callbacks, with the scratch buffers the unit asked for, and the hand-over between the compiling
// thread and the audio thread is the unit's.

#include "components/framework/ComponentAudioBase.h"
#include "dsp/cabinets/ConvolutionCabBase.h"
#include "engine/rack/AudioRack.h"
#include "engine/rack/ChainUnit.h"
#include "engine/rack/TransportClock.h"

#include <vector>

namespace MV::TAV::AUDIO {

class ComponentChainUnit final : public ChainUnit {
public:
    // rack: the audio rack whose click block the unit takes, when it asks for it.
    ComponentChainUnit(COMP::ComponentAudioBase& unit, Rack* rack);

    void RunControl() override { unit.RunControl(); }
    void RunProcess(float* const* io, int channels, int frames) override;
    // A unit without a process function applies its writes and publishes at its control steps.
    [[nodiscard]] bool HasProcessStep() const override { return unit.GetProcessFunction() != nullptr; }
    // The close step of a unit whose component carries inner chains.
    void RunClose(float* const* io, int channels, int frames) { unit.RunClose(io, channels, frames, scratch); }
    // The pass step of such a unit whose inner chains hold nothing, in place of its process step.
    void RunPass(float* const* io, int channels, int frames) { unit.RunPass(io, channels, frames, scratch); }
    void OnChainAttached() override { unit.OnChainAttached(); }
    void ReleaseFromChain() override { unit.ReleaseFromChain(); }
    // The unit's own object, when its flags ask for the host's time.
    [[nodiscard]] DSP::TimeInfoListener* GetTimeInfoListener() const override { return timeListener; }
    // The unit's object, when it is a clock.
    [[nodiscard]] const TransportClock* GetTransportClock() const override { return clock; }
    void Reset() override { unit.GetEmbeddedData().Restart(); }
    void EnterBypass() override;
    void LeaveBypass() override;
    // A convolution cabinet renders and loads the impulse its parameters asked for.
    [[nodiscard]] bool RunBackgroundWork() override;
    [[nodiscard]] bool HasBackgroundWork() const override;
    // A convolution cabinet wakes the rack when its parameters ask for a new impulse.
    void SetBackgroundWake(DSP::ImpulseWorker* wake) override {
        if (cabinet != nullptr) cabinet->SetWorker(wake);
    }
    [[nodiscard]] bool WantsControllerEvents() const override;
    void OnControllerEvent(const EventVariant& event) override;

    [[nodiscard]] COMP::ComponentAudioBase& GetUnit() const { return unit; }

private:
    COMP::ComponentAudioBase& unit;
    DSP::ConvolutionCabBase* cabinet;    // the unit's object when it is a convolution cabinet
    DSP::TimeInfoListener* timeListener; // the unit's object when it follows the host's time
    const TransportClock* clock;         // the unit's object when it can stand in for the host's transport
    Rack* clickRack;                     // set when the unit takes the click block
    COMP::AudioBufferSet click;
    // The rack never hands a unit more than one control step of frames at a time.
    std::vector<float> storage;
    COMP::AudioBufferSet scratch;
};

} // namespace MV::TAV::AUDIO
