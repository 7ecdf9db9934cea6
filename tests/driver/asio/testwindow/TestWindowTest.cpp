// The driver's test layout: the palette, the background and switch panel painters read through the pixels they
// leave, the layout the root builds, the trace lines, and the window itself under Xvfb, in process and reached by
// the host program through the driver's own future selector.

#include "tests/driver/asio/DriverTestSupport.h"

#include "driver/asiohost/DriverHost.h"
#include "tests/driver/mwl/WindowSupport.h"
#include "tests/driver/mwl/controls/ControlTest.h"

#include "driver/asio/testwindow/Palette.h"
#include "driver/asio/testwindow/Root.h"
#include "driver/asio/testwindow/SwitchPanel.h"
#include "driver/asio/testwindow/TestWindow.h"
#include "driver/asio/testwindow/TraceLine.h"
#include "driver/mwl/controls/Switcher.h"

#include "tests/support/PicturePng.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/Application.h"
#include "uia/headless/HeadlessWindowSystem.h"
#include "uia/picture/Painter.h"
#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MV::ASIO {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// What a colour leaves over a pixel, worked out by the same painter the widgets draw with.
std::uint32_t Over(std::uint32_t under, std::uint32_t colour) {
    // Blends on a single pixel made opaque first, and returns the colour without alpha. An opaque
    // colour replaces what was there: 0xFF000000 over white gives 0. Using the real painter means
    // its rounding needn't be copied into the tests.
    UIA::Picture one;
    (void)one.SetSize(1, 1);
    one.Clear(0xFF000000u | under);
    UIA::Painter(one).FillRect({0, 0, 1, 1}, colour);
    return one.GetPixel(0, 0) & 0xFFFFFFu;
}

// The palette is static and shared by the process, so the test resets it before looking at the
// unfilled state. Unfilled, it answers 0 for colours and sizes instead of failing.
TEST(PaletteTest, FillsOnceAndAfterAResetAgain) {
    Palette::Reset();
    EXPECT_FALSE(Palette::IsFilled());
    EXPECT_EQ(Palette::GetColour(4), 0u);
    EXPECT_EQ(Palette::GetUnitHeight(), 0);
    Palette::Init();
    Palette::Init();
    // A sample of the table after two Inits in a row, which must leave the same values as one. The
    // last two entries, 22 and -1, expect 0, the answer an unfilled palette gives as well.
    const std::pair<std::int32_t, std::uint32_t> colours[] = {
        {0, 0xff204040},  {3, 0xa08a8a45},  {4, 0x80c0c0c0},  {9, 0x80a0a0a0}, {10, 0xff000000}, {12, 0x80f0f0f0},
        {16, 0x800000f0}, {17, 0x80a0a0a0}, {21, 0x80000000}, {22, 0},         {-1, 0}};
    for (const auto& [index, colour] : colours)
        EXPECT_EQ(Palette::GetColour(index), colour) << index;
    EXPECT_EQ(Palette::GetUnit(), 6);
    EXPECT_EQ(Palette::GetMargin(), 2);
    EXPECT_EQ(Palette::GetUnitHeight(), 18);
    EXPECT_EQ(Palette::GetHeader(2), 0);
    Palette::Reset();
    EXPECT_EQ(Palette::GetColour(0), 0u);
    Palette::Init();
    EXPECT_EQ(Palette::GetColour(0), 0xff204040u);
}

