#pragma once
// The connection of the X11 back end: a display of our own, its atoms, the wake pipe, the windows made on it, and
// the pump that hands each queued event to the part that deals with it: selections to the clipboard, window events
// to the translator (which passes XDND messages on to the drop target). UI thread, except Wake.

#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11Clipboard.h"
#include "uia/x11/X11DropTarget.h"
#include "uia/x11/X11EventTranslator.h"

#include "uia/x11/X11Headers.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace MV::UIA::X11 {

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
    bool SetClipboard(std::vector<ClipboardItem> items) override { return clipboard_.Set(std::move(items)); }
    bool GetClipboard(std::string_view type, std::vector<std::uint8_t>& out) override {
        return clipboard_.Get(type, out);
    }
    bool BeginPointerGrab(NativeWindow& window) override;
    void EndPointerGrab() override;
    NativeWindowClient* FindClientAt(GP::Point screen, NativeHandle ignore = 0) override;
    bool DockInSystemTray(NativeWindow& window) override;

    Display* display() const { return display_; }
    Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
    void Register(Window w, X11Window* window) { windows_[w] = window; }
    void Unregister(Window w) {
        windows_.erase(w);
        std::erase(dirty_, w);
        if (windows_.empty()) active_ = false;
    }
    [[nodiscard]] bool IsRegistered(Window w) const { return windows_.count(w) != 0; }
    void MarkDirty(Window w) {
        if (std::find(dirty_.begin(), dirty_.end(), w) == dirty_.end()) dirty_.push_back(w);
    }
    // The focus went to one of our windows or left it. The application is told it became active at the first, and
    // inactive when a pump ends with the focus gone from all of them (a move between two of ours passes through
    // a moment of neither).
    void NoteFocus(Window w, bool in);
    Cursor GetCursor(CursorShape shape);
    Visual* visual() const { return visual_; }
    int depth() const { return depth_; }
    GC gc() const { return gc_; }
    Window utility() const { return utility_; }
    X11Clipboard& clipboard() { return clipboard_; }
    X11DropTarget& dropTarget() { return dropTarget_; }

    Atom wmProtocols, wmDelete, clipboardSelection, targets, utf8, textPlainUtf8, textPlain, uriList, incr, property;
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndTypeList,
        xdndActionCopy, xdndActionMove, xdndActionLink;
    Atom netWmName, netWmWindowType, netWmTypeDialog, netWmTypeMenu, netWmState, netWmStateModal,
        netWmStateMaximizedVert, netWmStateMaximizedHorz, netWmStateHidden, netWorkArea, motifWmHints;

private:
    void Dispatch(XEvent& e);
    void SettleActivation();

    Display* display_;
    int screen_;
    Visual* visual_;
    int depth_;
    GC gc_;
    Window utility_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    // Set by a Wait whose poll found the connection (or the wake pipe) with nothing to read, until the next Pump:
    // that pump need not ask the socket or the pipe again. Whatever arrives meanwhile ends the next Wait at once.
    bool connectionQuiet_ = false;
    bool wakeQuiet_ = false;
    std::map<Window, X11Window*> windows_;
    std::vector<Window> dirty_;
    std::array<Cursor, kCursorShapeCount> cursors_{};
    Window grabWindow_ = 0;
    bool active_ = false;    // one of our windows has the focus, as the application was last told
    Window focusLostBy_ = 0; // the window that lost the focus in this pump, until another of ours takes it
    X11Clipboard clipboard_{*this};
    X11DropTarget dropTarget_{*this};
    X11EventTranslator translator_{*this};
};

} // namespace MV::UIA::X11
