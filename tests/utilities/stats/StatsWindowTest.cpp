// The statistics viewer's window on the private display: with the device streaming it shows the three tables and
// the trace mask read from the device, a click on "Reset" zeroes the driver's switch count, and without a service
// the status line says so. Both states are written as PNGs in the build folder for a look.

#include "utilities/stats/window/StatsWindow.h"

#include "driver/device/DeviceInterfaces.h"
#include "driver/mwl/controls/Button.h"
#include "driver/mwl/controls/TextEdit.h"

#include "tests/utilities/OnScreen.h"
#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

namespace MV::STATS {
namespace {

using DEVICE::kStompelInterface;

class StatsWindowTest : public TEST::OnScreen {
protected:
    // Clicks a button through the window, as the pointer would.
    void Click(MWL::Widget& w) {
        const GP::Point at = w.GetAbsolutePosition();
        UIA::MouseButtonEventData m;
        m.x = at.x + w.GetWidth() / 2;
        m.y = at.y + w.GetHeight() / 2;
        window->ProcessEvent(UIA::Event::MouseMove, &m);
        m.button = UIA::MouseButtonBit::Left;
        m.action = UIA::ButtonAction::Pressed;
        window->ProcessEvent(UIA::Event::MouseButton, &m);
        m.action = UIA::ButtonAction::Released;
        window->ProcessEvent(UIA::Event::MouseButton, &m);
    }
    void Open(CMv_statsDlg& viewer) {
        window = std::make_unique<StatsWindow>(viewer);
        ASSERT_TRUE(window->Open());
        ASSERT_TRUE(TEST::PumpUntil([&] { return window->GetPaintCount() > 0; }));
    }
    void TearDown() override {
        window.reset();
        OnScreen::TearDown();
    }
    std::unique_ptr<StatsWindow> window;
};

TEST_F(StatsWindowTest, ShowsTheStatisticsOfAStreamingDeviceAndResetsThem) {
    TEST::ServedDevice device(kStompelInterface, [](DEVICE::DeviceConfig& c) { c.traceMask = 0x0000000B; });
    ASSERT_TRUE(device.IsStarted());
    device.StartStream(96);
    device.Step(250);
    CMv_statsDlg viewer(kStompelInterface);
    Open(viewer);
    EXPECT_EQ(viewer.statusLine, "Status updated 1");
    EXPECT_EQ(window->GetTraceMaskEdit()->GetText(), u"0x0000000B");
    device.Step(250);
    // The once-a-second poll comes from the window's own tick.
    ASSERT_TRUE(TEST::PumpUntil([&] { return viewer.statusLine == "Status updated 2"; }, 3000));
    EXPECT_NE(viewer.asioText.find("TotalBufferSwitches\t:500\r\n"), std::string::npos);
    TEST::Settle();
    EXPECT_TRUE(TEST::WriteScreenshot(window->GetHandle(), StatsWindow::kWidth, StatsWindow::kHeight,
                                      "utilities-stats-connected"));

    Click(*window->GetResetButton());
    EXPECT_NE(viewer.asioText.find("TotalBufferSwitches\t:0\r\n"), std::string::npos);
    Click(*window->GetQueryCheck());
    EXPECT_FALSE(viewer.enableQuery);
    EXPECT_EQ(window->GetQueryCheck()->GetText(), u"\u2610 Enable Query");
}

TEST_F(StatsWindowTest, WithoutTheServiceTheDriverIsNotLoaded) {
    CMv_statsDlg viewer(kStompelInterface);
    Open(viewer);
    EXPECT_EQ(viewer.statusLine, "Driver not loaded\r\n");
    TEST::Settle();
    EXPECT_TRUE(TEST::WriteScreenshot(window->GetHandle(), StatsWindow::kWidth, StatsWindow::kHeight,
                                      "utilities-stats-disconnected"));
}

} // namespace
} // namespace MV::STATS
