/*
 * Forwards window calls to the platform window held in platformWindow_, and gives harmless
 * defaults while there is none: setters do nothing, getters return empty or fixed values. The
 * Create methods differ only in the window kind they pass to CreateImpl, which links the two
 * objects. Timers go to the Application instance instead, and the work area comes from the window
 * system if one is installed.
 */
#include "uia/windows/WindowBase.h"

#include "uia/app/Application.h"
#include "uia/windows/WindowImpl.h"

namespace MV::UIA {

namespace {
constexpr GP::Rect kHeadlessWorkArea{0, 0, 1024, 768};
constexpr std::int32_t kFrameWidth = 4; // what a window manager's frame typically takes on each side
constexpr std::int32_t kCaptionHeight = 24;
} // namespace

// Both links are cut before the platform window is closed, so that closing cannot reach this
// half-destroyed object through them. Without a native window there is nothing to close, and the
// platform window is only asked to delete itself.
WindowBase::~WindowBase() {
    if (platformWindow_ != nullptr) {
        WindowImpl* impl = platformWindow_;
        platformWindow_ = nullptr;
        impl->closingFromOwner_ = true;
        impl->owner_ = nullptr;
        if (impl->GetNative() != nullptr)
            impl->Close();
        else
            impl->MaybeDeleteSelf();
    }
}

void WindowBase::SetCursor(CursorShape cursor) {
    if (platformWindow_) platformWindow_->SetCursor(cursor);
}

void WindowBase::ResetCursor() {
    if (platformWindow_) platformWindow_->ResetCursor();
}

// A result of 1 means the request was passed on; platformWindow_ is not cleared here.
int WindowBase::Close() {
    if (!platformWindow_) return 0;
    platformWindow_->Close();
    return 1;
}

bool WindowBase::IsVisible() const {
    return platformWindow_ && platformWindow_->IsVisible();
}

void WindowBase::Show(bool visible) {
    if (platformWindow_) platformWindow_->Show(visible);
}

void WindowBase::Invalidate() {
    if (platformWindow_) platformWindow_->InvalidateAll();
}

void WindowBase::InvalidateRect(const GP::Rect& rect) {
    if (platformWindow_) platformWindow_->InvalidateRect(rect);
}

GP::Rect WindowBase::GetRect(bool client) const {
    GP::Rect r{};
    if (platformWindow_) platformWindow_->GetRect(r, client);
    return r;
}

void WindowBase::SetRect(const GP::Rect& rect, bool client) {
    if (platformWindow_) platformWindow_->SetRect(rect, client);
}

Size WindowBase::GetSize(bool client) const {
    return platformWindow_ ? platformWindow_->GetSize(client) : Size{};
}

void WindowBase::SetSize(Size size, bool client) {
    if (!platformWindow_) return;
    // An unchanged size stops here, so the platform window sees real changes only. The comparison
    // uses the same client or frame measure as the request.
    if (platformWindow_->GetSize(client) == size) return;
    platformWindow_->SetSize(size, client);
}

// Without a platform window the result is -1, -1, which a caller cannot tell from a real position
// with those coordinates.
GP::Point WindowBase::GetPosition(bool client) const {
    return platformWindow_ ? platformWindow_->GetPosition(client) : GP::Point{-1, -1};
}

void WindowBase::SetPosition(GP::Point point, bool client) {
    if (platformWindow_) platformWindow_->SetPosition(point, client);
}

void WindowBase::ClientToScreen(GP::Point& point) const {
    if (platformWindow_) platformWindow_->ClientToScreen(point);
}

void WindowBase::CaptureMouse() {
    if (platformWindow_) platformWindow_->CaptureMouse();
}

bool WindowBase::ReleaseMouse() {
    return platformWindow_ && platformWindow_->ReleaseMouse();
}

void WindowBase::SetFocus() {
    if (platformWindow_) platformWindow_->SetFocus();
}

NativeHandle WindowBase::GetHandle() const {
    return platformWindow_ ? platformWindow_->GetHandle() : 0;
}

namespace {
bool CreateImpl(WindowBase& window, const WindowParams& params, NativeWindowKind kind) {
    if (window.GetPlatformWindow() != nullptr) return false;
    auto* impl = new WindowImpl(&window);
    // Linked before Create runs, so code called during creation can already reach the platform
    // window through its owner.
    window.SetPlatformWindow(impl);
    if (impl->Create(params, kind)) return true;
    // A window that could not be made leaves nothing behind; a later Create may try again.
    window.SetPlatformWindow(nullptr);
    delete impl;
    return false;
}
} // namespace

bool Window::Create(const WindowParams& params) {
    const bool popup = (params.options & WindowParams::OptionPopup) != 0;
    return CreateImpl(*this, params, popup ? NativeWindowKind::Popup : NativeWindowKind::TopLevel);
}

bool PopupWindow::Create(const WindowParams& params) {
    return CreateImpl(*this, params, NativeWindowKind::Popup);
}

TimerNode* Window::StartTimer(std::int32_t interval, std::int32_t priority) {
    Application* app = Application::GetInstance();
    return app ? app->AddTimer(this, interval, priority) : nullptr;
}

// Returns what the caller should hold afterwards: null once the timer is given up, or the same
// handle when it belongs to another window and was left running. The handle is read to find its
// window, so it must still be alive.
TimerNode* Window::StopTimer(TimerNode* handle) {
    if (handle == nullptr || handle->GetWindow() != this) return handle;
    if (Application* app = Application::GetInstance()) app->RemoveTimer(handle);
    return nullptr;
}

// Peeks rather than connects: asking for the work area does not open a display.
GP::Rect GetWorkArea() {
    WindowSystem* ws = PeekWindowSystem();
    return ws ? ws->GetWorkArea() : kHeadlessWorkArea;
}

Size GetWorkAreaClientSize() {
    const GP::Rect w = GetWorkArea();
    // Takes a frame on both sides and one caption off the height: 1024 x 768 gives 1024 - 8 = 1016
    // by 768 - 24 - 8 = 736.
    return Size{w.Width() - 2 * kFrameWidth, w.Height() - kCaptionHeight - 2 * kFrameWidth};
}

} // namespace MV::UIA
