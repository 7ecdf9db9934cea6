#pragma once
// The first-generation foot controller as a hidden fixed component at the head of the chain: it reads the
// controller's tone from one input channel, passes the guitar on the other to both outputs and hands every switch
// and pedal change to the instance's manager. The setting "Stompel1" says where the tone comes in; without such a
// controller (2, the default) the inputs pass through unchanged.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/modulators/footcontrollers/MVRemoteMidUI.h"
#include "hardware/remote/MVRemoteAudioData.h"

#include <array>

namespace MV::TAV::COMP {

inline constexpr ComponentViews kMVRemoteViews{
    .small = &MakeView<MVRemoteMidUI>, .mid = &MakeView<MVRemoteMidUI>, .big = &MakeView<MVRemoteMidUI>};

inline constexpr ComponentTypeRow kMVRemotePanelType{.typeId = 6000,
                                                     .displayName = u"Stompel",
                                                     .category = u"Hidden",
                                                     .pictureId = 489,
                                                     .largePictureId = 509,
                                                     .smallForm = 31,
                                                     .midForm = 31,
                                                     .bigForm = 31,
                                                     .powerSwitch = false,
                                                     .views = &kMVRemoteViews};

// The decoder behind the parameter rows: its flags as lamps, the calibration switch.
class MVRemoteDSP final : public DSP::EffectBase {
public:
    template <int Number>
    [[nodiscard]] float getSwitch() const {
        return decoder.switchState(Number) ? 1.0f : 0.0f;
    }
    [[nodiscard]] float getControlLeft() const { return decoder.controlLeft() ? 1.0f : 0.0f; }
    [[nodiscard]] float getControlRight() const { return decoder.controlRight() ? 1.0f : 0.0f; }
    [[nodiscard]] float getPedalOver() const { return decoder.pedalOver() ? 1.0f : 0.0f; }
    [[nodiscard]] float getPedalUnder() const { return decoder.pedalUnder() ? 1.0f : 0.0f; }
    [[nodiscard]] float getPedal() const { return decoder.pedal(); }
    [[nodiscard]] float getOverload() const { return decoder.overload() ? 1.0f : 0.0f; }
    void setCalibrate(bool on) { decoder.SetCalibrate(on); }

    // The unit's process function feeds the decoder; the plain path is not used.
    bool Process(float* const*, float* const*, int) { return false; }
    void ProcessControl() { decoder.ProcessControl(); }

    MVRemoteAudioData decoder;

protected:
    bool DoInit() override { return decoder.Initialize(); }
    void DoRelease() override { decoder.Release(); }
    void DoSetup() override { decoder.Prepare(GetSampleRate(), GetBlockSize()); }
    void DoReset() override { decoder.Reset(); }
    void DoSwitchOn(bool smooth) override { decoder.SwitchOn(smooth); }
    void DoSwitchOff(bool smooth) override { decoder.SwitchOff(smooth); }
};

void TrueFalseText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<MVRemoteDSP> kMVRemoteParameters[] = {
    lamp(u"Switch 1", u"S1", &MVRemoteDSP::getSwitch<0>).TwoState(),
    lamp(u"Switch 2", u"S2", &MVRemoteDSP::getSwitch<1>).TwoState(),
    lamp(u"Switch 3", u"S3", &MVRemoteDSP::getSwitch<2>).TwoState(),
    lamp(u"Switch 4", u"S4", &MVRemoteDSP::getSwitch<3>).TwoState(),
    lamp(u"Ctrl Left", u"CL", &MVRemoteDSP::getControlLeft, TrueFalseText).TwoState(),
    lamp(u"Ctrl Right", u"CR", &MVRemoteDSP::getControlRight, TrueFalseText).TwoState(),
    lamp(u"Pedal Over", u"Po", &MVRemoteDSP::getPedalOver, TrueFalseText).TwoState(),
    lamp(u"Pedal Under", u"Pu", &MVRemoteDSP::getPedalUnder, TrueFalseText).TwoState(),
    lamp(u"Pedal", u"Pd", &MVRemoteDSP::getPedal, TenScaleText),
    toggle(u"Calibrate", u"Cl", &MVRemoteDSP::setCalibrate)
        .Flags(0, ParameterFlag::kStored | ParameterFlag::kAutomatable),
    lamp(u"Overload", u"Ov", &MVRemoteDSP::getOverload).TwoState(),
};

class MVRemoteAudio final : public ComponentAudio<MVRemoteDSP> {
public:
    static constexpr int kChannels = 2;

    // Finds the manager that takes the decoded changes; nothing reaches the audio thread before this.
    bool Activate() override;
    void OnDatabaseSet() override;
    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        rows.CreateAll(*this);
    }
    void SetDefaults() override { rows.SetDefaults(*this); }
    [[nodiscard]] int GetScratchBufferCount() const override { return kChannels; }
    [[nodiscard]] ProcessFunction GetProcessFunction() const override { return &ProcessRemote; }
    // Where the controller's tone comes in (the hub's input source): the settings page changes it while the
    // decoder runs.
    void SetToneInput(DB::InputSource source) { data.decoder.SetToneInput(static_cast<std::uint32_t>(source)); }
    [[nodiscard]] bool IsDecoding() const { return data.decoder.active(); }

private:
    // The decoder reads its inputs from a copy, since it writes the guitar channel over both.
    static void ProcessRemote(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                              const AudioBufferSet& scratch);
    // The lamps and the pedal show the decoder's flags and position: while those stand, they show what they showed.
    bool DisplaysMayHaveChanged() override;
    // Without a running decoder the process step does nothing. The decoder is switched on from outside the audio
    // thread without a write: it starts with the next control step.
    [[nodiscard]] bool CanRest() const override { return true; }
    [[nodiscard]] bool ProcessStepIdle() override { return !data.decoder.active(); }

    struct Shown {
        std::array<bool, MVRemoteAudioData::kSwitchCount> switches{};
        bool controlLeft = false;
        bool controlRight = false;
        bool pedalOver = false;
        bool pedalUnder = false;
        bool overload = false;
        float pedal = 0.0f;
        bool operator==(const Shown&) const = default;
    };
    // Audio thread: what the last publish read.
    Shown shown;
    bool everShown = false;
    std::uint32_t shownSteps = 0; // the decoder's DecodedSteps at the last test

    ParameterTableAdaptors<MonoTarget<MVRemoteDSP>, MVRemoteDSP, std::size(kMVRemoteParameters)> rows{
        kMVRemoteParameters};
};

// Hidden until the user shows it.
class MVRemotePanel final : public TypedComponent<kMVRemotePanelType, MVRemoteAudio> {
public:
    MVRemotePanel() { SetVisible(false); }
    void SetViewMode(ViewMode) override { Component::SetViewMode(ViewMode::Mid); }
    bool IsFixed() const override { return true; }
    bool AcceptsPredecessor(const Component*) const override { return false; }
    bool IsStereoCapable() const override { return false; }
};

} // namespace MV::TAV::COMP
