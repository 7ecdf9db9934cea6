/*
 * Drives native windows, input, clipboard and incoming drag and drop over one Xlib connection. The
 * system object keeps a map from window id to window object: a window enters it when constructed
 * and leaves it when destroyed. Pumping drains the event queue, turns each event for a mapped
 * window into a call on that window's client, and paints collected damage afterwards. Selections,
 * meaning both the clipboard and drag data, run through one hidden utility window rather than the
 * visible ones. A client may close its window inside a callback, so handlers look the id up again
 * before touching the window. Windows hold a reference to the system and must be destroyed before
 * it.
 */
#include "uia/x11/X11WindowSystem.h"

#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"
#include "uia/picture/Picture.h"
#include "uia/x11/X11Keys.h"

#include "gp/text/Convert.h"
#include "gp/threads/Timing.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
// X.h names a constant like our cursor enumeration.
#undef CursorShape

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace MV::UIA {

namespace {

// The events a created window selects. StructureNotifyMask brings ConfigureNotify and
// DestroyNotify, which keep the cached rectangle and the window map current.
constexpr unsigned long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                                     PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask |
                                     KeyReleaseMask | FocusChangeMask;
constexpr int kDoubleClickMilliseconds = 400;
// Applied to each axis separately: after a press at (100, 100), one at (104, 97) is still near
// enough, one at (105, 100) is not.
constexpr int kDoubleClickDistance = 4;
// The delta reported for one click of the wheel, positive or negative.
constexpr int kWheelNotch = 120;
constexpr int kSelectionTimeoutMilliseconds = 1000;
// Declared long because Xlib takes property data of format 32 as an array of longs, and this
// constant is handed to XChangeProperty by address.
constexpr long kXdndVersion = 5;

// Errors of our own connections are recorded and ignored; every other connection keeps the handler it had. The
// handler is installed with the first connection and put back with the last, if nobody replaced it meanwhile.
struct ErrorChain {
    std::mutex lock;
    // The connections whose errors are swallowed. An entry is used as a key and is not
    // dereferenced.
    std::set<Display*> ours;
    XErrorHandler previous = nullptr;
    // Number of connections that have joined; the handler goes in on the step from 0 to 1 and out
    // on the step from 1 to 0.
    int installs = 0;
};
ErrorChain& Errors() {
    static ErrorChain chain;
    return chain;
}
// Xlib has one error handler for the whole process, so the display decides here. For our own
// connections the error is dropped, since Xlib's default handler would end the process over
// something as ordinary as a window that another program has just closed.
int OnXError(Display* display, XErrorEvent* error) {
    ErrorChain& c = Errors();
    XErrorHandler previous = nullptr;
    {
        // The lock covers just the lookup. The earlier handler is called after it is released, so
        // that handler can run for long or cause another error without blocking on this mutex.
        std::lock_guard lock(c.lock);
        if (c.ours.count(display) != 0) return 0;
        previous = c.previous;
    }
    return previous ? previous(display, error) : 0;
}
// Must run before the connection issues requests that can fail, otherwise their errors go to
// whatever handler was there before.
void JoinErrorChain(Display* d) {
    ErrorChain& c = Errors();
    std::lock_guard lock(c.lock);
    c.ours.insert(d);
    if (c.installs++ == 0) c.previous = XSetErrorHandler(OnXError);
}
void LeaveErrorChain(Display* d) {
    ErrorChain& c = Errors();
    std::lock_guard lock(c.lock);
    c.ours.erase(d);
    if (--c.installs == 0) {
        // Xlib has no call to read the handler, so it is swapped out to be seen. If it turns out
        // to be someone else's, it is put straight back, because that code still relies on it.
        XErrorHandler current = XSetErrorHandler(c.previous);
        if (current != OnXError) XSetErrorHandler(current);
        c.previous = nullptr;
    }
}

class X11System;

// The data of a drop from another program: the offered types, fetched on request through the drag selection.
class XdndSource : public DragDataSource {
public:
    X11System* system = nullptr;
    Window source = 0;
    Window target = 0;
    std::vector<Atom> types;
    // Timestamp of the latest position or drop message, passed along when the drag selection is
    // converted.
    Time time = CurrentTime;
    [[nodiscard]] bool HasFormat(std::uint16_t id) const override;
    [[nodiscard]] std::optional<ClipboardBlock> GetBlock(std::uint16_t id) const override;
};

class X11Window;

class X11System final : public WindowSystem {
public:
    explicit X11System(Display* display);
    ~X11System() override;

    std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowSpec& spec, NativeWindowClient& client) override;
    std::unique_ptr<NativeWindow> AttachForeignWindow(NativeHandle handle) override;
    void Pump() override;
    void Wait(int timeoutMilliseconds) override;
    void Wake() override;
    GP::Point GetPointerPosition() override;
    std::uint32_t GetModifierKeys() override;
    std::uint32_t GetMouseButtons() override;
    GP::Rect GetWorkArea() override;
    bool SetClipboard(std::vector<ClipboardItem> items) override;
    bool GetClipboard(std::string_view type, std::vector<std::uint8_t>& out) override;
    bool BeginPointerGrab(NativeWindow& window) override;
    void EndPointerGrab() override;
    NativeWindowClient* FindClientAt(GP::Point screen, NativeHandle ignore = 0) override;

    Display* display() const { return display_; }
    // Creates the atom if the server does not know it yet, so the result can be compared and sent
    // without a check for None.
    Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
    void Register(Window w, X11Window* window) { windows_[w] = window; }
    // Takes the window out of the dirty list as well, so no paint is tried for a window that has
    // gone.
    void Unregister(Window w) {
        windows_.erase(w);
        std::erase(dirty_, w);
    }
    // Keeps a window in the list once however many rectangles are added, which gives a single
    // paint call per pump.
    void MarkDirty(Window w) {
        if (std::find(dirty_.begin(), dirty_.end(), w) == dirty_.end()) dirty_.push_back(w);
    }
    Cursor GetCursor(CursorShape shape);
    Visual* visual() const { return visual_; }
    int depth() const { return depth_; }
    GC gc() const { return gc_; }
    bool ConvertSelection(Atom selection, Atom target, Time time, std::vector<std::uint8_t>& out);
    Window utility() const { return utility_; }

    Atom wmProtocols, wmDelete, clipboard, targets, utf8, textPlainUtf8, textPlain, uriList, incr, property;
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndTypeList,
        xdndActionCopy, xdndActionMove, xdndActionLink;
    Atom netWmName, netWmWindowType, netWmTypeDialog, netWmTypeMenu, netWmState, netWmStateModal, netWorkArea;

private:
    void Dispatch(XEvent& e);
    void DispatchButton(X11Window& w, const XButtonEvent& b);
    void DispatchMotion(X11Window& w, XEvent& e);
    void DispatchKeyPress(X11Window& w, XKeyEvent& k);
    void HandleSelectionRequest(const XSelectionRequestEvent& r);
    void HandleXdnd(X11Window& w, const XClientMessageEvent& m);
    Atom MimeAtomFor(std::uint16_t id) const;

    Display* display_;
    int screen_;
    Visual* visual_;
    int depth_;
    GC gc_;
    // A one pixel InputOnly window that is not mapped. It owns the clipboard and receives
    // converted selections, so neither depends on a visible window staying open.
    Window utility_;
    // Ends of a pipe that lets Wake interrupt the poll in Wait. Both stay -1 if the pipe could not
    // be made, and then Wake does nothing.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    // Raw pointers, not owners: the window objects belong to the callers that created them.
    // Foreign windows are not entered, so a window found here was given a client.
    std::map<Window, X11Window*> windows_;
    // Windows with damage waiting for the next paint pass at the end of Pump.
    std::vector<Window> dirty_;
    // Filled on first use, with 0 meaning not made yet; freed in the destructor.
    std::array<Cursor, kCursorShapeCount> cursors_{};
    std::vector<ClipboardItem> clipboardItems_;
    // What we last knew about owning the clipboard. It can lag behind the server until
    // SelectionClear is handled, which is why GetClipboard asks again.
    bool ownsClipboard_ = false;
    Window grabWindow_ = 0;
    XdndSource xdnd_;
    friend class X11Window;
    friend class XdndSource;
};

// A window created here or a foreign one that is merely operated on. A foreign window has no
// client, gets no events through Dispatch and is not destroyed with this object.
class X11Window final : public NativeWindow {
public:
    X11Window(X11System& system, Window window, NativeWindowKind kind, NativeWindowClient* client, bool foreign)
        : system_(system)
        , window_(window)
        , kind_(kind)
        , client_(client)
        , foreign_(foreign) {
        if (!foreign_) system_.Register(window_, this);
    }
    ~X11Window() override {
        if (foreign_) return;
        system_.Unregister(window_);
        // If the server has already reported the window destroyed, its id must not be used again.
        // When we destroy it ourselves, the later DestroyNotify finds no map entry and is ignored.
        if (!gone_) {
            XDestroyWindow(system_.display(), window_);
            XFlush(system_.display());
        }
    }

    NativeHandle GetHandle() const override { return window_; }
    bool IsVisible() const override {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(system_.display(), window_, &a)) return false;
        // IsViewable requires the ancestors to be mapped too, so a mapped child in a hidden parent
        // counts as not visible.
        return a.map_state == IsViewable;
    }
    // Mapping is a request. A window manager can delay it for a top-level window, so IsVisible may
    // still answer false right afterwards.
    void Show(bool visible) override {
        if (visible)
            XMapWindow(system_.display(), window_);
        else
            XUnmapWindow(system_.display(), window_);
        XFlush(system_.display());
    }
    void Raise() override {
        XRaiseWindow(system_.display(), window_);
        XFlush(system_.display());
    }
    GP::Rect GetRect() const override {
        // Our own windows answer from the cache, which ConfigureNotify updates. After SetRect the
        // old rectangle is therefore returned until the change has come back through Pump. Foreign
        // windows are asked directly, giving a position relative to their parent, or an empty
        // rectangle on failure.
        if (!foreign_) return rect_;
        Window root;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(system_.display(), window_, &root, &x, &y, &w, &h, &border, &depth)) return {};
        return GP::Rect{x, y, x + static_cast<int>(w), y + static_cast<int>(h)};
    }
    void SetRect(const GP::Rect& r) override {
        // X rejects windows of zero width or height, so an empty rectangle leaves the window as it
        // is.
        if (r.IsEmpty()) return;
        XMoveResizeWindow(system_.display(), window_, r.left, r.top, static_cast<unsigned>(r.Width()),
                          static_cast<unsigned>(r.Height()));
        XFlush(system_.display());
    }
    GP::Point ClientToScreen(GP::Point p) const override {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(system_.display(), window_, DefaultRootWindow(system_.display()), p.x, p.y, &x, &y,
                              &child);
        return {x, y};
    }
    // The hints are written as a whole, replacing the earlier ones. A limit is included if at
    // least one of its two numbers is positive, so a call with four zeros lifts both limits.
    void SetSizeLimits(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) override {
        XSizeHints* hints = XAllocSizeHints();
        if (!hints) return;
        if (minW > 0 || minH > 0) {
            hints->flags |= PMinSize;
            hints->min_width = minW;
            hints->min_height = minH;
        }
        if (maxW > 0 || maxH > 0) {
            hints->flags |= PMaxSize;
            hints->max_width = maxW;
            hints->max_height = maxH;
        }
        XSetWMNormalHints(system_.display(), window_, hints);
        XFree(hints);
    }
    void SetTitle(std::u16string_view title) override {
        const std::string utf8 = GP::WStringToUtf8(title);
        // The title is stored twice: as the older WM_NAME, and as _NET_WM_NAME with an explicit
        // UTF-8 type, which modern window managers prefer.
        XStoreName(system_.display(), window_, utf8.c_str());
        XChangeProperty(system_.display(), window_, system_.netWmName, system_.utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        XFlush(system_.display());
    }
    void Invalidate(const GP::Rect& r) override {
        // A foreign window is painted by its own program. Clearing with the exposures argument set
        // to True makes the server send that program an Expose event for the area.
        if (foreign_) {
            XClearArea(system_.display(), window_, r.left, r.top, static_cast<unsigned>(r.Width()),
                       static_cast<unsigned>(r.Height()), True);
            return;
        }
        // Nothing is drawn here; the area joins the window's damage and is painted at the end of
        // the next Pump.
        damage_.AddRect(r);
        system_.MarkDirty(window_);
    }
    void Present(const Picture& picture, const GP::Rect& area) override {
        // Clipped to the picture, since the same coordinates serve as source and destination. With
        // a 200 by 100 picture, an area of (150, 50, 300, 80) sends just (150, 50, 200, 80).
        const GP::Rect a = area.Intersection(GP::Rect{0, 0, picture.GetWidth(), picture.GetHeight()});
        if (a.IsEmpty() || !picture.HasPixels()) return;
        // Wraps the picture's memory without copying it: 32 bits a pixel, rows of width * 4 bytes.
        // This layout is why CreateNativeWindow insists on a TrueColor visual of depth 24 or 32.
        XImage* image =
            XCreateImage(system_.display(), system_.visual(), static_cast<unsigned>(system_.depth()), ZPixmap, 0,
                         reinterpret_cast<char*>(const_cast<std::uint32_t*>(picture.GetPixels())),
                         static_cast<unsigned>(picture.GetWidth()), static_cast<unsigned>(picture.GetHeight()), 32,
                         picture.GetWidth() * 4);
        if (image == nullptr) return;
        XPutImage(system_.display(), window_, system_.gc(), image, a.left, a.top, a.left, a.top,
                  static_cast<unsigned>(a.Width()), static_cast<unsigned>(a.Height()));
        // XDestroyImage frees the data pointer too, so it has to be cleared before the call.
        image->data = nullptr; // the pixels stay the picture's
        XDestroyImage(image);
        XFlush(system_.display());
    }
    void SetCursor(CursorShape shape) override {
        XDefineCursor(system_.display(), window_, system_.GetCursor(shape));
        XFlush(system_.display());
    }
    void CaptureMouse() override {
        // With owner_events False, pointer events are reported to this window wherever the pointer
        // is, so coordinates can be negative or beyond its size.
        XGrabPointer(system_.display(), window_, False,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        captured_ = true;
        XFlush(system_.display());
    }
    void ReleaseMouse() override {
        // Cleared before the ungrab, so that crossing events which follow are not taken for a lost
        // capture.
        captured_ = false;
        XUngrabPointer(system_.display(), CurrentTime);
        XFlush(system_.display());
    }
    void SetFocus() override {
        // The server refuses focus for a window that is not viewable; the resulting error is
        // swallowed by the handler and the focus stays where it was.
        XSetInputFocus(system_.display(), window_, RevertToParent, CurrentTime);
        XFlush(system_.display());
    }

    X11System& system_;
    Window window_;
    NativeWindowKind kind_;
    NativeWindowClient* client_;
    bool foreign_;
    bool gone_ = false;
    bool captured_ = false;
    bool pointerInside_ = false;
    // Set when the pointer enters and answered by the next motion event, which then sends
    // MouseEnter ahead of MouseMove.
    bool enterPending_ = false;
    GP::Rect rect_{};
    GP::Region damage_;
    // Keycodes held down, used to tell a first press from auto-repeat. Losing the focus empties
    // it, because releases that happen elsewhere are not reported here.
    std::set<unsigned int> keysDown_;
    Time lastPressTime_ = 0;
    // Together with the time and position this describes the press that could become the first
    // half of a double click; 0 means there is none.
    unsigned int lastPressButton_ = 0;
    int lastPressX_ = 0, lastPressY_ = 0;
    bool acceptsDrops_ = false;
};

X11System::X11System(Display* display)
    : display_(display) {
    // First of all, so that errors from the requests below are already recognised as ours.
    JoinErrorChain(display_);
    screen_ = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    // Made for the root window, and usable for our windows because they share the root's depth.
    gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    utility_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    Bool supported = False;
    // Makes a held key arrive as repeated KeyPress events without a KeyRelease between them.
    // Otherwise each repeat would leave and re-enter keysDown_ and look like a new press.
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    int fds[2];
    // Non-blocking on both ends: Pump can read until the pipe is empty without hanging, and Wake
    // cannot stall on a full pipe.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
    wmProtocols = Intern("WM_PROTOCOLS");
    wmDelete = Intern("WM_DELETE_WINDOW");
    clipboard = Intern("CLIPBOARD");
    targets = Intern("TARGETS");
    utf8 = Intern("UTF8_STRING");
    textPlainUtf8 = Intern("text/plain;charset=utf-8");
    textPlain = Intern("text/plain");
    uriList = Intern("text/uri-list");
    incr = Intern("INCR");
    property = Intern("MV_SELECTION");
    xdndAware = Intern("XdndAware");
    xdndEnter = Intern("XdndEnter");
    xdndPosition = Intern("XdndPosition");
    xdndStatus = Intern("XdndStatus");
    xdndLeave = Intern("XdndLeave");
    xdndDrop = Intern("XdndDrop");
    xdndFinished = Intern("XdndFinished");
    xdndSelection = Intern("XdndSelection");
    xdndTypeList = Intern("XdndTypeList");
    xdndActionCopy = Intern("XdndActionCopy");
    xdndActionMove = Intern("XdndActionMove");
    xdndActionLink = Intern("XdndActionLink");
    netWmName = Intern("_NET_WM_NAME");
    netWmWindowType = Intern("_NET_WM_WINDOW_TYPE");
    netWmTypeDialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    netWmTypeMenu = Intern("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    netWmState = Intern("_NET_WM_STATE");
    netWmStateModal = Intern("_NET_WM_STATE_MODAL");
    netWorkArea = Intern("_NET_WORKAREA");
    xdnd_.system = this;
}

X11System::~X11System() {
    // The server resources go first, while the connection is open. The connection leaves the error
    // chain after it is closed, so errors that arrive during closing are still swallowed.
    for (Cursor c : cursors_)
        if (c != 0) XFreeCursor(display_, c);
    XDestroyWindow(display_, utility_);
    XFreeGC(display_, gc_);
    XSync(display_, False);
    XCloseDisplay(display_);
    LeaveErrorChain(display_);
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

Cursor X11System::GetCursor(CursorShape shape) {
    const auto index = static_cast<std::size_t>(shape);
    // A shape outside the table yields None, and a window given None shows its parent's cursor.
    if (index >= cursors_.size()) return None;
    if (cursors_[index] != 0) return cursors_[index];
    static constexpr unsigned int kShapes[kCursorShapeCount] = {XC_left_ptr,
                                                                XC_crosshair,
                                                                XC_hand2,
                                                                XC_xterm,
                                                                XC_X_cursor,
                                                                XC_fleur,
                                                                XC_bottom_left_corner,
                                                                XC_sb_v_double_arrow,
                                                                XC_bottom_right_corner,
                                                                XC_sb_h_double_arrow,
                                                                XC_sb_up_arrow,
                                                                XC_watch,
                                                                0};
    // X has no invisible font cursor, so one is built from a one pixel bitmap whose mask bit is
    // clear, which draws nothing. The pixmap can be freed at once because the server keeps what
    // the cursor needs.
    if (shape == CursorShape::Hidden) {
        const char empty = 0;
        Pixmap p = XCreateBitmapFromData(display_, utility_, &empty, 1, 1);
        XColor black{};
        cursors_[index] = XCreatePixmapCursor(display_, p, p, &black, &black, 0, 0);
        XFreePixmap(display_, p);
    } else {
        cursors_[index] = XCreateFontCursor(display_, kShapes[index]);
    }
    return cursors_[index];
}

std::unique_ptr<NativeWindow> X11System::CreateNativeWindow(const NativeWindowSpec& spec, NativeWindowClient& client) {
    // Present hands over 32 bit pixels as they are, which other visuals and depths would not
    // display correctly. No window is made on such a screen.
    if (visual_->c_class != TrueColor || (depth_ != 24 && depth_ != 32)) return nullptr;
    const Window root = DefaultRootWindow(display_);
    Window parent = root;
    if (spec.kind == NativeWindowKind::Child) {
        if (spec.parent == 0) return nullptr;
        parent = static_cast<Window>(spec.parent);
    }
    XSetWindowAttributes a{};
    a.event_mask = kEventMask;
    // Without a background the server does not fill exposed areas before the client paints, which
    // avoids flicker. The north-west gravity keeps the existing contents in place on a resize.
    a.background_pixmap = None;
    a.bit_gravity = NorthWestGravity;
    unsigned long mask = CWEventMask | CWBackPixmap | CWBitGravity;
    if (spec.kind == NativeWindowKind::Popup) {
        // Keeps the window manager out: a popup appears at the given position, without a frame.
        a.override_redirect = True;
        a.save_under = True;
        mask |= CWOverrideRedirect | CWSaveUnder;
    }
    const GP::Rect r = spec.rect;
    // Sizes are raised to at least 1, since the server refuses zero. The cached rectangle further
    // down uses the same adjustment.
    const Window w = XCreateWindow(display_, parent, r.left, r.top, static_cast<unsigned>(std::max(r.Width(), 1)),
                                   static_cast<unsigned>(std::max(r.Height(), 1)), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, mask, &a);
    // A creation that fails (a parent that is gone) shows up as an error on the next round trip.
    XSync(display_, False);
    XWindowAttributes check{};
    if (w == 0 || !XGetWindowAttributes(display_, w, &check)) return nullptr;
    // Wrapped after the check, so a window that the server refused never gets into the map.
    auto window = std::make_unique<X11Window>(*this, w, spec.kind, &client, false);
    window->rect_ = GP::Rect{r.left, r.top, r.left + std::max(r.Width(), 1), r.top + std::max(r.Height(), 1)};
    window->acceptsDrops_ = spec.acceptDrops;
    if (spec.kind != NativeWindowKind::Child && spec.kind != NativeWindowKind::Popup) {
        // Asks the window manager to send a message when the user closes the window, instead of
        // cutting the connection. It arrives as a ClientMessage and becomes QueryClose.
        XSetWMProtocols(display_, w, &wmDelete, 1);
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = PPosition | PSize;
            hints->x = r.left;
            hints->y = r.top;
            hints->width = r.Width();
            hints->height = r.Height();
            XSetWMNormalHints(display_, w, hints);
            XFree(hints);
        }
    }
    if (spec.kind == NativeWindowKind::Modal) {
        if (spec.parent != 0) XSetTransientForHint(display_, w, static_cast<Window>(spec.parent));
        XChangeProperty(display_, w, netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&netWmTypeDialog), 1);
        XChangeProperty(display_, w, netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&netWmStateModal), 1);
    } else if (spec.kind == NativeWindowKind::Popup) {
        XChangeProperty(display_, w, netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&netWmTypeMenu), 1);
    }
    // Drag sources look for this property before they send any drag messages, so a window without
    // it is passed over.
    if (spec.acceptDrops) {
        XChangeProperty(display_, w, xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&kXdndVersion), 1);
    }
    // Title and type are set before mapping, so the window manager sees them when it first handles
    // the window.
    if (!spec.title.empty()) window->SetTitle(spec.title);
    if (spec.visible) XMapWindow(display_, w);
    XFlush(display_);
    return window;
}

