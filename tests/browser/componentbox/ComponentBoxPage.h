#pragma once
// What the component box's page needs of the editor in its tests: a form manager whose panel operations are
// answered trivially, and the instance's editor side as far as the box asks for it.

#include "browser/componentbox/ComponentBoxForm.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "tests/support/QuietUserInterface.h"

#include <memory>

namespace MV::TAV::GUI::TEST {

class BoxFormManager final : public TolvarFormManagerBase {
public:
    void ToggleLiveMode() override {}
    void SetStompelPanelStyle(std::int32_t) override {}
    void SetFocusedPanelKind(std::int32_t) override {}
    [[nodiscard]] const AppStartCheck* GetAppStartCheck() const override { return nullptr; }
};

// The form manager, the drag shadow and the popup menu, shown in the manager's overlay as the editor shows it.
class BoxUserInterface final : public ::MV::TAV::TEST::QuietUserInterface {
public:
    explicit BoxUserInterface(TolvarFormManagerBase& m)
        : manager(m) {}
    TolvarFormManagerBase* GetFormManager() const override { return &manager; }
    void HideDragShadow() override { ++shadowHidden; }
    MGL::PopupMenuControl* GetPopupMenuControl() override { return &popup; }
    void ShowPopupMenu(GP::Point position, MGL::ControlListener* owner) override {
        if (shownFor != nullptr) popup.RemoveListener(shownFor);
        shownFor = owner;
        popup.AddListener(owner);
        popup.Popup(position, manager);
    }

    TolvarFormManagerBase& manager;
    int shadowHidden = 0;
    MGL::PopupMenuControl popup;
    MGL::ControlListener* shownFor = nullptr;
};

// The page made as the editor's form manager makes its panels (by class name), loaded from the module's resources
// and shown in the manager at that size; null when any step fails.
inline std::unique_ptr<ComponentBoxForm> OpenComponentBoxPage(MGL::ResourceManager& resources,
                                                              TolvarFormManagerBase& manager, MGL::Size size) {
    std::unique_ptr<MGL::Form> made = MGL::CreateFormByClassName(ComponentBoxForm::kFormClassName);
    if (dynamic_cast<ComponentBoxForm*>(made.get()) == nullptr) return nullptr;
    std::unique_ptr<ComponentBoxForm> page(static_cast<ComponentBoxForm*>(made.release()));
    page->SetResourceManager(&resources);
    if (!page->LoadFromResource(ComponentBoxForm::kFormId)) return nullptr;
    if (manager.AddForm(page.get(), 0, 0, size.width, size.height, true) != 1u) return nullptr;
    page->SetSize(size);
    return page;
}

} // namespace MV::TAV::GUI::TEST
