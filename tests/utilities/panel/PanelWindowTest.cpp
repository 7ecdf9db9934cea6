// The control panel's window on the private display, against a served interface: what it shows connected, for each
// preset, and disconnected; a choice in a box reaches the device; removal and arrival reported by the service are
// followed. Each state is written as a PNG in the build folder for a look.

#include "utilities/panel/window/PanelWindow.h"
#include "utilities/panel/window/AboutWindow.h"

#include "driver/device/DeviceInterfaces.h"
#include "driver/mwl/controls/DropDownList.h"

#include "tests/utilities/OnScreen.h"
#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

namespace MV::PANEL {
namespace {

using Box = CMvCplForm::Box;
using DEVICE::DeviceEvent;
using DEVICE::kRoamerInterface;

// The tests run a whole PanelWindow, with its frame, form and boxes, and check it from two sides:
// what the window shows and what the device holds. Open builds the window and waits for its first
// paint, and Shoot lets the drawing settle before it saves a picture. What the service reports
// takes effect while the test pumps, so a state after Simulate is waited for and not checked at
// once. The served interface is local to each test and is gone before TearDown destroys the
// window.
class PanelWindowTest : public TEST::OnScreen {
protected:
    void Open() {
        window = std::make_unique<PanelWindow>(device, kRoamerInterface);
        // Set before the window opens, so that an error during opening is recorded too.
        window->errorSink = [this](std::u16string_view text) { errors.emplace_back(text); };
        ASSERT_TRUE(window->Open());
        // An open window need not have drawn yet; a paint count above 0 means that there is
        // something to look at.
        ASSERT_TRUE(TEST::PumpUntil([&] { return window->GetPaintCount() > 0; }));
    }
    void Shoot(const std::string& name) {
        TEST::Settle();
        EXPECT_TRUE(TEST::WriteScreenshot(window->GetHandle(), PanelWindow::kWidth, PanelWindow::kHeight,
                                          "utilities-panel-" + name));
    }
    // The window has to go while the libraries it draws with still run, so it is reset before the
    // base class stops them.
    void TearDown() override {
        window.reset();
        OnScreen::TearDown();
    }

    // The window is built on this connection, so the connection is declared first and outlives it.
    CMvStaticDrvIntf device{kRoamerInterface};
    std::unique_ptr<PanelWindow> window;
    std::vector<std::u16string> errors;
};

TEST_F(PanelWindowTest, ShowsEachPresetAndSendsTheChoiceToTheDevice) {
    TEST::ServedDevice served(kRoamerInterface);
    ASSERT_TRUE(served.IsStarted());
    Open();
    EXPECT_EQ(window->GetStatusText(), u"connected");
    MWL::DropDownList* presets = window->GetBox(Box::Preset);
    EXPECT_EQ(presets->GetText(), u"user defined settings");
    EXPECT_TRUE(window->GetBox(Box::Usb)->IsEnabled());
    Shoot("user-defined");

    const char* names[] = {"minimal", "low", "standard", "medium", "high", "multimedia"};
    // The index is both the form's preset number and the place in names, so the two orders have to
    // agree.
    for (int preset = 0; preset < 6; ++preset) {
        presets->onSelectionChanged(preset); // as a chosen row reports it
        // Calling the callback does not itself pick a row, so the text shows that the form's new
        // selection came back to the box.
        EXPECT_EQ(presets->GetText(), window->Frame().Form().Preset(preset).name);
        EXPECT_FALSE(window->GetBox(Box::Usb)->IsEnabled());
        DEVICE::StreamingParameters usb;
        // Asked of the device and not of the form, so a choice that was shown but never sent would
        // be noticed.
        ASSERT_EQ(device.GetUsbBufferParams(usb), 0u);
        EXPECT_EQ(usb.UsbBuffer(), window->Frame().Form().Preset(preset).usbBuffer);
        Shoot(std::string("preset-") + names[preset]);
    }
    EXPECT_TRUE(errors.empty());

    // The rate box opened, as the user sees it before choosing.
    window->GetBox(Box::Rate)->OpenMenu();
    Shoot("rate-list");
    window->GetBox(Box::Rate)->CloseMenu();

    window->Frame().Form().OnAbout();
    ASSERT_NE(window->GetAboutWindow(), nullptr);
    EXPECT_EQ(window->GetAboutWindow()->GetTexts().firmwareVersion, u"107");
    TEST::Settle();
    EXPECT_TRUE(TEST::WriteScreenshot(window->GetAboutWindow()->GetHandle(), AboutWindow::kWidth, AboutWindow::kHeight,
                                      "utilities-panel-about"));
}

TEST_F(PanelWindowTest, FollowsTheInterfaceGoingAndComingBack) {
    TEST::ServedDevice served(kRoamerInterface);
    ASSERT_TRUE(served.IsStarted());
    Open();
    // Unlike in the frame's tests no handler is called here; the event has to find its own way
    // from the service to the window.
    ASSERT_EQ(served.Simulate(DeviceEvent::Kind::Remove), 0u);
    ASSERT_TRUE(TEST::PumpUntil([&] { return window->GetStatusText() == u"disconnected"; }));
    EXPECT_FALSE(window->GetBox(Box::Preset)->IsEnabled());
    Shoot("disconnected");
    ASSERT_EQ(served.Simulate(DeviceEvent::Kind::Arrive), 0u);
    ASSERT_TRUE(TEST::PumpUntil([&] { return window->GetStatusText() == u"connected"; }));
    EXPECT_EQ(window->GetBox(Box::Preset)->GetItems().size(), 7u);
    // This ends the service itself instead of raising a removal. The destructor calls Stop once
    // more, but started_ is false by then and the server is not stopped twice.
    served.Stop();
    ASSERT_TRUE(TEST::PumpUntil([&] { return window->GetStatusText() == u"disconnected"; }))
        << "a service that goes takes the interface with it";
}

TEST_F(PanelWindowTest, OkAppliesAndClosesThePanel) {
    TEST::ServedDevice served(kRoamerInterface);
    ASSERT_TRUE(served.IsStarted());
    Open();
    window->Frame().Form().OnOK();
    // Closing is waited for with the pump running. The PanelWindow object outlives its closed
    // window, so its frame can still be asked afterwards.
    ASSERT_TRUE(TEST::PumpUntil([&] { return !window->IsOpen(); }));
    EXPECT_FALSE(device.IsOpen()) << "the device goes with the window";
    EXPECT_FALSE(window->Frame().Notificator().IsRunning());
}

} // namespace
} // namespace MV::PANEL
