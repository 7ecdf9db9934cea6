// The loop station in a running rack: it records the input, loops it, overdubs and clears (the clear as the rack's
// pending work, with no controller attached); its state comes back from XML and from a chunk; a rack takes one;
// and, as every type does, it gives finite audio at any setting and no stored knob of it acts on nothing.

#include "components/recorders/loopstation/LoopStation.h"
#include "components/modulators/modifiers/Modifiers.h"
#include "components/modulators/stages/Stages.h"
#include "gp/storage/Stream.h"
#include "gp/system/UserMessages.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/model/Rack.h"
#include "tests/components/framework/support/StoredForms.h"
#include "tests/components/modulators/support/HiddenTools.h"
#include "tests/support/FamiliesRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

using StationRegistry =
    MV::TEST::FamiliesRegistry<RegisterStages, RegisterHiddenTools, RegisterLoopStation, RegisterModifiers>;

// A rack whose units run as the engine runs them: control callbacks, then every unit's audio, block by block.
class StationRig {
public:
    static constexpr float kRate = 48000.0f;
    static constexpr int kBlock = DB::Database::kBlockSize;

    StationRig() {
        (void)GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber);
        database.Setup(std::make_unique<StationRegistry>());
        database.SetSampleRate(kRate);
        Rack().AddFixedComponents();
        for (auto& b : scratchStore) {
            b.assign(kBlock, 0.0f);
            scratch.buffers.push_back(b.data());
        }
    }
    ~StationRig() {
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            c->ClearAttached();
        database.Teardown();
        GP::ExitXmlLibrary();
    }
    StationRig(const StationRig&) = delete;
    StationRig& operator=(const StationRig&) = delete;

    DB::Rack& Rack() { return *database.GetRack(); }

    LoopStation* Insert() {
        Component* c = Rack().InsertNewComponent(kLoopStationType.typeId, {}, false);
        for (Component* k = Rack().GetFirst(); k != nullptr; k = k->next)
            if (k->GetAudio() != nullptr) k->GetAudio()->SetupData(kRate, kBlock);
        if (c != nullptr) c->SetAttached();
        return static_cast<LoopStation*>(c);
    }

    // One block of a tone of the given peak and frequency (0 peak: silence); gives the output's peak.
    float Step(float peak, double hz = 220.0) {
        for (auto& channel : io) {
            channel.resize(kBlock);
            for (int n = 0; n < kBlock; ++n)
                channel[static_cast<std::size_t>(n)] =
                    peak * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * (frame + n) / kRate));
        }
        const AudioThread::Scope audioThread;
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            if (c->GetAudio() != nullptr) c->GetAudio()->RunControl();
        float* pair[2] = {io[0].data(), io[1].data()};
        for (Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            if (c->GetTypeId() == kLoopStationType.typeId) c->GetAudio()->RunProcess(pair, 2, kBlock, scratch);
        frame += kBlock;
        float out = 0.0f;
        for (const auto& channel : io)
            for (float v : channel)
                out = std::isfinite(v) ? std::max(out, std::fabs(v)) : INFINITY;
        return out;
    }
    // Blocks for the given seconds, at the pace a sound card asks for them, so that the loop's worker thread has
    // the time it has in a host however busy the machine is; gives the largest output peak.
    float Run(double seconds, float peak, double hz = 220.0) {
        float out = 0.0f;
        const auto start = std::chrono::steady_clock::now();
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        for (int n = 0; n < blocks; ++n) {
            out = std::max(out, Step(peak, hz));
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>((n + 1) * kBlock / kRate)));
        }
        return out;
    }
    [[nodiscard]] const std::vector<float>& Output(int channel) const { return io[channel]; }

private:
    DB::Database database;
    std::vector<float> io[2];
    std::vector<float> scratchStore[2];
    AudioBufferSet scratch;
    long frame = 0;
};

void Press(Component* c, std::u16string_view id) {
    c->GetAudio()->FindParameterById(id)->SetValueBool(true);
    c->GetAudio()->FindParameterById(id)->SetValueBool(false);
}

using State = LoopStationAudioData::State;

