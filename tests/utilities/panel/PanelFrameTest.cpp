// The control panel's frame without its window: connection status through removal and arrival, the tray's hide and
// open, the driver's notifications drained per post, and the device watcher that reports arrival and removal.

#include "utilities/panel/PanelFrame.h"
#include "utilities/panel/DeviceWatcher.h"

#include "driver/device/DeviceInterfaces.h"

#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace MV::PANEL {
namespace {

using DEVICE::DeviceEvent;
using DEVICE::kRoamerInterface;

struct FakeView : FrameView {
    void ShowError(std::u16string_view) override {}
    void ClosePanel() override {}
    void ShowAbout(const AboutTexts&) override {}
    void Show(bool on) override { shown = on; }
    [[nodiscard]] bool IsShown() const override { return shown; }
    void Changed() override { ++changes; }
    void PostDriverNotification() override { ++posts; }
    bool shown = true;
    int changes = 0;
    std::atomic<int> posts = 0;
};

// The order of the members matters: the frame is handed panel_ and view_, so it is built after
// them and destroyed before them, and the service goes last.
class PanelFrameTest : public ::testing::Test {
protected:
    TEST::ServedDevice device_{kRoamerInterface};
    CMvStaticDrvIntf panel_{kRoamerInterface};
    FakeView view_;
    CMainFrame frame_{panel_, kRoamerInterface, view_};
};

TEST_F(PanelFrameTest, FollowsRemovalAndArrivalWhileShown) {
    ASSERT_TRUE(device_.IsStarted());
    frame_.OnCreate();
    EXPECT_EQ(frame_.StatusText(), u"connected");
    EXPECT_TRUE(frame_.Notificator().IsRunning());
    // Seven entries are the six fixed presets and the user defined one.
    EXPECT_EQ(frame_.Form().PresetBox().Items().size(), 7u);

    // Simulate changes only the device; the frame's status follows from the handler called next.
    ASSERT_EQ(device_.Simulate(DeviceEvent::Kind::Remove), 0u);
    frame_.OnDeviceRemoval();
    EXPECT_EQ(frame_.StatusText(), u"disconnected");
    EXPECT_FALSE(frame_.Notificator().IsRunning());
    EXPECT_FALSE(frame_.Form().PresetBox().IsEnabled());
    EXPECT_TRUE(frame_.Form().PresetBox().Items().empty());

    ASSERT_EQ(device_.Simulate(DeviceEvent::Kind::Arrive), 0u);
    frame_.OnDeviceArrival();
    EXPECT_EQ(frame_.StatusText(), u"connected");
    EXPECT_TRUE(frame_.Notificator().IsRunning());
    EXPECT_EQ(frame_.Form().PresetBox().Items().size(), 7u) << "the presets are filled again";
    EXPECT_TRUE(frame_.Form().PresetBox().IsEnabled());
}

TEST_F(PanelFrameTest, TheTrayHidesAndLetsGoOpenReconnectsWithThePresetsFilled) {
    ASSERT_TRUE(device_.IsStarted());
    frame_.OnCreate();
    frame_.OnMinimize();
    EXPECT_FALSE(view_.shown);
    EXPECT_EQ(frame_.StatusText(), u"disconnected");
    EXPECT_FALSE(frame_.Notificator().IsRunning());

    // A removal and an arrival while in the tray: the arrival is not acted on.
    frame_.OnDeviceRemoval();
    // Only the handlers are called and the served device stays present, so the status below comes
    // from being in the tray and not from a missing device. That is also why OnOpen can connect
    // without another arrival.
    frame_.OnDeviceArrival();
    EXPECT_EQ(frame_.StatusText(), u"disconnected");

    frame_.OnOpen();
    EXPECT_TRUE(view_.shown);
    EXPECT_EQ(frame_.StatusText(), u"connected");
    EXPECT_EQ(frame_.Form().PresetBox().Items().size(), 7u);
    EXPECT_TRUE(frame_.Form().UsbBox().IsEnabled()) << "the device's 1 ms and 5.3 ms are user defined";
    EXPECT_FALSE(frame_.Form().Description().empty());
}

TEST_F(PanelFrameTest, DrainsEveryNotificationPerPostAndRefreshesOnlyForStopsAndResetsThreads) {
    ASSERT_TRUE(device_.IsStarted());
    frame_.OnCreate();
    ASSERT_EQ(device_.Simulate(DeviceEvent::Kind::SetBufferSize, 128), 0u);
    ASSERT_EQ(device_.Simulate(DeviceEvent::Kind::SetSampleRate, 44100), 0u);
    // Both events were raised before the wait, so one post is enough to go on. Whether they gave
    // one post or two, a single OnDriverNotification has to empty the queue.
    ASSERT_TRUE(TEST::WaitFor([&] { return view_.posts.load() >= 1; }));
    // Taken after OnCreate, so changes made while the frame was set up do not count.
    const int before = view_.changes;
    frame_.OnDriverNotification();
    EXPECT_EQ(view_.changes, before) << "a size and a rate change refresh nothing";
    DEVICE::DriverNotification left;
    EXPECT_NE(frame_.Notificator().ReadNotification(left), 0u) << "both were read";

    ASSERT_EQ(device_.Simulate(DeviceEvent::Kind::Remove), 0u);
    ASSERT_EQ(device_.Simulate(DeviceEvent::Kind::Arrive), 0u);
    ASSERT_TRUE(TEST::WaitFor([&] { return view_.posts.load() >= 2; }));
    frame_.OnDriverNotification();
    // Removal and arrival, raised back to back and drained together, cost a single refresh.
    EXPECT_EQ(view_.changes, before + 1);
    EXPECT_EQ(frame_.Form().RateBox().Items().size(), 4u);
    frame_.OnDestroy();
    EXPECT_FALSE(panel_.IsOpen());
}

TEST(DeviceWatcherTest, ReportsRemovalAndArrivalAndAServiceThatGoesAndComesThreads) {
    // Held by pointer so that the whole service can be destroyed and built again while the same
    // watcher keeps running.
    auto device = std::make_unique<TEST::ServedDevice>(kRoamerInterface);
    ASSERT_TRUE(device->IsStarted());
    // The watcher's callback can run beside the test, so the list is read and written only under
    // this lock. Both are declared before the watcher and therefore outlive it.
    std::mutex lock;
    std::vector<bool> reports;
    // Waits for at least this many reports. Each event is waited for before the next is raised, so
    // that a removal and an arrival cannot run together; the comparison at the end then checks the
    // exact sequence.
    const auto reported = [&](std::size_t count) {
        return TEST::WaitFor([&] {
            std::lock_guard guard(lock);
            return reports.size() >= count;
        });
    };
    DeviceWatcher watcher;
    // The starting state is not reported: the first entry expected is the removal.
    ASSERT_TRUE(watcher.Start(kRoamerInterface, true, [&](bool present) {
        std::lock_guard guard(lock);
        reports.push_back(present);
    }));
    ASSERT_EQ(device->Simulate(DeviceEvent::Kind::Remove), 0u);
    ASSERT_TRUE(reported(1));
    ASSERT_EQ(device->Simulate(DeviceEvent::Kind::Arrive), 0u);
    ASSERT_TRUE(reported(2));
    device.reset();
    ASSERT_TRUE(reported(3));
    device = std::make_unique<TEST::ServedDevice>(kRoamerInterface);
    ASSERT_TRUE(reported(4));
    // Stopped before the lock is taken for the rest of the test, since a report still under way
    // needs the same lock to finish.
    watcher.Stop();
    std::lock_guard guard(lock);
    EXPECT_EQ(reports, (std::vector<bool>{false, true, false, true}));
}

} // namespace
} // namespace MV::PANEL
