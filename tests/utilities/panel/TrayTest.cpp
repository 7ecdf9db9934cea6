// The control panel and the system tray on the private display. Without a tray the panel has no icon and a minimised
// panel stays a normal window. With a tray (played here by the test: it owns the tray selection and embeds what asks
// to dock) the icon docks, minimising hides the panel and lets the device go, and the menu's "Open" and a double
// click bring it back connected. The docked icon and the open menu are written as PNGs.

#include "utilities/panel/window/PanelWindow.h"
#include "utilities/panel/window/TrayIcon.h"

#include "driver/device/DeviceInterfaces.h"
#include "driver/mwl/controls/DropDownList.h"

#include "tests/support/PrivateXvfb.h"
#include "tests/utilities/OnScreen.h"
#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>

namespace MV::PANEL {
namespace {

using DEVICE::kRoamerInterface;

// A system tray of the test's own: it owns the selection and records the dock requests it is sent.
class FakeTray {
public:
    FakeTray() {
        display_ = XOpenDisplay(TEST::PrivateXvfb::Get().name.c_str());
        if (display_ == nullptr) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 32, 0, 0, 0x303030);
        XMapWindow(display_, window_);
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
        XSetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False), window_, CurrentTime);
        XSync(display_, False);
    }
    ~FakeTray() {
        if (display_ == nullptr) return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    // The window named by the next dock request; 0 when none came. Embeds it as a tray does.
    unsigned long TakeDockRequest() {
        const Atom opcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.data.l[1] == 0) {
                const auto icon = static_cast<::Window>(e.xclient.data.l[2]);
                XReparentWindow(display_, icon, window_, 4, 4);
                XMapWindow(display_, icon);
                XSync(display_, False);
                return icon;
            }
        }
        return 0;
    }
    [[nodiscard]] unsigned long Window() const { return window_; }

private:
    Display* display_ = nullptr;
    ::Window window_ = 0;
};

class TrayTest : public TEST::OnScreen {
protected:
    void Open() {
        window = std::make_unique<PanelWindow>(device, kRoamerInterface);
        ASSERT_TRUE(window->Open());
        ASSERT_TRUE(TEST::PumpUntil([&] { return window->GetPaintCount() > 0; }));
    }
    void Minimise() {
        UIA::SizeEventData minimised;
        minimised.state = static_cast<int>(UIA::NativeWindowState::Minimized);
        window->ProcessEvent(UIA::Event::Sized, &minimised);
    }
    void TearDown() override {
        window.reset();
        OnScreen::TearDown();
    }

    CMvStaticDrvIntf device{kRoamerInterface};
    std::unique_ptr<PanelWindow> window;
};

TEST_F(TrayTest, WithoutATrayThePanelStaysANormalWindow) {
    TEST::ServedDevice served(kRoamerInterface);
    ASSERT_TRUE(served.IsStarted());
    Open();
    EXPECT_EQ(window->GetTrayIcon(), nullptr);
    Minimise();
    TEST::Settle();
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetStatusText(), u"connected");
}

TEST_F(TrayTest, MinimisingHidesIntoTheTrayAndOpenReconnects) {
    TEST::ServedDevice served(kRoamerInterface);
    ASSERT_TRUE(served.IsStarted());
    FakeTray tray;
    Open();
    ASSERT_NE(window->GetTrayIcon(), nullptr);
    unsigned long docked = 0;
    ASSERT_TRUE(TEST::PumpUntil([&] { return (docked = tray.TakeDockRequest()) != 0; }));
    EXPECT_EQ(docked, window->GetTrayIcon()->GetHandle());
    ASSERT_TRUE(TEST::PumpUntil([&] { return window->GetTrayIcon()->GetPaintCount() > 0; }));
    TEST::Settle();
    EXPECT_TRUE(TEST::WriteScreenshot(tray.Window(), 64, 32, "utilities-panel-tray"));

    Minimise();
    ASSERT_TRUE(TEST::PumpUntil([&] { return !window->IsShown(); }));
    EXPECT_EQ(window->GetStatusText(), u"disconnected");
    EXPECT_FALSE(window->Frame().Notificator().IsRunning());

    window->GetTrayIcon()->OpenMenu({100, 100});
    TrayMenu* menu = window->GetTrayIcon()->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(TEST::PumpUntil([&] { return menu->GetPaintCount() > 0; }));
    TEST::Settle();
    EXPECT_TRUE(
        TEST::WriteScreenshot(menu->GetHandle(), TrayMenu::kWidth, menu->GetHeight(), "utilities-panel-tray-menu"));
    menu->Choose(0); // "Open"
    EXPECT_FALSE(menu->IsOpen());
    ASSERT_TRUE(TEST::PumpUntil([&] { return window->IsShown(); }));
    EXPECT_EQ(window->GetStatusText(), u"connected");
    EXPECT_EQ(window->GetBox(CMvCplForm::Box::Preset)->GetItems().size(), 7u);

    Minimise();
    ASSERT_TRUE(TEST::PumpUntil([&] { return !window->IsShown(); }));
    UIA::MouseButtonEventData click;
    click.x = click.y = 5;
    click.button = UIA::MouseButtonBit::Left;
    click.action = UIA::ButtonAction::DoubleClick;
    window->GetTrayIcon()->ProcessEvent(UIA::Event::MouseButton, &click);
    ASSERT_TRUE(TEST::PumpUntil([&] { return window->IsShown(); }));
    EXPECT_EQ(window->GetStatusText(), u"connected");
}

} // namespace
} // namespace MV::PANEL
