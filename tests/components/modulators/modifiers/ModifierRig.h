#pragma once
// A rack with the modifier types registered, its components in a running chain, run as the engine runs it: once per
// control step the host's transport reaches the units that follow it, every unit's control callback runs in rack order,
// the modulation reaches its targets, and then the block's audio passes every unit.

#include "components/modulators/modifiers/Modifiers.h"
#include "components/modulators/stages/Stages.h"
#include "dsp/base/TransportInfo.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/model/Rack.h"
#include "tests/components/modulators/support/HiddenTools.h"
#include "tests/support/FamiliesRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace MV::TAV::COMP::Test {

using ModifierRegistry = MV::TEST::FamiliesRegistry<RegisterModifiers, RegisterStages, RegisterHiddenTools>;

class ModifierRig {
public:
    static constexpr float kRate = 48000.0f;
    static constexpr int kBlock = DB::Database::kBlockSize;
    static constexpr double kBlocksPerSecond = kRate / kBlock;

    ModifierRig() {
        (void)GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber);
        database.Setup(std::make_unique<ModifierRegistry>());
        database.SetSampleRate(kRate);
        Rack().AddFixedComponents();
        Prepare();
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            c->SetAttached();
        for (auto& b : scratchStore)
            b.assign(kBlock, 0.0f);
        for (auto& b : scratchStore)
            scratch.buffers.push_back(b.data());
        for (auto& b : clickStore)
            b.assign(kBlock, 0.0f);
        for (auto& b : clickStore)
            click.buffers.push_back(b.data());
    }
    ~ModifierRig() {
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            c->ClearAttached();
        database.Teardown();
        GP::ExitXmlLibrary();
    }
    ModifierRig(const ModifierRig&) = delete;
    ModifierRig& operator=(const ModifierRig&) = delete;

    DB::Rack& Rack() { return *database.GetRack(); }
    DB::ComponentsDatabase& Registry() { return *database.GetComponentsDatabase(); }
    DB::ModulationDatabase& Modulation() { return database.GetRealTimeControlDB()->GetModulation(); }

    Component* Insert(int typeId) {
        Component* c = Rack().InsertNewComponent(typeId, {}, false);
        Prepare();
        if (c != nullptr) c->SetAttached();
        return c;
    }
    void Prepare() {
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            if (c->GetAudio() != nullptr) c->GetAudio()->SetupData(kRate, kBlock);
    }

    // The host plays at the tempo from the given beat on; each step moves it on by one control step.
    void Play(double beats, float bpm = 120.0f) {
        transport.flags =
            DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid | DSP::TransportInfo::kPositionValid;
        transport.tempo = bpm;
        transport.SetPosition(beats);
    }
    void Stop() { transport.flags &= ~DSP::TransportInfo::kPlaying; }
    [[nodiscard]] double Position() const { return transport.position; }

    // One control step with a constant input on both channels (or the given pair).
    void Step(float left = 0.0f, float right = 0.0f) {
        input[0].assign(kBlock, left);
        input[1].assign(kBlock, right);
        RunBlock();
    }
    // A 220 Hz tone of the given peak.
    void StepTone(float peak) {
        for (int c = 0; c < 2; ++c) {
            input[c].resize(kBlock);
            for (int n = 0; n < kBlock; ++n)
                input[c][static_cast<std::size_t>(n)] =
                    peak * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * (frame + n) / kRate));
        }
        RunBlock();
    }
    // One control step of the given channels.
    void StepBlock(const std::vector<float>& left, const std::vector<float>& right) {
        input[0] = left;
        input[1] = right;
        RunBlock();
    }
    [[nodiscard]] const std::vector<float>& Output(int channel) const { return input[channel]; }
    // The largest sample written into the click block during the last step.
    [[nodiscard]] float ClickPeak() const {
        float peak = 0.0f;
        for (const auto& channel : clickStore)
            for (float v : channel)
                peak = std::max(peak, std::fabs(v));
        return peak;
    }

    static float Value(const Component* c) { return c->GetAudio()->GetModulators().front()->value.load(); }

private:
    void RunBlock() {
        const AudioThread::Scope audioThread;
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next) {
            if (c->GetAudio() == nullptr) continue;
            DSP::EffectBase& data = c->GetAudio()->GetEmbeddedData();
            const int flags = data.GetTimeInfoFlags();
            if ((flags & DSP::TimeInfoListener::kWantsTempo) != 0) data.OnTempo(transport.tempo);
            if ((flags & DSP::TimeInfoListener::kWantsPosition) != 0)
                data.OnPosition(transport.position, transport.Playing());
            if ((flags & DSP::TimeInfoListener::kWantsTransport) != 0) data.OnTimeInfo(&transport);
        }
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            if (c->GetAudio() != nullptr) c->GetAudio()->RunControl();
        Modulation().ApplyModulation();
        for (auto& b : clickStore)
            std::fill(b.begin(), b.end(), 0.0f);
        float* io[2] = {input[0].data(), input[1].data()};
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next) {
            ComponentAudioBase* unit = c->GetAudio();
            if (unit != nullptr && !IsStage(c->GetTypeId()))
                unit->RunProcess(io, 2, kBlock, unit->TakesClickBlock() ? click : scratch);
        }
        frame += kBlock;
        if (transport.Playing()) transport.SetPosition(transport.position + kBlock / kRate * transport.tempo / 60.0);
    }
    static bool IsStage(int type) { return type == DB::Rack::kAudioInType || type == DB::Rack::kAudioOutType; }

    DB::Database database;
    DSP::TransportInfo transport;
    std::vector<float> input[2];
    std::vector<float> scratchStore[4];
    AudioBufferSet scratch;
    std::vector<float> clickStore[2];
    AudioBufferSet click;
    long frame = 0;
};

} // namespace MV::TAV::COMP::Test
