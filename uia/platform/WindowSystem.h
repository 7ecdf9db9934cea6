#pragma once
// The two narrow interfaces below which the layer meets a window system. Everything above them is portable; the
// X11 back end (uia/x11/) and a headless twin for tests (uia/headless/) implement them. A back end delivers the
// layer's own events (Events.h) to each window's client: it already tells double clicks, wheel notches, first
// presses from repeats, enter and leave, typed text and lost captures apart. All calls are made on the UI thread,
// except WindowSystem::Wake.

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/geometry/Region.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MV::UIA {

class Picture;

enum class NativeWindowKind : int {
    Child = 0,    // inside a parent window (ours or the host's)
    TopLevel = 1, // a framed window of its own
    Modal = 2,    // a framed window over its owner, for dialogs
    Popup = 3,    // unframed, over everything, for menus and drop-down lists
};

// The standard cursors, in the order of the layer's cursor table.
enum class CursorShape : int {
    Arrow = 0,
    Cross,
    Hand,
    IBeam,
    NotAllowed,
    SizeAll,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
    Wait,
    Hidden, // no cursor shown
};
constexpr int kCursorShapeCount = 13;

using NativeHandle = std::uintptr_t; // 0 for none

// What the window manager made of a window of its own; the numbers are those of SizeEventData.
enum class NativeWindowState : int { Normal = 0, Maximized = 1, Minimized = 2 };

struct NativeWindowSpec {
    NativeWindowKind kind = NativeWindowKind::TopLevel;
    NativeHandle parent = 0;   // the parent of a child, the owner of a modal window or popup
    GP::Rect rect{0, 0, 0, 0}; // client area: parent-client coordinates for a child, screen coordinates otherwise
    bool positionGiven = false;
    bool sizeGiven = false;
    std::u16string title;
    bool visible = true;
    bool acceptDrops = false;
    // A window the user may not resize keeps the size it is given (a dialog's fixed frame); one without decoration
    // has no title bar (a caption-less dialog). Both are asked of the window manager.
    bool resizable = true;
    bool decorated = true;
};

// What a native window tells its owner. Codes and records are those of Events.h; drags arrive as DragOver, Drop and
// DragLeave with a DragDropRequestEventData whose data the back end fills.
class NativeWindowClient {
public:
    virtual ~NativeWindowClient() = default;
    virtual bool OnNativeEvent(std::uint32_t code, void* data) = 0;
    // The client draws the damaged part and presents it (NativeWindow::Present). The damage is the union of every
    // exposed and invalidated rectangle since the last paint.
    virtual void OnNativePaint(const GP::Region& damage) = 0;
    // The native window went away without being asked (its parent or the host destroyed it).
    virtual void OnNativeDestroyed() = 0;
};

class NativeWindow {
public:
    virtual ~NativeWindow() = default; // destroys the native window, without OnNativeDestroyed

    [[nodiscard]] virtual NativeHandle GetHandle() const = 0;
    [[nodiscard]] virtual bool IsVisible() const = 0;
    // A change arrives as Sized with the new state.
    [[nodiscard]] virtual NativeWindowState GetState() const { return NativeWindowState::Normal; }
    virtual void Show(bool visible) = 0;
    virtual void Raise() = 0;
    // The client area: position in the parent's client coordinates (screen for top-level windows), and size.
    [[nodiscard]] virtual GP::Rect GetRect() const = 0;
    virtual void SetRect(const GP::Rect& rect) = 0;
    [[nodiscard]] virtual GP::Point ClientToScreen(GP::Point p) const = 0;
    // Sizes of 0 leave that limit free.
    virtual void SetSizeLimits(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) = 0;
    virtual void SetTitle(std::u16string_view title) = 0;
    // Adds the rectangle (client coordinates) to the damage; the paint follows on a later pump.
    virtual void Invalidate(const GP::Rect& rect) = 0;
    // Copies the area of the picture (same coordinates as the client area) to the screen. Only from the client's
    // OnNativePaint: the back end may hold what was presented until the pump that painted returns.
    virtual void Present(const Picture& picture, const GP::Rect& area) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual void SetFocus() = 0;
};

struct ClipboardItem {
    std::string type; // a MIME type
    std::vector<std::uint8_t> bytes;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Null when the window cannot be made; a failure never blocks later creations.
    [[nodiscard]] virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowSpec& spec,
                                                                           NativeWindowClient& client) = 0;
    // Drives a window another party made: geometry and invalidation only; it is never destroyed by us.
    [[nodiscard]] virtual std::unique_ptr<NativeWindow> AttachForeignWindow(NativeHandle handle) = 0;

    // Delivers every pending native event and paint; never blocks.
    virtual void Pump() = 0;
    // Blocks until a native event arrives, Wake is called or the time passes.
    virtual void Wait(int timeoutMilliseconds) = 0;
    // Any thread: cuts a Wait short.
    virtual void Wake() = 0;

    [[nodiscard]] virtual GP::Point GetPointerPosition() = 0; // screen coordinates
    [[nodiscard]] virtual std::uint32_t GetModifierKeys() = 0;
    [[nodiscard]] virtual std::uint32_t GetMouseButtons() = 0;
    [[nodiscard]] virtual GP::Rect GetWorkArea() = 0;

    // The system clipboard. Set offers the items until someone else takes the clipboard.
    virtual bool SetClipboard(std::vector<ClipboardItem> items) = 0;
    [[nodiscard]] virtual bool GetClipboard(std::string_view type, std::vector<std::uint8_t>& out) = 0;

    // Pointer grab for a drag started by us: every motion and button goes to the grabbing window's client (as
    // MouseDrag and MouseButton), keys as KeyDown. Ended by EndPointerGrab.
    virtual bool BeginPointerGrab(NativeWindow& window) = 0;
    virtual void EndPointerGrab() = 0;
    // Our window under a screen point, or null (also when another program's window covers the point). The window
    // named by ignore (a drag image under the pointer) is looked through.
    [[nodiscard]] virtual NativeWindowClient* FindClientAt(GP::Point screen, NativeHandle ignore = 0) = 0;

    // Asks the desktop's system tray to embed the window (made hidden, icon-sized) as a tray icon; it shows the
    // window when it takes it. False when there is no tray.
    virtual bool DockInSystemTray(NativeWindow& window) {
        (void)window;
        return false;
    }
};

// The window system of the process, connected on first use: the X11 back end when a display can be opened, else
// null; a failed connection is tried again on a later call, at most once a second. GUI thread. Installing one (tests
// install the headless twin) replaces it.
[[nodiscard]] WindowSystem* GetWindowSystem();
// The installed one, without connecting.
[[nodiscard]] WindowSystem* PeekWindowSystem();
void InstallWindowSystem(std::unique_ptr<WindowSystem> system);
// Disconnects (at layer shut-down).
void ReleaseWindowSystem();

// Starts a program with an argument list (no shell); true when it was started.
bool SpawnDetached(const std::vector<std::string>& arguments);

} // namespace MV::UIA
