#include "hardware/interfaces/StompelInterface.h"
#include "tests/hardware/StandInHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace MV::TAV::COMP {
namespace {

using Clock = std::chrono::steady_clock;
using TEST::HexWords;

// A manager that keeps what it is told; thread-safe, as the real one's values are.
class FakeManager final : public StompelManagerLink {
public:
    // Appends instead of overwriting, so a test can see repeated sets and the force flag of each
    // call.
    void SetControlFromHardware(int index, float value, bool force) override {
        std::lock_guard hold(lock_);
        sets.push_back({index, value, force});
    }
    float GetControlValue(int index) const override {
        std::lock_guard hold(lock_);
        return controls[static_cast<std::size_t>(index)];
    }
    float GetLEDValue(int index) const override {
        std::lock_guard hold(lock_);
        return leds[static_cast<std::size_t>(index)];
    }
    void ClearValues() override {
        std::lock_guard hold(lock_);
        ++clears;
    }
    void SetHardwareActive(bool active) override {
        std::lock_guard hold(lock_);
        hardwareActive = active;
    }
    bool HardwareActive() const {
        std::lock_guard hold(lock_);
        return hardwareActive;
    }
    void SetLED(int index, float value) {
        std::lock_guard hold(lock_);
        leds[static_cast<std::size_t>(index)] = value;
    }
    struct Set {
        int index;
        float value;
        bool force;
    };
    // Returns a copy made under the lock, so the caller can walk it while more sets arrive. The
    // mutex is not recursive: calling this with lock_ held would deadlock.
    std::vector<Set> Sets() {
        std::lock_guard hold(lock_);
        return sets;
    }
    // Searches the whole history each time, so a set that a later one replaced still counts. Gives
    // up after 3000 sleeps of 1 ms, at least 3 s. The exact comparison suits 1.0 and 0.625, which
    // a float holds without rounding.
    bool WaitForSet(int index, float value) {
        for (int i = 0; i < 3000; ++i) {
            for (const Set& s : Sets()) {
                if (s.index == index && s.value == value) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Zero at the start, so a lamp reads as off until SetLED. The accessors do not check the
    // index, which must lie between 0 and kManagerControlCount - 1.
    std::array<float, kManagerControlCount> controls{};
    std::array<float, kManagerControlCount> leds{};
    std::vector<Set> sets;
    int clears = 0;
    bool hardwareActive = false;

private:
    mutable std::mutex lock_;
};

std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::size_t at = 0;
    for (const std::uint32_t w : words) {
        MHL2::StoreU32(bytes.data() + at, w);
        at += 4;
    }
    return bytes;
}

// The condition is asked once more after the loop, so it must stay true once met: one that
// flickers could be seen in the loop and be gone by the final call.
bool WaitUntil(auto&& condition) {
    for (int i = 0; i < 3000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

TEST(StompelInterface, SwitchesReachTheManagerAndLampsComeBackThreads) {
    TEST::ScopedRuntimeFolder runtime;
    TEST::StandInService service;
    ASSERT_TRUE(service.ready());
    // Declared before the pedalboard that is given its address, so it is destroyed after it.
    FakeManager manager;
    Stompel3Interface pedalboard;
    pedalboard.AttachManager(&manager);
    pedalboard.Start();
    ASSERT_TRUE(pedalboard.controller().connected());
    ASSERT_TRUE(WaitUntil([&] { return pedalboard.IsHardwareActive(); }));
    EXPECT_TRUE(WaitUntil([&] { return manager.HardwareActive(); }));

    // Hardware switch 0 is manager control 4, switch 4 is control 0; an index beyond the table presses nothing.
    service.Send(Words({0x02734E00, 0, 0, 3, 0, 1, 4, 1, 20, 1}));
    // The message holds the count 3 and then index and value pairs: (0, 1), (4, 1) and (20, 1).
    // The pair (4, 1) is what sets control 0 here.
    ASSERT_TRUE(manager.WaitForSet(0, 1.0f));
    ASSERT_TRUE(manager.WaitForSet(4, 1.0f));
    for (const auto& set : manager.Sets()) {
        EXPECT_TRUE(set.force);
        EXPECT_TRUE(set.index == 0 || set.index == 4) << set.index;
    }
    // The main pedal is continuous 2, manager control 11.
    service.Send(Words({0x02704E00, 0, 0, 1, 2, std::bit_cast<std::uint32_t>(0.625f)}));
    ASSERT_TRUE(manager.WaitForSet(11, 0.625f));

    // The lamp of manager control 4 is hardware lamp 0; the display shows value 12.
    manager.SetLED(4, 1.0f);
    // Nine lamp bytes follow the length 9: 3f for hardware lamp 0, and 00 for the other eight.
    ASSERT_TRUE(service.WaitFor("request " + HexWords({MHL2::Request::kIndicators, 9}) + "3f00000000000000" + "00"));
    manager.SetLED(kManagerDisplay, 7.0f);
    ASSERT_TRUE(service.WaitFor("request " + HexWords({MHL2::Request::kDisplaySegments, 0, 0x3F3F07})));

    const auto start = Clock::now();
    pedalboard.Stop();
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(pedalboard.IsHardwareActive() && pedalboard.controller().connected());
}

TEST(StompelInterface, StopWakesAnIdleUpdateThreadThreads) {
    TEST::ScopedRuntimeFolder runtime;
    FakeManager manager;
    Stompel2Interface pedalboard; // without hardware it idles in long sleeps
    pedalboard.AttachManager(&manager);
    pedalboard.Start();
    // Gives the thread time to fall asleep; otherwise Stop might find it still awake and the
    // wake-up would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    const auto start = Clock::now();
    pedalboard.Stop();
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(100));
    pedalboard.Stop(); // twice: nothing
}

// Without hardware the update thread sleeps until the manager's step wakes it; the on-screen lamps read the cache it
// keeps, which then follows the manager's lamps and display.
TEST(StompelInterface, WithoutHardwareTheLampsFollowTheManagerWhenItWakesTheThreadThreads) {
    TEST::ScopedRuntimeFolder runtime;
    FakeManager manager;
    Stompel3Interface pedalboard;
    pedalboard.AttachManager(&manager);
    pedalboard.Start();
    ASSERT_FALSE(pedalboard.IsHardwareActive());
    // Manager control 4 is hardware lamp 0.
    manager.SetLED(4, 1.0f);
    manager.SetLED(kManagerDisplay, 7.0f);
    // Wakes the thread after both writes, since a step taken before them would cache the old
    // values.
    pedalboard.WakeUpdate();
    EXPECT_TRUE(WaitUntil([&] { return pedalboard.GetIndicatorCache(0) == 1.0f; }));
    // The cache goes by hardware lamp, so manager lamp 4 was read at 0 above, while the display
    // keeps the same index on both sides.
    EXPECT_TRUE(WaitUntil([&] { return pedalboard.GetIndicatorCache(kManagerDisplay) == 7.0f; }));
    manager.SetLED(4, 0.0f);
    pedalboard.WakeUpdate();
    EXPECT_TRUE(WaitUntil([&] { return pedalboard.GetIndicatorCache(0) == 0.0f; }));

    const auto start = Clock::now();
    pedalboard.Stop();
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(100));
}

TEST(StompelInterface, ClaimCountsStayConsistentUnderConcurrentClaimsThreads) {
    TEST::ScopedRuntimeFolder runtime;
    constexpr int kInstances = 6;
    std::vector<std::unique_ptr<Stompel3Interface>> instances;
    for (int i = 0; i < kInstances; ++i)
        instances.push_back(std::make_unique<Stompel3Interface>());
    // The count is shared by all instances, so the checks are made relative to its value before
    // the threads start.
    const int before = instances[0]->claimCount();
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstances; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < 200; ++n)
                instances[static_cast<std::size_t>(i)]->SetActive(n % 2 == 0);
            // The loop ends on n = 199, a release. This last call leaves claims with instances 0,
            // 2 and 4, so the count must be before + 3 however the threads interleaved.
            instances[static_cast<std::size_t>(i)]->SetActive(i % 2 == 0);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(instances[0]->claimCount(), before + kInstances / 2);
    // Releasing twice, or without a claim, takes nothing more away.
    instances[1]->SetActive(false);
    instances[0]->SetActive(false);
    instances[0]->SetActive(false);
    // Instance 1 held no claim and the second release of instance 0 finds none, so just one of the
    // three claims is gone: before + 2.
    EXPECT_EQ(instances[0]->claimCount(), before + kInstances / 2 - 1);
    // Inactive while no device is connected, whatever the claim.
    EXPECT_FALSE(instances[2]->IsActive());
    for (auto& instance : instances)
        instance->SetActive(false);
    EXPECT_EQ(instances[0]->claimCount(), before);
}

TEST(Stompel2Pedal, MapsTheTravelLessItsMargins) {
    struct Case {
        float input;
        float mapped;
    };
    // 0.265 and 0.5 lie on the line (input - 0.03) / 0.94: 0.235 / 0.94 = 0.25. At 0.034 that line
    // would give about 0.004 and at 0.966 about 0.996, yet 0 and 1 are expected, so the ends are
    // flat slightly beyond the margins.
    for (const Case c : {Case{0.02f, 0.0f}, Case{0.034f, 0.0f}, Case{0.5f, 0.5f}, Case{0.98f, 1.0f}, Case{0.966f, 1.0f},
                         Case{0.265f, 0.25f}}) {
        EXPECT_NEAR(Stompel2Interface::MapPedal(c.input), c.mapped, 1e-6f) << c.input;
    }
}

TEST(Stompel2Pedal, NotSentUntilItHasSweptInModeZero) {
    FakeManager manager;
    Stompel2Interface pedalboard;
    pedalboard.AttachManager(&manager);
    pedalboard.SetSampleRate(44100.0f);
    // The hardware must be the active one for the pedal to drive the manager.
    pedalboard.OnHardwareActive(true);
    // Reports one pedal position, then runs the given number of pedal steps on the test's own
    // thread, which keeps the counts of sets below exact.
    auto sweepTo = [&](float value, int blocks) {
        (void)pedalboard.OnContinuous(2, value);
        for (int b = 0; b < blocks; ++b)
            pedalboard.ProcessPedal();
    };
    // A pedal that has not moved yet tells nothing of its position.
    sweepTo(0.5f, 400);
    EXPECT_TRUE(manager.Sets().empty());
    sweepTo(0.8f, 400);
    ASSERT_FALSE(manager.Sets().empty());
    const auto last = manager.Sets().back();
    EXPECT_EQ(last.index, 11);
    // The tolerance leaves room for a value that has not fully settled on its target after 400
    // steps.
    EXPECT_NEAR(last.value, Stompel2Interface::MapPedal(0.8f), 0.006f);
    const std::size_t count = manager.Sets().size();
    sweepTo(0.8f, 100);
    EXPECT_EQ(manager.Sets().size(), count); // unchanged: nothing sent
    // The request sends the value although it has not changed, and is cleared by the step that
    // serves it.
    pedalboard.sendPedalOnce = true;
    sweepTo(0.8f, 1);
    EXPECT_EQ(manager.Sets().size(), count + 1); // once on request
    EXPECT_FALSE(pedalboard.sendPedalOnce);
}

} // namespace
} // namespace MV::TAV::COMP