// A switch panel at (10, 10), 130 x 30, inside a group bar in the control fixture's Pane, painted onto white.
class SwitchPanelTest : public MWL::Support::ControlTest {
protected:
    // The palette is filled before SetUpSwitchPanel, which takes the panel's margins and sizes
    // from it. SkippedByBar keeps the group from laying the panel out, so the position and size
    // set by hand hold and the tests can use fixed pixel coordinates.
    SwitchPanelTest() {
        Palette::Init();
        group = Place(new MWL::Bar(), 0, 0, 200, 120);
        panel = new MWL::Switcher();
        SetUpSwitchPanel(*panel, u"Test1");
        panel->SetFlags(MWL::WidgetFlag::SkippedByBar);
        group->AddChild(panel, u"test1");
        panel->SetPosition(10, 10);
        panel->SetSize(130, 30);
        MWL::Support::Settle(pane);
        (void)target.SetSize(200, 120);
    }
    ~SwitchPanelTest() override { Palette::Reset(); }
    // Repaints the whole pane for one pixel. The target is cleared to white first because many
    // palette colours are translucent and would build up over the previous painting. Update comes
    // before Paint so that state changed since the last call is taken in.
    std::uint32_t PixelAt(std::int32_t x, std::int32_t y) {
        GP::Region ignored;
        pane.Update(ignored);
        target.Clear(kWhite);
        UIA::Painter painter(target);
        pane.Paint(painter, GP::Region(GP::Rect{0, 0, 200, 120}));
        return target.GetPixel(x, y) & 0xFFFFFFu;
    }
    // The pixel as the palette colour leaves it over what the panel's parents paint there.
    std::uint32_t Expected(std::int32_t x, std::int32_t y, std::uint32_t colour) {
        // Takes the panel's painter away, reads what the parents leave at the point, puts the
        // painter back and blends the colour on top. The explicit nullptr is needed because a
        // moved-from std::function has an unspecified value. Only the background is modelled, so
        // the point must be clear of caption, border and indicator.
        auto paint = std::move(panel->paintFunction);
        panel->paintFunction = nullptr;
        const std::uint32_t under = PixelAt(x, y);
        panel->paintFunction = std::move(paint);
        return Over(under, colour);
    }
    MWL::Bar* group = nullptr;
    MWL::Switcher* panel = nullptr;
    UIA::Picture target;
};

TEST_F(SwitchPanelTest, SetUpMakesAPressablePanelOfThePalettesSize) {
    // A panel on the stack, without parent or pane: setting it up needs neither, and it has its
    // minimum size of 72 x 18 at once, before a layout has run.
    MWL::Switcher fresh;
    SetUpSwitchPanel(fresh, u"Fresh");
    for (const std::uint32_t flag :
         {MWL::WidgetFlag::TakesButton1, MWL::WidgetFlag::ShowsOver, MWL::WidgetFlag::TracksDownOutside})
        EXPECT_TRUE(fresh.HasFlag(flag)) << flag;
    EXPECT_EQ(fresh.GetText(), u"Fresh");
    EXPECT_EQ(fresh.GetMargins().left, 2);
    EXPECT_EQ(fresh.GetMargins().bottom, 2);
    EXPECT_EQ(fresh.GetMinimumSize().width, 72);
    EXPECT_EQ(fresh.GetMinimumSize().height, 18);
    EXPECT_EQ(fresh.GetWidth(), 72);
    EXPECT_EQ(fresh.GetHeight(), 18);
}

// Each state against the colour it paints in, in both schemes; the first case that holds wins, so a selected panel
// under a disabled group is painted as disabled.
TEST_F(SwitchPanelTest, TheBackgroundFollowsTheStateInBothSchemes) {
    struct Case {
        const char* state;
        std::function<void()> make;
        std::int32_t colour;
    };
    // The cases run in this order and each starts from the state the one before it left. The
    // button pressed in the third case stays down, which is why the panel shows Down again once
    // the group is enabled and the selection is cleared. Moving or removing an entry changes what
    // the later ones test.
    const Case cases[] = {
        {"normal", [] {}, Palette::Normal},
        {"over", [&] { MoveTo(20, 20); }, Palette::Over},
        {"down", [&] { Press(20, 20); }, Palette::Down},
        {"selected while down", [&] { panel->SetSelected(true); }, Palette::Selected},
        {"selected in a disabled group", [&] { group->SetEnabled(false); }, Palette::Disabled},
        {"down again in an enabled group",
         [&] {
             group->SetEnabled(true);
             panel->SetSelected(false);
         },
         Palette::Down},
        {"disabled itself", [&] { panel->SetEnabled(false); }, Palette::Disabled},
    };
    for (const BackgroundScheme scheme : {BackgroundScheme::First, BackgroundScheme::Second}) {
        // The second scheme's colours lie at a fixed distance from the first's, so one table of
        // cases serves both.
        const std::int32_t offset = scheme == BackgroundScheme::Second ? Palette::kSecondScheme : 0;
        // The scheme is captured by value, because the panel keeps this function beyond the loop
        // pass that set it.
        panel->paintFunction = [scheme](const MWL::Switcher& s, MWL::PaintContext& c) {
            DrawWidgetBackground(s, c, scheme);
        };
        // Returns the panel to its normal state, since the last case of the previous scheme leaves
        // it disabled with the button held. The release is outside the panel, which ends at (140,
        // 40), and the pointer then rests at (190, 110), inside the group but off the panel.
        panel->SetEnabled(true);
        Release(200, 200);
        MoveTo(190, 110);
        for (const Case& c : cases) {
            c.make();
            // Both calls repaint from scratch and Expected restores the painter, so the order in
            // which the compiler evaluates them doesn't matter.
            EXPECT_EQ(PixelAt(60, 25), Expected(60, 25, Palette::GetColour(c.colour + offset))) << c.state;
        }
    }
}