std::unique_ptr<NativeWindow> X11System::AttachForeignWindow(NativeHandle handle) {
    XWindowAttributes check{};
    XSync(display_, False);
    // The handle comes from outside and may be stale, so the server is asked whether the window
    // exists. Null is returned if it does not.
    if (handle == 0 || !XGetWindowAttributes(display_, static_cast<Window>(handle), &check)) return nullptr;
    return std::make_unique<X11Window>(*this, static_cast<Window>(handle), NativeWindowKind::Child, nullptr, true);
}

// Events come first and painting last, so a burst of Expose events and Invalidate calls ends in
// one paint per window.
void X11System::Pump() {
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        Dispatch(e);
    }
    if (wakeRead_ >= 0) {
        char buffer[64];
        // Several Wake calls may have left several bytes. They are all drained, or the next Wait
        // would return at once for no reason.
        while (read(wakeRead_, buffer, sizeof buffer) > 0) {
        }
    }
    // Paint every window whose damage has come together, each once.
    std::vector<Window> dirty;
    // The list is swapped out first, so a client that invalidates while painting is served by the
    // next Pump rather than keeping this loop running.
    dirty.swap(dirty_);
    for (Window w : dirty) {
        // Looked up again for each window, because an earlier client's paint call may have closed
        // this one.
        auto it = windows_.find(w);
        if (it == windows_.end()) continue;
        X11Window* window = it->second;
        GP::Region damage;
        // Held in a local so that the region survives even if the client closes the window while
        // painting.
        damage.TakeFrom(window->damage_);
        if (!damage.IsEmpty()) window->client_->OnNativePaint(damage);
    }
}

