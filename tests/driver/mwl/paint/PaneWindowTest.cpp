// A small window of widgets under Xvfb: painted by the window system's own paint cycle, pressed through the Pane,
// read back from the server and written as a PNG beside the tests for a look.
#include "../MwlTestSupport.h"
#include "../WindowSupport.h"

#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/widgets/PaneWindow.h"

#include "tests/support/PicturePng.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/Application.h"
#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MV::MWL {
namespace {

using Support::PumpUntil;
using Support::ReadBack;

using Support::Caption;

// Two of these colours are repeated as numbers in the pixel checks at the end of the test: the Bar
// background #1b1f24 and the Caption:down background #1f6feb. Change them together. The margins
// matter there too, because they keep the sampled points clear of children and text.
constexpr std::string_view kSheet = R"(
Bar { margin: 8; spacing: 8; background-color: #1b1f24; background-border-color: no }
Bar.row { margin: 0; spacing: 6; background-color: no }
Caption { margin: 6; min-height: 28; background-color: #2d333b; background-border-color: #58616b;
          foreground-color: #e6edf3; horizontal-alignment: center }
Caption:over { background-color: #3a424c }
Caption:down { background-color: #1f6feb; background-border-color: #79b8ff }
Caption.title { font-size: 18; horizontal-alignment: left; background-color: no; background-border-color: no;
                min-height: 30 }
Caption.mono { font-resid: 2; horizontal-alignment: left; foreground-color: #7ee787 }
Caption:!enabled { foreground-color: #6e7681 }
)";

using PaneWindowTest = Support::OnDisplay;

TEST_F(PaneWindowTest, ASmallWindowOfWidgetsPaintsAndTakesAPress) {
    {
        // The sheet is declared before the window, so it outlives the window even when a failed
        // ASSERT leaves the block early.
        StyleSheet sheet(&library.Resources());
        ASSERT_TRUE(sheet.ParseText(kSheet, false));
        PaneWindow window;
        window.SetStyleSheet(&sheet);
        auto* root = new Bar();
        root->Init(BarDirection::TopToBottom, nullptr);
        auto* title = new Caption(u"Interface settings", "title");
        // The second argument names flags to take away, so the title does not take the button as
        // the other captions do.
        title->SetFlags(0, WidgetFlag::TakesButton1);
        auto* row = new Bar();
        row->Init(BarDirection::LeftToRight, "row");
        row->UseLargestChildCross();
        auto* low = new Caption(u"64 samples");
        auto* mid = new Caption(u"128 samples");
        auto* high = new Caption(u"256 samples");
        for (Caption* c : {low, mid, high}) {
            c->SetMinimumSize(96, 28);
            row->AddChild(c, u"latency");
        }
        // Counted from 0, so this is the middle caption. The width comparison further down depends
        // on it.
        row->SetStretchChild(1);
        auto* status = new Caption(u"48000 Hz  2 in / 2 out", "mono");
        auto* off = new Caption(u"Safe mode (not available)");
        off->SetEnabled(false);
        root->AddChild(title, u"title");
        root->AddChild(row, u"row");
        root->AddChild(status, u"status");
        root->AddChild(off, u"off");
        // Index 3 is the disabled caption, which takes the height left over in the column.
        root->SetStretchChild(3);
        window.SetRoot(root, u"root", true);

        UIA::WindowParams params;
        // With ClientSize the 360 x 170 describes the area inside any frame, the same area that is
        // read back below.
        params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ClientSize;
        params.rect = {40, 40, 40 + 360, 40 + 170};
        params.SetTitle(u"Widgets");
        ASSERT_TRUE(window.Open(params));
        window.Show(true);
        // The press point is taken from the caption's position, so wait until the window has been
        // laid out and painted once.
        ASSERT_TRUE(PumpUntil([&] { return window.GetPaintCount() > 0; }));

        // A press on the middle caption through the window's own event entry, then a pointer over the last one.
        const GP::Point at{mid->GetAbsolutePosition().x + 10, mid->GetAbsolutePosition().y + 10};
        UIA::MouseButtonEventData press;
        press.x = at.x;
        press.y = at.y;
        press.button = UIA::MouseButtonBit::Left;
        press.action = UIA::ButtonAction::Pressed;
        // Called directly rather than sent through the server, so the down state can be checked at
        // once without pumping.
        window.ProcessEvent(UIA::Event::MouseButton, &press);
        EXPECT_TRUE(mid->IsDown());
        UIA::MouseButtonEventData move;
        // No release is sent: the middle caption has to stay down while the pointer is over the
        // last one, as the pixel check expects its down colour.
        move.x = high->GetAbsolutePosition().x + 5;
        move.y = high->GetAbsolutePosition().y + 5;
        window.ProcessEvent(UIA::Event::MouseDrag, &move);
        // Taken after both events, so the wait below needs a further paint that comes out of the
        // pump.
        const int before = window.GetPaintCount();
        ASSERT_TRUE(PumpUntil([&] { return window.GetPaintCount() > before; }));
        // The condition is never true, so this pumps for its whole limit and gives late paints
        // time to arrive. The result is not needed.
        PumpUntil([] { return false; }, 300);

        EXPECT_GT(mid->GetWidth(), low->GetWidth()); // the stretch child takes the rest of the row
        EXPECT_EQ(low->GetHeight(), mid->GetHeight());

        // A second connection of the test's own, so the pixels come from what the server holds and
        // not from the window's state on this side.
        Display* display = XOpenDisplay(TEST::PrivateXvfb::Get().name.c_str());
        ASSERT_NE(display, nullptr);
        const auto handle = static_cast<::Window>(window.GetHandle());
        // XGetImage fails when the rectangle reaches outside the window, so the size must match
        // the client size asked for above.
        XImage* image = XGetImage(display, handle, 0, 0, 360, 170, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        // Four pixels in is past the outline on the edge and, with a caption margin of 6, short of
        // the text, so the sample is plain fill.
        const GP::Point centre{mid->GetAbsolutePosition().x + 4, mid->GetAbsolutePosition().y + 4};
        // The mask keeps the 24 colour bits; what the server puts above them is not compared.
        EXPECT_EQ(XGetPixel(image, centre.x, centre.y) & 0xFFFFFF, 0x1F6FEBu); // down
        // The root's margin is 8, so no child reaches (2, 2).
        EXPECT_EQ(XGetPixel(image, 2, 2) & 0xFFFFFF, 0x1B1F24u);               // the root's panel
        const std::string path = std::string(TOLVAR_BUILD_DIR) + "/mwl-window.png";
        EXPECT_TRUE(TEST::WritePicturePng(ReadBack(image), path.c_str()));
        std::printf("window written to %s\n", path.c_str());
        XDestroyImage(image);
        XCloseDisplay(display);
        // The window is closed first, then lets go of the sheet and the root while both are still
        // alive.
        window.Close();
        window.SetStyleSheet(nullptr);
        window.SetRoot(nullptr, u"", false);
    }
}

} // namespace
} // namespace MV::MWL
