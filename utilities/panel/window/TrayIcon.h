#pragma once
// The control panel's icon in the desktop's system tray, and the menu it opens: "Open" (the default, also a double
// click on the icon), "About" and "Exit". The icon is a small window the tray embeds; without a tray there is no icon
// and Open says so, so that the panel stays a normal window.

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/PaneWindow.h"

#include <functional>
#include <memory>

namespace MV::PANEL {

class TrayMenu;

class TrayIcon final : public MWL::PaneWindow {
public:
    static constexpr std::int32_t kSize = 22;

    explicit TrayIcon(MWL::StyleSheet* sheet);
    ~TrayIcon() override;

    // Makes the icon and asks the tray to take it; false (nothing left open) without a tray.
    [[nodiscard]] bool Open(std::u16string_view tip);
    [[nodiscard]] bool IsDocked() const { return GetPlatformWindow() != nullptr; }
    bool HandleEvent(std::uint32_t code, void* data) override;

    // Opens the menu with its top-left corner at the screen point.
    void OpenMenu(GP::Point screen);
    [[nodiscard]] TrayMenu* GetMenu() const { return menu_.get(); }

    std::function<void()> onOpen;
    std::function<void()> onAbout;
    std::function<void()> onExit;

private:
    MWL::StyleSheet* sheet_;
    std::unique_ptr<TrayMenu> menu_;
};

// The tray's menu: an unframed window at the pointer that holds the pointer while it is open; a press outside it
// closes it, a chosen row closes it and then acts.
class TrayMenu final : public MWL::PaneWindow {
public:
    static constexpr std::int32_t kWidth = 120;

    struct Item {
        std::u16string text;
        std::function<void()> action;
        bool isDefault = false;
        bool separatorBefore = false;
    };

    explicit TrayMenu(MWL::StyleSheet* sheet);
    ~TrayMenu() override;

    [[nodiscard]] bool Open(GP::Point screen, std::vector<Item> items);
    [[nodiscard]] bool IsOpen() const { return GetPlatformWindow() != nullptr; }
    void Dismiss();
    bool HandleEvent(std::uint32_t code, void* data) override;
    // Chooses a row as a click on it would.
    void Choose(std::size_t index);
    // The window's height: the laid-out rows' once it is open.
    [[nodiscard]] std::int32_t GetHeight() const;

private:
    std::vector<Item> items_;
    std::int32_t height_ = 0; // once laid out
    bool grabbed_ = false;
};

} // namespace MV::PANEL
