#pragma once
// A small rack model for the engine's tests: gain units with a knob that any thread may turn (the audio thread
// takes the new value at its next control step, as a component's pending write), and a model that compiles them,
// writes them as "tv-rack" and reads them back all or nothing.

#include "engine/audio/RackModel.h"
#include "gp/text/Numbers.h"

#include <atomic>
#include <memory>
#include <vector>

namespace MV::TEST {

class GainUnit final : public TAV::AUDIO::ChainUnit {
public:
    explicit GainUnit(float g = 1.0f) { knob.store(g); }

    void RunControl() override {
        gain = knob.load(std::memory_order_relaxed) + controlSteps * stepPerControl;
        controlSteps++;
        controls.fetch_add(1, std::memory_order_relaxed);
    }
    void RunProcess(float* const* io, int channels, int frames) override {
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < frames; ++n)
                io[c][n] *= gain;
        processed.fetch_add(frames, std::memory_order_relaxed);
    }
    void OnChainAttached() override { attached.fetch_add(1); }
    void ReleaseFromChain() override { released.fetch_add(1); }
    void EnterBypass() override { bypassed.store(true); }
    void LeaveBypass() override { bypassed.store(false); }
    bool WantsControllerEvents() const override { return true; }
    void OnControllerEvent(const TAV::AUDIO::EventVariant& e) override {
        if (std::holds_alternative<TAV::AUDIO::MidiEvent>(e)) midiAt.push_back(processed.load());
    }
    bool RunBackgroundWork() override { return backgroundRounds.fetch_sub(1) > 0; }

    std::atomic<float> knob;
    // Added to the gain at each control step, so that the output shows where the steps fell.
    float stepPerControl = 0.0f;
    std::atomic<int> controls{0}, attached{0}, released{0}, backgroundRounds{0};
    std::atomic<std::int64_t> processed{0};
    std::atomic<bool> bypassed{false};
    std::vector<std::int64_t> midiAt; // audio thread: frames processed when each MIDI event arrived

private:
    float gain = 1.0f;
    int controlSteps = 0;
};

class TestModel final : public TAV::AUDIO::RackModel {
public:
    void SetSampleRate(float rate) override { sampleRate = rate; }
    std::unique_ptr<TAV::AUDIO::ProcessingChain> BuildChain() override {
        auto chain = std::make_unique<TAV::AUDIO::ProcessingChain>();
        for (auto& u : units)
            chain->AddUser(*u);
        chain->SetModulation(modulation.get());
        return chain;
    }
    void WriteContent(GP::XmlNode& root) const override {
        GP::XmlNode rack;
        root.AppendElementA("tv-rack", nullptr, &rack);
        for (const auto& u : units) {
            GP::XmlNode unit;
            rack.AppendElementA("unit", nullptr, &unit);
            std::u16string text;
            GP::AssignFloatToWString(text, u->knob.load());
            unit.SetAttributeA("gain", text);
        }
    }
    bool ReadContent(const GP::XmlNode& root, std::u16string& error) override {
        GP::XmlNode rack;
        if (!FindKeyedChild(root, u"tv-rack", rack)) return error = u"no rack", false;
        std::vector<float> gains;
        GP::XmlNode unit = rack;
        for (bool more = unit.FirstChildElement(); more; more = unit.NextSiblingElement()) {
            std::u16string text;
            if (!unit.HasName("unit") || !unit.GetAttributeA("gain", text)) return error = u"bad unit", false;
            gains.push_back(GP::ParseFloatFromWString(text));
        }
        // The audio class rebuilds the chain after a read; until then the running chain and its background round
        // still hold the old units, which therefore stay alive with the model.
        for (auto& u : units)
            retired.push_back(std::move(u));
        units.clear();
        for (float g : gains)
            units.push_back(std::make_unique<GainUnit>(g));
        return true;
    }
    void HandleEvent(const TAV::AUDIO::EventVariant& e) override {
        if (const auto* a = std::get_if<TAV::AUDIO::AutomationEvent>(&e)) {
            automation.push_back(*a);
            if (!units.empty()) units[0]->knob.store(a->value);
        } else {
            others.push_back(e);
        }
    }

    std::vector<std::unique_ptr<GainUnit>> units;
    std::vector<std::unique_ptr<GainUnit>> retired;
    std::unique_ptr<GainUnit> modulation;
    std::vector<TAV::AUDIO::AutomationEvent> automation;
    std::vector<TAV::AUDIO::EventVariant> others;
    float sampleRate = 0.0f;
};

} // namespace MV::TEST
