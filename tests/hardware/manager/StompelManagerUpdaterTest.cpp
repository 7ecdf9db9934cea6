#include "hardware/manager/StompelManagerUpdater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace MV::TAV::COMP {
namespace {

class Hooks final : public StompelManagerHooks {
public:
    void ProcessPending() override { pending.fetch_add(1); }
    std::optional<bool> RememberedState(int index) override {
        if (index == 3) return true; // a toggled effect that is on
        return std::nullopt;
    }
    std::optional<float> DisplayNumber() override {
        const float n = number.load();
        if (n < 0) return std::nullopt;
        return n;
    }
    std::atomic<int> pending{0};
    std::atomic<float> number{-1.0f};
};

TEST(StompelManagerUpdater, LampsFollowControlsAndRememberedStates) {
    StompelManagerAudioData data;
    Hooks hooks;
    StompelManagerUpdater updater;
    data.SetSwitchImage(0, true);
    data.SetPedalImage(0.4f);
    // Without the thread, one step at a time.
    updater.Start(data, &hooks);
    updater.Stop();
    updater.UpdateStep();
    EXPECT_EQ(data.GetLEDValue(0), 1.0f);
    EXPECT_EQ(data.GetLEDValue(1), 0.0f);
    EXPECT_EQ(data.GetLEDValue(3), 1.0f); // remembered, though the switch is up
    EXPECT_EQ(data.GetLEDValue(kManagerPedal), 0.4f);
    // The display is left alone until the preset browser has a number; 0 for no current preset.
    EXPECT_EQ(data.GetLEDValue(kManagerDisplay), 0.0f);
    data.SetLEDValue(kManagerDisplay, 5.0f);
    updater.UpdateStep();
    EXPECT_EQ(data.GetLEDValue(kManagerDisplay), 5.0f);
    hooks.number = 12.0f;
    updater.UpdateStep();
    EXPECT_EQ(data.GetLEDValue(kManagerDisplay), 12.0f);
    EXPECT_GE(hooks.pending.load(), 3);
}

// Without hardware the thread sleeps until what the lamps read changes, and steps then, a period after its last step
// at the soonest; while hardware drives the instance it steps every period on its own. The stop ends either sleep.
TEST(StompelManagerUpdater, StepsOnChangesAndEveryPeriodWhileHardwareDrivesThreads) {
    using Clock = std::chrono::steady_clock;
    class Steps final : public StompelManagerHooks {
    public:
        void ProcessPending() override {
            std::lock_guard hold(lock);
            times.push_back(Clock::now());
        }
        std::optional<bool> RememberedState(int index) override {
            return index == 5 && toggledOn.load() ? std::optional(true) : std::nullopt;
        }
        void LampsChanged() override { announced.fetch_add(1); }
        std::size_t Count() {
            std::lock_guard hold(lock);
            return times.size();
        }
        std::mutex lock;
        std::vector<Clock::time_point> times;
        std::atomic<bool> toggledOn{false};
        std::atomic<int> announced{0};
    } hooks;
    const auto within = [](auto&& done) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        while (!done() && Clock::now() < end)
            std::this_thread::yield();
        return done();
    };
    StompelManagerAudioData data;
    // A first-generation input that does not drive the instance until the hardware is claimed.
    StompelSources sources;
    sources.firstGenerationInput = 0;
    sources.rackHasControllerComponent = true;
    data.SetSources(sources);
    StompelManagerUpdater updater;
    updater.Start(data, &hooks);
    ASSERT_TRUE(within([&] { return hooks.Count() >= 1 && hooks.announced.load() >= 1; }));

    // An on-screen switch, then a toggling assignment's state (the assignment layer wakes the thread for it).
    data.SetSwitchImage(2, true);
    ASSERT_TRUE(within([&] { return data.GetLED(2); }));
    // Each step announces after it has set the lamps, so a lamp may be seen before its step's announcement.
    ASSERT_TRUE(within([&] { return hooks.announced.load() >= 2; }));
    const int announced = hooks.announced.load();
    hooks.toggledOn = true;
    data.WakeUpdate();
    ASSERT_TRUE(within([&] { return data.GetLED(5); }));
    EXPECT_TRUE(within([&] { return hooks.announced.load() > announced; })) << "the interfaces hear of the new lamps";

    // Hardware drives: the steps go on without a change, every period.
    data.setHardwareSKActive(true);
    const std::size_t before = hooks.Count();
    ASSERT_TRUE(within([&] { return hooks.Count() >= before + 4; }));
    {
        std::lock_guard hold(hooks.lock);
        for (std::size_t i = 1; i < hooks.times.size(); ++i)
            EXPECT_GE(hooks.times[i] - hooks.times[i - 1],
                      std::chrono::milliseconds(StompelManagerUpdater::kPeriodMs - 1))
                << "step " << i;
    }

    // Back to sleep without hardware; the stop ends it at once.
    data.setHardwareSKActive(false);
    const Clock::time_point stopping = Clock::now();
    updater.Stop();
    EXPECT_LE(Clock::now() - stopping, std::chrono::milliseconds(100));
    EXPECT_FALSE(updater.IsRunning());
}

} // namespace
} // namespace MV::TAV::COMP
