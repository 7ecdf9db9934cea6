/*
 * Owns the connection to the X server and runs the layer's event loop. Wait sleeps until the
 * socket or the wake pipe has something; Pump then takes the events, settles whether the
 * application is still active and paints damaged windows. Dispatch sends selection events to the
 * clipboard and window events through the translator to the window found by its id. Windows are
 * looked up by id at each step because a client may close one from inside a handler. The queries
 * for pointer, work area and window under a point ask the server and wait for its answer.
 */
#include "uia/x11/X11System.h"

#include "uia/events/Events.h"
#include "uia/x11/X11ErrorChain.h"
#include "uia/x11/X11Keys.h"
#include "uia/x11/X11Window.h"
#include "uia/x11/X11WindowSystem.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>

#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace MV::UIA {

namespace X11 {

X11System::X11System(Display* display)
    : display_(display) {
    // Joined before the first request: Xlib's default handler ends the process on an error.
    JoinErrorChain(display_);
    screen_ = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // This window serves selection transfers, whose data arrives in its properties. Property
    // events must be selected on it, because an incremental transfer announces each piece by one.
    utility_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    Bool supported = False;
    // With this a held key sends presses without releases between them. The translator relies on
    // it: a release takes the key out of keysDown_, so the next repeat would count as a first
    // press.
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    int fds[2];
    // Neither end may block: Pump reads until the pipe is empty, and Wake must return even when it
    // is full. If the call fails, the loop works without a pipe, since its users test for a
    // negative descriptor.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
    // Interned once per connection, so that later events are told apart by comparing numbers.
    wmProtocols = Intern("WM_PROTOCOLS");
    wmDelete = Intern("WM_DELETE_WINDOW");
    clipboardSelection = Intern("CLIPBOARD");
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
    netWmStateMaximizedVert = Intern("_NET_WM_STATE_MAXIMIZED_VERT");
    netWmStateMaximizedHorz = Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
    netWmStateHidden = Intern("_NET_WM_STATE_HIDDEN");
    netWorkArea = Intern("_NET_WORKAREA");
    motifWmHints = Intern("_MOTIF_WM_HINTS");
}

X11System::~X11System() {
    for (Cursor c : cursors_)
        if (c != 0) XFreeCursor(display_, c);
    XDestroyWindow(display_, utility_);
    XFreeGC(display_, gc_);
    XSync(display_, False);
    // Closing still talks to the server and may bring in late errors, so the chain is left only
    // afterwards. LeaveErrorChain uses the pointer just as a key and does not touch the closed
    // display.
    XCloseDisplay(display_);
    LeaveErrorChain(display_);
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

// Each cursor is made at its first use and kept until the destructor frees it, so callers must not
// free what they get. A shape out of range gives None.
Cursor X11System::GetCursor(CursorShape shape) {
    const auto index = static_cast<std::size_t>(shape);
    if (index >= cursors_.size()) return None;
    if (cursors_[index] != 0) return cursors_[index];
    // Indexed by the value of CursorShape, so the order must follow that enumeration.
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
    if (shape == CursorShape::Hidden) {
        // One clear bit serves as both image and mask; a mask with no bit set draws nothing. The
        // cursor does not need the pixmap once it is created.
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
    return X11Window::Create(*this, spec, client);
}

std::unique_ptr<NativeWindow> X11System::AttachForeignWindow(NativeHandle handle) {
    return X11Window::AttachForeign(*this, handle);
}

// Selection and key map events are taken first, as they are not matched to a window of ours.
void X11System::Dispatch(XEvent& e) {
    if (e.type == SelectionRequest) {
        clipboard_.HandleRequest(e.xselectionrequest);
        return;
    }
    if (e.type == SelectionClear) {
        clipboard_.HandleClear(e.xselectionclear);
        return;
    }
    if (e.type == MappingNotify) {
        // Another layout or a changed key map: key codes follow it from the next key on.
        XRefreshKeyboardMapping(&e.xmapping);
        return;
    }
    auto it = windows_.find(e.xany.window);
    // Events still queued for a window that has been unregistered end here.
    if (it == windows_.end()) return;
    translator_.Dispatch(*it->second, e);
}

// Losing the focus is only noted, and a focus-in wipes the note. A move from one of our windows to
// another therefore tells the client nothing; ApplicationActivated comes only when no window of
// ours was active before.
void X11System::NoteFocus(Window w, bool in) {
    if (!in) {
        focusLostBy_ = w;
        return;
    }
    focusLostBy_ = 0;
    if (active_) return;
    active_ = true;
    if (auto it = windows_.find(w); it != windows_.end())
        it->second->client_->OnNativeEvent(Event::ApplicationActivated, nullptr);
}

void X11System::SettleActivation() {
    if (focusLostBy_ == 0) return;
    const Window lost = focusLostBy_;
    // Cleared before the client is called, so a handler that pumps again does not report the same
    // loss twice.
    focusLostBy_ = 0;
    if (!active_) return;
    active_ = false;
    // Told through the window that lost the focus, or any of ours when that one is gone.
    auto it = windows_.find(lost);
    if (it == windows_.end()) it = windows_.begin();
    if (it != windows_.end()) it->second->client_->OnNativeEvent(Event::ApplicationDeactivated, nullptr);
}

void X11System::Pump() {
    // Each flag holds for one Pump only, and is taken before any handler runs, so a nested Pump
    // reads the socket and the pipe in full.
    const bool connectionQuiet = std::exchange(connectionQuiet_, false);
    const bool wakeQuiet = std::exchange(wakeQuiet_, false);
    // Reading the socket is a system call. After a Wait that found everything read and the socket quiet until its
    // poll ended, only what Xlib has queued since (events that came with a reply) is left to take.
    const auto drain = [this](bool readSocket) {
        // XPending flushes our requests and reads the socket; QueuedAlready only counts what Xlib
        // already holds.
        while ((readSocket ? XPending(display_) : XEventsQueued(display_, QueuedAlready)) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            Dispatch(e);
        }
    };
    drain(!connectionQuiet);
    // A focus moving from one window of ours to another comes as a focus-out and a focus-in, which a busy
    // connection may deliver apart. A round trip brings in whatever the server made before it, so the focus-in
    // is read before the application is told that it lost the focus.
    if (focusLostBy_ != 0) {
        XSync(display_, False);
        drain(true);
    }
    SettleActivation();
    if (wakeRead_ >= 0 && !wakeQuiet) {
        char buffer[64];
        // All waiting bytes go at once, so many wakes cost one round. A byte written after this
        // loop stays in the pipe and ends the next Wait.
        while (read(wakeRead_, buffer, sizeof buffer) > 0) {
        }
    }
    // Paint every window whose damage has come together, each once, and send what they presented in one write.
    std::vector<Window> dirty;
    // Swapped out because painting may mark windows dirty again; those go into the fresh list and
    // wait for the next Pump.
    dirty.swap(dirty_);
    bool painted = false;
    for (Window w : dirty) {
        auto it = windows_.find(w);
        if (it == windows_.end()) continue;
        X11Window* window = it->second;
        GP::Region damage;
        // Taken before the client paints, so damage added meanwhile is kept for later. A window
        // listed twice finds its region empty the second time and is skipped.
        damage.TakeFrom(window->damage_);
        if (damage.IsEmpty()) continue;
        window->client_->OnNativePaint(damage);
        painted = true;
    }
    if (painted) XFlush(display_);
}

void X11System::Wait(int timeoutMilliseconds) {
    // XPending also flushes the output buffer, so no request stays behind while we sleep. Windows
    // waiting to be painted count as work too.
    if (XPending(display_) > 0 || !dirty_.empty()) return;
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const bool withPipe = wakeRead_ >= 0;
    // A failed poll, for instance one interrupted by a signal, proves nothing about the sources
    // and so does not set the quiet flags.
    if (poll(fds, withPipe ? 2 : 1, timeoutMilliseconds) < 0) return;
    // If only the wake pipe has data, the connection counts as quiet and the next Pump empties the
    // pipe without reading the socket. A timeout leaves both quiet.
    connectionQuiet_ = fds[0].revents == 0;
    wakeQuiet_ = !withPipe || fds[1].revents == 0;
}

// Only writes to the pipe and makes no Xlib call. The result can be ignored: a full pipe already
// holds bytes that will end the wait.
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
    // The mask has the same bits as the state of a key or button event.
    return ModifiersFromState(mask);
}

std::uint32_t X11System::GetMouseButtons() {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    // X numbers the middle button 2 and the right one 3, while the result has left as 1, right as
    // 2 and middle as 4: left and middle held together give 5.
    return ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u) | ((mask & Button2Mask) ? 4u : 0u);
}

// The whole screen, unless the root window carries a usable _NET_WORKAREA.
GP::Rect X11System::GetWorkArea() {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    GP::Rect r{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), netWorkArea, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 4) {
        // Xlib hands out 32-bit items as an array of long, even where long has 64 bits. The values
        // are x, y, width and height: 0, 30, 1920, 1050 becomes the rectangle 0, 30, 1920, 1080.
        const auto* v = reinterpret_cast<const long*>(data);
        r = GP::Rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                     static_cast<int>(v[1] + v[3])};
    }
    if (data) XFree(data);
    return r;
}

