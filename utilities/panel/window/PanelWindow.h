#pragma once
// The control panel's window: the settings form (presets with their description, the USB and audio buffer sizes,
// the sample rate, "About" and "OK") over a status bar that says whether the interface is connected. It shows what
// the frame and its form hold, hands them the user's choices, and brings the notificator's and the device watcher's
// news from their threads onto the UI thread. Minimising hides it into the tray (when there is one).

#include "utilities/panel/DeviceWatcher.h"
#include "utilities/panel/PanelFrame.h"

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/PaneWindow.h"

#include "uia/app/AsyncEventTarget.h"

#include <functional>
#include <memory>

namespace MV::MWL {
class Button;
class DropDownList;
class Label;
class MultiLineText;
} // namespace MV::MWL

namespace MV::PANEL {

class AboutWindow;
class TrayIcon;

class PanelWindow final : public MWL::PaneWindow, public FrameView {
public:
    static constexpr std::int32_t kWidth = 440;
    static constexpr std::int32_t kHeight = 452;
    static constexpr std::int32_t kStatusPaneWidth = 100;

    PanelWindow(CMvStaticDrvIntf& device, std::string_view interfaceText);
    ~PanelWindow() override;

    // Creates the window, connects and shows it; false when the window system gives none.
    [[nodiscard]] bool Open();
    [[nodiscard]] bool IsOpen() const { return GetPlatformWindow() != nullptr; }
    bool HandleEvent(std::uint32_t code, void* data) override;

    // FrameView.
    void ShowError(std::u16string_view text) override;
    void ClosePanel() override;
    void ShowAbout(const AboutTexts& texts) override;
    void Show(bool visible) override;
    [[nodiscard]] bool IsShown() const override;
    void Changed() override;
    void PostDriverNotification() override;
    // Any thread: the panel is opened from the tray, as a second start asks.
    void PostReopen();

    [[nodiscard]] CMainFrame& Frame() { return frame_; }
    [[nodiscard]] MWL::DropDownList* GetBox(CMvCplForm::Box box) const;
    [[nodiscard]] const std::u16string& GetStatusText() const;
    [[nodiscard]] AboutWindow* GetAboutWindow() const { return about_.get(); }
    // The tray's icon, null when the desktop has no tray: then the panel stays a normal window.
    [[nodiscard]] TrayIcon* GetTrayIcon() const { return tray_.get(); }
    // Run on the UI thread when the interface came or went.
    void OnPresence(bool present);

    // Called instead of a message box, for tests and tools without one; empty shows the layer's box.
    std::function<void(std::u16string_view)> errorSink;

private:
    // Runs a function posted from another thread on the UI thread.
    class Inbox final : public UIA::AsyncEventTarget {
    public:
        explicit Inbox(std::function<void(std::uint32_t)> handler)
            : handler_(std::move(handler)) {}
        ~Inbox() override { Unregister(); }
        bool ProcessEvent(std::uint32_t code, void*) override {
            handler_(code);
            return true;
        }

    private:
        std::function<void(std::uint32_t)> handler_;
    };

    void Build();
    void Choose(CMvCplForm::Box box, std::int32_t index);

    std::string interface_;
    CMainFrame frame_;
    DeviceWatcher watcher_;
    std::unique_ptr<MWL::StyleSheet> sheet_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<TrayIcon> tray_;
    MWL::DropDownList* boxes_[4] = {};
    MWL::MultiLineText* description_ = nullptr;
    MWL::Label* status_ = nullptr;
    bool updating_ = false;
    Inbox inbox_;
};

} // namespace MV::PANEL
