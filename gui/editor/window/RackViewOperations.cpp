// The rack view's share of the UI database's window side: the one popup menu, the drag shadow, component drags and
// the context menus of parameters and modulation sources, each shown in the editor's overlay.

#include "gui/editor/window/UIDatabaseTV.h"

#include "components/framework/ComponentUI.h"
#include "gui/editor/assignments/StompelAssignmentForm.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/rack/Rack.h"
#include "rack/databases/RealTimeControlDB.h"

namespace MV::TAV::GUI {

// With the window's client origin at screen (200, 150), the screen point (260, 190) becomes (60,
// 40).
GP::Point UIDatabaseTV::ToWindow(GP::Point screen) const {
    GP::Point origin{0, 0};
    window.ClientToScreen(origin);
    return {screen.x - origin.x, screen.y - origin.y};
}

MGL::PopupMenuControl* UIDatabaseTV::GetPopupMenuControl() {
    // Views and the rack tell their menu's choices apart by this id.
    popup.SetId(COMP::ComponentUI::kContextMenuControlId);
    return &popup;
}

void UIDatabaseTV::ShowPopupMenu(GP::Point position, MGL::ControlListener* owner) {
    // All callers share this one menu, so the previous owner must be taken off first, or it would
    // also hear choices meant for the new one. popupOwner stays set after the menu closes; the
    // swap happens only at the next call. The position goes to the menu as given, unlike in the
    // three menus below, which convert from screen coordinates.
    if (popupOwner != nullptr) popup.RemoveListener(popupOwner);
    popupOwner = owner;
    if (owner != nullptr) popup.AddListener(owner);
    popup.SetId(COMP::ComponentUI::kContextMenuControlId);
    popup.Popup(position, formManager);
}

void UIDatabaseTV::MoveDragShadow(GP::Point position, std::int32_t width, std::int32_t height, MGL::Form* /*owner*/) {
    dragShadow.SetBounds({position.x, position.y, position.x + width, position.y + height});
    // The shadow is put up on the first move only; later moves just change its bounds and repaint.
    // At (50, 60) with size 120 by 80 the bounds are 50, 60, 170, 140.
    if (formManager.GetOverlayControl() != &dragShadow) formManager.ShowOverlay(&dragShadow);
    dragShadow.Invalidate();
}

void UIDatabaseTV::HideDragShadow() {
    // Another control may have taken the overlay since the drag began, and it must stay up.
    if (formManager.GetOverlayControl() == &dragShadow) formManager.HideOverlay();
}

void UIDatabaseTV::BeginComponentDrag(COMP::Component& component, COMP::Component* grabbed) {
    // Does nothing when the form manager has no rack or its rack form is not a Rack.
    if (auto* rack = dynamic_cast<Rack*>(formManager.GetRack())) rack->BeginComponentDrag(component, grabbed);
}

void UIDatabaseTV::ShowParameterMenu(GP::Point screenPosition, COMP::ParameterBase& parameter) {
    parameterMenu.SetDatabase(&database);
    parameterMenu.Open(ToWindow(screenPosition), formManager, parameter);
}

void UIDatabaseTV::ShowModulatorMenu(GP::Point screenPosition, COMP::Modulator& source) {
    modulatorMenu.SetDatabase(&database);
    modulatorMenu.Open(ToWindow(screenPosition), formManager, source);
}

void UIDatabaseTV::ShowAssignmentMenu(GP::Point screenPosition, DB::ControllerEntry& controller) {
    assignmentMenu.SetDatabase(&database);
    // The handler acts on the controller the menu hands back with the choice, not on the one this
    // call was given. It is set before Open, so that it is in place for the first choice.
    assignmentMenu.SetChoiceHandler([this](const DB::AssignmentMenuCommand& command, DB::ControllerEntry& c) {
        ExecuteAssignmentCommand(command, c);
    });
    assignmentMenu.Open(ToWindow(screenPosition), formManager, controller);
}

void UIDatabaseTV::ExecuteAssignmentCommand(const DB::AssignmentMenuCommand& command, DB::ControllerEntry& controller) {
    if (command.code == DB::AssignmentMenuCommand::kNone) return;
    // The layer carries the command out; without a real-time control database the choice is
    // dropped.
    if (DB::RealTimeControlDB* rt = database.GetRealTimeControlDB())
        rt->GetLayer().ExecuteMenuCommand(command, controller);
}

void UIDatabaseTV::SelectController(DB::ControllerEntry* controller) {
    DB::RealTimeControlDB* rt = database.GetRealTimeControlDB();
    if (rt == nullptr) return;
    // The layer holds the selection that GetSelectedController reads, so it is told before the
    // assignment form shows it. A null controller is passed on to both. Without the database
    // neither is told, and the form keeps what it shows.
    rt->GetLayer().SelectController(controller, false);
    if (auto* form = dynamic_cast<StompelAssignmentForm*>(formManager.GetStompelAssignmentForm()))
        form->SelectController(controller);
}

DB::ControllerEntry* UIDatabaseTV::GetSelectedController() const {
    DB::RealTimeControlDB* rt = database.GetRealTimeControlDB();
    return rt != nullptr ? rt->GetLayer().GetSelectedController() : nullptr;
}

} // namespace MV::TAV::GUI