void X11System::Wait(int timeoutMilliseconds) {
    // Poll sees just the socket. Events that Xlib has already read into its own queue, and damage
    // still to be painted, would go unnoticed and the program would sleep over them. XPending also
    // sends out buffered requests.
    if (XPending(display_) > 0 || !dirty_.empty()) return;
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // A negative timeout waits until an event or a Wake arrives.
    poll(fds, wakeRead_ >= 0 ? 2 : 1, timeoutMilliseconds);
}

// Touches the pipe and not the X connection. If the pipe is full the write fails harmlessly, since
// the bytes already in it will end the wait.
void X11System::Wake() {
    if (wakeWrite_ >= 0) {
        const char c = 1;
        (void)!write(wakeWrite_, &c, 1);
    }
}

GP::Point X11System::GetPointerPosition() {
    Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

std::uint32_t X11System::GetModifierKeys() {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return X11::ModifiersFromState(mask);
}

std::uint32_t X11System::GetMouseButtons() {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    // X numbers the middle button 2 and the right one 3, while the result uses 1 for left, 2 for
    // right and 4 for middle. Left and middle held together give 1 | 4 = 5.
    return ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u) | ((mask & Button2Mask) ? 4u : 0u);
}

GP::Rect X11System::GetWorkArea() {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The whole screen is the answer if the window manager does not publish a work area.
    GP::Rect r{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), netWorkArea, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 4) {
        // Xlib delivers format 32 data as longs, here x, y, width and height of the first desktop.
        // The values 0, 27, 1920, 1053 become the rectangle (0, 27, 1920, 1080).
        const auto* v = reinterpret_cast<const long*>(data);
        r = GP::Rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                     static_cast<int>(v[1] + v[3])};
    }
    if (data) XFree(data);
    return r;
}

