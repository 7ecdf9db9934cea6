#pragma once
// The library's windows: a frame window shows a form manager's back buffer in a window of the UI layer and feeds the
// manager the window's events and its update timer; a dialog runs a form manager modally in a child frame window.
// One template serves the child, popup and host-window classes of the layer.

#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Forms/Frame.h"

#include "uia/dialogs/Dialog.h"
#include "uia/events/Events.h"
#include "uia/windows/DeviceContext.h"
#include "uia/windows/HostWindows.h"
#include "uia/windows/WindowBase.h"
#include "uia/windows/WindowImpl.h"

namespace MV::MGL {

template <class T>
class Window : public Frame, public T {
public:
    // The update timer's priority: below the layer's own timers.
    static constexpr std::int32_t kTimerPriority = -10;

    explicit Window(Frame* parent = nullptr, FormManager* manager = nullptr, bool owns = true)
        : Frame(parent, manager, owns) {}
    ~Window() override {
        if (FormManager* manager = GetFormManager()) (void)manager->HideOverlay();
        T::Close();
    }

    [[nodiscard]] UIA::WindowBase* GetWindow() override { return this; }
    [[nodiscard]] UIA::EventTarget* GetEventTarget() override { return this; }
    [[nodiscard]] bool IsClosed() const override { return T::GetPlatformWindow() == nullptr; }
    void TakeKeyboardFocus() override { T::SetFocus(); }
    void ReleaseKeyboardFocus() override {}
    void CaptureMouse() override { T::CaptureMouse(); }
    bool ReleaseMouse() override { return T::GetPlatformWindow() != nullptr && T::ReleaseMouse(); }
    void GetClientSize(Size& size) override { size = T::GetSize(true); }
    void SetClientSize(const Size& size) override { T::SetSize(size, true); }
    void ClientToScreen(GP::Point& point) override { T::ClientToScreen(point); }
    void InvalidateAll() override { T::Invalidate(); }
    void InvalidateRect(const GP::Rect& rect) override { T::InvalidateRect(rect); }
    void SetCursor(UIA::CursorShape cursor) override { T::SetCursor(cursor); }
    void ResetCursor() override {
        if (T::GetPlatformWindow() != nullptr) T::ResetCursor();
    }

    // A child frame without a parent in the parameters goes into its parent frame's window, and without a size
    // takes the extent of its forms.
    bool Create(UIA::WindowParams params) {
        if ((params.flags & UIA::WindowParams::ParentGiven) == 0 && GetParentFrame() != nullptr) {
            params.parent = GetParentFrame()->GetWindow();
            params.flags |= UIA::WindowParams::ParentGiven;
        }
        if ((params.flags & UIA::WindowParams::SizeGiven) == 0 && GetFormManager() != nullptr) {
            const Size extent = GetFormManager()->GetFormsExtent();
            params.rect.right = params.rect.left + extent.width;
            params.rect.bottom = params.rect.top + extent.height;
            params.flags |= UIA::WindowParams::SizeGiven;
        }
        return T::Create(params);
    }

    bool HandleEvent(std::uint32_t code, void* data) override {
        FormManager* manager = GetFormManager();
        switch (code) {
        case UIA::Event::Created:
            T::Invalidate();
            timer_ = T::StartTimer(0, kTimerPriority);
            break;
        case UIA::Event::Destroyed:
            if (timer_ != nullptr) timer_ = T::StopTimer(timer_);
            break;
        case UIA::Event::Paint:
            if (manager != nullptr) {
                manager->RaisePaintSuppression();
                static_cast<UIA::DeviceContext*>(data)->DrawPicture(manager->GetBackBuffer());
                manager->LowerPaintSuppression();
                manager->OnWindowPainted();
            }
            return true;
        default:
            break;
        }
        return manager != nullptr && manager->ProcessEvent(code, data);
    }

private:
    UIA::TimerNode* timer_ = nullptr;
};

using ChildFrameWindow = Window<UIA::ChildWindow>;
using PopupFrameWindow = Window<UIA::PopupWindow>;
using HostFrameWindow = Window<UIA::RTASWindow>;

// A dialog whose content is a form manager, shown in a child frame window that fills the dialog: modal, or
// modeless where it must not hold the caller (a plug-in's host keeps its own window going meanwhile).
class Dialog : public UIA::Dialog, public ManagerContainer {
public:
    explicit Dialog(Frame* parent = nullptr, FormManager* manager = nullptr, bool owns = true);
    ~Dialog() override;

    [[nodiscard]] UIA::WindowBase* GetWindow() override { return this; }
    [[nodiscard]] UIA::EventTarget* GetEventTarget() override { return this; }
    void SetFormManager(FormManager* manager, bool owns) override;
    void SetResourceManager(ResourceManager* manager) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    // Completes the parameters (the parent frame's window, the forms' extent, resizable when its one form is
    // limited in size) and runs the dialog; returns when it ends.
    bool Run(UIA::WindowParams params);
    // The same, modeless: returns once the dialog is up; it ends when it closes or is deleted.
    bool Show(UIA::WindowParams params);

    [[nodiscard]] ChildFrameWindow& GetChildFrame() { return child_; }

private:
    [[nodiscard]] UIA::WindowParams Complete(UIA::WindowParams params);

    ChildFrameWindow child_;
};

} // namespace MV::MGL
