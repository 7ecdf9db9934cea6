#include "mgl/src/Forms/FrameWindow.h"

namespace MV::MGL {

Dialog::Dialog(Frame* parent, FormManager* manager, bool owns)
    : ManagerContainer(parent, manager, owns)
    , child_(nullptr, GetFormManager(), false) {}

Dialog::~Dialog() {
    child_.Close();
}

void Dialog::SetFormManager(FormManager* manager, bool owns) {
    ManagerContainer::SetFormManager(manager, owns);
    if (!owns) child_.SetFormManager(manager, false);
}

void Dialog::SetResourceManager(ResourceManager* manager) {
    ManagerContainer::SetResourceManager(manager);
    child_.SetResourceManager(manager);
}

bool Dialog::HandleEvent(std::uint32_t code, void* data) {
    const bool own = UIA::Dialog::HandleEvent(code, data);
    FormManager* manager = GetFormManager();
    switch (code) {
    case UIA::Event::Created: {
        UIA::WindowParams p;
        p.flags = UIA::WindowParams::ParentGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::SizeGiven;
        p.parent = this;
        const Size extent = manager != nullptr ? manager->GetFormsExtent() : Size{};
        p.rect = {0, 0, extent.width, extent.height};
        (void)child_.Create(p);
        if (manager != nullptr) (void)manager->PaintTo(manager->GetBackBuffer(), false);
        child_.SetFocus();
        return own;
    }
    case UIA::Event::Sized: {
        const Size client = GetSize(true);
        if (child_.GetPlatformWindow() != nullptr && child_.UIA::ChildWindow::GetSize(true) != client)
            child_.UIA::ChildWindow::SetSize(client, true);
        return own;
    }
    case UIA::Event::CaptureLost:
    case UIA::Event::FocusLost:
    case UIA::Event::QueryClose:
    case UIA::Event::QueryCancel:
        if (manager != nullptr) (void)manager->ProcessEvent(code, data);
        return own;
    case UIA::Event::QuerySizeLimits:
    case UIA::Event::QueryDefaultSize:
        return manager != nullptr ? manager->ProcessEvent(code, data) : own;
    default:
        return own;
    }
}

UIA::WindowParams Dialog::Complete(UIA::WindowParams params) {
    if ((params.flags & UIA::WindowParams::ParentGiven) == 0 && GetParentFrame() != nullptr) {
        params.parent = GetParentFrame()->GetWindow();
        params.flags |= UIA::WindowParams::ParentGiven;
    }
    FormManager* manager = GetFormManager();
    if ((params.flags & UIA::WindowParams::SizeGiven) == 0 && manager != nullptr) {
        const Size extent = manager->GetFormsExtent();
        params.rect.right = params.rect.left + extent.width;
        params.rect.bottom = params.rect.top + extent.height;
        params.flags |= UIA::WindowParams::SizeGiven | UIA::WindowParams::ClientSize;
    }
    if (params.options == 0 && manager != nullptr) {
        const Form* only = manager->GetFormCount() == 1 ? manager->GetFormAt(0) : nullptr;
        if (only != nullptr && only->IsSizeLimited()) params.options |= UIA::WindowParams::OptionResizable;
    }
    return params;
}

bool Dialog::Run(UIA::WindowParams params) {
    return Create(Complete(std::move(params)), UIA::DialogMode::Modal);
}

bool Dialog::Show(UIA::WindowParams params) {
    return Create(Complete(std::move(params)), UIA::DialogMode::Modeless);
}

} // namespace MV::MGL
