/*
 * Creates, drives and destroys X server windows, and pushes finished pixels into them. Windows
 * made by Create register with the system under their X id, which lets queued events find their
 * object, and the destructor undoes that before destroying the window. Attached foreign windows
 * skip registration and destruction, and are asked for their geometry on demand instead of through
 * the cached rectangle. Painting takes two steps: Invalidate collects damage and marks the window
 * dirty, and Present later copies the damaged part of a picture. Most setters queue a request and
 * flush it, so the server or window manager acts on it after the call has returned.
 */
#include "uia/x11/X11Window.h"

#include "uia/picture/Picture.h"
#include "uia/x11/X11System.h"

#include "gp/text/Convert.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace MV::UIA::X11 {

namespace {
// Client messages, which carry XDND and window-manager close requests, have no bit here because
// the server delivers them whatever the mask says.
constexpr unsigned long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                                     PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask |
                                     KeyReleaseMask | FocusChangeMask;
constexpr long kXdndVersion = 5;

// The window manager's decoration hints (the Motif property most managers read): flags, functions, decorations,
// input mode, status.
constexpr long kDecorationsGiven = 2;
constexpr long kDecorationBorder = 2, kDecorationTitle = 8, kDecorationMenu = 16;
} // namespace

// Everything the window manager should know is set before XMapWindow, since it reads these
// properties when the window is mapped. The X11Window is built only once the server has confirmed
// the id, so a failed creation leaves nothing registered.
std::unique_ptr<X11Window> X11Window::Create(X11System& system, const NativeWindowSpec& spec,
                                             NativeWindowClient& client) {
    Display* display = system.display();
    // Present hands over four bytes per pixel, which fits depth 24 or 32; a 16-bit display, for
    // example, is refused here.
    if (system.visual()->c_class != TrueColor || (system.depth() != 24 && system.depth() != 32)) return nullptr;
    const Window root = DefaultRootWindow(display);
    Window parent = root;
    if (spec.kind == NativeWindowKind::Child) {
        if (spec.parent == 0) return nullptr;
        parent = static_cast<Window>(spec.parent);
    }
    XSetWindowAttributes a{};
    a.event_mask = kEventMask;
    // With no background the server does not fill exposed areas before the paint arrives, which
    // would flicker. The north-west gravity keeps the old contents at the top left on a resize
    // instead of discarding them.
    a.background_pixmap = None;
    a.bit_gravity = NorthWestGravity;
    unsigned long mask = CWEventMask | CWBackPixmap | CWBitGravity;
    // A window of its own hears of the states the window manager gives it.
    if (spec.kind == NativeWindowKind::TopLevel || spec.kind == NativeWindowKind::Modal)
        a.event_mask |= PropertyChangeMask;
    // Override-redirect keeps the window manager from placing or framing a popup. Each attribute
    // counts only if its bit is in the mask, so both must be extended together.
    if (spec.kind == NativeWindowKind::Popup) {
        a.override_redirect = True;
        a.save_under = True;
        mask |= CWOverrideRedirect | CWSaveUnder;
    }
    const GP::Rect r = spec.rect;
    // X rejects a zero width or height, hence the minimum of 1: an empty rectangle at 10,20
    // becomes a 1x1 window, and rect_ below is stored as 10,20,11,21 to match.
    const Window w = XCreateWindow(display, parent, r.left, r.top, static_cast<unsigned>(std::max(r.Width(), 1)),
                                   static_cast<unsigned>(std::max(r.Height(), 1)), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, mask, &a);
    // A creation that fails (a parent that is gone) shows up as an error on the next round trip.
    XSync(display, False);
    XWindowAttributes check{};
    if (w == 0 || !XGetWindowAttributes(display, w, &check)) return nullptr;
    auto window = std::make_unique<X11Window>(system, w, spec.kind, &client, false);
    window->rect_ = GP::Rect{r.left, r.top, r.left + std::max(r.Width(), 1), r.top + std::max(r.Height(), 1)};
    window->acceptsDrops_ = spec.acceptDrops;
    window->resizable_ = spec.resizable;
    if (spec.kind != NativeWindowKind::Child && spec.kind != NativeWindowKind::Popup) {
        // With this protocol announced, the close button sends a message to the program instead of
        // having the window manager cut the connection.
        XSetWMProtocols(display, w, &system.wmDelete, 1);
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = PPosition | PSize;
            hints->x = r.left;
            hints->y = r.top;
            hints->width = r.Width();
            hints->height = r.Height();
            // Equal minimum and maximum sizes are how a window manager is told that the user may
            // not resize the window.
            if (!spec.resizable) {
                hints->flags |= PMinSize | PMaxSize;
                hints->min_width = hints->max_width = r.Width();
                hints->min_height = hints->max_height = r.Height();
            }
            XSetWMNormalHints(display, w, hints);
            XFree(hints);
        }
        if (!spec.decorated || !spec.resizable) {
            const long decorations =
                spec.decorated ? kDecorationBorder | kDecorationTitle | kDecorationMenu : kDecorationBorder;
            // Properties of format 32 are passed as arrays of C long, even where long has 64 bits.
            // A decorated window of fixed size sends 2, 0, 26, 0, 0 (border 2, title 8, menu 16);
            // an undecorated one sends 2 as its decorations, the border alone.
            const long motif[5] = {kDecorationsGiven, 0, decorations, 0, 0};
            XChangeProperty(display, w, system.motifWmHints, system.motifWmHints, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(motif), 5);
        }
    }
    if (spec.kind == NativeWindowKind::Modal) {
        if (spec.parent != 0) XSetTransientForHint(display, w, static_cast<Window>(spec.parent));
        XChangeProperty(display, w, system.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&system.netWmTypeDialog), 1);
        // Writing the state directly is right only before mapping; afterwards the window manager
        // owns this property and changes are asked of it by message.
        XChangeProperty(display, w, system.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&system.netWmStateModal), 1);
    } else if (spec.kind == NativeWindowKind::Popup) {
        XChangeProperty(display, w, system.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&system.netWmTypeMenu), 1);
    }
    if (spec.acceptDrops) {
        XChangeProperty(display, w, system.xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&kXdndVersion), 1);
    }
    if (!spec.title.empty()) window->SetTitle(spec.title);
    if (spec.visible) XMapWindow(display, w);
    XFlush(display);
    return window;
}

