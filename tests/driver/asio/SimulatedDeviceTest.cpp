// The simulated device's own accounting, driven without a driver: it counts exactly the blocks a late driver never
// served and the switches served twice, and refuses descriptors that do not match a request's record.

#include "driver/device/SimulatedDevice.h"
#include "driver/device/DeviceMessage.h"
#include "driver/device/SharedMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/eventfd.h>
#include <unistd.h>

namespace MV::DEVICE {
namespace {

class SimulatedDeviceTest : public ::testing::Test {
protected:
    SimulatedDeviceTest()
        : device_([] {
            DeviceConfig config;
            config.clock = ClockMode::Stepped;
            return config;
        }()) {
        connection_ = device_.Connect();
    }

    std::uint32_t Send(Request code, std::span<const std::uint8_t> input = {}, std::vector<int> fds = {}) {
        const auto packet = BuildRequest(code, kMaxOutputBytes, input);
        const auto request = ParseRequest(packet);
        ReceivedDescriptors received;
        for (const int fd : fds)
            received.Add(::dup(fd));
        std::vector<std::uint8_t> output;
        return device_.Handle(connection_, *request, received, output);
    }
    void StartStream() {
        ASSERT_TRUE(page_.Create(SharedSwitchPage::kBytes, "page"));
        event_ = ::eventfd(0, EFD_CLOEXEC);
        std::uint8_t registration[BufferSwitchRegistration::kBytes];
        BufferSwitchRegistration{1, 2, 64}.Write(registration);
        ASSERT_EQ(Send(Request::RegisterBufferSwitch, registration, {page_.fd(), event_}), 0u);
        Counter().store(1); // the driver's pre-fill
        ASSERT_EQ(Send(Request::StartStreaming), 0u);
    }
    std::uint32_t Step() {
        std::uint8_t one[4];
        PutU32(one, 0, 1);
        return Send(Request::StepClock, one);
    }
    std::atomic_ref<std::uint32_t> Counter() {
        return std::atomic_ref<std::uint32_t>(static_cast<SharedSwitchPage*>(page_.data())->switchCounter);
    }
    ~SimulatedDeviceTest() override {
        if (event_ >= 0) ::close(event_);
    }

    SimulatedDevice device_;
    SimulatedDevice::ConnectionId connection_ = 0;
    SharedMemory page_;
    int event_ = -1;
};

TEST_F(SimulatedDeviceTest, CountsOnlyBlocksNeverServedAndSwitchesServedTwice) {
    StartStream();
    ASSERT_EQ(Step(), 0u); // block 2
    Counter().fetch_add(1);
    ASSERT_EQ(Step(), 0u); // block 3: on time
    ASSERT_EQ(Step(), 0u); // block 4: block 3 is late, but block 2's output was there
    EXPECT_EQ(device_.Statistics().lostBuffers, 0u);
    Counter().fetch_add(1); // block 3 served at last; block 4 never will be
    ASSERT_EQ(Step(), 0u);
    EXPECT_EQ(device_.Statistics().lostBuffers, 0u);
    ASSERT_EQ(Step(), 0u); // block 6 takes block 4's output, which was never written
    EXPECT_EQ(device_.Statistics().lostBuffers, 1u);
    Counter().fetch_add(1);
    ASSERT_EQ(Step(), 0u); // one behind for good: still one lost
    EXPECT_EQ(device_.Statistics().lostBuffers, 1u);
    Counter().fetch_add(4); // 8 before block 8 is out: one switch served twice
    ASSERT_EQ(Step(), 0u);
    EXPECT_EQ(device_.Statistics().repeatedBuffers, 1u);
    EXPECT_EQ(device_.Statistics().switches, 7u);
}

TEST_F(SimulatedDeviceTest, RefusesDescriptorsThatDoNotMatchTheRecord) {
    SharedMemory tiny;
    ASSERT_TRUE(tiny.Create(4, "tiny"));
    const int event = ::eventfd(0, EFD_CLOEXEC);
    std::uint8_t registration[BufferSwitchRegistration::kBytes];
    BufferSwitchRegistration{1, 2, 64}.Write(registration);
    EXPECT_EQ(Send(Request::RegisterBufferSwitch, registration, {event}),
              static_cast<std::uint32_t>(DeviceError::BadDescriptor));
    EXPECT_EQ(Send(Request::RegisterBufferSwitch, registration, {tiny.fd(), event}),
              static_cast<std::uint32_t>(DeviceError::BadDescriptor))
        << "a page smaller than its record";
    EXPECT_EQ(Send(Request::RegisterBufferSwitch, registration, {tiny.fd(), tiny.fd()}),
              static_cast<std::uint32_t>(DeviceError::BadDescriptor))
        << "memory where the event belongs";
    EXPECT_EQ(Send(Request::StartStreaming), static_cast<std::uint32_t>(DeviceError::NotRegistered));
    StartStream();
    SharedMemory half;
    ASSERT_TRUE(half.Create(64 * 4, "half"));
    std::uint8_t setup[ChannelBufferSetup::kBytes];
    ChannelBufferSetup{kFirstOutputId, 64 * 4, 4, 3}.Write(setup);
    EXPECT_EQ(Send(Request::SetChannelBuffer, setup, {half.fd()}),
              static_cast<std::uint32_t>(DeviceError::BadDescriptor))
        << "room for one half only";
    ChannelBufferSetup{kFirstOutputId, 32 * 4, 4, 3}.Write(setup);
    EXPECT_EQ(Send(Request::SetChannelBuffer, setup, {half.fd()}),
              static_cast<std::uint32_t>(DeviceError::InvalidInput))
        << "not the registered size";
    ::close(event);
}

} // namespace
} // namespace MV::DEVICE
