#pragma once
// The program sees a window as a WindowBase: an event receiver with window operations, each forwarded to its
// platform window (WindowImpl), which drives the native window through the window system. Without a platform
// window every operation answers a neutral value: size (0, 0), position (-1, -1), an empty rectangle, not visible.

#include "uia/events/EventTarget.h"
#include "uia/platform/WindowSystem.h"

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/geometry/Region.h"

#include <cstdint>
#include <string>

namespace MV::UIA {

class TimerNode;
class WindowImpl;

class WindowBase;

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// The creation record.
struct WindowParams {
    static constexpr std::uint32_t SizeGiven = 0x1;
    static constexpr std::uint32_t PositionGiven = 0x2;
    static constexpr std::uint32_t ClientSize = 0x4;
    static constexpr std::uint32_t ClientPosition = 0x8;
    static constexpr std::uint32_t TitleGiven = 0x10;
    static constexpr std::uint32_t ColourGiven = 0x20;
    static constexpr std::uint32_t ParentGiven = 0x40;
    static constexpr std::uint32_t FromTemplate = 0x80;

    static constexpr std::uint32_t OptionResizable = 0x2;
    static constexpr std::uint32_t OptionPopupFrame = 0x8;
    static constexpr std::uint32_t OptionSystemMenu = 0x10;
    static constexpr std::uint32_t OptionNoFrame = 0x80;
    static constexpr std::uint32_t OptionDropTarget = 0x400;
    static constexpr std::uint32_t OptionZoomItem = 0x20000;
    static constexpr std::uint32_t OptionToolbarItem = 0x40000;
    // Made without being shown: for a window another program shows (an icon the system tray embeds).
    static constexpr std::uint32_t OptionStartHidden = 0x80000;
    // A Window made as an unframed window over everything, as a PopupWindow is.
    static constexpr std::uint32_t OptionPopup = 0x100000;

    std::uint32_t flags = 0;
    std::uint32_t options = 0;
    GP::Rect rect{};
    std::u16string title;
    std::uint32_t colour = 0; // 0x00BBGGRR; 0 is the window colour
    WindowBase* parent = nullptr;
    std::uint32_t templateId = 0;

    void SetTitle(std::u16string_view text) {
        title = text;
        flags |= TitleGiven;
    }
};

struct WindowPlacement {
    std::int32_t showState = 0; // 0 hidden, 1 normal, 2 minimised, 3 maximised
    std::int32_t x = -10000;
    std::int32_t y = -10000;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    std::int32_t iconX = -10000;
    std::int32_t iconY = -10000;
    std::int32_t level = 0;
    std::int32_t zIndex = 0;
};

class WindowBase : public EventTarget {
public:
    WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    // Closes the native window when one exists.
    ~WindowBase() override;

    virtual void SetCursor(CursorShape cursor);
    virtual void ResetCursor();

    int Close();
    [[nodiscard]] bool IsVisible() const;
    void Show(bool visible);
    void Invalidate();
    void InvalidateRect(const GP::Rect& rect);
    [[nodiscard]] GP::Rect GetRect(bool client) const;
    void SetRect(const GP::Rect& rect, bool client);
    [[nodiscard]] Size GetSize(bool client) const;
    void SetSize(Size size, bool client);
    [[nodiscard]] GP::Point GetPosition(bool client) const;
    void SetPosition(GP::Point point, bool client);
    void ClientToScreen(GP::Point& point) const;
    void CaptureMouse();
    bool ReleaseMouse();
    void SetFocus();
    [[nodiscard]] NativeHandle GetHandle() const;

    [[nodiscard]] WindowImpl* GetPlatformWindow() const { return platformWindow_; }
    void SetPlatformWindow(WindowImpl* impl) { platformWindow_ = impl; }
    [[nodiscard]] WindowBase* GetParent() const { return parent_; }
    void SetParent(WindowBase* parent) { parent_ = parent; }

    // Read at creation: delete this front window when its native window goes; capture the mouse while a button
    // is down.
    bool DeleteWithWindow = false;
    bool AutoCapture = false;

protected:
    WindowImpl* platformWindow_ = nullptr;
    WindowBase* parent_ = nullptr;
};

class Window : public WindowBase {
public:
    // A top-level window, or a child when the record names a parent.
    bool Create(const WindowParams& params);
    // Interval 0 is the application's period. Registers this window as the receiver of event 2.
    TimerNode* StartTimer(std::int32_t interval, std::int32_t priority);
    // Removes a timer of this window and returns null; another window's handle is returned unchanged.
    TimerNode* StopTimer(TimerNode* handle);
};

class PopupWindow : public Window {
public:
    // An unframed window over everything, positioned in screen coordinates.
    bool Create(const WindowParams& params);
};

// The desktop work area (the screen without panels); the default screen size without a display.
[[nodiscard]] GP::Rect GetWorkArea();
// The largest client area of a framed window that fits the work area.
[[nodiscard]] Size GetWorkAreaClientSize();

} // namespace MV::UIA
