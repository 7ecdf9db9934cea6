// Every control of the widget library in its states, in one window under Xvfb: painted by the window system's own
// paint cycle, read back from the server and written as mwl-controls.png in the build folder for a look.
#include "../MwlTestSupport.h"
#include "../WindowSupport.h"

#include "driver/mwl/controls/Grip.h"
#include "driver/mwl/controls/Mover.h"
#include "driver/mwl/controls/PopupMenu.h"
#include "driver/mwl/controls/Scrollbar.h"
#include "driver/mwl/controls/Sizer.h"
#include "driver/mwl/controls/Switcher.h"
#include "driver/mwl/controls/TextEdit.h"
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
#include <string>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MV::MWL {
namespace {

using Support::PumpUntil;
using Support::ReadBack;

// The client size of the window and also the area read back from the server; the two have to
// agree, as XGetImage fails for an area that reaches outside the window.
constexpr std::int32_t kWidth = 600;
constexpr std::int32_t kHeight = 380;

// The test relies on two entries here. The background of Button:down is compared with a pixel at
// the end, and the submenu-delay of 0 lets the submenu open without waiting. The minimum width of
// Label lines up the first column of the rows.
constexpr std::string_view kSheet = R"(
* { foreground-color: #e6edf3; background-color: no; background-border-color: no }
Bar { spacing: 8 }
Bar.page { margin: 10; spacing: 10; background-color: #1b1f24 }
Label { margin: 4; foreground-color: #8b949e; min-width: 70 }
Button { margin: 6; min-height: 26; background-color: #2d333b; background-border-color: #58616b;
         horizontal-alignment: center }
Button:over { background-color: #3a424c }
Button:down { background-color: #1f6feb; background-border-color: #79b8ff }
Button:selected { background-color: #264f78; background-border-color: #79b8ff }
Button:!enabled { foreground-color: #6e7681; background-border-color: #3a424c }
Switcher { margin: 6; min-height: 26; background-color: #2d333b; background-border-color: #58616b;
           horizontal-alignment: center }
Switcher.on { background-color: #238636; background-border-color: #56d364 }
TextEdit { margin: 6; min-height: 26; background-color: #0d1117; background-border-color: #58616b;
           selection-background-color: #264f78; selection-foreground-color: #f0f6fc; cursor-width: 2 }
TextEdit:input { background-border-color: #1f6feb }
Slider { background-color: #161b22; background-border-color: #30363d }
Grip { background-color: #58616b; background-border-color: #8b949e }
Grip:over { background-color: #6e7681 }
Scrollbar { spacing: 0 }
Mover { margin: 4; background-color: #6e40c9; background-border-color: #a371f7; horizontal-alignment: center }
Sizer { background-color: #9e6a03; background-border-color: #d29922 }
Bar.well { margin: 1; background-color: #0d1117; background-border-color: #30363d }
Bar.list { background-color: #0d1117; background-border-color: #30363d }
Button.row { margin: 3; min-height: 20; background-color: no; background-border-color: no;
             horizontal-alignment: left }
Button.row:selected { background-color: #264f78 }
PopupMenu { margin: 2; background-color: #22272e; background-border-color: #58616b; submenu-delay: 0;
            menu-offset-x: 4 }
PopupMenu Button { min-height: 22; margin: 4; background-color: no; background-border-color: no;
                   horizontal-alignment: left }
PopupMenu Button:over { background-color: #1f6feb }
PopupMenu Button:selected { background-color: #264f78 }
PopupMenu Button[isSeparator=true] { foreground-color: #58616b; min-height: 12 }
)";

// Adds a line that runs from left to right to the page; the page stacks these lines from top to
// bottom in the order of the calls.
Bar* Row(Bar* page) {
    auto* row = new Bar();
    row->Init(BarDirection::LeftToRight, nullptr);
    row->UseLargestChildCrossAndContentLength();
    page->AddChild(row, u"row");
    return row;
}

Label* Caption(Bar* row, std::u16string_view text) {
    auto* label = new Label();
    label->Init(text, nullptr);
    row->AddChild(label, u"label");
    return label;
}

// Returns the button so that the caller can set its state, at once or after the window is open.
Button* AddButton(Bar* row, std::u16string_view text) {
    auto* b = new Button();
    b->Init(text, nullptr);
    b->SetMinimumSize(84, 26);
    row->AddChild(b, u"button");
    return b;
}

using ContactSheetTest = Support::OnDisplay;

TEST_F(ContactSheetTest, EveryControlInItsStates) {
    {
        // Declared before the window so that it is destroyed after it. The block around both ends
        // before TearDown takes the application and the window system away.
        StyleSheet sheet(&library.Resources());
        ASSERT_TRUE(sheet.ParseText(kSheet, false));
        PaneWindow window;
        window.SetStyleSheet(&sheet);
        auto* page = new Bar();
        page->Init(BarDirection::TopToBottom, "page");

        Bar* buttons = Row(page);
        Caption(buttons, u"Button");
        AddButton(buttons, u"Normal");
        // Over and down are states that the window gives out, not the button, so these two
        // pointers are kept until the window is open. Disabled and selected can be set right here.
        Button* over = AddButton(buttons, u"Over");
        Button* down = AddButton(buttons, u"Down");
        AddButton(buttons, u"Disabled")->SetEnabled(false);
        AddButton(buttons, u"Selected")->SetSelected(true);

        Bar* switches = Row(page);
        Caption(switches, u"Switcher");
        // Value 0 keeps the plain look, while value 1 gets the class "on" and with it the green
        // colours of the sheet.
        for (std::int32_t v : {0, 1}) {
            auto* s = new Switcher();
            s->Init(v == 0 ? u"Mono" : u"Stereo", 0, 2, v == 0 ? nullptr : "on");
            s->SetValue(v, false);
            s->SetMinimumSize(84, 26);
            switches->AddChild(s, u"switch");
        }
        Caption(switches, u"Label");

        Bar* edits = Row(page);
        Caption(edits, u"TextEdit");
        auto* idle = new TextEdit();
        idle->Init(u"Input 1 / 2", nullptr);
        idle->SetMinimumSize(150, 26);
        edits->AddChild(idle, u"idle");
        // Looks like the idle one until it gets the keyboard further down; the two side by side
        // show the difference.
        auto* editing = new TextEdit();
        editing->Init(u"Guitar DI left", nullptr);
        editing->SetMinimumSize(150, 26);
        edits->AddChild(editing, u"editing");

        Bar* lower = Row(page);
        Caption(lower, u"Vector");
        // The list asks for its rows through three functions: how many there are, how a row is
        // made, and what row i shows. They are set before Init so that they are in place when it
        // runs.
        auto* list = new Vector<Button>();
        list->rowCount = [] { return std::size_t{40}; };
        list->createRow = [](Button& b) {
            b.Init(u"", "row");
            b.SetFlags(WidgetFlag::FocusScope);
            b.SetMinimumSize(120, 20);
        };
        // Row numbers start at 0 and the texts at 1, so index 2 reads "Preset 3". Copying char by
        // char into UTF-16 is enough because the text is plain ASCII.
        list->updateRow = [](Button& b, std::size_t i) {
            const std::string s = "Preset " + std::to_string(i + 1);
            b.SetText(std::u16string(s.begin(), s.end()));
        };
        list->Init(false, nullptr);
        list->SetMinimumSize(150, 120);
        lower->AddChild(list, u"list");

        auto* slider = new Slider();
        slider->Init(false, 100, 20, nullptr);
        slider->SetMinimumSize(16, 120);
        slider->SetValue(40, false);
        lower->AddChild(slider, u"slider");
        auto* upright = new Scrollbar();
        upright->Init(false, 100, 25, nullptr);
        upright->SetValue(60, false);
        lower->AddChild(upright, u"scrollbar");

        auto* yard = new Bar();
        yard->Init(BarDirection::TopToBottom, "well");
        yard->SetMinimumSize(110, 120);
        auto* panel = new Bar();
        panel->Init(BarDirection::TopToBottom, "list");
        // Taken out of the bar's layout, so that the position given by hand below stays as it is.
        // The sizer and the grip are set up the same way.
        panel->SetFlags(WidgetFlag::SkippedByBar);
        auto* mover = new Mover();
        mover->Init(u"Move", nullptr);
        mover->SetMinimumSize(60, 20);
        // The mover's target is the panel it sits in, so dragging it would take the mover along.
        // The sizer below has the same target.
        mover->SetTarget(panel);
        panel->AddChild(mover, u"mover");
        panel->SetMinimumSize(70, 60);
        yard->AddChild(panel, u"panel");
        panel->SetPosition(8, 8);
        auto* sizer = new Sizer();
        sizer->Init(nullptr);
        sizer->SetTarget(panel);
        sizer->SetFlags(WidgetFlag::SkippedByBar);
        sizer->SetMinimumSize(10, 10);
        panel->AddChild(sizer, u"sizer");
        // The sizer is 10 x 10 and the panel 70 x 60, so it ends at (68, 58), 2 pixels from the
        // panel's lower right corner.
        sizer->SetPosition(58, 48);
        auto* grip = new Grip();
        grip->Init(GripMode::Horizontal, nullptr);
        grip->SetFlags(WidgetFlag::SkippedByBar);
        grip->SetMinimumSize(14, 14);
        yard->AddChild(grip, u"grip");
        grip->SetPosition(40, 96);
        lower->AddChild(yard, u"yard");

        Bar* bars = Row(page);
        Caption(bars, u"Scrollbar");
        auto* across = new Scrollbar();
        across->Init(true, 100, 25, nullptr);
        across->SetMinimumSize(240, 18);
        across->SetValue(30, false);
        bars->AddChild(across, u"scrollbar");
        auto* bare = new Scrollbar();
        bare->Init(true, 10, 10, nullptr); // nothing to scroll: the thumb fills the track
        bare->SetMinimumSize(120, 18);
        bars->AddChild(bare, u"scrollbar");

        window.SetRoot(page, u"root", true);
        UIA::WindowParams params;
        params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ClientSize;
        // Left, top, right and bottom, so the width is 620 - 20 = 600. With ClientSize set, the
        // size is that of the client area.
        params.rect = {20, 20, 20 + kWidth, 20 + kHeight};
        params.SetTitle(u"Controls");
        ASSERT_TRUE(window.Open(params));
        window.Show(true);
        // The steps below use list rows and widget positions, so the window first has to go
        // through a paint.
        ASSERT_TRUE(PumpUntil([&] { return window.GetPaintCount() > 0; }));

        // The states: a row made current, a text being edited with a selection, a button held and one hovered,
        // and a menu open with its submenu.
        list->SetCurrent(2, false, false);
        // Being current and being selected are separate: SetCurrent leaves the row's look to this
        // call.
        list->GetRows()->GetChild(2)->SetSelected(true);
        // Hands a mouse event straight to the window without going through the display server, so
        // the real pointer plays no part. Action 0 means a move without a button.
        const auto send = [&](std::uint32_t code, std::int32_t px, std::int32_t py, std::int32_t action) {
            UIA::MouseButtonEventData m;
            m.x = px;
            m.y = py;
            m.button = action != 0 ? UIA::MouseButtonBit::Left : 0;
            m.action = action;
            window.ProcessEvent(code, &m);
        };

        // The rows are numbered in the order they are added: 0 is Rename, 1 the submenu, 2 the
        // separator and 3 Delete. The hover below relies on the submenu being row 1.
        auto model = std::make_shared<MenuBar>();
        model->AddItem(u"Rename", nullptr);
        auto recent = model->AddSubMenu(u"Move to  >");
        recent->AddItem(u"Bank A", nullptr);
        recent->AddItem(u"Bank B", nullptr);
        model->AddSeparator();
        model->AddItem(u"Delete", nullptr);
        auto* menu = new PopupMenu(model);
        menu->Init(nullptr);
        menu->OpenAt(window, {420, 130});
        // Lets the menu lay out its rows; their positions are read right after this.
        window.Service();
        Button* moveRow = static_cast<Button*>(menu->GetItemList()->GetRows()->GetChild(1));
        const GP::Point r = moveRow->GetAbsolutePosition();
        // A point 10 to the right and 6 below the row's corner lies within the row, which is at
        // least 22 high. Hovering it is what opens the submenu.
        send(UIA::Event::MouseMove, r.x + 10, r.y + 6, 0);
        window.Service();
        ASSERT_NE(menu->GetOpenSubmenu(), nullptr);
        // Editing takes the keyboard from the menu: it comes last.
        window.SetInputWidget(editing);
        editing->SetCaret(7, false);
        // The second call extends from the first caret position, so characters 7 to 9 are
        // selected: "DI " in "Guitar DI left".
        editing->SetCaret(10, true);
        EXPECT_TRUE(editing->IsInput());
        // Set directly and after the simulated move, which would otherwise have changed the widget
        // under the mouse.
        window.SetDownWidget(down);
        window.SetOverWidget(over);
        // Counted before the window is invalidated, so that the wait ends with a paint made after
        // all the states were set and not with an earlier one.
        const int before = window.GetPaintCount();
        window.Invalidate();
        ASSERT_TRUE(PumpUntil([&] { return window.GetPaintCount() > before; }));
        // The condition is never true, so this simply pumps for 300 ms and lets paints that are
        // still waiting reach the server. The false it returns is expected.
        PumpUntil([] { return false; }, 300);

        // A connection of its own, so the pixels come from what the server holds and not from the
        // library's own buffers.
        Display* display = XOpenDisplay(TEST::PrivateXvfb::Get().name.c_str());
        ASSERT_NE(display, nullptr);
        XImage* image =
            XGetImage(display, static_cast<::Window>(window.GetHandle()), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        const GP::Point d = down->GetAbsolutePosition();
        // Three pixels in from the corner is past the border and left of the centred text. The
        // colour is the background of Button:down, #1f6feb, which shows that the state made it
        // through style, paint and display. The mask drops bits above the 24 of the colour.
        EXPECT_EQ(XGetPixel(image, d.x + 3, d.y + 3) & 0xFFFFFF, 0x1F6FEBu);
        const std::string path = std::string(TOLVAR_BUILD_DIR) + "/mwl-controls.png";
        EXPECT_TRUE(TEST::WritePicturePng(ReadBack(image), path.c_str()));
        std::printf("contact sheet written to %s\n", path.c_str());
        XDestroyImage(image);
        XCloseDisplay(display);
        // Popups go before the window they belong to. The sheet and the root are then taken off
        // while all of them still exist, so the window holds neither when it is destroyed.
        window.ClosePopups(nullptr);
        window.Close();
        window.SetStyleSheet(nullptr);
        window.SetRoot(nullptr, u"", false);
    }
}

} // namespace
} // namespace MV::MWL