TEST(LoopStation, RecordsLoopsOverdubsAndClearsWithNoControllerAttached) {
    StationRig rig;
    LoopStation* station = rig.Insert();
    ASSERT_NE(station, nullptr);
    LoopStationAudioData& data = *station->GetStationData();

    Press(station, u"rpd");
    rig.Step(0.0f);
    EXPECT_EQ(data.GetState(), State::Recording);
    rig.Run(1.0, 0.5f);
    Press(station, u"rpd");
    rig.Step(0.0f);
    EXPECT_EQ(data.GetState(), State::Playing);
    // One second at the host rate, give or take a block and the converters' delay.
    EXPECT_NEAR(data.LoopLength(), StationRig::kRate, 2 * StationRig::kBlock);

    // With the input silent, what is heard is the loop, at the level it was played in (0.9946 a channel).
    const float looped = rig.Run(1.5, 0.0f);
    EXPECT_GT(looped, 0.4f);
    EXPECT_LT(looped, 0.6f);

    Press(station, u"rpd");
    rig.Step(0.0f);
    EXPECT_EQ(data.GetState(), State::Overdubbing);
    rig.Run(1.0, 0.3f, 330.0);
    Press(station, u"rpd");
    rig.Step(0.0f);
    EXPECT_EQ(data.GetState(), State::Playing);
    EXPECT_EQ(data.CountTakes(), 2);
    EXPECT_GT(rig.Run(1.0, 0.0f), looped); // both takes sound

    // Two presses of Stop/New: the clear waits for the rack's pending work.
    Press(station, u"sN");
    Press(station, u"sN");
    rig.Step(0.0f);
    EXPECT_EQ(data.GetState(), State::Stopped);
    ASSERT_TRUE(station->HasPendingWork());
    station->RunPendingWork();
    EXPECT_FALSE(station->HasPendingWork());
    EXPECT_EQ(data.LoopLength(), 0);
    Press(station, u"rpd"); // an empty loop records again
    rig.Step(0.0f);
    EXPECT_EQ(data.GetState(), State::Recording);
}

TEST(LoopStation, ItsMachinesMessageReachesTheUser) {
    StationRig rig;
    LoopStation* station = rig.Insert();
    ASSERT_NE(station, nullptr);
    std::u16string message;
    while (GP::TakeUserMessage(message)) {
    }
    // The machine reports a failed write from its worker thread through its host.
    MEDIA::LoopMachineHost& host = *station->GetStationData();
    host.ShowMessage(u"The loop could not be written to the disk.");
    ASSERT_TRUE(GP::TakeUserMessage(message));
    EXPECT_EQ(message, u"The loop could not be written to the disk.");
}

TEST(LoopStation, ADoublePressWhileRecordingEndsTheTakeThenClears) {
    StationRig rig;
    LoopStation* station = rig.Insert();
    LoopStationAudioData& data = *station->GetStationData();
    Press(station, u"rpd");
    rig.Run(0.5, 0.5f);
    // Both presses reach the unit before its next block, which stops the take.
    Press(station, u"sN");
    Press(station, u"sN");
    EXPECT_FALSE(station->HasPendingWork());
    rig.Step(0.0f);
    EXPECT_EQ(data.GetState(), State::Stopped);
    ASSERT_TRUE(station->HasPendingWork());
    station->RunPendingWork();
    EXPECT_FALSE(station->HasPendingWork());
    EXPECT_EQ(data.LoopLength(), 0);
    EXPECT_EQ(rig.Run(0.2, 0.0f), 0.0f);
}

TEST(LoopStation, TwoStopPressesFarApartOnlyStop) {
    StationRig rig;
    LoopStation* station = rig.Insert();
    Press(station, u"rpd");
    rig.Run(0.5, 0.5f);
    Press(station, u"rpd");
    rig.Run(0.2, 0.0f);
    Press(station, u"sN");
    rig.Step(0.0f);
    GP::SleepMilliseconds(600);
    Press(station, u"sN");
    rig.Step(0.0f);
    EXPECT_FALSE(station->HasPendingWork());
    EXPECT_GT(station->GetStationData()->LoopLength(), 0);
}

