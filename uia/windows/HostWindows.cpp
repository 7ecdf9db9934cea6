/*
 * Ties window objects to platform windows that live inside a host's window, either by attaching to
 * an existing handle or by creating a child. Attaching or creating is refused while a platform
 * window is already held, and a failed try leaves the pointer null so it can be repeated. Size
 * changes of the editor window go out through the resize handler.
 */
#include "uia/windows/HostWindows.h"

namespace MV::UIA {

bool AttachedWindow::Attach(NativeHandle handle) {
    if (platformWindow_ != nullptr) return false;
    auto* impl = new WindowImpl(this);
    if (!impl->AttachForeign(handle)) {
        delete impl;
        return false;
    }
    platformWindow_ = impl;
    return true;
}

void AttachedWindow::Detach() {
    if (platformWindow_ == nullptr) return;
    WindowImpl* impl = platformWindow_;
    // Cleared before Close, so whatever Close sets off finds no platform window here, and a nested
    // Detach returns at once.
    platformWindow_ = nullptr;
    impl->DetachOwner();
    // Dropping a foreign window only lets go of it: the host's window stays.
    impl->Close();
}

bool ChildWindow::Create(const WindowParams& given) {
    if (platformWindow_ != nullptr) return false;
    WindowParams params = given;
    const std::uint32_t both = WindowParams::SizeGiven | WindowParams::PositionGiven;
    // One of the two alone is dropped: a child given only a size of 200 x 100 in an 800 x 600
    // parent gets 0, 0, 800, 600.
    if ((params.flags & both) != both) {
        const Size s = params.parent ? params.parent->GetSize(true) : Size{};
        params.rect = GP::Rect{0, 0, s.width, s.height};
        params.flags = (params.flags & ~(WindowParams::ClientSize | WindowParams::ClientPosition)) | both;
    }
    auto* impl = new WindowImpl(this);
    platformWindow_ = impl;
    if (impl->Create(params, NativeWindowKind::Child)) return true;
    platformWindow_ = nullptr;
    delete impl;
    return false;
}

bool RTASWindow::Create(const WindowParams& given) {
    if (platformWindow_ != nullptr) return false;
    WindowParams params = given;
    params.flags &= ~WindowParams::ColourGiven; // the editor paints all of itself
    auto* impl = new DETAIL::RTASWindowImplChild(this);
    platformWindow_ = impl;
    if (!impl->Create(params, NativeWindowKind::Child)) {
        platformWindow_ = nullptr;
        delete impl;
        return false;
    }
    impl->resizeHandler = resizeHandler_;
    return true;
}

void RTASWindow::SetResizeHandler(ResizeHandler* handler) {
    if (handler == resizeHandler_) return;
    resizeHandler_ = handler;
    // Before Create the cast gives null; the handler then waits in resizeHandler_ until Create
    // copies it over.
    if (auto* impl = dynamic_cast<DETAIL::RTASWindowImplChild*>(platformWindow_)) impl->resizeHandler = handler;
}

void DETAIL::RTASWindowImplChild::SetSize(Size s, bool client) {
    (void)client;
    if (resizeHandler) resizeHandler->RequestSize(s.width, s.height);
}

} // namespace MV::UIA