TEST_F(SwitchPanelTest, TheFocusWidgetHasABorderAndTheIndicatorShowsTheValue) {
    // Worked out once, at a point in the middle, and compared at other places too: what lies under
    // the panel has the same colour there.
    const std::uint32_t normal = Expected(60, 25, Palette::GetColour(Palette::Normal));
    const std::uint32_t ink = 0; // opaque black
    EXPECT_EQ(PixelAt(10, 25), normal);
    panel->SetFlags(MWL::WidgetFlag::FocusScope);
    pane.SetFocusWidget(panel);
    // The border is blended over the background already painted, not over the parents, hence
    // normal as the lower colour. It is one pixel wide: the column at 10 has it and the one at 11
    // doesn't.
    EXPECT_EQ(PixelAt(10, 25), Over(normal, Palette::GetColour(Palette::FocusBorder)));
    EXPECT_EQ(PixelAt(11, 25), normal);
    pane.ClearFocusWidget();

    // The indicator: the square of side height - 8 ending 4 pixels before the right edge, at panel (104, 4) to
    // (126, 26), outlined; filled 2 pixels inside its outline while the value is not 0.
    const std::int32_t x = 10, y = 10;
    // The panel is 130 wide and 30 high, so the side is 30 - 8 = 22 and the right end 130 - 4 =
    // 126, which gives 104 on the left. The right end is exclusive: column 125 is the last with
    // ink and 126 is background again.
    EXPECT_EQ(PixelAt(x + 104, y + 15), ink);
    EXPECT_EQ(PixelAt(x + 125, y + 15), ink);
    EXPECT_EQ(PixelAt(x + 126, y + 15), normal);
    EXPECT_EQ(PixelAt(x + 115, y + 4), ink);
    EXPECT_EQ(PixelAt(x + 115, y + 15), normal);
    panel->SetValue(1, false);
    // With a value set, the middle is inked as well. Across the left side the outline stands at
    // 104, the gap at 105 and the fill starts at 106, so one background pixel has to remain
    // between them.
    EXPECT_EQ(PixelAt(x + 115, y + 15), ink);
    EXPECT_EQ(PixelAt(x + 106, y + 6), ink);
    EXPECT_EQ(PixelAt(x + 105, y + 15), normal);
}

TEST(RootTest, BuildsTheTopLevelBarWithTheHeadGroupAndItsTwoPanels) {
    MWL::Support::MwlLibrary library;
    Palette::Init();
    {
        // The pane sits in an inner block, so it is destroyed while the widget library is still
        // there and before the palette is reset.
        MWL::Support::TestPane pane;
        pane.SetSize(480, 240);
        auto* root = new Root();
        pane.SetRoot(root, u"root", true);
        MWL::Support::Settle(pane);
        EXPECT_EQ(root->GetMinimumSize().width, Root::kMinimumWidth);
        EXPECT_EQ(root->GetMinimumSize().height, Root::kMinimumHeight);
        MWL::Bar* top = root->GetTopLevel();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->GetParent(), root);
        EXPECT_EQ(top->GetDirection(), MWL::BarDirection::TopToBottom);
        EXPECT_EQ(top->GetStretchChild(), 0);
        auto* head = dynamic_cast<MWL::Bar*>(top->FindChildByName(u"head"));
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->GetDirection(), MWL::BarDirection::TopToBottom);
        for (const auto& [name, caption] : {std::pair{u"test1", u"Test1"}, std::pair{u"test2", u"Test2"}}) {
            auto* panel = dynamic_cast<MWL::Switcher*>(head->FindChildByName(name));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->GetText(), caption);
            // SetUpSwitchPanel alone gives a height of 18, so the 30 found here comes from the way
            // the root builds its layout.
            EXPECT_EQ(panel->GetHeight(), 30);
            // Steps the value from 0 to 1 without a mouse event, so the root's change handler runs
            // here too.
            panel->Next(); // the test handler takes the change
            EXPECT_EQ(panel->GetValue(), 1);
        }
        pane.SetRoot(nullptr, u"", false);
    }
    Palette::Reset();
}

