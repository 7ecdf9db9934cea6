#pragma once
// The editor lives inside a window the host gives it. AttachedWindow drives the host's window without taking it
// over (no events, never destroyed); ChildWindow is a window of ours inside another; RTASWindow is the editor's
// child window, which asks the host to resize the plug-in window instead of resizing itself.

#include "uia/windows/WindowBase.h"
#include "uia/windows/WindowImpl.h"

namespace MV::UIA {

class AttachedWindow : public Window {
public:
    ~AttachedWindow() override { Detach(); }
    // False when no window system is there or the handle is 0.
    bool Attach(NativeHandle handle);
    void Detach();
};

class ChildWindow : public Window {
public:
    // Without both a size and a position the child fills its parent's client area.
    bool Create(const WindowParams& params);
};

// Implemented by the host adapter: asks the host to make the plug-in window this size.
class ResizeHandler {
public:
    virtual ~ResizeHandler() = default;
    virtual void RequestSize(std::int32_t width, std::int32_t height) = 0;
};

class RTASWindow : public ChildWindow {
public:
    bool Create(const WindowParams& params);
    void SetResizeHandler(ResizeHandler* handler);
    [[nodiscard]] ResizeHandler* GetResizeHandler() const { return resizeHandler_; }

private:
    ResizeHandler* resizeHandler_ = nullptr;
};

namespace DETAIL {
// The editor's platform window: SetSize only asks the host.
class RTASWindowImplChild : public WindowImpl {
public:
    using WindowImpl::WindowImpl;
    void SetSize(Size s, bool client) override;
    ResizeHandler* resizeHandler = nullptr;
};
} // namespace DETAIL

} // namespace MV::UIA