// Takes pointer and keyboard together. The pointer decides: if another program holds it, the
// keyboard is given back and the result is false, so a failed call leaves no grab from here
// behind.
bool X11System::BeginPointerGrab(NativeWindow& window) {
    const Window w = static_cast<Window>(window.GetHandle());
    const int rc = XGrabPointer(display_, w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(display_, w, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display_);
    if (rc != GrabSuccess) {
        XUngrabKeyboard(display_, CurrentTime);
        return false;
    }
    grabWindow_ = w;
    return true;
}

void X11System::EndPointerGrab() {
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
    grabWindow_ = 0;
}

// Walks the window tree from the root, topmost child first, into the viewable window that holds the point.
NativeWindowClient* X11System::FindClientAt(GP::Point screen, NativeHandle ignore) {
    constexpr int kMaxDepth = 32;
    Window current = DefaultRootWindow(display_);
    int x = screen.x, y = screen.y;
    NativeWindowClient* found = nullptr;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, current, &root, &parent, &children, &count)) break;
        Window hit = 0;
        int hx = 0, hy = 0;
        // XQueryTree lists children from bottom to top, so counting down meets the topmost first.
        for (unsigned int i = count; i-- > 0;) {
            const Window c = children[i];
            // Skips the given window so that what lies beneath it can be found, for instance a
            // window that follows the pointer.
            if (c == static_cast<Window>(ignore)) continue;
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display_, c, &a) || a.map_state != IsViewable || a.c_class == InputOnly) continue;
            // Converts the point to the child's own coordinates. A point at (500, 300) over a
            // borderless child at (400, 200) becomes (100, 100), and the next level continues from
            // there.
            const int lx = x - a.x - a.border_width, ly = y - a.y - a.border_width;
            if (lx >= 0 && ly >= 0 && lx < a.width && ly < a.height) {
                hit = c;
                hx = lx;
                hy = ly;
                break;
            }
        }
        if (children) XFree(children);
        if (hit == 0) break;
        auto it = windows_.find(hit);
        // Overwritten at each level, so an outer window of ours does not answer for an inner one
        // that is not ours.
        found = it != windows_.end() ? it->second->client_ : nullptr;
        current = hit;
        x = hx;
        y = hy;
    }
    return found;
}