// The line with every run of digits as one '#', and the number of digits it starts with.
std::pair<std::string, std::size_t> Shape(const std::string& line) {
    // Makes lines with changing tick counts comparable. "12345678(15) ASIO: rate high" becomes
    // "#(#) ASIO: rate high" with 8 leading digits. A line made of digits alone counts in full,
    // and an empty one gives an empty shape and 0.
    std::string shape;
    for (const char c : line) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit)
            shape += c;
        else if (shape.empty() || shape.back() != '#')
            shape += '#';
    }
    const std::size_t leading = line.find_first_not_of("0123456789");
    return {shape, leading == std::string::npos ? line.size() : leading};
}

TEST(TraceLineTest, PrefixesFollowTheFormatAndTheFileIsWrittenAtOnce) {
    // tmpfile gives a file that is removed when it is closed, so nothing has to be cleaned up.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    TraceChannel channel("ASIO");
    EXPECT_EQ(channel.outputs, TraceOutput::DebugLog);
    EXPECT_EQ(channel.format, TraceFormat::Name);
    channel.SetOutputs(TraceOutput::File, file);
    struct Case {
        std::uint32_t format;
        const char* shape;
        // A lower limit and not an exact number, since a larger tick count may take more digits.
        // The entries without a tick count have 0 and so check the shape alone.
        std::size_t tickDigits; // at least
    };
    const Case cases[] = {
        {TraceFormat::Name, "ASIO: rate high\n", 0},
        {0, "rate high\n", 0},
        {TraceFormat::Ticks, "# rate high\n", 8},
        {TraceFormat::Ticks | TraceFormat::TicksSincePrevious | TraceFormat::Name, "#(#) ASIO: rate high\n", 8},
        {TraceFormat::TicksSincePrevious, "rate high\n", 0}, // without the tick count: nothing
    };
    std::string expectedFile;
    for (const Case& c : cases) {
        channel.format = c.format;
        // The returned line is the same text that goes to the file. The test therefore collects
        // the returned lines and compares the whole file with them after each step.
        const std::string line = TraceLine(channel, "rate %s\n", "high");
        const auto [shape, digits] = Shape(line);
        EXPECT_EQ(shape, c.shape) << line;
        EXPECT_GE(digits, c.tickDigits) << line;
        expectedFile += line;
        // Flushed with every line: what is in the file is what was traced so far.
        std::string written(expectedFile.size() + 8, '\0');
        // Reads the file from the start through the same stream. The buffer has 8 characters to
        // spare, so surplus text shows up in the comparison. The seek to the end is needed: C
        // requires a positioning call between reading and writing on one stream, and the next line
        // has to be appended.
        std::rewind(file);
        written.resize(std::fread(written.data(), 1, written.size(), file));
        std::fseek(file, 0, SEEK_END);
        EXPECT_EQ(written, expectedFile);
    }
    EXPECT_NE(channel.previousTick, 0u);

    channel.format = TraceFormat::Name;
    // Detaches the file from the channel, so the long line isn't written to it and the channel no
    // longer holds the stream when it is closed below.
    channel.SetOutputs(0, nullptr);
    const std::string longLine = TraceLine(channel, "%s", std::string(2 * kTraceLineLength, 'x').c_str());
    // The limit covers the prefix and leaves one place for the terminator. With a limit of N, the
    // result has the 6 characters of the prefix and N - 7 of the x's; the rest is cut off.
    EXPECT_EQ(longLine.size(), kTraceLineLength - 1);
    EXPECT_EQ(longLine.substr(0, 6), "ASIO: ");
    std::fclose(file);
}

