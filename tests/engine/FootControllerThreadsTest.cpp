// The foot controller in a running rack, through the stand-in hardware service: a switch toggles a drive pedal's
// power and its lamp comes back to the hardware, the pedal sweeps a wah, and the service dying mid-stream leaves
// the audio untouched.

#include "components/effects/distortion/Distortions.h"
#include "components/effects/filters/Filters.h"
#include "components/framework/Parameter.h"
#include "components/modulators/footcontrollers/FootControllers.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "components/modulators/stages/Stages.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "gp/xml/XmlDocument.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"
#include "tests/hardware/StandInHarness.h"
#include "tests/support/FamiliesRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

using namespace MV;
using TAV::AUDIO::DatabaseRackModel;
using TAV::AUDIO::TolvarAudioClassTV;
using TAV::DB::AELayer;

namespace {

constexpr double kRate = 48000.0;
constexpr int kDemon = 44000;
constexpr int kWah = 21000;
constexpr int kBlock = 128;

using Registry = MV::TEST::FamiliesRegistry<TAV::COMP::RegisterDistortions, TAV::COMP::RegisterFilters,
                                            TAV::COMP::RegisterStages, TAV::COMP::RegisterFootControllers>;

std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::size_t at = 0;
    for (const std::uint32_t w : words) {
        MHL2::StoreU32(bytes.data() + at, w);
        at += 4;
    }
    return bytes;
}

// Hardware switch events (index, state pairs) and a continuous value, as the service sends them.
constexpr std::uint32_t kSwitchMessage = 0x02734E00;
constexpr std::uint32_t kContinuousMessage = 0x02704E00;
constexpr std::uint32_t kMainPedal = 2;

