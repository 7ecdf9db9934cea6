#pragma once
// The amplifier types over their circuit models. ComponentAudioAmpStereo holds two mono instances of the model (the
// second one runs while "Stereo" is on), builds the parameters from the type's table and takes the electrical
// response of the cabinet it plays into. AmpComponent is the front class: it brings a matched cabinet along when it
// is dropped into the rack and sets that cabinet up for itself.

#include "components/amps/cabinets/CabinetLinks.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/framework/ui/ViewTable.h"
#include "dsp/amps/CabinetResponse.h"
#include "dsp/cabinets/ConvolutionCabBase.h"

#include <atomic>

namespace MV::TAV::COMP {

// Every amplifier face keeps its name field and preset menu at the same ids, beside its lettering.
inline constexpr std::int32_t kAmpLabelControl = 10;
inline constexpr std::int32_t kAmpPresetMenuControl = 11;
// The power section on the back of every valve head's big face: the supply, its sag and response, the mains and the
// stereo switch, at the same places on every form.
inline constexpr ViewBinding kAmpPowerBindings[] = {
    {60, u"Variac"},
    {61, u"Bias"},
    {62, u"Sag"},
    {63, u"Response"},
    {64, u"Mains", Binding::Switch},
    {65, u"Stereo", Binding::Switch},
};

// "50 Hz" or "60 Hz": the mains frequency of the supply's ripple.
void MainsText(float normalised, std::u16string& out, const Component* owner);
// The positions of the amplifiers' selectors.
void RectifierModeText(float normalised, std::u16string& out, const Component* owner);
void GrollwerkModeText(float normalised, std::u16string& out, const Component* owner);
void JazzEffectText(float normalised, std::u16string& out, const Component* owner);

// What every amplifier unit shares, whatever its model: the cabinet response it was last handed, and the hand-over
// of a response that arrives on a thread that may not touch the model.
class AmpAudioBase : public DSP::AmpSettingsListener {
public:
    // The cabinet number the amplifier follows (kNoCabinet: its own plain output).
    [[nodiscard]] int GetCabinetCode() const { return requestedCode.load(std::memory_order_acquire); }

protected:
    ~AmpAudioBase() = default;

    // Keeps the response as pending; TakePending hands it out once.
    void Keep(int code, const DSP::CabinetResponseRecord* record);
    [[nodiscard]] bool TakePending(int& code, const DSP::CabinetResponseRecord*& record);

private:
    std::atomic<int> requestedCode{DSP::kNoCabinet};
    std::atomic<const DSP::CabinetResponseRecord*> pendingRecord{nullptr};
    std::atomic<int> pendingCode{DSP::kNoCabinet};
    std::atomic<bool> pending{false};
};

template <class D, const auto& Rows>
class ComponentAudioAmpStereo : public EffectAudioStereo<D, Rows>, public AmpAudioBase {
    using Base = EffectAudioStereo<D, Rows>;

public:
    [[nodiscard]] int GetChainRole() const override { return kAmplifierRole; }
    ComponentAudioBase::ControlFunction GetControlFunction() const override { return &ControlAmp; }

    // Any thread. Both instances take the response now when this thread may touch the model (the audio thread while
    // a chain runs it, the writer otherwise), else before the next block.
    void ApplySettings(int code, const DSP::CabinetResponseRecord* record) override {
        if (record == nullptr) code = DSP::kNoCabinet;
        Keep(code, record);
        if (this->IsInChain() == AudioThread::IsCurrent()) ApplyPending();
    }

    // Back to the defaults, without a cabinet's response until a cabinet hands it again.
    void ResetToDefaults() override {
        Base::ResetToDefaults();
        ApplySettings(DSP::kNoCabinet, nullptr);
    }

private:
    void ApplyPending() {
        int code = DSP::kNoCabinet;
        const DSP::CabinetResponseRecord* record = nullptr;
        if (!TakePending(code, record)) return;
        this->data.ForBoth([&](D& model) { model.ApplySettings(code, record); });
    }
    static void ControlAmp(ComponentAudioBase& unit) {
        auto& self = static_cast<ComponentAudioAmpStereo&>(unit);
        self.ApplyPending();
        self.data.ProcessControl();
    }
};

// The front class of an amplifier type: the catalogue row, the unit and the number of the matched cabinet it brings.
// The matched cabinet's own gain sits each amplifier at the level of the others; the mix it starts with is the same
// for every amplifier.
template <const ComponentTypeRow& Row, class Audio, int CabinetNumber>
class AmpComponent : public TypedComponent<Row, Audio, CabinetLinked<ComponentAmp>> {
public:
    static constexpr int kCabinetNumber = CabinetNumber;
    static constexpr float kCrossfade = 0.0f;
    static constexpr float kMasterVolume = 0.5f;
    static constexpr float kAir = 0.0f;

    void SetupCompanion(int index, Component* companion) override {
        this->SetupMatchedCabinet(index, companion, CabinetNumber, kCrossfade, kMasterVolume, kAir, Row.displayName);
    }
};

} // namespace MV::TAV::COMP