// On the headless window system: the window opens with its title and the call returns when the window goes away,
// or when its time is up; without the widget library started nothing opens.
TEST(TestWindowTest, ShowingReturnsWhenTheWindowIsClosedOrItsTimeIsUp) {
    // Called before the widget library exists, so this has to stay the first statement of the
    // test.
    EXPECT_EQ(ShowTestWindow(nullptr, 100), TestWindowResult::NotStarted);
    MWL::Support::MwlLibrary library;
    auto owned = std::make_unique<UIA::HeadlessWindowSystem>();
    UIA::HeadlessWindowSystem* system = owned.get();
    UIA::InstallWindowSystem(std::move(owned));
    ASSERT_TRUE(library.Module().StartApplication(new UIA::Application()));
    int pumps = 0;
    std::u16string title;
    // ShowTestWindow blocks until the window goes, so the test acts from inside its event loop. On
    // the third pump it takes the title first, because the record disappears with the window, and
    // then destroys the window as an outside party would.
    system->onPump.push_back([&] {
        if (++pumps != 3 || system->windows.empty()) return;
        title = system->windows.begin()->second.title;
        system->DestroyFromOutside(system->windows.begin()->first);
    });
    EXPECT_EQ(ShowTestWindow(nullptr, 0), TestWindowResult::Closed);
    EXPECT_EQ(title, u"Driver test window");
    EXPECT_TRUE(system->windows.empty());

    system->onPump.clear();
    // The steady clock isn't affected by changes to the system time. It is read before the call,
    // so the measured time includes the full 150 milliseconds of waiting.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ShowTestWindow(nullptr, 150), TestWindowResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_TRUE(system->windows.empty());
    // The call found a window system installed and must leave it in place, so releasing it remains
    // the test's task below.
    EXPECT_EQ(UIA::PeekWindowSystem(), system) << "a window system that was there stays";
    library.Module().DestroyApplication();
    UIA::ReleaseWindowSystem();
    Palette::Reset();
}

