/*
 * Connects a front window to its native window in both directions: requests go down to the native
 * window, and native reports come back as events. A report passes the installed hook first, then
 * Translate, which sends it to the owner and, for some codes, on to the Application. Invalidated
 * areas collect in a pending region until a paint pass draws into the back buffer and presents the
 * damaged rectangles. Handlers may close the window in the middle of an event, so the entry points
 * that deliver events hold a DispatchScope, and the object is deleted only when the outermost one
 * ends.
 */
#include "uia/windows/WindowImpl.h"

#include "uia/app/Application.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/keys/KeyCodes.h"
#include "uia/menus/HMenu.h"

#include <algorithm>

namespace MV::UIA {

namespace {

constexpr std::int32_t kDefaultWidth = 400;
constexpr std::int32_t kDefaultHeight = 300;
constexpr std::int32_t kWorkAreaMargin = 4; // a window moved past the work area keeps this much of itself inside
constexpr std::uint32_t kWindowColour = 0xFFFFFFFFu;

// Not owned. Whoever installs a hook must install null or another one before destroying it, since
// each native event reads this pointer.
WindowEventHook* gHook = nullptr;
WindowImpl* gCaptureWindow = nullptr;

// 0x00BBGGRR as given in creation records, to 0xAARRGGBB.
std::uint32_t FromColourRef(std::uint32_t c) {
    // A colour of 0 gives opaque white, not black. Otherwise red and blue change places:
    // 0x00112233 becomes 0xFF332211.
    if (c == 0) return kWindowColour;
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace

// There is one slot: a new hook replaces the earlier one, and null turns hooking off.
void InstallWindowEventHook(WindowEventHook* hook) {
    gHook = hook;
}

WindowEventHook* GetWindowEventHook() {
    return gHook;
}

// Counts the calls of a window that are on the stack. Leaving the outermost one may delete the
// window, so declare the scope before any work in a method and touch no member after it ends. An
// event that closes its window goes to depth 1, then 2 inside Close, back to 1, and is deleted
// only at 0.
struct WindowImpl::DispatchScope {
    explicit DispatchScope(WindowImpl& w)
        : window(w) {
        ++window.dispatchDepth_;
    }
    ~DispatchScope() {
        if (--window.dispatchDepth_ == 0) window.MaybeDeleteSelf();
    }
    WindowImpl& window;
};

WindowImpl::WindowImpl(WindowBase* owner)
    : owner_(owner) {}

WindowImpl::~WindowImpl() {
    // Without this, GetCaptureWindow could hand out a pointer to a deleted window.
    if (gCaptureWindow == this) gCaptureWindow = nullptr;
}

WindowImpl* WindowImpl::GetCaptureWindow() {
    return gCaptureWindow;
}

bool WindowImpl::Create(const WindowParams& params, NativeWindowKind kind) {
    WindowSystem* ws = GetWindowSystem();
    // An object drives at most one native window at a time; a second Create fails while the first
    // exists.
    if (ws == nullptr || native_) return false;
    // Both options are copied here, so changing them on the owner after creation has no effect on
    // this window.
    deleteOwnerWithWindow_ = owner_ && owner_->DeleteWithWindow;
    autoCapture_ = owner_ && owner_->AutoCapture;
    if (params.flags & WindowParams::ColourGiven) {
        hasBackground_ = true;
        background_ = FromColourRef(params.colour & 0x00FFFFFFu);
    }
    WindowBase* parent = (params.flags & WindowParams::ParentGiven) ? params.parent : nullptr;
    if (owner_) owner_->SetParent(parent);

    NativeWindowSpec spec;
    spec.kind = kind;
    spec.parent = parent ? parent->GetHandle() : 0;
    spec.sizeGiven = (params.flags & WindowParams::SizeGiven) != 0;
    spec.positionGiven = (params.flags & WindowParams::PositionGiven) != 0;
    const std::int32_t w = spec.sizeGiven ? params.rect.Width() : kDefaultWidth;
    const std::int32_t h = spec.sizeGiven ? params.rect.Height() : kDefaultHeight;
    std::int32_t x = spec.positionGiven ? params.rect.left : 0;
    std::int32_t y = spec.positionGiven ? params.rect.top : 0;
    const GP::Rect work = ws->GetWorkArea();
    if (kind != NativeWindowKind::Child) {
        if (spec.positionGiven) {
            // Keeps the top left corner inside the work area: with a right edge of 1920, x = 5000
            // becomes 1919. The inner max keeps the upper bound from falling below the lower one
            // in an empty work area, which std::clamp requires.
            x = std::clamp(x, work.left, std::max(work.left, work.right - 1));
            y = std::clamp(y, work.top, std::max(work.top, work.bottom - 1));
        } else {
            // Centred when no position is given: 400 by 300 in a 1920 by 1080 area at the origin
            // lands at (760, 390). A window larger than the area starts at its top left corner.
            x = work.left + std::max(0, (work.Width() - w) / 2);
            y = work.top + std::max(0, (work.Height() - h) / 2);
            spec.positionGiven = true;
        }
    }
    // Width and height are raised to at least 1, so the native window is never asked for with an
    // empty or inverted rectangle.
    spec.rect = GP::Rect{x, y, x + std::max(w, 1), y + std::max(h, 1)};
    if (params.flags & WindowParams::TitleGiven) {
        title_ = params.title;
        titleSet_ = true;
        spec.title = params.title;
    }
    spec.acceptDrops = (params.options & WindowParams::OptionDropTarget) != 0;
    spec.visible = (params.options & WindowParams::OptionStartHidden) == 0;
    acceptsDrops_ = spec.acceptDrops;
    isTopLevel_ = kind != NativeWindowKind::Child;
    DescribeFrame(params, spec);
    native_ = ws->CreateNativeWindow(spec, *this);
    if (!native_) return false;
    // The Created handler may close the window; the scope keeps this object alive for
    // ApplySizeLimits, which then finds no native window and returns.
    DispatchScope scope(*this);
    SendEvent(Event::Created, nullptr, false);
    ApplySizeLimits();
    return true;
}

bool WindowImpl::AttachForeign(NativeHandle handle) {
    WindowSystem* ws = GetWindowSystem();
    if (ws == nullptr || native_ || handle == 0) return false;
    native_ = ws->AttachForeignWindow(handle);
    foreign_ = true;
    return native_ != nullptr;
}

// True means a receiver handled the event. An owner that returns true keeps it from the
// Application, and a detached owner is simply passed over.
bool WindowImpl::SendEvent(std::uint32_t code, void* data, bool toApplication) {
    if (owner_ && owner_->ProcessEvent(code, data)) return true;
    if (!toApplication) return false;
    Application* app = Application::GetInstance();
    return app && app->ProcessEvent(code, data);
}

void WindowImpl::Show(bool visible) {
    if (native_) native_->Show(visible);
}

void WindowImpl::BringToTop() {
    if (!native_) return;
    native_->Raise();
    SendEvent(Event::BroughtToTop, nullptr, false);
}

// May delete this object before returning when no other call of it is on the stack, so a caller
// without its own scope must not use the object afterwards.
void WindowImpl::Close() {
    if (!native_) return;
    if (gCaptureWindow == this) gCaptureWindow = nullptr;
    DispatchScope scope(*this);
    const bool foreign = foreign_;
    // The pointer is already null while the native window is being destroyed, so an
    // OnNativeDestroyed arriving from within returns at once.
    native_.reset();
    destroyed_ = true;
    if (owner_ && !foreign) {
        if (!closingFromOwner_) SendEvent(Event::Destroyed, nullptr, false);
        // Checked again because the Destroyed handler may have detached the owner or given it
        // another platform window, which must not be cleared.
        if (owner_ && owner_->GetPlatformWindow() == this) owner_->SetPlatformWindow(nullptr);
    }
}

void WindowImpl::OnNativeDestroyed() {
    if (!native_) return;
    Close();
}

// Requires an object made with new. One that never had its native window closed is left alone, as
// destroyed_ is set only in Close.
void WindowImpl::MaybeDeleteSelf() {
    if (!destroyed_ || native_ || dispatchDepth_ != 0) return;
    // Cleared before the owner is deleted, so that a scope ending during its destructor cannot
    // start a second deletion.
    destroyed_ = false;
    WindowBase* owner = owner_;
    const bool deleteOwner = deleteOwnerWithWindow_ && !closingFromOwner_;
    owner_ = nullptr;
    if (deleteOwner && owner) delete owner;
    delete this;
}

void WindowImpl::SetTitle(std::u16string_view title) {
    title_ = title;
    titleSet_ = true;
    // The asterisk is added only to what the native window shows. title_ stays without it, so
    // switching the mark on and off never piles up asterisks.
    if (native_) native_->SetTitle(modifiedMark_ ? title_ + u"*" : title_);
}

void WindowImpl::SetModifiedMark(bool on) {
    if (on == modifiedMark_) return;
    modifiedMark_ = on;
    if (native_) native_->SetTitle(on ? title_ + u"*" : title_);
}

void WindowImpl::SetCursor(CursorShape cursor) {
    cursorSet_ = true;
    if (native_) native_->SetCursor(cursor);
}

void WindowImpl::ResetCursor() {
    // Spares the native call when no cursor was set since the last reset.
    if (!cursorSet_) return;
    cursorSet_ = false;
    if (native_) native_->SetCursor(CursorShape::Arrow);
}

void WindowImpl::ResetSize() {
    if (!IsNormal()) return;
    DefaultSizeData d;
    // The size changes only if the owner answers the query; otherwise the window stays as it is.
    if (SendEvent(Event::QueryDefaultSize, &d, false)) SetSize(Size{d.width, d.height}, true);
}

bool WindowImpl::HasDefaultSize() {
    if (!IsNormal()) return false;
    DefaultSizeData d;
    // An owner that names no default size counts as being at it, whatever the current size.
    if (!SendEvent(Event::QueryDefaultSize, &d, false)) return true;
    const Size s = GetSize(true);
    return s.width == d.width && s.height == d.height;
}

void WindowImpl::InvalidateAll() {
    if (!native_) return;
    const Size s = GetSize(true);
    InvalidateRect(GP::Rect{0, 0, s.width, s.height});
}

void WindowImpl::InvalidateRect(const GP::Rect& r) {
    if (!native_ || r.IsEmpty()) return;
    // Recorded as well as passed on, so that GetUpdateRect can report the area before the paint
    // arrives.
    pending_.AddRect(r);
    native_->Invalidate(r);
}

void WindowImpl::InvalidateRegion(const GP::Region& region) {
    region.ForEachRect([&](const GP::Rect& r) { InvalidateRect(r); });
}

bool WindowImpl::GetUpdateRect(GP::Rect& out) const {
    out = pending_.bounds();
    if (out.IsEmpty()) {
        out = {};
        return false;
    }
    return true;
}

void WindowImpl::GetRect(GP::Rect& out, bool client) const {
    (void)client;
    out = native_ ? native_->GetRect() : GP::Rect{};
}

void WindowImpl::SetRect(const GP::Rect& r, bool client) {
    (void)client;
    if (native_) native_->SetRect(r);
}

GP::Point WindowImpl::GetPosition(bool client) const {
    GP::Rect r;
    GetRect(r, client);
    return {r.left, r.top};
}

void WindowImpl::SetPosition(GP::Point p, bool client) {
    if (!native_) return;
    if (isTopLevel_) {
        if (WindowSystem* ws = PeekWindowSystem()) {
            const GP::Rect work = ws->GetWorkArea();
            // Only top-level windows are limited, and only towards the right and bottom: with a
            // right edge of 1920, x = 5000 becomes 1916, while negative positions pass unchanged.
            p.x = std::min(p.x, work.right - kWorkAreaMargin);
            p.y = std::min(p.y, work.bottom - kWorkAreaMargin);
        }
    }
    const Size s = GetSize(client);
    SetRect(GP::Rect{p.x, p.y, p.x + s.width, p.y + s.height}, client);
}

Size WindowImpl::GetSize(bool client) const {
    GP::Rect r;
    GetRect(r, client);
    return {r.Width(), r.Height()};
}

void WindowImpl::SetSize(Size s, bool client) {
    // A size without area is ignored rather than raised to 1 as in Create.
    if (!native_ || s.width <= 0 || s.height <= 0) return;
    const GP::Point p = GetPosition(client);
    native_->SetRect(GP::Rect{p.x, p.y, p.x + s.width, p.y + s.height});
}

void WindowImpl::GetPlacement(WindowPlacement& out) const {
    GP::Rect r;
    GetRect(r, true);
    // The order matters: a hidden window reports 0 even if it is also maximised or minimised.
    out.showState = !IsVisible() ? 0 : IsMaximized() ? 3 : IsMinimized() ? 2 : 1;
    out.x = r.left;
    out.y = r.top;
    out.clientWidth = r.Width();
    out.clientHeight = r.Height();
    out.level = 0;
    out.zIndex = 0;
}

void WindowImpl::SetPlacement(const WindowPlacement& p) {
    if (!native_) return;
    GP::Rect r;
    GetRect(r, true);
    // -10000 is the record's default and stands for no position; both coordinates must lie above
    // it for the window to move.
    if (p.x > -10000 && p.y > -10000) r = GP::Rect{p.x, p.y, p.x + r.Width(), p.y + r.Height()};
    if (p.clientWidth > 0 || p.clientHeight > 0)
        r = GP::Rect{r.left, r.top, r.left + std::max(p.clientWidth, 1), r.top + std::max(p.clientHeight, 1)};
    native_->SetRect(r);
    if (p.showState == 0)
        native_->Show(false);
    else if (p.showState >= 1 && p.showState <= 3)
        native_->Show(true);
}

void WindowImpl::ClientToScreen(GP::Point& p) const {
    if (native_) p = native_->ClientToScreen(p);
}

void WindowImpl::ClientToScreenRect(GP::Rect& r) const {
    // Both corners are read before r is written, since the result goes into the same rectangle.
    GP::Point br{r.right, r.bottom}, tl{r.left, r.top};
    ClientToScreen(br);
    ClientToScreen(tl);
    r = GP::Rect{tl.x, tl.y, br.x, br.y};
}

void WindowImpl::CaptureMouse() {
    if (!native_) return;
    native_->CaptureMouse();
    captured_ = true;
    // There is one capture holder for all windows. The previous holder's own captured_ flag stays
    // set until it releases the mouse or receives CaptureLost.
    gCaptureWindow = this;
}

bool WindowImpl::ReleaseMouse() {
    // The state is cleared before the native release, so a CaptureLost reported from within it
    // finds the capture already gone.
    captured_ = false;
    if (gCaptureWindow == this) gCaptureWindow = nullptr;
    if (!native_) return false;
    native_->ReleaseMouse();
    return true;
}

void WindowImpl::SetFocus() {
    if (native_) native_->SetFocus();
}

void WindowImpl::ApplySizeLimits() {
    if (!native_) return;
    SizeLimitsData limits;
    if (!SendEvent(Event::QuerySizeLimits, &limits, false)) return;
    const bool min = limits.flags & SizeLimitsData::MinimumGiven;
    const bool max = limits.flags & SizeLimitsData::MaximumGiven;
    // A bound the owner did not give is passed as 0.
    native_->SetSizeLimits(min ? limits.minWidth : 0, min ? limits.minHeight : 0, max ? limits.maxWidth : 0,
                           max ? limits.maxHeight : 0);
}

bool WindowImpl::OnNativeEvent(std::uint32_t code, void* data) {
    DispatchScope scope(*this);
    // An event the hook consumes skips Translate altogether, including automatic capture,
    // shortcuts and the closing done for QueryClose.
    if (gHook && gHook->OnWindowEvent(*this, code, data)) return true;
    return Translate(code, data);
}

bool WindowImpl::Translate(std::uint32_t code, void* data) {
    switch (code) {
    case Event::MouseButton: {
        auto* b = static_cast<MouseButtonEventData*>(data);
        // Capture changes before the owner hears of the button, so its press handler already holds
        // the mouse and its release handler no longer does.
        if (autoCapture_ && (b->action == ButtonAction::Pressed || b->action == ButtonAction::DoubleClick))
            CaptureMouse();
        else if (autoCapture_ && captured_ && b->action == ButtonAction::Released)
            ReleaseMouse();
        if (b->button == MouseButtonBit::Right && b->action == ButtonAction::Pressed) BringToTop();
        return SendEvent(code, data, false);
    }
    case Event::MouseMove:
    case Event::MouseDrag:
        // The code is chosen from the capture state, not from what was reported: a native
        // MouseDrag without automatic capture reaches the owner as MouseMove.
        return SendEvent(autoCapture_ && captured_ ? Event::MouseDrag : Event::MouseMove, data, false);
    case Event::KeyDown: {
        if (SendEvent(code, data, true)) return true;
        const auto* k = static_cast<const KeyEventData*>(data);
        // Shortcuts come after the owner and the Application have declined the key, and a key held
        // down does not repeat its command.
        if (!k->firstPress) return false;
        Application* app = Application::GetInstance();
        const std::int32_t command = app ? app->FindShortcutCommand(k->key) : 0;
        // A plain key bound to the zoom command resets the size; with Alt (or F10, the other system key) it goes
        // out as a command like every other.
        const bool systemKey = (k->key & Modifier::Alt) != 0 || (k->key & Key::KeyMask) == Key::F1 + 9;
        if (command == Command::ZoomWindow && !systemKey) {
            ResetSize();
            return true;
        }
        if (command > 0) {
            CommandEventData c{command};
            return SendEvent(Event::Command, &c, true);
        }
        return false;
    }
    case Event::KeyUp:
    case Event::Character:
    case Event::Command:
    case Event::MenuItemUpdate:
    case Event::MenuUpdate:
        return SendEvent(code, data, true);
    case Event::QueryClose: {
        auto* p = static_cast<Permission*>(data);
        SendEvent(code, p, false);
        // The permission decides, not the handler's return value. If nobody changes it, the value
        // set by the sender stands.
        if (p->allowed) Close();
        return true;
    }
    case Event::CaptureLost:
        captured_ = false;
        if (gCaptureWindow == this) gCaptureWindow = nullptr;
        return SendEvent(code, data, false);
    case Event::Sized: {
        const bool handled = SendEvent(code, data, false);
        // Runs after the owner has handled the new size, and repaints everything because the whole
        // content may have moved.
        InvalidateAll();
        return handled;
    }
    case Event::DragOver:
        return DragDropManager::DispatchDragOver(owner_, *static_cast<DragDropRequestEventData*>(data), owner_);
    case Event::Drop:
        return DragDropManager::DispatchDrop(*static_cast<DragDropRequestEventData*>(data));
    case Event::DragLeave:
        DragDropManager::DispatchDragLeave();
        return true;
    case Event::ApplicationActivated:
    case Event::ApplicationDeactivated: {
        Application* app = Application::GetInstance();
        // These concern the program as a whole and go to the Application without passing the
        // owner.
        return app && app->ProcessEvent(code, data);
    }
    default:
        return SendEvent(code, data, false);
    }
}

void WindowImpl::OnNativePaint(const GP::Region& damage) {
    DispatchScope scope(*this);
    if (!native_) return;
    const Size s = GetSize(true);
    if (s.width <= 0 || s.height <= 0) return;
    // The buffer follows the window size. After a change it is cleared completely, so areas
    // outside the damage hold no stale pixels.
    if (backBuffer_.GetWidth() != s.width || backBuffer_.GetHeight() != s.height) {
        if (!backBuffer_.SetSize(s.width, s.height, false)) return;
        backBuffer_.Clear(background_);
    }
    GP::Region area(damage);
    area.IntersectRect(GP::Rect{0, 0, s.width, s.height});
    // Cleared before the owner paints, so that whatever its handler invalidates stays pending for
    // the next pass.
    pending_.Clear();
    if (area.IsEmpty()) return;
    const GP::Rect bounds = area.bounds();
    if (hasBackground_) area.ForEachRect([&](const GP::Rect& r) { backBuffer_.FillRectangle(r, background_); });
    dc_.Attach(&backBuffer_, bounds);
    // Drawing is clipped to the bounding box, not to the exact region. Damage of (0, 0, 10, 10)
    // and (90, 90, 100, 100) allows drawing in all of (0, 0, 100, 100), yet only the two small
    // rectangles are presented.
    backBuffer_.SetClipRect(bounds);
    SendEvent(Event::Paint, &dc_, false);
    backBuffer_.ResetClip();
    backBuffer_.ResetOrigin();
    dc_.Detach();
    ++paintCount_;
    // Checked again, since the Paint handler may have closed the window.
    if (native_) area.ForEachRect([&](const GP::Rect& r) { native_->Present(backBuffer_, r); });
}

} // namespace MV::UIA