// A press or release of a button; buttons 4 to 7 are the wheel's notches, vertical and horizontal.
void X11System::DispatchButton(X11Window& w, const XButtonEvent& b) {
    const std::uint32_t modifiers = X11::ModifiersFromState(b.state);
    if (b.button >= 4 && b.button <= 7) {
        // One notch arrives as a press and a release; counting both would scroll twice.
        if (b.type != ButtonPress) return;
        WheelEventData wheel;
        wheel.x = b.x;
        wheel.y = b.y;
        wheel.modifiers = modifiers;
        // Buttons 4 and 7 count up, 5 and 6 down. Shift turns the vertical wheel sideways: button
        // 5 with Shift gives -120 with vertical 0, just as button 6 does.
        wheel.delta = (b.button == 4 || b.button == 7) ? kWheelNotch : -kWheelNotch;
        wheel.vertical = (b.button <= 5 && (modifiers & Modifier::Shift) == 0) ? 1 : 0;
        w.client_->OnNativeEvent(Event::MouseWheel, &wheel);
        return;
    }
    MouseButtonEventData m;
    m.x = b.x;
    m.y = b.y;
    m.modifiers = modifiers;
    m.button = b.button == 1 ? MouseButtonBit::Left : b.button == 3 ? MouseButtonBit::Right : MouseButtonBit::Middle;
    if (b.type == ButtonPress) {
        // Same button, soon enough and close enough to the last press. Presses at 1000 and 1300 ms
        // qualify, presses at 1000 and 1401 ms do not.
        const bool dbl = b.button == w.lastPressButton_ && b.time - w.lastPressTime_ <= kDoubleClickMilliseconds &&
                         std::abs(b.x - w.lastPressX_) <= kDoubleClickDistance &&
                         std::abs(b.y - w.lastPressY_) <= kDoubleClickDistance;
        m.action = dbl ? ButtonAction::DoubleClick : ButtonAction::Pressed;
        // A third press starts afresh instead of making another double click.
        w.lastPressButton_ = dbl ? 0 : b.button;
        w.lastPressTime_ = b.time;
        w.lastPressX_ = b.x;
        w.lastPressY_ = b.y;
    } else {
        m.action = ButtonAction::Released;
    }
    w.client_->OnNativeEvent(Event::MouseButton, &m);
}

