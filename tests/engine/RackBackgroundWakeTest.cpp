// The rack's background thread while a host plays: it sleeps while nothing waits for it, a cabinet's new setting
// wakes it, and it ends at once with the rack.

#include "TestRack.h"

#include "dsp/cabinets/MatchedCabinet.h"
#include "engine/rack/AudioRack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace MV::TEST {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kHostBlock = 64;
constexpr int kCabinetBlock = TAV::AUDIO::Rack::kControlStep;
constexpr auto kBound = std::chrono::seconds(10); // generous: a loaded machine under a sanitiser renders slowly

using Clock = std::chrono::steady_clock;

// A cabinet held as a component's unit holds it: a setting written on another thread is kept as pending and applied
// by the audio thread at the unit's next control step, where the cabinet asks for its new impulse.
class CabinetUnit final : public TAV::AUDIO::ChainUnit {
public:
    CabinetUnit() {
        EXPECT_TRUE(cabinet.Initialize());
        cabinet.Prepare(kRate, kCabinetBlock);
        cabinet.SwitchOn(false);
    }
    void RunControl() override {
        if (const float x = wanted.exchange(-1.0f); x >= 0.0f) cabinet.setParamCrossfader(x);
        cabinet.ProcessControl();
    }
    void RunProcess(float* const* io, int, int frames) override { cabinet.Process(io, io, frames); }
    bool RunBackgroundWork() override { return cabinet.RenderPending() && cabinet.RenderAndLoadImpulse(); }
    bool HasBackgroundWork() const override { return cabinet.RenderPending(); }
    void SetBackgroundWake(DSP::ImpulseWorker* w) override {
        wake.store(w);
        cabinet.SetWorker(w);
    }

    DSP::MatchedCabinet cabinet;
    std::atomic<float> wanted{-1.0f};
    std::atomic<DSP::ImpulseWorker*> wake{nullptr};
};

// Plays the rack as a host does, a block of 64 frames about every millisecond, until destroyed; activates: it
// switches rendering on as it starts and off as it ends, where a host that stays active leaves that to the test.
class Host {
public:
    explicit Host(TAV::AUDIO::Rack& r, bool activates = true)
        : rack(r)
        , activating(activates) {
        rack.SetSampleRate(kRate);
        if (activating) rack.SetRendering(true);
        thread = std::thread([this] {
            std::vector<float> in(kHostBlock, 0.1f), left(kHostBlock), right(kHostBlock);
            const float* inputs[1] = {in.data()};
            float* outputs[2] = {left.data(), right.data()};
            std::int64_t position = 0;
            while (!stop.load()) {
                rack.Process(inputs, 1, outputs, 2, 0, kHostBlock, position);
                position += kHostBlock;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~Host() {
        stop.store(true);
        thread.join();
        if (activating) rack.SetRendering(false);
    }

private:
    TAV::AUDIO::Rack& rack;
    bool activating;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Waits for `done`, no longer than kBound.
template <class Done>
bool Within(Done done) {
    const auto deadline = Clock::now() + kBound;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(RackBackgroundWake, ACabinetSettingReachesTheSoundOfARunningRackAndTheThreadSleepsMeanwhileThreads) {
    auto rack = std::make_unique<TAV::AUDIO::Rack>(kHostBlock);
    CabinetUnit cabinet;
    GainUnit counter; // its background work is called once per round of the thread
    {
        Host host(*rack);
        auto chain = std::make_unique<TAV::AUDIO::ProcessingChain>();
        chain->AddUser(cabinet);
        chain->AddUser(counter);
        rack->InstallChain(std::move(chain));
        ASSERT_TRUE(rack->WaitUntilSettled(5000));
        ASSERT_TRUE(Within([&] { return !cabinet.cabinet.HandOverPending(); }));
        EXPECT_NE(cabinet.wake.load(), nullptr);

        // Nothing waits: the thread does not look round by itself.
        const int roundsBefore = counter.backgroundRounds.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_LE(counter.backgroundRounds.load() - roundsBefore, 2);

        // Nobody waits for the rack to settle: the audio thread's request alone brings the impulse, which then is
        // crossfaded in.
        for (const float setting : {0.9f, 0.1f}) {
            const int pair = cabinet.cabinet.ActivePair();
            cabinet.wanted.store(setting);
            EXPECT_TRUE(Within([&] {
                return cabinet.cabinet.ActivePair() != pair && !cabinet.cabinet.HandOverPending() &&
                       !cabinet.cabinet.RenderPending();
            })) << setting;
        }

        // A chain without the cabinet takes the wake away from it before it is released.
        rack->InstallChain(nullptr);
        ASSERT_TRUE(rack->WaitUntilSettled(5000));
        EXPECT_EQ(cabinet.wake.load(), nullptr);
        auto again = std::make_unique<TAV::AUDIO::ProcessingChain>();
        again->AddUser(cabinet);
        rack->InstallChain(std::move(again));
        ASSERT_TRUE(rack->WaitUntilSettled(5000));
        EXPECT_NE(cabinet.wake.load(), nullptr);
    }

    // The sleeping thread ends with the rack at once, and the units it held give the wake up.
    const auto start = Clock::now();
    rack.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(cabinet.wake.load(), nullptr);
}

// While the host calls, a new chain waits for the audio thread, which swaps it in at the end of a fade. A host that
// stays active but has stopped calling leaves the swap to the background thread, unheard; once it calls again, the
// chain waits for the audio thread again.
TEST(RackBackgroundWake, ANewChainWaitsForTheAudioThreadOnlyWhileTheHostCallsThreads) {
    GainUnit first, second, third; // outlive the rack, which releases the units of its chains as it goes
    TAV::AUDIO::Rack rack(kHostBlock);
    auto fadesToInstall = [&rack](GainUnit& unit) {
        auto chain = std::make_unique<TAV::AUDIO::ProcessingChain>();
        chain->AddUser(unit);
        const std::uint64_t before = rack.GetFadesBegun();
        rack.InstallChain(std::move(chain));
        EXPECT_TRUE(rack.WaitUntilSettled(5000));
        return rack.GetFadesBegun() - before;
    };
    rack.SetRendering(true);
    {
        Host host(rack, false);
        EXPECT_GT(fadesToInstall(first), 0u);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(fadesToInstall(second), 0u);
    {
        Host host(rack, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GT(fadesToInstall(third), 0u);
    }
    rack.SetRendering(false);
}

} // namespace
} // namespace MV::TEST