bool WaitUntil(auto&& condition, int milliseconds = 3000) {
    for (int i = 0; i < milliseconds && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

// An instance rendering a sine on its own thread, as a host's audio thread would.
struct RunningRack {
    TolvarAudioClassTV instrument;
    DatabaseRackModel* rack = nullptr;
    std::atomic<bool> running{true};
    std::atomic<bool> allFinite{true};
    std::atomic<long> blocks{0};
    std::thread audio;

    RunningRack() {
        auto r = std::make_unique<DatabaseRackModel>(std::make_unique<Registry>());
        rack = r.get();
        instrument.SetRackModel(std::move(r));
        EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(kRate);
        EXPECT_NE(rack->InsertComponent(kDemon), nullptr);
        EXPECT_NE(rack->InsertComponent(kWah), nullptr);
        instrument.RebuildChain();
        EXPECT_TRUE(instrument.WaitUntilSettled(5000));
        instrument.Activate();
        audio = std::thread([this] { Render(); });
    }
    ~RunningRack() { StopAudio(); }
    void StopAudio() {
        running = false;
        if (audio.joinable()) audio.join();
    }
    void Render() {
        while (running) {
            RenderBlock();
            // Roughly real time, so that the service's messages meet a playing rack.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // One block on the calling thread; once StopAudio returned, the test's own thread is the audio thread.
    void RenderBlock() {
        for (float& x : in) {
            x = 0.3f * static_cast<float>(std::sin(phase));
            phase += 2.0 * 3.14159265358979 * 220.0 / kRate;
        }
        const float* ins[1] = {in.data()};
        float* outs[2] = {left.data(), right.data()};
        instrument.Render(ins, outs, kBlock, {}, transport);
        for (int n = 0; n < kBlock; ++n)
            if (!std::isfinite(left[n]) || !std::isfinite(right[n])) allFinite = false;
        blocks.fetch_add(1);
    }
    std::vector<float> in = std::vector<float>(kBlock), left = std::vector<float>(kBlock),
                       right = std::vector<float>(kBlock);
    DSP::TransportInfo transport;
    double phase = 0.0;
    TAV::COMP::ParameterBase& Parameter(int component, std::u16string_view name) {
        auto* p = rack->GetUserComponent(component)->GetAudio()->FindParameterByName(name);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    AELayer& Layer() { return rack->GetDatabase().GetRealTimeControlDB()->GetLayer(); }
    TAV::COMP::StompelManagerAU* Manager() { return TAV::COMP::FindStompelManager(&rack->GetDatabase()); }
};

TEST(FootControllerInTheRackThreads, SwitchTogglesPowerPedalSweepsWahAndALostServiceLeavesTheAudio) {
    TEST::ScopedRuntimeFolder runtime;
    TEST::StandInService service;
    ASSERT_TRUE(service.ready());
    RunningRack r;
    TAV::COMP::StompelManagerAU* manager = r.Manager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return manager->GetControls().isHardwareSKActive(); }));
    // The stand-in answers for every device code and sends its events to the client that connected last; a
    // pedalboard is of one generation, here the third.
    manager->GetStompel2().Stop();
    manager->GetStompel3().Stop();
    manager->GetStompel3().Start();
    ASSERT_TRUE(WaitUntil([&] { return manager->GetControls().isHardwareSKActive(); }));

    // Hardware switch 0 is manager switch 5, whose events carry control number 0; the main pedal's carry 11.
    TAV::COMP::ParameterBase& power = r.Parameter(0, u"On/Off");
    TAV::COMP::ParameterBase& wahPedal = r.Parameter(1, u"Pedal");
    // The pedal starts off: the press switches it on, and the lamp, which shows the state the press left the
    // pedal in, lights.
    power.SetNormalized(0.0f);
    const float powerBefore = power.GetNormalized();
    ASSERT_TRUE(r.Layer().AddAssignment(AELayer::kFootControllerBase + 0, power, 0.0f, 1.0f, true));
    ASSERT_TRUE(r.Layer().AddAssignment(AELayer::kFootControllerBase + 11, wahPedal, 0.0f, 1.0f, false));

    service.Send(Words({kSwitchMessage, 0, 0, 1, 0, 1}));
    EXPECT_TRUE(WaitUntil([&] { return power.GetNormalized() != powerBefore; }));
    // The switch's lamp is hardware lamp 0.
    EXPECT_TRUE(service.WaitFor("request " + TEST::HexWords({MHL2::Request::kIndicators, 9}) + "3f"));
    service.Send(Words({kSwitchMessage, 0, 0, 1, 0, 0}));
    service.Send(Words({kSwitchMessage, 0, 0, 1, 0, 1}));
    EXPECT_TRUE(WaitUntil([&] { return power.GetNormalized() == powerBefore; }));

    for (const float position : {0.25f, 0.75f}) {
        service.Send(Words({kContinuousMessage, 0, 0, 1, kMainPedal, std::bit_cast<std::uint32_t>(position)}));
        EXPECT_TRUE(WaitUntil([&] { return std::abs(wahPedal.GetNormalized() - position) < 1e-4f; })) << position;
    }

    // Garbage, then the service dies in the middle of a pedal sweep: the rack plays on.
    service.Send(std::vector<std::uint8_t>{0xFF, 0x01, 0x02});
    for (int i = 0; i < 20; ++i)
        service.Send(Words({kContinuousMessage, 0, 0, 1, kMainPedal, std::bit_cast<std::uint32_t>(i / 20.0f)}));
    service.Kill();
    const long before = r.blocks.load();
    EXPECT_TRUE(WaitUntil([&] { return r.blocks.load() > before + 200; }));
    EXPECT_TRUE(WaitUntil([&] { return !manager->GetControls().isHardwareSKActive(); }));
    EXPECT_TRUE(r.allFinite.load());
}

// Closing an instance stops the manager's update thread, both interfaces' update threads and the connections'
// receive threads: each wakes at once, so the close is a matter of joins, never of a period slept through.
TEST(FootControllerInTheRackThreads, ClosingAnInstanceWithTheServiceConnectedTakesNoSleepPeriods) {
    TEST::ScopedRuntimeFolder runtime;
    TEST::StandInService service;
    ASSERT_TRUE(service.ready());
    for (int round = 0; round < 3; ++round) {
        auto r = std::make_unique<RunningRack>();
        TAV::COMP::StompelManagerAU* manager = r->Manager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return manager->GetControls().isHardwareSKActive(); }));
        // Every thread is in its wait by now: the update thread between two steps, the interfaces between sends.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        r->StopAudio();
        ASSERT_TRUE(manager->IsUpdating());
        // The rack's teardown stops the update thread before a component goes.
        TAV::COMP::StompelManagerComponent* owner = TAV::COMP::FindStompelManagerComponent(&r->rack->GetDatabase());
        ASSERT_NE(owner, nullptr);
        owner->OnRackTeardown();
        EXPECT_FALSE(manager->IsUpdating());
        const auto start = std::chrono::steady_clock::now();
        r.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 100) << "round " << round;
    }
}

