#pragma once
// What every modifier shares: its DSP object publishes one control value in -1..1 per control step into the unit's
// Modulator, which the modulation database adds, times each connection's amount, to the connected parameters. A
// modifier unit is its parameter table, the four depth knobs every modifier stores, its Modulator's names and the
// stamp of its parameters.
//
// Threads: the control step and the host's time information run on the audio thread; the trigger source is found
// on the editing thread whenever the unit is prepared, and read by the audio thread as one atomic word.

#include "components/framework/Component.h"
#include "components/framework/ComponentAudio.h"
#include "dsp/base/EffectBase.h"
#include "gp/text/Numbers.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace MV::TAV::COMP {

// The fixed component whose "Input Trigger" output restarts LFOs and envelopes on a played note.
inline constexpr int kAmpAnalyserTypeId = 66000;

class ModulatorAudioData : public DSP::PlainEffect {
public:
    // The depth knobs are stored and automatable but act on nothing.
    void setModDeepth1(float) {}

    // The unit's output; the object publishes into it from its control step.
    void SetOutput(Modulator* m) { output = m; }
    void SetTriggerSource(const Modulator* m) { trigger.store(m, std::memory_order_release); }
    [[nodiscard]] const Modulator* GetTriggerSource() const { return trigger.load(std::memory_order_acquire); }
    // Modifiers leave the audio alone.
    void Process(const float* const*, float* const*, int) {}

protected:
    void Publish(float v) const {
        if (output != nullptr) output->value.store(std::clamp(v, -1.0f, 1.0f), std::memory_order_relaxed);
    }
    // The trigger input is high above 0.5 while its owner runs (or it has none).
    [[nodiscard]] bool TriggerHigh() const {
        const Modulator* t = GetTriggerSource();
        if (t == nullptr) return false;
        return t->value.load(std::memory_order_relaxed) > 0.5f && (t->owner == nullptr || !t->owner->IsAudioOff());
    }
    [[nodiscard]] bool HasTriggerSource() const { return GetTriggerSource() != nullptr; }

private:
    Modulator* output = nullptr;
    std::atomic<const Modulator*> trigger{nullptr};
};

// The plain decimal text of the normalised value.
void PlainValueText(float normalised, std::u16string& out, const Component* owner);
// An integer parameter over lo .. hi as its plain number.
template <int Low, int High>
void IntegerText(float normalised, std::u16string& out, const Component*) {
    out = GP::IntToWString(LinearValueConverter<std::int32_t>(Low, High).FromNormalized(normalised));
}

// "ModDeepth1" .. "ModDeepth4": stored, automatable, never drawing a modulation range.
inline constexpr ParameterRow<ModulatorAudioData> kModulationDepthRows[] = {
    knob(u"ModDeepth1", u"md1", &ModulatorAudioData::setModDeepth1, PlainValueText)
        .Flags(0, ParameterFlag::kDrawsRange),
    knob(u"ModDeepth2", u"md2", &ModulatorAudioData::setModDeepth1, PlainValueText)
        .Flags(0, ParameterFlag::kDrawsRange),
    knob(u"ModDeepth3", u"md3", &ModulatorAudioData::setModDeepth1, PlainValueText)
        .Flags(0, ParameterFlag::kDrawsRange),
    knob(u"ModDeepth4", u"md4", &ModulatorAudioData::setModDeepth1, PlainValueText)
        .Flags(0, ParameterFlag::kDrawsRange),
};

// A modifier's identity beside its catalogue row: its output's names and its parameters' stamp.
struct ModifierRow {
    std::u16string_view outputName;
    std::u16string_view outputId;
    std::array<int, 5> stamp{};
};

// The unit of a modifier: "On/Off", the table's rows, the depth knobs, then its Modulator.
template <class D, const auto& Rows, const ModifierRow& Identity>
class ModifierAudio : public ComponentAudio<D> {
public:
    ModifierAudio() { this->data.SetOutput(&output); }

    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        rows.CreateAll(*this);
        CreateOwnParameters();
        depth.CreateAll(*this);
        const auto& s = Identity.stamp;
        this->StampParameters(s[0], s[1], s[2], s[3], s[4]);
        this->AddModulator(output, std::u16string(Identity.outputName), std::u16string(Identity.outputId));
        SetDefaults();
    }
    void SetDefaults() override {
        rows.SetDefaults(*this);
        depth.SetDefaults(*this);
    }
    void SetupData(float sampleRate, int blockSize) override {
        ConnectTrigger();
        ComponentAudio<D>::SetupData(sampleRate, blockSize);
    }
    void PrepareInsert() override { ConnectTrigger(); }

    [[nodiscard]] Modulator& GetOutput() { return output; }

protected:
    // The parameters a type adds between its table and the depth knobs.
    virtual void CreateOwnParameters() {}

    // The rack's amp analyser, when there is one, drives the trigger input.
    void ConnectTrigger() {
        const Modulator* source = nullptr;
        if (const DB::Database* db = this->GetDatabase())
            if (const DB::Rack* rack = db->GetRack())
                if (const Component* analyser = rack->GetComponentOfType(kAmpAnalyserTypeId))
                    if (const ComponentAudioBase* unit = analyser->GetAudio(); unit && !unit->GetModulators().empty())
                        source = unit->GetModulators().front();
        this->data.SetTriggerSource(source);
    }

    ParameterTableAdaptors<MonoTarget<D>, D, std::size(Rows)> rows{Rows};
    ParameterTableAdaptors<MonoTarget<ModulatorAudioData>, ModulatorAudioData, std::size(kModulationDepthRows)> depth{
        kModulationDepthRows};
    Modulator output;
};

} // namespace MV::TAV::COMP
