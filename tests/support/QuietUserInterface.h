#pragma once
// A window side of the UI database that answers every question as an editor with no window would: no form manager,
// no menus, no dialogs, nothing busy. A test derives from it and overrides only what it watches.

#include "rack/databases/UIDatabaseBase.h"

#include <cstdint>

namespace MV::TAV::TEST {

class QuietUserInterface : public GUI::UIDatabaseBase {
public:
    GUI::TolvarFormManagerBase* GetFormManager() const override { return nullptr; }
    MGL::Form* GetRackForm() const override { return nullptr; }
    UIA::WindowBase* GetDialogParent() const override { return nullptr; }
    MGL::PopupMenuControl* GetPopupMenuControl() override { return nullptr; }
    void ShowPopupMenu(GP::Point, MGL::ControlListener*) override {}
    void MoveDragShadow(GP::Point, std::int32_t, std::int32_t, MGL::Form*) override {}
    void HideDragShadow() override {}
    void BeginComponentDrag(COMP::Component&, COMP::Component*) override {}
    GUI::ComponentDragRecord& GetComponentDrag() override { return drag; }
    void ShowParameterMenu(GP::Point, COMP::ParameterBase&) override {}
    void ShowModulatorMenu(GP::Point, COMP::Modulator&) override {}
    void ShowAssignmentMenu(GP::Point, DB::ControllerEntry&) override {}
    void ExecuteAssignmentCommand(const DB::AssignmentMenuCommand&, DB::ControllerEntry&) override {}
    void ShowAbout() override {}
    void AfterEvent(std::uint32_t, void*) override {}
    void ApplyStoredWindowSize() override {}
    bool IsBusy() const override { return false; }

    GUI::ComponentDragRecord drag;
};

} // namespace MV::TAV::TEST
