#pragma once
// The UI database's window side while an editor is open: the editor's form manager, the rack view, the window that
// parents dialogs, the menus and drags of the rack view, the about box and the work that follows every outermost
// editor event. The editor makes one and hands it to the instance's UI database for as long as its window exists.
//
// Threads: GUI thread only.

#include "gui/controls/rack/DNDShadowControl.h"
#include "gui/editor/dialogs/InfoDialog.h"
#include "gui/editor/menus/AssignmentMenu.h"
#include "gui/editor/menus/RealTimeControlMenus.h"
#include "gui/editor/window/MyAbout.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/UIDatabaseBase.h"

#include <memory>

namespace MV::TAV::DB {
class Database;
}

namespace MV::TAV::GUI {

class TolvarFormManagerTV;

class UIDatabaseTV final : public UIDatabaseBase {
public:
    // The setting that keeps the editor's height from one opening to the next.
    static constexpr const char* kWindowHeightSetting = "WindowHeight";

    UIDatabaseTV(DB::Database& database, TolvarFormManagerTV& formManager, UIA::WindowBase& window);

    [[nodiscard]] TolvarFormManagerBase* GetFormManager() const override;
    [[nodiscard]] MGL::Form* GetRackForm() const override;
    [[nodiscard]] UIA::WindowBase* GetDialogParent() const override { return &window; }
    [[nodiscard]] MGL::PopupMenuControl* GetPopupMenuControl() override;
    // The menus of a parameter control and of a modulator's handle.
    [[nodiscard]] RealTimeControlMenu& GetParameterMenu() { return parameterMenu; }
    [[nodiscard]] ModulatorControlMenu& GetModulatorMenu() { return modulatorMenu; }
    void ShowPopupMenu(GP::Point position, MGL::ControlListener* owner) override;
    void MoveDragShadow(GP::Point position, std::int32_t width, std::int32_t height, MGL::Form* owner) override;
    void HideDragShadow() override;
    void BeginComponentDrag(COMP::Component& component, COMP::Component* grabbed) override;
    [[nodiscard]] ComponentDragRecord& GetComponentDrag() override { return componentDrag; }
    void ShowParameterMenu(GP::Point screenPosition, COMP::ParameterBase& parameter) override;
    void ShowModulatorMenu(GP::Point screenPosition, COMP::Modulator& source) override;
    void ShowAssignmentMenu(GP::Point screenPosition, DB::ControllerEntry& controller) override;
    void ExecuteAssignmentCommand(const DB::AssignmentMenuCommand& command, DB::ControllerEntry& controller) override;
    void SelectController(DB::ControllerEntry* controller) override;
    [[nodiscard]] DB::ControllerEntry* GetSelectedController() const override;
    void RequestRackRebuild() override;
    // The left column's component box page with the clicked component's type and presets.
    void ShowComponentPresetsInBrowser(COMP::Component& component) override;
    void ShowAbout() override;
    void AfterEvent(std::uint32_t code, void* data) override;
    void ApplyStoredWindowSize() override;
    [[nodiscard]] bool IsBusy() const override;
    [[nodiscard]] AboutBox& GetAboutBox() { return about; }
    // The notice that a controller was learned; null before the first.
    [[nodiscard]] PM::GUI::InfoDialog* GetLearnedNotice() { return learnedNotice.get(); }

private:
    // A point on the screen in the editor window's client coordinates.
    [[nodiscard]] GP::Point ToWindow(GP::Point screen) const;
    // Once per tick: a controller learned since the last tick is told, unless the player turned the notice off.
    void TellLearnedController();

    DB::Database& database;
    TolvarFormManagerTV& formManager;
    UIA::WindowBase& window;
    ComponentDragRecord componentDrag;
    AboutBox about;
    std::unique_ptr<PM::GUI::InfoDialog> learnedNotice;
    // The layer's count of learned assignments the editor has told of.
    std::uint32_t learnedTold = 0;
    // The menus and the drag shadow live as long as the window; each shows in the form manager's overlay.
    ContextPopupMenu popup;
    MGL::ControlListener* popupOwner = nullptr;
    RealTimeControlMenu parameterMenu;
    ModulatorControlMenu modulatorMenu;
    AssignmentMenu assignmentMenu;
    DNDShadowControl dragShadow;
};

} // namespace MV::TAV::GUI