// The result has no client and is not registered, so no event is routed to it. The sync first
// settles errors of earlier requests, so they don't mix with the check of the handle.
std::unique_ptr<X11Window> X11Window::AttachForeign(X11System& system, NativeHandle handle) {
    XWindowAttributes check{};
    XSync(system.display(), False);
    if (handle == 0 || !XGetWindowAttributes(system.display(), static_cast<Window>(handle), &check)) return nullptr;
    return std::make_unique<X11Window>(system, static_cast<Window>(handle), NativeWindowKind::Child, nullptr, true);
}

X11Window::X11Window(X11System& system, Window window, NativeWindowKind kind, NativeWindowClient* client, bool foreign)
    : system_(system)
    , window_(window)
    , kind_(kind)
    , client_(client)
    , foreign_(foreign) {
    if (!foreign_) system_.Register(window_, this);
}

// When gone_ is set, the server's window no longer exists and destroying it again would raise an X
// error; only the registration is removed.
X11Window::~X11Window() {
    if (foreign_) return;
    system_.Unregister(window_);
    if (!gone_) {
        XDestroyWindow(system_.display(), window_);
        XFlush(system_.display());
    }
}

// Makes a round trip to the server and leaves state_ as it is. A missing property counts as
// Normal.
NativeWindowState X11Window::ReadState() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool vertical = false, horizontal = false, hidden = false;
    if (XGetWindowProperty(system_.display(), window_, system_.netWmState, 0, 32, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            vertical = vertical || atoms[i] == system_.netWmStateMaximizedVert;
            horizontal = horizontal || atoms[i] == system_.netWmStateMaximizedHorz;
            hidden = hidden || atoms[i] == system_.netWmStateHidden;
        }
    }
    if (data) XFree(data);
    // Hidden wins over maximized, so a maximized window that is then minimized reads as Minimized.
    // Maximized needs both directions; vertical alone reads as Normal.
    if (hidden) return NativeWindowState::Minimized;
    return vertical && horizontal ? NativeWindowState::Maximized : NativeWindowState::Normal;
}

bool X11Window::IsVisible() const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(system_.display(), window_, &a)) return false;
    // IsViewable also requires every ancestor to be mapped, so a mapped child of an unmapped
    // parent counts as not visible.
    return a.map_state == IsViewable;
}

void X11Window::Show(bool visible) {
    if (visible)
        XMapWindow(system_.display(), window_);
    else
        XUnmapWindow(system_.display(), window_);
    XFlush(system_.display());
}

void X11Window::Raise() {
    XRaiseWindow(system_.display(), window_);
    XFlush(system_.display());
}

// Our own windows answer from rect_ without asking the server. For a foreign window the position
// is relative to its parent, and a failed query gives an empty rectangle.
GP::Rect X11Window::GetRect() const {
    if (!foreign_) return rect_;
    Window root;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(system_.display(), window_, &root, &x, &y, &w, &h, &border, &depth)) return {};
    return GP::Rect{x, y, x + static_cast<int>(w), y + static_cast<int>(h)};
}