TEST(TestWindowTest, TheLayoutShowsInAWindowAndTakesAPressUnderXvfb) {
    MV::TEST::PrivateXvfb& x = MV::TEST::PrivateXvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason;
    MWL::Support::MwlLibrary library;
    auto system = UIA::CreateX11WindowSystem(x.name.c_str());
    ASSERT_TRUE(system);
    UIA::InstallWindowSystem(std::move(system));
    ASSERT_TRUE(library.Module().StartApplication(new UIA::Application()));
    {
        // The window is confined to this block because the application and the window system are
        // taken down right after it.
        TestWindow window;
        ASSERT_TRUE(window.Open());
        MWL::PaneWindow& pane = window.GetWindow();
        ASSERT_TRUE(MWL::Support::PumpUntil([&] { return pane.GetPaintCount() > 0; }));
        auto* test2 = dynamic_cast<MWL::Switcher*>(
            window.GetRoot()->GetTopLevel()->FindChildByName(u"head")->FindChildByName(u"test2"));
        ASSERT_NE(test2, nullptr);
        const GP::Point at{test2->GetAbsolutePosition().x + 10, test2->GetAbsolutePosition().y + 10};
        UIA::MouseButtonEventData move;
        move.x = at.x;
        move.y = at.y;
        pane.ProcessEvent(UIA::Event::MouseMove, &move);
        for (const std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            UIA::MouseButtonEventData click;
            click.x = at.x;
            click.y = at.y;
            click.button = UIA::MouseButtonBit::Left;
            click.action = action;
            pane.ProcessEvent(UIA::Event::MouseButton, &click);
        }
        // Press and release on the panel count as one click, which takes the value from 0 to 1.
        EXPECT_EQ(test2->GetValue(), 1);
        // The count is read after the click, so the wait can only be met by a new paint that
        // brings the changed indicator to the window.
        const int before = pane.GetPaintCount();
        EXPECT_TRUE(MWL::Support::PumpUntil([&] { return pane.GetPaintCount() > before; }));
        MWL::Support::PumpUntil([] { return false; }, 300);

        Display* display = XOpenDisplay(x.name.c_str());
        ASSERT_NE(display, nullptr);
        XImage* image = XGetImage(display, static_cast<::Window>(pane.GetHandle()), 0, 0, TestWindow::kWidth,
                                  TestWindow::kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        // The filled indicator of the panel just switched on.
        const GP::Point fill{test2->GetAbsolutePosition().x + test2->GetWidth() - test2->GetHeight() / 2,
                             test2->GetAbsolutePosition().y + test2->GetHeight() / 2};
        // The indicator is height - 8 wide and ends 4 before the right edge, so its centre lies
        // half the height from that edge. At 30 high it spans from 26 to 4 before the edge, with
        // its centre at 15. Black there means it is filled, since an empty one shows the
        // background.
        EXPECT_EQ(XGetPixel(image, fill.x, fill.y) & 0xFFFFFF, 0u);
        const std::string path = std::string(TOLVAR_BUILD_DIR) + "/asio-test-window.png";
        EXPECT_TRUE(MV::TEST::WritePicturePng(MWL::Support::ReadBack(image), path.c_str()));
        std::printf("window written to %s\n", path.c_str());
        XDestroyImage(image);
        XCloseDisplay(display);
        window.Close();
        EXPECT_FALSE(window.IsOpen());
    }
    library.Module().DestroyApplication();
    UIA::ReleaseWindowSystem();
    Palette::Reset();
}

TEST(TestWindowTest, TheHostProgramOpensItThroughTheDriverAndWithoutADisplayIsTold) {
    MV::TEST::PrivateXvfb& x = MV::TEST::PrivateXvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason;
    using TEST::RunProgram;
    ASSERT_EQ(RunProgram({TOLVAR_ASIO_HOST, "register", TEST::kStompelLibrary}, std::chrono::seconds(20)).exitCode, 0);
    // Child programs inherit DISPLAY from this process, so changing it here chooses the server
    // they connect to.
    TEST::ScopedEnvironment display("DISPLAY", x.name);
    // No device is needed: the window belongs to the driver's library, not to a stream.
    const auto shown =
        RunProgram({TOLVAR_ASIO_HOST, "window", "Stompel 3", "--close-after", "800"}, std::chrono::seconds(30));
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_NE(shown.output.find("ASIO: test window open"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("ASIO: test window closed"), std::string::npos) << shown.output;

    // No X server is expected under this display number, so the driver can't open its window. The
    // program then has to say so and exit with 2 instead of waiting.
    display.Set(":9999");
    const auto none =
        RunProgram({TOLVAR_ASIO_HOST, "window", "Stompel 3", "--close-after", "800"}, std::chrono::seconds(30));
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.output.find("could not open its test window"), std::string::npos) << none.output;
    // DISPLAY still names the missing server here. Exit code 1 instead of 2 therefore shows that
    // the unreadable time is refused before a window is tried.
    EXPECT_EQ(RunProgram({TOLVAR_ASIO_HOST, "window", "Stompel 3", "--close-after", "soon"}, std::chrono::seconds(30))
                  .exitCode,
              1);
}

// The widget library starts and stops with the driver's module: every first driver object of either build finds it
// started afresh (a second start without the stop would end the process), and the window opens each time.
TEST(TestWindowTest, EachNewFirstDriverObjectOfEitherBuildFindsTheWidgetLibraryStarted) {
    MV::TEST::PrivateXvfb& x = MV::TEST::PrivateXvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason;
    // Each library is paired with the class id its driver object is created by; the two builds
    // don't share one.
    const std::pair<const char*, const char*> builds[] = {
        {TEST::kStompelLibrary, "{30BDFE5F-F625-4A22-AA33-2DB9BDB59161}"},
        {TEST::kBrindleLibrary, "{BEC9A0C6-4C52-4962-A1B6-193069AAC6BE}"},
    };
    for (const auto& [library, classText] : builds) {
        const auto classId = COM::Guid::FromText(classText);
        ASSERT_TRUE(classId);
        // The second round loads the library again after Unload, so its driver object is once more
        // the first one and must find the widget library started anew.
        for (int round = 0; round < 2; ++round) {
            ASIOHOST::LoadedDriver driver;
            std::string error;
            ASSERT_TRUE(driver.Load(library, *classId, error)) << error;
            // The request names the display itself and limits the window to 300 milliseconds, so
            // the call returns on its own. It is passed by address and lives on the stack until
            // after the call.
            TestWindowRequest request{x.name.c_str(), 300};
            EXPECT_EQ(driver.Driver()->future(kTolvarShowTestWindow, &request), ASE_OK) << library << " " << round;
            driver.Unload();
        }
    }
}

} // namespace
} // namespace MV::ASIO
