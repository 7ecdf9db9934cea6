#pragma once
// The rack's input trigger: a noise gate used as a level detector on the signal at its place in the chain,
// published as the modulation source "Input Trigger", 1 while the gate is open and 0 while it is closed. LFOs and
// envelopes restart from it. It changes no audio, has no parameters and shows no view.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/dynamics/NoiseGate.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kAmpAnalyserType{.typeId = 66000,
                                                   .displayName = u"AmpAnalyser",
                                                   .category = u"Hidden",
                                                   .pictureId = 489,
                                                   .largePictureId = 489,
                                                   .smallForm = -1,
                                                   .midForm = -1,
                                                   .bigForm = -1,
                                                   .powerSwitch = false};

class AmpAnalyserAudioData final : public DSP::EffectBase {
public:
    // The detector's gate: a power of 10^-3 over both channels opens it.
    static constexpr float kThreshold = 0.5f;
    static constexpr float kAttack = 0.3f;
    static constexpr float kHold = 0.0f;
    static constexpr float kRelease = 0.5f;

    void SetOutput(Modulator* m) { output = m; }
    // Audio thread. in: the rack's pair, left as it is.
    void Detect(const float* const* in, int frames) { gate.Detect(in, frames); }
    void Process(const float* const*, float* const*, int) {}
    void ProcessControl();
    [[nodiscard]] bool IsGateOpen() const { return gate.State() != DSP::NoiseGate::GateState::Closed; }

protected:
    bool DoInit() override { return gate.Initialize(); }
    void DoRelease() override { gate.Release(); }
    void DoSetup() override;
    void DoReset() override { gate.Reset(); }
    void DoSwitchOn(bool smooth) override { gate.SwitchOn(smooth); }
    void DoSwitchOff(bool smooth) override { gate.SwitchOff(smooth); }

private:
    DSP::NoiseGate gate;
    Modulator* output = nullptr;
};

class AmpAnalyserAU final : public ComponentAudio<AmpAnalyserAudioData> {
public:
    AmpAnalyserAU() { data.SetOutput(&trigger); }
    void CreateParameters() override;
    ProcessFunction GetProcessFunction() const override { return &ProcessAnalyser; }

private:
    static void ProcessAnalyser(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                const AudioBufferSet& scratch);
    Modulator trigger;
};

class AmpAnalyser final : public TypedComponent<kAmpAnalyserType, AmpAnalyserAU> {
public:
    AmpAnalyser() { SetVisible(false); }
    bool IsFixed() const override { return true; }
    bool AcceptsPredecessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
};

} // namespace MV::TAV::COMP
