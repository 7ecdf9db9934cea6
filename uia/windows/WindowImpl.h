#pragma once
// The platform window of a front window: it owns the native window, turns what the window system reports into the
// layer's events for its owner (and the Application for keys, commands and menus), paints through a back buffer,
// takes the mouse while a button is down when asked to, and deletes itself once its native window is gone and no
// call of it is on the stack.

#include "uia/events/Events.h"
#include "uia/picture/Picture.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/DeviceContext.h"
#include "uia/windows/WindowBase.h"

#include <functional>
#include <memory>

namespace MV::UIA {

class HMenu;
struct DragDropRequestEventData;

// Receives mouse and key events of every window before their owners, while installed (a running drag, a popup
// menu). Returns true for events it consumed.
class WindowEventHook {
public:
    virtual ~WindowEventHook() = default;
    virtual bool OnWindowEvent(WindowImpl& window, std::uint32_t code, void* data) = 0;
};
void InstallWindowEventHook(WindowEventHook* hook);
[[nodiscard]] WindowEventHook* GetWindowEventHook();

class WindowImpl : public NativeWindowClient {
public:
    explicit WindowImpl(WindowBase* owner);
    ~WindowImpl() override;

    // Makes the native window. False (and no native window) when the window system refuses or is missing.
    bool Create(const WindowParams& params, NativeWindowKind kind);
    // Drives a window another party made, without its events.
    bool AttachForeign(NativeHandle handle);

    // Delivery: the owner first, then the Application when toApplication is set.
    bool SendEvent(std::uint32_t code, void* data, bool toApplication);

    [[nodiscard]] WindowBase* GetOwner() const { return owner_; }
    void DetachOwner() { owner_ = nullptr; }
    [[nodiscard]] NativeWindow* GetNative() const { return native_.get(); }
    [[nodiscard]] NativeHandle GetHandle() const { return native_ ? native_->GetHandle() : 0; }
    [[nodiscard]] bool AcceptsDrops() const { return acceptsDrops_; }
    [[nodiscard]] bool IsForeign() const { return foreign_; }

    [[nodiscard]] bool IsVisible() const { return native_ && native_->IsVisible(); }
    void Show(bool visible);
    // Raises the window over its siblings and tells the owner (1000004).
    void BringToTop();
    // Destroys the native window; the owner gets 1000001 (unless it is being destroyed) and loses its pointer.
    void Close();
    void SetTitle(std::u16string_view title);
    void SetModifiedMark(bool on);
    [[nodiscard]] const std::u16string& GetTitle() const { return title_; }
    void SetMenu(HMenu* menu) { menu_ = menu; }
    void SetCursor(CursorShape cursor);
    void ResetCursor();

    [[nodiscard]] bool IsMaximized() const { return native_ && native_->GetState() == NativeWindowState::Maximized; }
    [[nodiscard]] bool IsMinimized() const { return native_ && native_->GetState() == NativeWindowState::Minimized; }
    [[nodiscard]] bool IsNormal() const { return !IsMaximized() && !IsMinimized(); }
    void ResetSize();
    [[nodiscard]] bool HasDefaultSize();

    void InvalidateAll();
    void InvalidateRect(const GP::Rect& r);
    void InvalidateRegion(const GP::Region& region);
    [[nodiscard]] bool GetUpdateRect(GP::Rect& out) const;

    // On this window system the frame belongs to the window manager: outer and client rectangles are the same.
    void GetRect(GP::Rect& out, bool client) const;
    virtual void SetRect(const GP::Rect& r, bool client);
    [[nodiscard]] GP::Point GetPosition(bool client) const;
    void SetPosition(GP::Point p, bool client);
    [[nodiscard]] Size GetSize(bool client) const;
    virtual void SetSize(Size s, bool client);
    void GetPlacement(WindowPlacement& out) const;
    void SetPlacement(const WindowPlacement& p);
    void ClientToScreen(GP::Point& p) const;
    void ClientToScreenRect(GP::Rect& r) const;

    void CaptureMouse();
    bool ReleaseMouse();
    [[nodiscard]] bool HasCapture() const { return captured_; }
    void SetFocus();

    [[nodiscard]] DeviceContext& GetDC() { return dc_; }
    [[nodiscard]] const Picture& GetBackBuffer() const { return backBuffer_; }

    // NativeWindowClient
    bool OnNativeEvent(std::uint32_t code, void* data) override;
    void OnNativePaint(const GP::Region& damage) override;
    void OnNativeDestroyed() override;

    // Pumps until this window has painted what is pending (tests and nested loops that want to see the result).
    [[nodiscard]] int GetPaintCount() const { return paintCount_; }
    // The window currently holding the mouse capture, or null.
    [[nodiscard]] static WindowImpl* GetCaptureWindow();

protected:
    // Translation of one native event; subclasses (dialogs, host windows) refine it.
    virtual bool Translate(std::uint32_t code, void* data);
    // The frame the creation record asks for; the base leaves every window resizable and decorated.
    virtual void DescribeFrame(const WindowParams& params, NativeWindowSpec& spec) const {
        (void)params;
        (void)spec;
    }

private:
    struct DispatchScope;
    void ApplySizeLimits();
    void MaybeDeleteSelf();

    WindowBase* owner_;
    std::unique_ptr<NativeWindow> native_;
    bool deleteOwnerWithWindow_ = false;
    bool autoCapture_ = false;
    bool acceptsDrops_ = false;
    bool foreign_ = false;
    bool captured_ = false;
    bool destroyed_ = false;
    bool closingFromOwner_ = false;
    int dispatchDepth_ = 0;
    bool modifiedMark_ = false;
    bool titleSet_ = false;
    std::u16string title_;
    HMenu* menu_ = nullptr;
    bool hasBackground_ = false;
    std::uint32_t background_ = 0xFFFFFFFFu;
    GP::Region pending_;
    Picture backBuffer_;
    DeviceContext dc_;
    int paintCount_ = 0;
    bool cursorSet_ = false;
    bool isTopLevel_ = false;

    friend class WindowBase;
};

} // namespace MV::UIA
