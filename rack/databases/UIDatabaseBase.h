#pragma once
// The user-interface database's window side: what the views, controls and panels of one instance ask of the open
// editor (menus, the drag shadow, component drags, dialogs, the form manager). The editor implements it and
// hands it to the instance's UIDatabase while its window exists; with no editor the UIDatabase gives null, and
// callers then do nothing.
//
// Threads: GUI thread only.

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

#include <cstdint>

namespace MV::MGL {
class Control;
class ControlListener;
class Form;
class FormManager;
class PopupMenuControl;
} // namespace MV::MGL

namespace MV::UIA {
class FileDialog;
class WindowBase;
} // namespace MV::UIA

namespace MV::TAV::COMP {
class Component;
class Modulator;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {
struct AssignmentMenuCommand;
struct ControllerEntry;
} // namespace MV::TAV::DB

namespace MV::TAV::GUI {

class TolvarFormManagerBase;

// The component being dragged in the editor: a view dragged in the rack (kind 2), from a container (kind 3), or a
// new one from the component box (kind 1, type id only).
struct ComponentDragRecord {
    COMP::Component* component = nullptr;
    std::int32_t typeId = -1;
    std::int32_t kind = 0;
};

class UIDatabaseBase {
public:
    virtual ~UIDatabaseBase() = default;

    // The editor's form manager, the rack view form and the window that parents dialogs; null without an editor.
    [[nodiscard]] virtual TolvarFormManagerBase* GetFormManager() const = 0;
    [[nodiscard]] virtual MGL::Form* GetRackForm() const = 0;
    [[nodiscard]] virtual UIA::WindowBase* GetDialogParent() const = 0;

    // The one popup-menu control of the editor; its entries are filled by the caller, then shown at a point in
    // window coordinates with the listener that receives its notifications.
    [[nodiscard]] virtual MGL::PopupMenuControl* GetPopupMenuControl() = 0;
    virtual void ShowPopupMenu(GP::Point position, MGL::ControlListener* owner) = 0;

    // The outline shown under the pointer while a component is dragged over the rack (window coordinates).
    virtual void MoveDragShadow(GP::Point position, std::int32_t width, std::int32_t height, MGL::Form* owner) = 0;
    virtual void HideDragShadow() = 0;
    // A view starts dragging its component; grabbed is the component under the press (null: the component).
    virtual void BeginComponentDrag(COMP::Component& component, COMP::Component* grabbed) = 0;
    [[nodiscard]] virtual ComponentDragRecord& GetComponentDrag() = 0;

    // The context menus of a parameter-bound control, a modulation source and a controller of the assignment
    // layer; the points are in screen coordinates. The controller's menu carries its choice out itself.
    virtual void ShowParameterMenu(GP::Point screenPosition, COMP::ParameterBase& parameter) = 0;
    virtual void ShowModulatorMenu(GP::Point screenPosition, COMP::Modulator& source) = 0;
    virtual void ShowAssignmentMenu(GP::Point screenPosition, DB::ControllerEntry& controller) = 0;
    virtual void ExecuteAssignmentCommand(const DB::AssignmentMenuCommand& command,
                                          DB::ControllerEntry& controller) = 0;
    // The controller the assignment editor shows; without an editor there is none to show.
    virtual void SelectController(DB::ControllerEntry* /*controller*/) {}
    [[nodiscard]] virtual DB::ControllerEntry* GetSelectedController() const { return nullptr; }

    // The user clicked a component in the rack: the editor shows its type's presets in the component box. A load
    // or any other selection the program makes does not call it.
    virtual void ShowComponentPresetsInBrowser(COMP::Component& /*component*/) {}

    // The rack view builds its frames again after the current event: a view's face changed its height.
    virtual void RequestRackRebuild() {}
    // Asks the user for a file or a folder (a FileDialog mode) in a dialog over the editor's window; true when
    // confirmed, the choice being the dialog's path.
    [[nodiscard]] bool RunFileDialog(UIA::FileDialog& dialog, int mode) const;

    // Modal about box, centred over the editor.
    virtual void ShowAbout() = 0;
    // After every outermost editor event: rebuilds stale rack frames, then the editor's own deferred work.
    virtual void AfterEvent(std::uint32_t code, void* data) = 0;
    // The stored window size ("WindowHeight"; 1003 x 600 by default) handed to the form manager.
    virtual void ApplyStoredWindowSize() = 0;
    // While a sound loads or the library works: controls then show no tooltips and take no edits.
    [[nodiscard]] virtual bool IsBusy() const = 0;

    // Settings of the editor, read and written through the user's settings file.
    [[nodiscard]] static bool AreTooltipsOn();
    [[nodiscard]] static bool IsModulationVisualizationOn();
    [[nodiscard]] static std::uint32_t GetVirtualStompelStyle();
};

} // namespace MV::TAV::GUI