TEST(LoopStation, TextsFollowTheVolumeAndPanLaws) {
    struct Case {
        void (*text)(float, std::u16string&, const Component*);
        float value;
        std::u16string expected;
    } const cases[] = {
        {LoopVolumeText, 0.5f, u" +0.0dB"}, {LoopVolumeText, 1.0f, u"+20.0dB"}, {LoopVolumeText, 0.0f, u"-Inf dB"},
        {LoopPanText, 0.25f, u" 50 Left"},  {LoopPanText, 0.5f, u"Center"},     {LoopPanText, 1.0f, u"Right"},
        {LoopSelectText, 1.0f, u"Loop B"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        c.text(c.value, out, nullptr);
        EXPECT_EQ(out, c.expected) << c.value;
    }
    std::u16string out;
    LoopStateText(0.0f, out, nullptr);
    EXPECT_EQ(out, u"don't know");
}

std::vector<float> StoredValues(const Component& c) {
    std::vector<float> out;
    for (const auto& p : c.GetAudio()->GetParameters())
        if (p->HasFlag(ParameterFlag::kStored)) out.push_back(p->GetValueFloat());
    return out;
}

TEST(LoopStation, StateAndPlaceComeBackFromXmlAndFromAChunk) {
    StationRig rig;
    LoopStation* a = rig.Insert();
    for (const auto& p : a->GetAudio()->GetParameters())
        if (p->HasFlag(ParameterFlag::kStored) && p->GetShortId() != u"Pwr") {
            if (p->IsBool())
                p->SetValueBool(!p->GetValueBool());
            else
                p->SetNormalized(0.3f);
        }
    a->UpdatePlacement(); // alone in the rack: the place stays undecided
    EXPECT_EQ(a->GetPlacement(), LoopStation::Placement::Undecided);
    // In front of a user component it stands at the head.
    rig.Rack().ClearSelection();
    ASSERT_NE(rig.Rack().InsertNewComponent(59000, {}, false), nullptr);
    a->UpdatePlacement();
    ASSERT_EQ(a->GetPlacement(), LoopStation::Placement::Head);

    const std::string text = Xml(*a);
    EXPECT_NE(text.find("<loopstation head-tail-state=\"1\"/>"), std::string::npos) << text;
    StationRig other;
    LoopStation* fromXml = other.Insert();
    GP::XmlDocument doc;
    GP::MemoryStream in;
    in.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    ASSERT_TRUE(doc.Parse(in, static_cast<std::int64_t>(text.size())));
    GP::XmlNode root, element;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(GP::FindKeyedChild(root, u"component", element));
    fromXml->ReadState(element);
    EXPECT_EQ(StoredValues(*fromXml), StoredValues(*a));
    EXPECT_EQ(fromXml->GetPlacement(), LoopStation::Placement::Head);

    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    a->WriteChunk(out);
    const auto* bytes = out.GetMemoryStorage().GetBuffer();
    const std::vector<unsigned char> chunk(bytes, bytes + out.GetMemoryStorage().GetPosition());
    StationRig third;
    LoopStation* fromChunk = third.Insert();
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(chunk.data(), chunk.size());
    ASSERT_TRUE(fromChunk->ReadChunk(stream));
    EXPECT_EQ(StoredValues(*fromChunk), StoredValues(*a));

    EXPECT_EQ(fromChunk->GetPlacement(), LoopStation::Placement::Head);
}

TEST(LoopStation, ARackTakesOne) {
    StationRig rig;
    Component* first = rig.Insert();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rig.Rack().GetLoopStation(), first);
    EXPECT_EQ(rig.Rack().InsertNewComponent(kLoopStationType.typeId, {}, false), nullptr);
}

// The user's components (the station among them) as type ids, in rack order.
std::vector<int> UserTypes(DB::Rack& rack) {
    std::vector<int> types;
    for (const Component* c = rack.GetFirst(); c != nullptr; c = c->next)
        if (c->IsUserComponent()) types.push_back(c->GetTypeId());
    return types;
}

