// Modifiers in the audio class's rack: the host's transport reaches them from the running chain, so that a synced
// LFO follows the song position block by block, and its value reaches the parameter it is connected to. While the
// host gives no transport, or the metronome is not synced to it, the metronome is the clock they follow.

#include "components/modulators/modifiers/LFO.h"
#include "components/modulators/modifiers/Modifiers.h"
#include "components/modulators/modifiers/StepSequencer.h"
#include "components/modulators/stages/Stages.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/system/Version.h"
#include "rack/databases/RealTimeControlDB.h"
#include "tests/components/modulators/support/HiddenTools.h"
#include "tests/support/FamiliesRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace MV;

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

using Registry =
    MV::TEST::FamiliesRegistry<TAV::COMP::RegisterModifiers, TAV::COMP::RegisterStages, TAV::COMP::RegisterHiddenTools>;

class ModifiersInTheRackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | 1)); }
    void TearDown() override { GP::ExitXmlLibrary(); }
};

TEST_F(ModifiersInTheRackTest, ASyncedLFOFollowsTheHostsSongPositionAndMovesItsTarget) {
    TAV::AUDIO::TolvarAudioClassTV instrument;
    auto model = std::make_unique<TAV::AUDIO::DatabaseRackModel>(std::make_unique<Registry>());
    TAV::AUDIO::DatabaseRackModel* rack = model.get();
    instrument.SetRackModel(std::move(model));
    ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
    instrument.SetSampleRate(kRate);

    TAV::COMP::Component* lfo = rack->InsertComponent(TAV::COMP::kLFOType.typeId);
    TAV::COMP::Component* target = rack->InsertComponent(TAV::COMP::kStepSequencer2Type.typeId);
    ASSERT_NE(lfo, nullptr);
    ASSERT_NE(target, nullptr);
    lfo->GetAudio()->FindParameterById(u"ts")->SetValueBool(true);
    lfo->GetAudio()->FindParameterById(u"rt")->SetNormalized(1.0f - 12.5f / 27.0f); // "1/4": a cycle a beat
    TAV::COMP::ParameterBase& step = *target->GetAudio()->FindParameterById(u"s1");
    rack->GetDatabase().GetRealTimeControlDB()->GetModulation().StoreAmount(*lfo->GetAudio()->GetModulators().front(),
                                                                            step, 0.5f);
    instrument.RebuildChain();
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    instrument.Activate();

    std::vector<float> in(kBlock, 0.0f), left(kBlock), right(kBlock);
    const float* ins[1] = {in.data()};
    float* outs[2] = {left.data(), right.data()};
    DSP::TransportInfo transport;
    transport.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid;
    transport.tempo = 120.0f;
    const double beatsPerBlock = kBlock / kRate * 2.0;
    int matched = 0;
    const double starts[] = {0.0, 3.37, 0.8, 41.25};
    for (const double start : starts) {
        for (int n = 0; n < 40; ++n) {
            const double beat = start + n * beatsPerBlock;
            transport.SetPosition(beat);
            instrument.Render(ins, outs, kBlock, {}, transport);
            const float value = lfo->GetAudio()->GetModulators().front()->value.load();
            const double expected = std::sin(2.0 * std::numbers::pi * (beat + beatsPerBlock));
            if (n > 0) {
                EXPECT_NEAR(value, expected, 1e-3) << beat;
                EXPECT_FLOAT_EQ(step.GetModulationOffset(), 0.5f * value);
                ++matched;
            }
        }
    }
    EXPECT_EQ(matched, 39 * 4);
    instrument.Deactivate();
}

// With no transport from the host, a free-running metronome at 90 BPM keeps the rack's time: a synced LFO runs a
// cycle per metronome beat. Synced again, the metronome still stands in while the host's record is empty, and
// hands over as soon as the host plays.
TEST_F(ModifiersInTheRackTest, WithoutTheHostsTransportASyncedLFOFollowsTheMetronome) {
    TAV::AUDIO::TolvarAudioClassTV instrument;
    auto model = std::make_unique<TAV::AUDIO::DatabaseRackModel>(std::make_unique<Registry>());
    TAV::AUDIO::DatabaseRackModel* rack = model.get();
    instrument.SetRackModel(std::move(model));
    ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
    instrument.SetSampleRate(kRate);
    TAV::COMP::Component* lfo = rack->InsertComponent(TAV::COMP::kLFOType.typeId);
    ASSERT_NE(lfo, nullptr);
    lfo->GetAudio()->FindParameterById(u"ts")->SetValueBool(true);
    lfo->GetAudio()->FindParameterById(u"rt")->SetNormalized(1.0f - 12.5f / 27.0f); // "1/4": a cycle a beat
    TAV::COMP::ComponentAudioBase& metronome = *rack->GetRack().GetMetronome()->GetAudio();
    metronome.FindParameterById(u"Sn")->SetValueBool(false);
    metronome.FindParameterById(u"Tmp")->SetValueFloat(90.0f);
    instrument.RebuildChain();
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    instrument.Activate();

    std::vector<float> in(kBlock, 0.0f), left(kBlock), right(kBlock);
    const float* ins[1] = {in.data()};
    float* outs[2] = {left.data(), right.data()};
    const auto value = [&] { return lfo->GetAudio()->GetModulators().front()->value.load(); };
    const DSP::TransportInfo silentHost; // no play state, tempo or position
    // The metronome's beats start on whole counts, so its phase at block n is n blocks' worth of beats.
    const double metronomeBeats = kBlock / kRate * 90.0 / 60.0;
    double beat = 0.0;
    int matched = 0;
    for (int n = 0; n < 400; ++n, beat += metronomeBeats) {
        instrument.Render(ins, outs, kBlock, {}, silentHost);
        if (n == 0) continue;
        EXPECT_NEAR(value(), std::sin(2.0 * std::numbers::pi * (beat + metronomeBeats)), 1e-3) << n;
        ++matched;
    }
    metronome.FindParameterById(u"Sn")->SetValueBool(true);
    for (int n = 0; n < 200; ++n, beat += metronomeBeats) {
        instrument.Render(ins, outs, kBlock, {}, silentHost);
        EXPECT_NEAR(value(), std::sin(2.0 * std::numbers::pi * (beat + metronomeBeats)), 1e-3) << n;
        ++matched;
    }
    DSP::TransportInfo host;
    host.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid;
    host.tempo = 120.0f;
    const double hostBeats = kBlock / kRate * 2.0;
    for (int n = 0; n < 100; ++n) {
        const double hostBeat = 10.3 + n * hostBeats;
        host.SetPosition(hostBeat);
        instrument.Render(ins, outs, kBlock, {}, host);
        EXPECT_NEAR(value(), std::sin(2.0 * std::numbers::pi * (hostBeat + hostBeats)), 1e-3) << n;
        ++matched;
    }
    EXPECT_EQ(matched, 399 + 200 + 100);
    instrument.Deactivate();
}

} // namespace
