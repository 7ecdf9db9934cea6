#pragma once
// One native window of the X11 back end: a window of ours (made here, with its window-manager properties, and
// destroyed with this object), or another program's window that we only drive (geometry and invalidation; never
// destroyed, no events). The translator keeps its pointer, press and key state in the public fields.

#include "uia/platform/WindowSystem.h"

#include "gp/geometry/Region.h"

#include "uia/x11/X11Headers.h"

#include <memory>
#include <set>

namespace MV::UIA::X11 {

class X11System;

class X11Window final : public NativeWindow {
public:
    // Null when the visual is not one we can draw into, a child has no parent, or the server refused the window.
    [[nodiscard]] static std::unique_ptr<X11Window> Create(X11System& system, const NativeWindowSpec& spec,
                                                           NativeWindowClient& client);
    // Null for a handle that names no window.
    [[nodiscard]] static std::unique_ptr<X11Window> AttachForeign(X11System& system, NativeHandle handle);

    X11Window(X11System& system, Window window, NativeWindowKind kind, NativeWindowClient* client, bool foreign);
    ~X11Window() override;

    NativeHandle GetHandle() const override { return window_; }
    NativeWindowState GetState() const override { return state_; }
    bool IsVisible() const override;
    void Show(bool visible) override;
    void Raise() override;
    GP::Rect GetRect() const override;
    void SetRect(const GP::Rect& r) override;
    GP::Point ClientToScreen(GP::Point p) const override;
    void SetSizeLimits(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) override;
    void SetTitle(std::u16string_view title) override;
    void Invalidate(const GP::Rect& r) override;
    void Present(const Picture& picture, const GP::Rect& area) override;
    void SetCursor(CursorShape shape) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void SetFocus() override;

    X11System& system_;
    Window window_;
    NativeWindowKind kind_;
    NativeWindowClient* client_;
    bool foreign_;
    bool gone_ = false;
    bool captured_ = false;
    bool pointerInside_ = false;
    bool enterPending_ = false;
    GP::Rect rect_{};
    GP::Region damage_;
    std::set<unsigned int> keysDown_;
    Time lastPressTime_ = 0;
    unsigned int lastPressButton_ = 0;
    int lastPressX_ = 0, lastPressY_ = 0;
    bool acceptsDrops_ = false;
    bool resizable_ = true;
    NativeWindowState state_ = NativeWindowState::Normal;

    // The state the window manager keeps in _NET_WM_STATE.
    [[nodiscard]] NativeWindowState ReadState() const;

private:
    void FixSize(std::int32_t width, std::int32_t height);
};

} // namespace MV::UIA::X11
