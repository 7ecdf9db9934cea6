/*
 * Shows the test layout in a window and runs it until it closes or a time limit passes.
 * ShowTestWindow connects a window system if there is none, makes a TestWindow and runs a nested
 * loop that polls IsOpen and the deadline. Open sets up the sheet, the root and the platform
 * window in that order; Close drops the window and the root but keeps the sheet for another Open.
 */
#include "driver/asio/testwindow/TestWindow.h"

#include "driver/asio/testwindow/Palette.h"
#include "driver/asio/testwindow/Root.h"
#include "driver/asio/testwindow/TraceLine.h"
#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/design/DesignWidget.h"
#include "driver/mwl/style/WidgetResources.h"

#include "uia/app/UiLoop.h"
#include "uia/events/Events.h"
#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11WindowSystem.h"

#include <algorithm>
#include <chrono>

namespace MV::ASIO {

namespace {

constexpr std::int32_t kWindowPosition = 60;

// The bars in the palette's own teal; the switch panels paint themselves from the palette.
constexpr std::string_view kSheet = R"(
Bar { margin: 0; spacing: 0; background-color: #204040; background-border-color: no }
Bar.Root { margin: 12; spacing: 8; background-color: #204040 }
Bar.Group { margin: 10; spacing: 8; background-color: #408080; background-border-color: #458a8a }
)";

} // namespace

bool TestPaneWindow::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::KeyDown && data != nullptr) {
        const auto& key = *static_cast<const UIA::KeyEventData*>(data);
        // Only the first press counts, so holding the key down toggles once and its repeats go on
        // to the base class.
        if (key.key == kDesignKey && key.firstPress != 0 && GetRoot() != nullptr) {
            (void)ToggleDesignMode();
            Service();
            return true;
        }
    }
    return MWL::PaneWindow::HandleEvent(code, data);
}

MWL::DesignWidget* TestPaneWindow::GetDesignWidget() const {
    MWL::Widget* root = GetRoot();
    // Looked up on each call, so no pointer is kept here that could outlive the widget.
    return root != nullptr ? dynamic_cast<MWL::DesignWidget*>(root->FindChildByName(MWL::DesignWidget::kChildName))
                           : nullptr;
}

// In a room 480 wide, a tool window 320 wide at x 200 moves to 480 - 320 = 160 and keeps its
// width; one 600 wide gets x 0, since -120 is raised to 0, and is cut to 480.
void TestPaneWindow::FitInside(MWL::DesignWidget& design) {
    // Styled and laid out first: the window's width follows its row of buttons.
    design.SetVisible(true);
    Service();
    const MWL::WidgetSize room = Pane::GetSize();
    const GP::Point at = design.GetPosition();
    // Moved left as far as its width needs; cut at the bottom rather than moved up.
    const std::int32_t x = std::max(0, std::min(at.x, room.width - design.GetWidth()));
    // Only the minimum height has to fit below y. In a room 240 high, a start at 100 with minimum
    // 80 and height 200 stays at 100, and the height is cut to 140.
    const std::int32_t y = std::max(0, std::min(at.y, room.height - design.GetMinimumSize().height));
    design.SetPosition(x, y);
    design.SetSize(std::min(design.GetWidth(), room.width - x), std::min(design.GetHeight(), room.height - y));
}

// Null means hidden or failed to open; the callback tells them apart, as it does not run after a
// failed open.
MWL::DesignWidget* TestPaneWindow::ToggleDesignMode() {
    MWL::DesignWidget* design = GetDesignWidget();
    bool shown = true;
    if (design == nullptr) {
        design = OpenDesignWidget();
        if (design == nullptr) return nullptr;
        // The sheet goes on before FitInside, which measures the widget as styled.
        if (MWL::WidgetResources* resources = MWL::GetWidgetResources()) design->UseBuiltInStyleSheet(*resources);
        FitInside(*design);
    } else {
        shown = !design->IsVisible();
    }
    design->SetVisible(shown);
    if (shown) design->BringToFront();
    if (onDesignModeToggled) onDesignModeToggled(shown);
    return shown ? design : nullptr;
}

TestWindow::~TestWindow() {
    Close();
    window_.SetStyleSheet(nullptr);
}

bool TestWindow::Open() {
    Palette::Init();
    if (!sheet_) {
        sheet_ = std::make_unique<MWL::StyleSheet>(MWL::GetWidgetResources());
        (void)sheet_->ParseText(kSheet, false);
        window_.SetStyleSheet(sheet_.get());
    }
    root_ = new Root();
    // The root is a plain bar; as the window's root it is a column whose top-level bar takes the whole window.
    root_->Init(MWL::BarDirection::TopToBottom, nullptr);
    root_->SetStretchChild(0);
    window_.SetRoot(root_, u"root", true);
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ClientSize;
    // The rectangle is given by its corners: 60 + 480 = 540 and 60 + 240 = 300.
    params.rect = {kWindowPosition, kWindowPosition, kWindowPosition + kWidth, kWindowPosition + kHeight};
    params.SetTitle(u"Driver test window");
    if (!window_.Open(params)) {
        Close();
        return false;
    }
    window_.Show(true);
    return true;
}

void TestWindow::Close() {
    if (IsOpen()) window_.Close();
    // The root is detached even when the platform window is already gone, as after the user closed
    // it or Open failed.
    if (root_ != nullptr) window_.SetRoot(nullptr, u"", false);
    root_ = nullptr;
}

TestWindowResult ShowTestWindow(const char* display, std::int32_t closeAfterMilliseconds, bool designMode) {
    if (!MWL::IsMWLInitialised()) return TestWindowResult::NotStarted;
    TraceChannel trace("ASIO");
    trace.SetOutputs(TraceOutput::StandardError, nullptr);
    trace.format = TraceFormat::Ticks | TraceFormat::Name;

    // Remembered because only a connection made here is released at the end.
    const bool connect = UIA::PeekWindowSystem() == nullptr;
    if (connect) {
        auto system = UIA::CreateX11WindowSystem(display);
        if (!system) {
            TraceLine(trace, "test window: no display\n");
            return TestWindowResult::NoDisplay;
        }
        UIA::InstallWindowSystem(std::move(system));
    }
    TestWindowResult result = TestWindowResult::NoDisplay;
    {
        // The window lives in a block of its own so that it is destroyed before
        // ReleaseWindowSystem runs.
        TestWindow window;
        window.GetWindow().onDesignModeToggled = [&trace](bool shown) {
            TraceLine(trace, shown ? "test window: design mode shown\n" : "test window: design mode hidden\n");
        };
        if (window.Open()) {
            TraceLine(trace, "test window open\n");
            if (designMode) (void)window.GetWindow().ToggleDesignMode();
            result = TestWindowResult::Closed;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(closeAfterMilliseconds);
            (void)UIA::RunNestedLoop([&] {
                // Tested before the deadline, so a window closed just as the time runs out still
                // reports Closed.
                if (!window.IsOpen()) return true;
                if (closeAfterMilliseconds <= 0 || std::chrono::steady_clock::now() < deadline) return false;
                result = TestWindowResult::TimedOut;
                return true;
            });
            TraceLine(trace, "test window closed\n");
        } else {
            TraceLine(trace, "test window: the window did not open\n");
        }
    }
    if (connect) UIA::ReleaseWindowSystem();
    return result;
}

} // namespace MV::ASIO
