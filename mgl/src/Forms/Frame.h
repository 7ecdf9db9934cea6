#pragma once
// The owner of a window's form manager, and the window interface the form manager drives: a frame shows the
// manager's back buffer and feeds it the window's events.

#include "uia/events/EventTarget.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowBase.h"

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

#include <memory>

namespace MV::MGL {

class FormManager;
class ResourceManager;
using Size = UIA::Size;

class ManagerContainer {
public:
    // Without a manager a new one is made and owned.
    ManagerContainer(class Frame* parent, FormManager* manager, bool owns);
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;
    virtual ~ManagerContainer();

    [[nodiscard]] virtual UIA::WindowBase* GetWindow() = 0;
    [[nodiscard]] virtual UIA::EventTarget* GetEventTarget() = 0;
    // Destroys the previous manager when it was owned.
    virtual void SetFormManager(FormManager* manager, bool owns);
    virtual void SetResourceManager(ResourceManager* manager) { resources_ = manager; }

    [[nodiscard]] FormManager* GetFormManager() const { return manager_; }
    [[nodiscard]] ResourceManager* GetResourceManager() const { return resources_; }
    [[nodiscard]] class Frame* GetParentFrame() const { return parent_; }

protected:
    class Frame* parent_;
    FormManager* manager_;
    ResourceManager* resources_;
    bool owns_;
};

class Frame : public ManagerContainer {
public:
    Frame(Frame* parent, FormManager* manager, bool owns);

    // True while the window has no system window.
    [[nodiscard]] virtual bool IsClosed() const = 0;
    virtual void TakeKeyboardFocus() = 0;
    virtual void ReleaseKeyboardFocus() = 0;
    virtual void CaptureMouse() = 0;
    virtual bool ReleaseMouse() = 0;
    virtual void GetClientSize(Size& size) = 0;
    // Resizes the window so that its client area has this size.
    virtual void SetClientSize(const Size& size) = 0;
    virtual void ClientToWindow(GP::Point& point) { (void)point; }
    virtual void ClientToScreen(GP::Point& point) = 0;
    // Repaint the whole window, or part of it, from the back buffer.
    virtual void InvalidateAll() = 0;
    virtual void InvalidateRect(const GP::Rect& rect) = 0;
    virtual void SetCursor(UIA::CursorShape cursor) = 0;
    virtual void ResetCursor() = 0;
};

} // namespace MV::MGL
