// The rack view's share of the UI database's window side: the popup menu, the drag shadow, component drags and the
// context menus of parameters, modulation sources and controller assignments. The rack view and the modulation
// menus provide them; until they are there, nothing opens and no drag starts.

#include "gui/editor/window/UIDatabaseTV.h"

namespace MV::TAV::GUI {

MGL::PopupMenuControl* UIDatabaseTV::GetPopupMenuControl() {
    return nullptr;
}

void UIDatabaseTV::ShowPopupMenu(GP::Point /*position*/, MGL::ControlListener* /*owner*/) {}

void UIDatabaseTV::MoveDragShadow(GP::Point /*position*/, std::int32_t /*width*/, std::int32_t /*height*/,
                                  MGL::Form* /*owner*/) {}

void UIDatabaseTV::HideDragShadow() {}

void UIDatabaseTV::BeginComponentDrag(COMP::Component& /*component*/, COMP::Component* /*grabbed*/) {}

void UIDatabaseTV::ShowParameterMenu(GP::Point /*screenPosition*/, COMP::ParameterBase& /*parameter*/) {}

void UIDatabaseTV::ShowModulatorMenu(GP::Point /*screenPosition*/, COMP::ParameterBase& /*source*/) {}

void UIDatabaseTV::ShowAssignmentMenu(GP::Point /*screenPosition*/, DB::ControllerAssignment& /*assignment*/) {}

void UIDatabaseTV::ExecuteAssignmentCommand(std::int32_t /*command*/, DB::ControllerAssignment& /*assignment*/) {}

} // namespace MV::TAV::GUI