// A key going down, then the characters it types.
void X11System::DispatchKeyPress(X11Window& w, XKeyEvent& k) {
    NativeWindowClient& client = *w.client_;
    const X11::TranslatedKey t = X11::TranslateKey(display_, k.keycode, k.state);
    KeyEventData data;
    data.key = t.key | X11::ModifiersFromState(k.state);
    data.physicalKey = t.physical;
    // The insertion succeeds just for a key that was not yet down, so repeats report 0.
    data.firstPress = w.keysDown_.insert(k.keycode).second ? 1 : 0;
    // Copied because the client may destroy w in the callback. After that, the id can still be
    // looked up while w cannot be read.
    const Window self = w.window_;
    client.OnNativeEvent(Event::KeyDown, &data);
    if (windows_.count(self) == 0) return; // the key closed the window
    char text[32];
    KeySym sym = 0;
    const int n = XLookupString(&k, text, sizeof text, &sym, nullptr);
    std::u16string chars;
    // Ctrl is kept out of this branch: Ctrl+C would give the letter c here, whereas the text from
    // XLookupString is the single control character 3.
    if (const char32_t u = X11::KeysymToUnicode(sym); u != 0 && (k.state & ControlMask) == 0) {
        if (u <= 0xFFFF) chars.push_back(static_cast<char16_t>(u));
    } else if (n == 1) {
        // Control characters (Enter, Backspace, Tab, Escape, Ctrl+letter) as the keyboard gives them.
        chars.push_back(static_cast<unsigned char>(text[0]));
    }
    for (char16_t c : chars) {
        TextInputEventData one(1, c);
        client.OnNativeEvent(Event::Character, &one);
        if (windows_.count(self) == 0) return;
    }
}

// The pointer moved: only the latest of a burst of motion events counts, and the first after an entry announces it.
void X11System::DispatchMotion(X11Window& w, XEvent& e) {
    // Each hit overwrites e, so the newest position is left when the queue holds no more motion
    // for this window.
    while (XCheckTypedWindowEvent(display_, w.window_, MotionNotify, &e)) {
    }
    NativeWindowClient& client = *w.client_;
    const Window self = w.window_; // w is gone if the client closes its window
    MouseEventData m{e.xmotion.x, e.xmotion.y, X11::ModifiersFromState(e.xmotion.state)};
    if (w.enterPending_ || !w.pointerInside_) {
        w.enterPending_ = false;
        w.pointerInside_ = true;
        client.OnNativeEvent(Event::MouseEnter, &m);
        if (windows_.count(self) == 0) return;
    }
    client.OnNativeEvent(Event::MouseMove, &m);
}