bool X11System::BeginPointerGrab(NativeWindow& window) {
    const Window w = static_cast<Window>(window.GetHandle());
    // With owner_events False, pointer events are reported to this window, in its coordinates,
    // even over our other windows.
    const int rc = XGrabPointer(display_, w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(display_, w, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display_);
    // The pointer grab alone decides; without it the keyboard is let go again, so that failure
    // leaves nothing held.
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
            if (c == static_cast<Window>(ignore)) continue;
            XWindowAttributes a{};
            // Input-only windows show nothing and would hide the visible window beneath them.
            if (!XGetWindowAttributes(display_, c, &a) || a.map_state != IsViewable || a.c_class == InputOnly) continue;
            // A child's position is that of its outer corner, border included, while its own
            // coordinates start inside: x 150 over a child at 100 with a border of 2 is 48.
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
        // Replaced at each level, so the deepest window decides. A window manager's frame around
        // ours is passed through, while a foreign window inside ours gives null.
        found = it != windows_.end() ? it->second->client_ : nullptr;
        current = hit;
        x = hx;
        y = hy;
    }
    return found;
}

// The freedesktop system tray: the tray owns the selection _NET_SYSTEM_TRAY_S<screen>; a client marks its window
// with _XEMBED_INFO (protocol version 0, mapped) and sends the owner a dock request naming it. The tray then
// reparents the window into itself and maps it.
bool X11System::DockInSystemTray(NativeWindow& window) {
    constexpr long kXEmbedVersion = 0;
    constexpr long kXEmbedMapped = 1;
    constexpr long kRequestDock = 0;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_);
    const Window tray = XGetSelectionOwner(display_, Intern(selection.c_str()));
    // No owner means that no tray is running.
    if (tray == None) return false;
    const auto w = static_cast<Window>(window.GetHandle());
    const Atom xembedInfo = Intern("_XEMBED_INFO");
    // Format 32 data must be passed as an array of long, whatever its size.
    const long info[2] = {kXEmbedVersion, kXEmbedMapped};
    XChangeProperty(display_, w, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = tray;
    e.xclient.message_type = Intern("_NET_SYSTEM_TRAY_OPCODE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kRequestDock;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(display_, tray, False, NoEventMask, &e);
    // Makes sure the server has handled both requests before returning. True means the request was
    // sent, not that the tray has taken the window.
    XSync(display_, False);
    return true;
}

} // namespace X11

// A null name makes Xlib use the DISPLAY environment variable. Returns null when the connection
// cannot be opened; otherwise the system owns the display and closes it.
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) return nullptr;
    return std::make_unique<X11::X11System>(display);
}

std::unique_ptr<WindowSystem> CreateX11WindowSystem() {
    return CreateX11WindowSystem(nullptr);
}

} // namespace MV::UIA
