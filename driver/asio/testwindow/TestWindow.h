#pragma once
// The test layout (Root) in a window of the UI layer. ShowTestWindow, reached through the driver's own future
// selector on the host's thread, opens one and runs the UI loop until it is closed or the time runs out; the driver's
// module must be started (the widget library is up). A display (the named one, else $DISPLAY) is connected for the
// call when the layer has none. It traces the window's opening and closing to standard error.

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/PaneWindow.h"

#include <cstdint>
#include <memory>

namespace MV::ASIO {

class Root;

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

    [[nodiscard]] MWL::PaneWindow& GetWindow() { return window_; }
    [[nodiscard]] Root* GetRoot() const { return root_; }

private:
    // Declared before the window: the window's widgets are gone before their sheet.
    std::unique_ptr<MWL::StyleSheet> sheet_;
    MWL::PaneWindow window_;
    Root* root_ = nullptr;
};

enum class TestWindowResult { Closed, TimedOut, NoDisplay, NotStarted };

// closeAfterMilliseconds <= 0: until the window is closed.
[[nodiscard]] TestWindowResult ShowTestWindow(const char* display, std::int32_t closeAfterMilliseconds);

} // namespace MV::ASIO