// Every way into the rack asks the station: inserting from the component box, moving and pasting. It keeps to its
// end of the user's chain, and nothing comes in on its outer side.
TEST(LoopStation, TheRackKeepsItAtAnEndOfTheUserChain) {
    constexpr int kStation = kLoopStationType.typeId;
    constexpr int kA = 59000, kB = 68000, kC = 61000, kD = 57000, kE = 58000;
    StationRig rig;
    DB::Rack& rack = rig.Rack();
    LoopStation* station = rig.Insert();
    auto insert = [&](int type, Component* after) {
        rack.ClearSelection();
        if (after != nullptr) rack.SelectComponent(*after, false);
        return rack.InsertNewComponent(type, {}, false);
    };
    // Alone, it takes anything: the first user component follows it, and that puts it at the head.
    Component* a = insert(kA, nullptr);
    Component* b = insert(kB, nullptr);
    EXPECT_EQ(UserTypes(rack), (std::vector<int>{kStation, kA, kB}));
    EXPECT_EQ(station->GetPlacement(), LoopStation::Placement::Head);

    rack.MoveComponent(*b, station, false); // in front of the head: refused
    rack.MoveComponent(*station, a, true);  // into the chain: refused
    EXPECT_EQ(UserTypes(rack), (std::vector<int>{kStation, kA, kB}));
    Component* c = insert(kC, station); // right after the head is the chain's own start
    EXPECT_EQ(UserTypes(rack), (std::vector<int>{kStation, kC, kA, kB}));

    // To the far end of the chain: now it stands at the tail, and new components go in front of it.
    rack.MoveComponent(*station, b, true);
    EXPECT_EQ(UserTypes(rack), (std::vector<int>{kC, kA, kB, kStation}));
    EXPECT_EQ(station->GetPlacement(), LoopStation::Placement::Tail);
    (void)insert(kD, nullptr);
    (void)insert(kE, station); // after the tail: refused there, so at the default place
    EXPECT_EQ(UserTypes(rack), (std::vector<int>{kC, kA, kB, kD, kE, kStation}));
    rack.MoveComponent(*c, station, true);
    EXPECT_EQ(UserTypes(rack), (std::vector<int>{kC, kA, kB, kD, kE, kStation}));

    // A copy pasted after the station lands in front of it; a copy of the station itself is left out.
    rack.SelectComponent(*a, false);
    rack.SelectComponent(*station, true);
    rack.CopyComponents();
    rack.ClearSelection();
    rack.SelectComponent(*station, false);
    rack.PasteComponents();
    EXPECT_EQ(UserTypes(rack), (std::vector<int>{kC, kA, kB, kD, kE, kA, kStation}));
    EXPECT_EQ(rack.CountComponentsOfType(kStation), 1);

    // Moved back in front of the chain, it stands at the head again.
    rack.ClearSelection();
    Component* first = rack.GetComponentOfType(kC);
    rack.MoveComponent(*station, first, false);
    EXPECT_EQ(UserTypes(rack).front(), kStation);
    EXPECT_EQ(station->GetPlacement(), LoopStation::Placement::Head);
}

// Records a second of tone, overdubs another one and a half, plays one more: the whole output.
std::vector<float> Session(const std::vector<std::pair<std::u16string, float>>& settings) {
    StationRig rig;
    LoopStation* station = rig.Insert();
    for (const auto& [id, v] : settings)
        station->GetAudio()->FindParameterById(id)->SetNormalized(v);
    std::vector<float> out;
    auto run = [&](double seconds, float peak, double hz) {
        for (int n = 0; n < static_cast<int>(seconds * StationRig::kRate / StationRig::kBlock); ++n) {
            rig.Step(peak, hz);
            out.insert(out.end(), rig.Output(0).begin(), rig.Output(0).end());
            out.insert(out.end(), rig.Output(1).begin(), rig.Output(1).end());
        }
    };
    Press(station, u"rpd");
    run(1.0, 0.5f, 220.0);
    Press(station, u"rpd");
    run(0.3, 0.0f, 220.0);
    Press(station, u"rpd");
    run(1.5, 0.3f, 330.0);
    Press(station, u"rpd");
    run(1.0, 0.0f, 220.0);
    return out;
}

bool Finite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

TEST(LoopStation, FiniteAudioAtAnySetting) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const std::u16string ids[] = {u"iv", u"ov", u"rEv", u"Mo", u"sy", u"aSr", u"rp", u"pAB"};
    for (int trial = 0; trial < 4; ++trial) {
        std::vector<std::pair<std::u16string, float>> settings;
        for (const auto& id : ids)
            settings.emplace_back(id, trial < 2 ? static_cast<float>(trial) : unit(random));
        ASSERT_TRUE(Finite(Session(settings))) << trial;
    }
}

TEST(LoopStation, EveryStoredKnobActsOnTheSound) {
    // "pAB" picks one of two identical loops and "_bl" lights a lamp: neither is heard.
    for (const std::u16string id : {u"iv", u"ov", u"rEv", u"Mo", u"sy", u"aSr", u"rp"}) {
        SCOPED_TRACE(std::string(id.begin(), id.end()));
        EXPECT_NE(Session({{id, 0.0f}}), Session({{id, 1.0f}}));
    }
}

} // namespace
} // namespace MV::TAV::COMP::Test