TEST(FootControllerInTheRackThreads, WithoutAServiceTheOnScreenControllerDrivesTheAssignments) {
    TEST::ScopedRuntimeFolder runtime; // no service: connecting fails at once
    // The pedal mode is a user setting: it goes to a folder of the test's own.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string oldConfig = config != nullptr ? config : "";
    ::setenv("XDG_CONFIG_HOME", runtime.path().c_str(), 1);
    RunningRack r;
    TAV::COMP::StompelManagerAU* manager = r.Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->GetControls().isHardwareSKActive());
    TAV::COMP::ParameterBase& wahPedal = r.Parameter(1, u"Pedal");
    ASSERT_TRUE(r.Layer().AddAssignment(AELayer::kFootControllerBase + 11, wahPedal, 0.0f, 1.0f, false));
    TAV::COMP::ParameterBase* onScreen = manager->FindParameterById(u"iP");
    ASSERT_NE(onScreen, nullptr);
    // The third generation's board shows the manager's pedal: it reads it again only once the manager's values
    // have changed, and must not miss the change.
    const TAV::COMP::Component* board = r.rack->GetRack().GetComponentOfType(TAV::COMP::kStompel3ComponentType);
    ASSERT_NE(board, nullptr);
    TAV::COMP::ParameterBase* boardPedal = board->GetAudio()->FindParameterById(u"P");
    ASSERT_NE(boardPedal, nullptr);
    onScreen->SetNormalized(0.4f);
    EXPECT_TRUE(WaitUntil([&] { return std::abs(wahPedal.GetNormalized() - 0.4f) < 1e-4f; }));
    EXPECT_TRUE(WaitUntil([&] { return std::abs(boardPedal->GetNormalized() - 0.4f) < 1e-4f; }));
    onScreen->SetNormalized(0.7f);
    EXPECT_TRUE(WaitUntil([&] { return std::abs(boardPedal->GetNormalized() - 0.7f) < 1e-4f; }));
    // The board and the wah follow on their own: the wah must have taken 0.7 before the pedal goes back, or its
    // 0.4 of before would pass for the new one.
    EXPECT_TRUE(WaitUntil([&] { return std::abs(wahPedal.GetNormalized() - 0.7f) < 1e-4f; }));
    onScreen->SetNormalized(0.4f);
    EXPECT_TRUE(WaitUntil([&] { return std::abs(wahPedal.GetNormalized() - 0.4f) < 1e-4f; }));

    // A preset load in pedal mode 1 sends the pedal where it stands, not to the heel.
    wahPedal.SetNormalized(0.9f);
    manager->SetPedalParameterMode(1);
    manager->SyncPedalParameter();
    EXPECT_TRUE(WaitUntil([&] { return std::abs(wahPedal.GetNormalized() - 0.4f) < 1e-4f; }));
    // So does a sound the host restores, which stored the wah elsewhere.
    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, 0x70001));
    {
        wahPedal.SetNormalized(0.9f);
        GP::XmlDocument sound;
        std::u16string message;
        ASSERT_TRUE(r.instrument.WriteStateChunk(sound));
        wahPedal.SetNormalized(0.1f);
        ASSERT_TRUE(r.instrument.ReadStateChunk(sound, message)) << GP::WStringToUtf8(message);
        TAV::COMP::ParameterBase& restored = r.Parameter(1, u"Pedal");
        EXPECT_TRUE(WaitUntil([&] { return std::abs(restored.GetNormalized() - 0.4f) < 1e-4f; }));
    }
    GP::ExitXmlLibrary();
    manager = r.Manager(); // the sound brought its own
    ASSERT_NE(manager, nullptr);
    manager->SetPedalParameterMode(0);

    // A switch's lamp shows the state a toggling assignment left its target in, as the audio thread records it when
    // it carries out the on-screen switch's press; the release leaves the lamp as the press left it. The blocks are
    // rendered here, so that the manager's step after a press surely reads the state from before the press: only the
    // audio thread's record of the new state can bring the lamp to it.
    r.StopAudio();
    TAV::COMP::ParameterBase* lamp = manager->FindParameterById(u"l3");
    ASSERT_NE(lamp, nullptr);
    TAV::DB::ControllerEntry* entry = r.Layer().GetStompelController(2);
    ASSERT_NE(entry, nullptr);
    TAV::COMP::ParameterBase& power = r.Parameter(0, u"On/Off");
    ASSERT_TRUE(r.Layer().AddAssignment(entry->GetNumber(), power, 0.0f, 1.0f, true));
    TAV::COMP::StompelManagerAudioData& controls = manager->GetControls();
    const auto renderUntil = [&](auto&& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            r.RenderBlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    power.SetNormalized(1.0f); // the first press switches it off
    // Straight into the manager's values, as the on-screen switch's setter puts them (its event waits for the next
    // block), with a move of the pedal, whose lamp value tells that a step took both in.
    const auto set = [&](bool pressed, float position) {
        controls.SetSwitchImage(2, pressed);
        controls.SetPedalImage(position);
        return WaitUntil([&] { return controls.GetLEDValue(TAV::COMP::kManagerPedal) == position; });
    };
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        ASSERT_TRUE(set(true, on ? 0.2f : 0.6f));
        EXPECT_TRUE(renderUntil([&] { return (power.GetNormalized() > 0.5f) == on; }));
        EXPECT_TRUE(WaitUntil([&] { return controls.GetLED(2) == on; }));
        EXPECT_TRUE(renderUntil([&] { return (lamp->GetNormalized() > 0.5f) == on; }));
        ASSERT_TRUE(set(false, on ? 0.3f : 0.7f));
        for (int i = 0; i < 3; ++i)
            r.RenderBlock();
        ASSERT_TRUE(set(false, on ? 0.4f : 0.8f));
        EXPECT_EQ(controls.GetLED(2), on);
        EXPECT_EQ(power.GetNormalized() > 0.5f, on) << "a release toggles nothing";
    }
    if (oldConfig.empty())
        ::unsetenv("XDG_CONFIG_HOME");
    else
        ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
}

} // namespace