void X11System::Dispatch(XEvent& e) {
    // Selection events are addressed to the utility window, which is not in the map, so they are
    // handled ahead of the lookup that would discard them.
    if (e.type == SelectionRequest) {
        HandleSelectionRequest(e.xselectionrequest);
        return;
    }
    if (e.type == SelectionClear) {
        // Another program has taken the clipboard, so our copy of the data is no longer needed.
        if (e.xselectionclear.selection == clipboard) {
            ownsClipboard_ = false;
            clipboardItems_.clear();
        }
        return;
    }
    auto it = windows_.find(e.xany.window);
    // Events for windows already closed can still be in the queue and are dropped here, as are
    // leftovers for the utility window.
    if (it == windows_.end()) return;
    X11Window& w = *it->second;
    NativeWindowClient& client = *w.client_;
    switch (e.type) {
    case Expose:
        w.damage_.AddRect(
            GP::Rect{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height});
        MarkDirty(w.window_);
        break;
    case ConfigureNotify: {
        const GP::Rect before = w.rect_;
        int x = e.xconfigure.x, y = e.xconfigure.y;
        // A real event gives the position relative to the parent, which for a top-level window may
        // be the window manager's frame, so it is translated to the screen. Synthetic events from
        // the window manager already carry screen coordinates, and children keep theirs relative
        // to the parent.
        if (w.kind_ != NativeWindowKind::Child && !e.xconfigure.send_event) {
            Window child;
            XTranslateCoordinates(display_, w.window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        }
        w.rect_ = GP::Rect{x, y, x + e.xconfigure.width, y + e.xconfigure.height};
        // A plain move updates the rectangle without telling the client.
        if (before.Width() != w.rect_.Width() || before.Height() != w.rect_.Height()) {
            SizeEventData s{0};
            client.OnNativeEvent(Event::Sized, &s);
        }
        break;
    }
    case DestroyNotify:
        if (e.xdestroywindow.window == w.window_) {
            // Marked and unregistered before the client hears of it, because the client may delete
            // the window object in response, and its destructor must not destroy the X window
            // again.
            w.gone_ = true;
            Unregister(w.window_);
            client.OnNativeDestroyed();
        }
        break;
    case ButtonPress:
    case ButtonRelease:
        DispatchButton(w, e.xbutton);
        break;
    case MotionNotify:
        DispatchMotion(w, e);
        break;
    case EnterNotify:
        if (e.xcrossing.mode == NotifyNormal) w.enterPending_ = true;
        break;
    case LeaveNotify:
        if (e.xcrossing.mode == NotifyGrab && w.captured_) {
            // Someone else took the pointer.
            w.captured_ = false;
            client.OnNativeEvent(Event::CaptureLost, nullptr);
            break;
        }
        // NotifyInferior means the pointer went into a child window, so it is still within this
        // one and no leave is reported.
        if (e.xcrossing.mode == NotifyNormal && w.pointerInside_ && e.xcrossing.detail != NotifyInferior) {
            w.pointerInside_ = false;
            w.enterPending_ = false;
            MouseEventData m{0, 0, X11::ModifiersFromState(e.xcrossing.state)};
            client.OnNativeEvent(Event::MouseLeave, &m);
        }
        break;
    case FocusOut:
        if (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed)
            client.OnNativeEvent(Event::FocusLost, nullptr);
        w.keysDown_.clear();
        break;
    case KeyPress:
        DispatchKeyPress(w, e.xkey);
        break;
    case KeyRelease: {
        const auto& k = e.xkey;
        w.keysDown_.erase(k.keycode);
        const X11::TranslatedKey t = X11::TranslateKey(display_, k.keycode, k.state);
        KeyEventData data;
        data.key = t.key | X11::ModifiersFromState(k.state);
        data.physicalKey = t.physical;
        client.OnNativeEvent(Event::KeyUp, &data);
        break;
    }
    case ClientMessage: {
        const auto& m = e.xclient;
        // The close button merely asks. The client gets QueryClose, and nothing here destroys the
        // window.
        if (m.message_type == wmProtocols && static_cast<Atom>(m.data.l[0]) == wmDelete) {
            Permission p;
            client.OnNativeEvent(Event::QueryClose, &p);
        } else if (w.acceptsDrops_) {
            HandleXdnd(w, m);
        }
        break;
    }
    default:
        break;
    }
}

// Text and file lists use the common MIME types; other registered formats get a name of their own,
// so one called Foo becomes application/x-Foo. An unknown id gives None.
Atom X11System::MimeAtomFor(std::uint16_t id) const {
    if (id == kTextFormatId) return textPlainUtf8;
    if (id == kFileListFormatId) return uriList;
    const std::string name = GetClipBoardFormatName(id);
    return name.empty() ? None : XInternAtom(display_, ("application/x-" + name).c_str(), False);
}

bool X11System::SetClipboard(std::vector<ClipboardItem> items) {
    clipboardItems_ = std::move(items);
    XSetSelectionOwner(display_, clipboard, utility_, CurrentTime);
    // The server may refuse the ownership, so it is asked who the owner is. The data stays in this
    // process and is handed out on request while the program runs.
    ownsClipboard_ = XGetSelectionOwner(display_, clipboard) == utility_;
    XFlush(display_);
    return ownsClipboard_;
}

void X11System::HandleSelectionRequest(const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display_;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // None tells the requestor that the conversion failed. It is replaced once data has been
    // stored, and the reply goes out in either case so that the other program is not left waiting.
    reply.property = None;
    // Older programs may leave the property empty; the target's name is then used as the property,
    // as the selection conventions provide.
    const Atom prop = r.property != None ? r.property : r.target;
    auto find = [&](const std::string& type) -> const ClipboardItem* {
        for (const ClipboardItem& i : clipboardItems_)
            if (i.type == type) return &i;
        return nullptr;
    };
    if (r.selection == clipboard && ownsClipboard_) {
        // A request for TARGETS asks which types are on offer. The text item is listed under three
        // further names, and requests for those are mapped back to it below.
        if (r.target == targets) {
            std::vector<Atom> list{targets};
            for (const ClipboardItem& i : clipboardItems_) {
                list.push_back(XInternAtom(display_, i.type.c_str(), False));
                if (i.type == "text/plain;charset=utf-8") {
                    list.push_back(utf8);
                    list.push_back(XA_STRING);
                    list.push_back(textPlain);
                }
            }
            XChangeProperty(display_, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
            reply.property = prop;
        } else {
            std::string type;
            if (char* name = XGetAtomName(display_, r.target)) {
                type = name;
                XFree(name);
            }
            if (r.target == utf8 || r.target == XA_STRING || r.target == textPlain) type = "text/plain;charset=utf-8";
            if (const ClipboardItem* item = find(type)) {
                XChangeProperty(display_, r.requestor, prop, r.target, 8, PropModeReplace, item->bytes.data(),
                                static_cast<int>(item->bytes.size()));
                reply.property = prop;
            }
        }
    }
    XSendEvent(display_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
}

// Turns X's asynchronous conversion into a blocking call of at most about a second. Just two kinds
// of event are taken from the queue meanwhile, so others wait for the next Pump. On a refusal or
// timeout the output is left as it was.
bool X11System::ConvertSelection(Atom selection, Atom target, Time time, std::vector<std::uint8_t>& out) {
    // Clears what an earlier transfer may have left, so that old data is not read as the answer.
    XDeleteProperty(display_, utility_, property);
    XConvertSelection(display_, selection, target, property, utility_, time);
    XFlush(display_);
    const std::int64_t start = GP::ReadPerformanceCounter();
    XEvent e;
    for (;;) {
        if (XCheckTypedWindowEvent(display_, utility_, SelectionNotify, &e)) break;
        // Another program may ask us for our own selection meanwhile.
        if (XCheckTypedEvent(display_, SelectionRequest, &e)) {
            HandleSelectionRequest(e.xselectionrequest);
            continue;
        }
        if (GP::TicksToMilliseconds(GP::ReadPerformanceCounter() - start) > kSelectionTimeoutMilliseconds) return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        // Sleeps in short steps of 10 ms so that the timeout is checked even when nothing arrives;
        // the next call then moves arrived bytes into Xlib's queue for the checks above.
        poll(&fd, 1, 10);
        XEventsQueued(display_, QueuedAfterReading);
    }
    if (e.xselection.property == None) return false;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    out.clear();
    long offset = 0;
    // Reads up to 65536 units of 4 bytes at a time, that is 262144 bytes. For 300000 bytes of text
    // the first pass leaves 37856 and moves the offset to 65536, and the second pass fetches the
    // rest.
    do {
        if (XGetWindowProperty(display_, utility_, property, offset, 1 << 16, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            return false;
        if (type == incr) {
            // Transfers in pieces are not taken.
            XFree(data);
            XDeleteProperty(display_, utility_, property);
            return false;
        }
        // Xlib hands out format 32 items as longs, whatever their size on the platform; formats 8
        // and 16 take 1 and 2 bytes.
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        if (data) out.insert(out.end(), data, data + count * unit);
        offset += static_cast<long>(count * unit / 4);
        if (data) XFree(data);
        data = nullptr;
    } while (after > 0);
    XDeleteProperty(display_, utility_, property);
    return true;
}

bool X11System::GetClipboard(std::string_view type, std::vector<std::uint8_t>& out) {
    // Asked of the server: the news that another program took the clipboard may still be queued.
    const Window owner = XGetSelectionOwner(display_, clipboard);
    ownsClipboard_ = ownsClipboard_ && owner == utility_;
    // Our own data is copied directly, without a round trip through the server. A type we do not
    // hold is a plain failure.
    if (ownsClipboard_) {
        for (const ClipboardItem& i : clipboardItems_)
            if (i.type == type) {
                out = i.bytes;
                return true;
            }
        return false;
    }
    if (owner == None) return false;
    const std::string name(type);
    if (ConvertSelection(clipboard, XInternAtom(display_, name.c_str(), False), CurrentTime, out)) return true;
    // Some programs offer text as UTF8_STRING and not under the MIME name. With both attempts
    // timing out, the call can take about two seconds.
    if (type == "text/plain;charset=utf-8") return ConvertSelection(clipboard, utf8, CurrentTime, out);
    return false;
}

// ---- drops from other programs

// A "file://host/path" address with its %-escapes undone; empty for any other scheme.
std::u16string DecodeUri(std::string_view uri) {
    if (uri.substr(0, 7) != "file://") return {};
    std::string_view s = uri.substr(7);
    const auto slash = s.find('/');
    if (slash == std::string_view::npos) return {};
    s = s.substr(slash);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string path;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A percent sign without two hex digits after it is kept as an ordinary character. The
        // bytes are collected first and converted from UTF-8 at the end, since one character may
        // span several escapes.
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            path.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            path.push_back(s[i]);
        }
    }
    return GP::Utf8ToWString(path);
}

bool XdndSource::HasFormat(std::uint16_t id) const {
    const Atom want = system->MimeAtomFor(id);
    if (want == None) return false;
    for (Atom a : types) {
        if (a == want) return true;
        // Text counts as present under its other names as well.
        if (id == kTextFormatId && (a == system->utf8 || a == system->textPlain)) return true;
    }
    return false;
}

std::optional<ClipboardBlock> XdndSource::GetBlock(std::uint16_t id) const {
    if (!HasFormat(id)) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    const Atom want = system->MimeAtomFor(id);
    // Runs a blocking conversion against the source program, so a client calling this during a
    // drag may wait for it. Text gets a second try as UTF8_STRING.
    if (!system->ConvertSelection(system->xdndSelection, want, time, bytes) &&
        !(id == kTextFormatId && system->ConvertSelection(system->xdndSelection, system->utf8, time, bytes)))
        return std::nullopt;
    if (id == kTextFormatId) {
        TextClipBoardFormat text(
            GP::Utf8ToWString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        return text.WriteGlobal();
    }
    if (id == kFileListFormatId) {
        FileListClipBoardFormat list;
        std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        while (!all.empty()) {
            // Splits at either character, so a CR LF pair yields an empty line, which is skipped
            // together with the comment lines that start with #.
            const auto end = all.find_first_of("\r\n");
            std::string_view line = all.substr(0, end);
            all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
            if (line.empty() || line[0] == '#') continue;
            const std::u16string path = DecodeUri(line);
            if (!path.empty()) list.paths.emplace_back(path);
        }
        return list.WriteGlobal();
    }
    return bytes;
}

void X11System::HandleXdnd(X11Window& w, const XClientMessageEvent& m) {
    NativeWindowClient& client = *w.client_;
    // Answers go to the source window, which each of these messages carries in its first field;
    // our window goes into the same field of the reply.
    auto sendToSource = [&](Atom type, long l1, long l2, long l3, long l4) {
        XClientMessageEvent reply{};
        reply.type = ClientMessage;
        reply.display = display_;
        reply.window = static_cast<Window>(m.data.l[0]);
        reply.message_type = type;
        reply.format = 32;
        reply.data.l[0] = static_cast<long>(w.window_);
        reply.data.l[1] = l1;
        reply.data.l[2] = l2;
        reply.data.l[3] = l3;
        reply.data.l[4] = l4;
        XSendEvent(display_, reply.window, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    };
    // Converts the screen position to window coordinates and offers the shared drag source as the
    // data. A requested move or link allows just that effect, anything else allows copy or move.
    auto makeRecord = [&](int rootX, int rootY, Atom action) {
        DragDropRequestEventData record;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display_, DefaultRootWindow(display_), w.window_, rootX, rootY, &x, &y, &child);
        record.point = {x, y};
        record.modifiers = GetModifierKeys();
        record.data = DataObjectRef(&xdnd_);
        record.allowedEffects = action == xdndActionMove   ? DropEffect::Move
                                : action == xdndActionLink ? DropEffect::Link
                                                           : DropEffect::Copy | DropEffect::Move;
        return record;
    };
    auto actionFor = [&](std::uint32_t effect) {
        // Copy wins if the client returns several effects, so Copy | Move is answered as a copy.
        // Callers pass a nonzero effect.
        return effect & DropEffect::Copy ? xdndActionCopy : effect & DropEffect::Move ? xdndActionMove : xdndActionLink;
    };
    if (m.message_type == xdndEnter) {
        xdnd_.source = static_cast<Window>(m.data.l[0]);
        xdnd_.target = w.window_;
        xdnd_.types.clear();
        // The lowest bit says that the source has more than three types. They are then read from a
        // property on its window, up to 64 of them; otherwise the message itself holds up to
        // three.
        if (m.data.l[1] & 1) {
            Atom type;
            int format;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, xdnd_.source, xdndTypeList, 0, 64, False, XA_ATOM, &type, &format, &count,
                                   &after, &data) == Success &&
                data != nullptr) {
                const auto* atoms = reinterpret_cast<const Atom*>(data);
                xdnd_.types.assign(atoms, atoms + count);
            }
            if (data) XFree(data);
        } else {
            for (int i = 2; i < 5; ++i)
                if (m.data.l[i] != 0) xdnd_.types.push_back(static_cast<Atom>(m.data.l[i]));
        }
    } else if (m.message_type == xdndPosition) {
        // Both coordinates share one field, x in the upper 16 bits and y in the lower: 0x01F4012C
        // is (500, 300).
        const int rootX = static_cast<int>((m.data.l[2] >> 16) & 0xFFFF);
        const int rootY = static_cast<int>(m.data.l[2] & 0xFFFF);
        xdnd_.time = static_cast<Time>(m.data.l[3]);
        DragDropRequestEventData record = makeRecord(rootX, rootY, static_cast<Atom>(m.data.l[4]));
        const bool accepted = client.OnNativeEvent(Event::DragOver, &record) && record.effect != 0;
        // The source expects an answer to each position message. The zeros in between are an empty
        // rectangle, so no area is exempted from further position messages.
        sendToSource(xdndStatus, accepted ? 1 : 0, 0, 0, accepted ? static_cast<long>(actionFor(record.effect)) : 0);
    } else if (m.message_type == xdndLeave) {
        client.OnNativeEvent(Event::DragLeave, nullptr);
        xdnd_.types.clear();
    } else if (m.message_type == xdndDrop) {
        xdnd_.time = static_cast<Time>(m.data.l[2]);
        // The drop message has no coordinates, so the pointer's current position is used.
        GP::Point p = GetPointerPosition();
        DragDropRequestEventData record = makeRecord(p.x, p.y, xdndActionCopy);
        const bool dropped = client.OnNativeEvent(Event::Drop, &record) && record.effect != 0;
        // Sent after the client has handled the drop, because the source may discard its data once
        // it is told that the transfer is finished.
        sendToSource(xdndFinished, dropped ? 1 : 0, dropped ? static_cast<long>(actionFor(record.effect)) : 0, 0, 0);
        xdnd_.types.clear();
    }
}

} // namespace

// Returns null if no server can be reached. On success the system object owns the connection and
// closes it in its destructor.
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) return nullptr;
    return std::make_unique<X11System>(display);
}

std::unique_ptr<WindowSystem> CreateX11WindowSystem() {
    // With a null name, Xlib takes the display from the DISPLAY environment variable.
    return CreateX11WindowSystem(nullptr);
}

} // namespace MV::UIA
