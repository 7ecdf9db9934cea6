// The control panel's device layer against a served interface: opening checks the interface version, a closed device
// answers every request with its own code, and the notificator posts once per wake-up, only to a target.

#include "utilities/panel/Notificator.h"

#include "driver/device/DeviceInterfaces.h"

#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

#include <atomic>

namespace MV::PANEL {
namespace {

using DEVICE::kRoamerInterface;

// Each test serves a simulated interface of its own and raises events on it through Simulate, so
// what the panel's classes see arrives over a connection to a running service. The first test
// takes a CMvStaticDrvIntf through a refused open, a good one, a close and an open after a
// removal. The second runs a CMVNotificator from start to stop and reads its queue between the
// events, which makes the order of events, reads and the setting of the target part of the test.
TEST(DeviceInterfaceTest, OpensOnlyAnInterfaceOfMajorVersionOne) {
    {
        // The block ends before the next device is built, so the service with major version 2 is
        // gone when one is started for the same interface.
        TEST::ServedDevice device(kRoamerInterface, [](DEVICE::DeviceConfig& c) { c.version.interfaceMajor = 2; });
        ASSERT_TRUE(device.IsStarted());
        CMvStaticDrvIntf panel(kRoamerInterface);
        EXPECT_EQ(panel.Open(), ResultCode::WrongInterfaceVersion);
        EXPECT_FALSE(panel.IsOpen());
    }
    TEST::ServedDevice device(kRoamerInterface);
    ASSERT_TRUE(device.IsStarted());
    CMvStaticDrvIntf panel(kRoamerInterface);
    ASSERT_EQ(panel.Open(), 0u);
    EXPECT_EQ(panel.Open(), 0u) << "already open";
    DEVICE::SampleRateList rates;
    EXPECT_EQ(panel.GetSampleRates(rates), 0u);
    EXPECT_EQ(rates.current, 48000u);

    panel.Close();
    DEVICE::StreamingParameters parameters;
    DEVICE::FirmwareInfo firmware;
    EXPECT_EQ(panel.GetUsbBufferParams(parameters), ResultCode::NotOpen);
    EXPECT_EQ(panel.SetSampleRate(44100), ResultCode::NotOpen);
    EXPECT_EQ(panel.BeginBufferChange(), ResultCode::NotOpen);
    EXPECT_EQ(panel.GetFirmwareInfo(firmware), ResultCode::NotOpen);

    // The event travels over the test's own connection, so it can be raised although the panel is
    // closed.
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::Remove), 0u);
    EXPECT_EQ(panel.Open(), static_cast<std::uint32_t>(DEVICE::DeviceError::NoDevice));
    EXPECT_FALSE(panel.IsOpen());
}

TEST(DeviceInterfaceTest, NotificatorPostsOncePerWakeUpAndOnlyToATargetThreads) {
    TEST::ServedDevice device(kRoamerInterface);
    ASSERT_TRUE(device.IsStarted());
    CMVNotificator notificator(kRoamerInterface);
    EXPECT_EQ(notificator.Stop(), 0u) << "nothing runs";
    ASSERT_EQ(notificator.Start(), 0u);
    EXPECT_EQ(notificator.Start(), 0u) << "already running";

    // Without a target a signal posts nothing; the notification stays queued.
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::SetBufferSize, 128), 0u);
    std::atomic<int> posts = 0;
    DEVICE::DriverNotification read;
    // The read is repeated until it returns 0, because the notification may not be queued yet. It
    // also takes that entry out, so the reads after the removal see the removal's code first.
    ASSERT_TRUE(TEST::WaitFor([&] { return notificator.ReadNotification(read) == 0; }));
    EXPECT_EQ(read.code, 100u);

    notificator.SetTarget([&posts] { ++posts; });
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::Remove), 0u);
    ASSERT_TRUE(TEST::WaitFor([&] { return posts.load() >= 1; }));
    EXPECT_EQ(notificator.ReadNotification(read), 0u);
    EXPECT_EQ(read.code, 1u);
    EXPECT_EQ(notificator.ReadNotification(read), static_cast<std::uint32_t>(DEVICE::DeviceError::NothingQueued));

    // The worker has nothing to wake it at this point, so Stop has to end its wait itself; the
    // bound of one second would catch a Stop that does not.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(notificator.Stop(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the worker was waiting";
    EXPECT_FALSE(notificator.IsRunning());
    EXPECT_EQ(notificator.Stop(), 0u);
    EXPECT_EQ(notificator.ReadNotification(read), ResultCode::NotOpen);
}

} // namespace
} // namespace MV::PANEL
