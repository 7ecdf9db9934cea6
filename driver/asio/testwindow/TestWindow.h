#pragma once
// The test layout (Root) in a window of the UI layer. ShowTestWindow, reached through the driver's own future
// selector on the host's thread, opens one and runs the UI loop until it is closed or the time runs out; the driver's
// module must be started (the widget library is up). A display (the named one, else $DISPLAY) is connected for the
// call when the layer has none. It traces the window's opening and closing to standard error.
//
// F12 opens the widget library's design mode over the layout: its tool window, styled by its own sheet, shows the
// live tree of the window's widgets; F12 again hides or shows it.

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/PaneWindow.h"

#include "uia/keys/KeyCodes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace MV::MWL {
class DesignWidget;
}

namespace MV::ASIO {

class Root;

// The test layout's window: a PaneWindow that keeps F12 for design mode.
class TestPaneWindow final : public MWL::PaneWindow {
public:
    // Without modifiers.
    static constexpr std::uint32_t kDesignKey = UIA::Key::F12;

    bool HandleEvent(std::uint32_t code, void* data) override;
    // Opens design mode the first time, then shows or hides its tool window; the window when it is shown.
    MWL::DesignWidget* ToggleDesignMode();
    [[nodiscard]] MWL::DesignWidget* GetDesignWidget() const;

    std::function<void(bool shown)> onDesignModeToggled;

private:
    // The tool window's start place, moved and cut so that all of it lies in this window, its sizer too.
    void FitInside(MWL::DesignWidget& design);
};

class TestWindow {
public:
    static constexpr std::int32_t kWidth = 480;
    static constexpr std::int32_t kHeight = 240;

    TestWindow() = default;
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow();

    // Fills the palette, builds the layout in a column that fills the window, styles its "Root" and "Group" bars and
    // shows it; false when the window system gives no window.
    [[nodiscard]] bool Open();
    // False once the window was closed, by the user or by Close.
    [[nodiscard]] bool IsOpen() const { return window_.GetPlatformWindow() != nullptr; }
    void Close();

    [[nodiscard]] TestPaneWindow& GetWindow() { return window_; }
    [[nodiscard]] Root* GetRoot() const { return root_; }

private:
    // Declared before the window: the window's widgets are gone before their sheet.
    std::unique_ptr<MWL::StyleSheet> sheet_;
    TestPaneWindow window_;
    Root* root_ = nullptr;
};

enum class TestWindowResult { Closed, TimedOut, NoDisplay, NotStarted };

// closeAfterMilliseconds <= 0: until the window is closed. With designMode the window opens with design mode on
// and its tool window shown.
[[nodiscard]] TestWindowResult ShowTestWindow(const char* display, std::int32_t closeAfterMilliseconds,
                                              bool designMode = false);

} // namespace MV::ASIO
