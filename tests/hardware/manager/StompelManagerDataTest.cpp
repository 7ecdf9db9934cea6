#include "hardware/interfaces/StompelInterface.h"
#include "hardware/manager/StompelManagerAudioData.h"
#include "tests/hardware/StandInHarness.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace MV::TAV::COMP {
namespace {

class RecordingTarget final : public ControlEventTarget {
public:
    bool QueueEvent(const AUDIO::EventVariant& event) override {
        Add(event, false);
        return true;
    }
    void HandleEvent(const AUDIO::EventVariant& event) override { Add(event, true); }

    struct Seen {
        int control;
        float value;
        bool dispatched;
    };
    std::vector<Seen> Events() {
        std::lock_guard hold(lock_);
        return seen_;
    }

private:
    void Add(const AUDIO::EventVariant& event, bool dispatched) {
        const auto* stompel = std::get_if<AUDIO::Stompel3Event>(&event);
        ASSERT_NE(stompel, nullptr);
        std::lock_guard hold(lock_);
        seen_.push_back({stompel->control, stompel->value, dispatched});
    }
    std::mutex lock_;
    std::vector<Seen> seen_;
};

TEST(MapControlToEventNumber, SwapsTheTwoRowsOfSwitches) {
    const int expected[] = {4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 12};
    for (int index = 0; index < 13; ++index)
        EXPECT_EQ(DB::MapControlToEventNumber(index), expected[index]);
    EXPECT_EQ(DB::MapControlToEventNumber(-1), 13);
    EXPECT_EQ(DB::MapControlToEventNumber(13), 13);
}

class ManagerData : public ::testing::Test {
protected:
    void SetUp() override {
        data.SetEventTarget(&target);
        // The first-generation input is set up: hardware values are taken once the instance claims it.
        data.SetSources({nullptr, nullptr, 0, true});
        data.setHardwareSKActive(true);
    }
    RecordingTarget target;
    StompelManagerAudioData data;
};

TEST_F(ManagerData, HardwareValuesBecomeEventsWithTheirControlNumbers) {
    ASSERT_TRUE(data.isHardwareSKActive());
    data.SetControlFromHardware(0, 1.0f, false);
    data.SetControlFromHardware(4, 1.0f, false);
    data.SetControlFromHardware(kManagerPedal, 1.2f, false);
    data.SetControlFromHardware(4, 1.0f, false); // unchanged: dropped
    data.SetControlFromHardware(4, 1.0f, true);  // unless forced
    data.SetControlFromHardware(40, 1.0f, true); // no such control
    const auto events = target.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].control, 4);
    EXPECT_EQ(events[1].control, 0);
    EXPECT_EQ(events[2].control, 11);
    EXPECT_EQ(events[2].value, 1.0f);
    EXPECT_EQ(data.GetControlValue(kManagerPedal), 1.0f);
    EXPECT_EQ(events[3].control, 0);
    for (const auto& e : events)
        EXPECT_FALSE(e.dispatched);
}

TEST_F(ManagerData, OnScreenSwitchesQueueOnChangeAndParametersDispatch) {
    data.SetSources({nullptr, nullptr, 2, true}); // no hardware at all
    EXPECT_FALSE(data.isHardwareSKActive());
    data.SetControlFromHardware(0, 1.0f, true); // dropped: no hardware drives the instance
    data.SetSwitchImage(2, true);
    data.SetSwitchImage(2, true); // twice the same state: one event
    data.SetPedalImage(0.25f);
    data.SetSwitch(5, true);
    const auto events = target.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].control, 6);
    EXPECT_EQ(events[1].control, 11);
    EXPECT_EQ(events[1].value, 0.25f);
    EXPECT_EQ(events[2].control, 1);
    EXPECT_TRUE(events[2].dispatched);
    EXPECT_FALSE(data.GetSwitch(5)); // a parameter press leaves the stored value alone
    EXPECT_TRUE(data.GetSwitch(2));

    // No hardware and no first-generation input: the claim changes nothing.
    StompelManagerAudioData fresh;
    fresh.SetSources({nullptr, nullptr, 2, true});
    fresh.setHardwareSKActive(true);
    EXPECT_FALSE(fresh.isHardwareSKActive());
}

TEST(ManagerWithService, ASwitchOnTheHardwareBecomesAnEventAndItsLampComesBackThreads) {
    TEST::ScopedRuntimeFolder runtime;
    TEST::StandInService service;
    ASSERT_TRUE(service.ready());
    RecordingTarget target;
    StompelManagerAudioData data;
    Stompel3Interface pedalboard;
    data.SetEventTarget(&target);
    data.SetSources({nullptr, &pedalboard, 2, true});
    pedalboard.AttachManager(&data);
    pedalboard.Start();
    for (int i = 0; i < 3000 && !pedalboard.IsHardwareActive(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(pedalboard.IsHardwareActive());
    // The instance claims the hardware: the service hears the client settings and the primary mode.
    data.setHardwareSKActive(true);
    ASSERT_TRUE(service.WaitFor("request " + TEST::HexWords({MHL2::Request::kDeviceMode, 6464, MHL2::FourCC("prmy")})));
    ASSERT_TRUE(data.isHardwareSKActive());

    // Hardware switch 4 is manager switch 1, which reaches the audio class as control number 4.
    std::vector<std::uint8_t> press(40);
    MHL2::MessageWriter(press).U32(0x02734E00).U32(0).U32(0).U32(1).U32(4).U32(1);
    service.Send(std::span(press).first(24));
    for (int i = 0; i < 3000 && target.Events().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(target.Events().empty());
    EXPECT_EQ(target.Events().front().control, 4);
    EXPECT_EQ(target.Events().front().value, 1.0f);

    // The effect it toggled lights its lamp: manager lamp 0 is hardware lamp 4.
    data.SetLEDValue(0, 1.0f);
    EXPECT_TRUE(service.WaitFor("request " + TEST::HexWords({MHL2::Request::kIndicators, 9}) + "000000003f00000000"));

    data.setHardwareSKActive(false); // the last instance lets go: back to MIDI
    EXPECT_TRUE(service.WaitFor("request " + TEST::HexWords({MHL2::Request::kDeviceMode, 6464, MHL2::FourCC("MIDI")})));
    pedalboard.Stop();
}

} // namespace
} // namespace MV::TAV::COMP