// Empty rectangles are ignored. rect_ is not changed here, so GetRect still returns the old
// rectangle right after this call. The limits must move before the resize: going from 400x300 to
// 500x300 with the old ones in place, the window manager could hold the width at 400.
void X11Window::SetRect(const GP::Rect& r) {
    if (r.IsEmpty()) return;
    // A window of fixed size that the program resizes keeps the new size fixed.
    if (!resizable_ && (r.Width() != rect_.Width() || r.Height() != rect_.Height())) FixSize(r.Width(), r.Height());
    XMoveResizeWindow(system_.display(), window_, r.left, r.top, static_cast<unsigned>(r.Width()),
                      static_cast<unsigned>(r.Height()));
    XFlush(system_.display());
}

GP::Point X11Window::ClientToScreen(GP::Point p) const {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(system_.display(), window_, DefaultRootWindow(system_.display()), p.x, p.y, &x, &y, &child);
    return {x, y};
}

void X11Window::FixSize(std::int32_t width, std::int32_t height) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    // Setting the hints replaces the whole property, so the position and size given at creation
    // are dropped from it.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(system_.display(), window_, hints);
    XFree(hints);
}

void X11Window::SetSizeLimits(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) {
    if (!resizable_) return; // the size stays fixed whatever the content would allow
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    // A pair with neither value above zero means no limit on that side. The allocated hints start
    // zeroed and replace the earlier ones, so a limit left out of this call is lifted.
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

void X11Window::SetTitle(std::u16string_view title) {
    const std::string utf8 = GP::WStringToUtf8(title);
    // The title is stored twice: the old name property for managers that know nothing else, and
    // the UTF-8 one that modern managers prefer. The length passed below counts bytes, not
    // characters.
    XStoreName(system_.display(), window_, utf8.c_str());
    XChangeProperty(system_.display(), window_, system_.netWmName, system_.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XFlush(system_.display());
}

void X11Window::Invalidate(const GP::Rect& r) {
    // Asking for exposures makes the server send the owning program an Expose event, so it
    // repaints the area itself.
    if (foreign_) {
        XClearArea(system_.display(), window_, r.left, r.top, static_cast<unsigned>(r.Width()),
                   static_cast<unsigned>(r.Height()), True);
        return;
    }
    damage_.AddRect(r);
    system_.MarkDirty(window_);
}

void X11Window::Present(const Picture& picture, const GP::Rect& area) {
    // Picture and window share one origin, so the same offsets serve as source and target. For a
    // 200x100 picture and the area 150,50,250,120, the clipped part is 150,50,200,100, and 50x50
    // pixels are sent.
    const GP::Rect a = area.Intersection(GP::Rect{0, 0, picture.GetWidth(), picture.GetHeight()});
    if (a.IsEmpty() || !picture.HasPixels()) return;
    // The image wraps the picture's memory without copying it, with rows of width times 4 bytes;
    // XPutImage only reads from it, which is why the const can be cast away.
    XImage* image = XCreateImage(system_.display(), system_.visual(), static_cast<unsigned>(system_.depth()), ZPixmap,
                                 0, reinterpret_cast<char*>(const_cast<std::uint32_t*>(picture.GetPixels())),
                                 static_cast<unsigned>(picture.GetWidth()), static_cast<unsigned>(picture.GetHeight()),
                                 32, picture.GetWidth() * 4);
    if (image == nullptr) return;
    XPutImage(system_.display(), window_, system_.gc(), image, a.left, a.top, a.left, a.top,
              static_cast<unsigned>(a.Width()), static_cast<unsigned>(a.Height()));
    // XDestroyImage frees the data it points to, so the pointer has to be cleared first.
    image->data = nullptr; // the pixels stay the picture's
    XDestroyImage(image);
    // Sent with the rest of the paint: the pump flushes once after every dirty window has presented its damage.
}

void X11Window::SetCursor(CursorShape shape) {
    XDefineCursor(system_.display(), window_, system_.GetCursor(shape));
    XFlush(system_.display());
}

void X11Window::CaptureMouse() {
    // False for owner events reports the pointer relative to this window, even while it is over
    // another window of ours.
    XGrabPointer(system_.display(), window_, False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    captured_ = true;
    XFlush(system_.display());
}

void X11Window::ReleaseMouse() {
    captured_ = false;
    XUngrabPointer(system_.display(), CurrentTime);
    XFlush(system_.display());
}

void X11Window::SetFocus() {
    // If this window stops being viewable, the focus passes to its nearest viewable ancestor. The
    // server refuses the request for a window that is not viewable when it arrives.
    XSetInputFocus(system_.display(), window_, RevertToParent, CurrentTime);
    XFlush(system_.display());
}

} // namespace MV::UIA::X11
