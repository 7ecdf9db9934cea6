#include "hardware/manager/StompelManagerUpdater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST(StompelManagerUpdater, StepsEveryPeriodAndStopsAtOnceThreads) {
    StompelManagerAudioData data;
    Hooks hooks;
    StompelManagerUpdater updater;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    updater.Start(data, &hooks);
    // Four steps take at least three periods; a loaded machine may only make them later.
    constexpr int kSteps = 4;
    const Clock::time_point end = started + std::chrono::seconds(10);
    while (hooks.pending.load() < kSteps && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto took = Clock::now() - started;
    ASSERT_GE(hooks.pending.load(), kSteps);
    EXPECT_GE(took, std::chrono::milliseconds((kSteps - 1) * StompelManagerUpdater::kPeriodMs));
    const Clock::time_point stopping = Clock::now();
    updater.Stop();
    EXPECT_LE(Clock::now() - stopping, std::chrono::milliseconds(100));
    EXPECT_FALSE(updater.IsRunning());
}

} // namespace
} // namespace MV::TAV::COMP
