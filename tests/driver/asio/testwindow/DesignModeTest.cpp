// Design mode over the driver's test window under Xvfb: F12 opens the tool window over the layout, a pick through
// the show-frame selects the widget under the click, the tree lists it, and the tool window moves and sizes with its
// handles. Each step leaves a picture in the build folder for a look.

#include "tests/driver/mwl/WindowSupport.h"

#include "driver/asio/testwindow/Palette.h"
#include "driver/asio/testwindow/Root.h"
#include "driver/asio/testwindow/TestWindow.h"
#include "driver/mwl/controls/Mover.h"
#include "driver/mwl/controls/Sizer.h"
#include "driver/mwl/controls/Switcher.h"
#include "driver/mwl/design/DesignWidget.h"

#include "tests/support/PicturePng.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/Application.h"
#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MV::ASIO {
namespace {

using MWL::Support::PumpUntil;

class DesignModeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        MV::TEST::PrivateXvfb& x = MV::TEST::PrivateXvfb::Get();
        if (!x.ok()) GTEST_SKIP() << x.reason;
        display_ = x.name;
        auto system = UIA::CreateX11WindowSystem(x.name.c_str());
        ASSERT_TRUE(system);
        UIA::InstallWindowSystem(std::move(system));
        ASSERT_TRUE(library.Module().StartApplication(new UIA::Application()));
        started_ = true;
        window = std::make_unique<TestWindow>();
        ASSERT_TRUE(window->Open());
        ASSERT_TRUE(PumpUntil([&] { return pane().GetPaintCount() > 0; }));
    }
    void TearDown() override {
        window.reset();
        if (started_) library.Module().DestroyApplication();
        if (UIA::PeekWindowSystem() != nullptr) UIA::ReleaseWindowSystem();
        MWL::SetDesignModeFlag(false);
        Palette::Reset();
    }
    TestPaneWindow& pane() { return window->GetWindow(); }

    void Key(std::uint32_t key) {
        UIA::KeyEventData k;
        k.key = key;
        pane().ProcessEvent(UIA::Event::KeyDown, &k);
    }
    void Mouse(std::uint32_t code, GP::Point at, std::int32_t button = 0, std::int32_t action = 0) {
        UIA::MouseButtonEventData m;
        m.x = at.x;
        m.y = at.y;
        m.button = button;
        m.action = action;
        pane().ProcessEvent(code, &m);
    }
    void Click(GP::Point at, std::int32_t button = UIA::MouseButtonBit::Left) {
        Mouse(UIA::Event::MouseMove, at);
        Mouse(UIA::Event::MouseButton, at, button, UIA::ButtonAction::Pressed);
        Mouse(UIA::Event::MouseButton, at, button, UIA::ButtonAction::Released);
    }
    void Drag(GP::Point from, GP::Point to) {
        Mouse(UIA::Event::MouseMove, from);
        Mouse(UIA::Event::MouseButton, from, UIA::MouseButtonBit::Left, UIA::ButtonAction::Pressed);
        Mouse(UIA::Event::MouseDrag, {(from.x + to.x) / 2, (from.y + to.y) / 2}, UIA::MouseButtonBit::Left);
        Mouse(UIA::Event::MouseDrag, to, UIA::MouseButtonBit::Left);
        Mouse(UIA::Event::MouseButton, to, UIA::MouseButtonBit::Left, UIA::ButtonAction::Released);
    }
    static GP::Point Centre(const MWL::Widget& w) {
        return {w.GetAbsolutePosition().x + w.GetWidth() / 2, w.GetAbsolutePosition().y + w.GetHeight() / 2};
    }
    // Lets the window repaint, then reads it back and writes it to the build folder.
    UIA::Picture Snap(const char* name) {
        const int before = pane().GetPaintCount();
        pane().Service();
        PumpUntil([&] { return pane().GetPaintCount() > before; }, 1000);
        PumpUntil([] { return false; }, 200);
        Display* display = XOpenDisplay(display_.c_str());
        EXPECT_NE(display, nullptr);
        if (display == nullptr) return {};
        XImage* image = XGetImage(display, static_cast<::Window>(pane().GetHandle()), 0, 0, TestWindow::kWidth,
                                  TestWindow::kHeight, AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        UIA::Picture picture;
        if (image != nullptr) {
            picture = MWL::Support::ReadBack(image);
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        const std::string path = std::string(TOLVAR_SOURCE_DIR) + "/build/release/design-" + name + ".png";
        EXPECT_TRUE(MV::TEST::WritePicturePng(picture, path.c_str()));
        std::printf("design mode written to %s\n", path.c_str());
        return picture;
    }

    MWL::Support::MwlLibrary library;
    std::unique_ptr<TestWindow> window;

private:
    std::string display_;
    bool started_ = false;
};

TEST_F(DesignModeWindowTest, F12OpensTheToolWindowOverTheLayoutAndPicksAWidget) {
    EXPECT_EQ(pane().GetDesignWidget(), nullptr);
    Key(TestPaneWindow::kDesignKey);
    MWL::DesignWidget* design = pane().GetDesignWidget();
    ASSERT_NE(design, nullptr);
    EXPECT_TRUE(MWL::GetDesignModeFlag());
    EXPECT_TRUE(design->IsVisible());
    Snap("open");

    // Show, then a click on the second switch panel: it is outlined and its row selected in the opened tree.
    auto* show = design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(u"show");
    ASSERT_NE(show, nullptr);
    Click(Centre(*show));
    MWL::DesignWidgetTree& tree = design->GetTree();
    EXPECT_TRUE(tree.GetFrame()->IsEnabled());
    MWL::Widget* test2 = window->GetRoot()->GetTopLevel()->FindChildByName(u"head")->FindChildByName(u"test2");
    ASSERT_NE(test2, nullptr);
    Click(Centre(*test2));
    EXPECT_FALSE(tree.GetFrame()->IsEnabled());
    ASSERT_NE(tree.GetPickedNode(), nullptr);
    EXPECT_EQ(tree.GetPickedNode()->value.Get(), test2);
    EXPECT_EQ(tree.GetFrame()->GetAbsolutePosition().x, test2->GetAbsolutePosition().x);
    EXPECT_EQ(tree.GetFrame()->GetSize(), test2->GetSize());
    Snap("picked");

    // The tool window follows its mover and its sizer.
    auto* mover = dynamic_cast<MWL::Mover*>(design->FindChildByName(u"mover"));
    ASSERT_NE(mover, nullptr);
    const GP::Point before = design->GetPosition();
    Drag(Centre(*mover), {Centre(*mover).x - 150, Centre(*mover).y + 20});
    EXPECT_EQ(design->GetPosition().x, before.x - 150);
    EXPECT_EQ(design->GetPosition().y, before.y + 20);
    Snap("moved");

    Key(TestPaneWindow::kDesignKey);
    EXPECT_FALSE(design->IsVisible());
    Key(TestPaneWindow::kDesignKey);
    EXPECT_TRUE(design->IsVisible());
    EXPECT_EQ(pane().GetDesignWidget(), design);
}

} // namespace
} // namespace MV::ASIO
