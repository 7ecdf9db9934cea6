/*
 * Opens the modulator menu at the pointer for a left press or double-click, going through the
 * database to the user interface, and leaves other events to the plain switch.
 */
#include "gui/controls/rack/ModConnectionTargetMenu.h"

#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI {

bool ModConnectionTargetMenu::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton && data != nullptr) {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse.button == UIA::MouseButtonBit::Left && mouse.action != UIA::ButtonAction::Released) {
            DB::Database* db = GetDatabase();
            UIDatabaseBase* ui =
                db != nullptr && db->GetUIDatabase() != nullptr ? db->GetUIDatabase()->GetUserInterface() : nullptr;
            // Without a user interface or a target no menu opens, yet the press still counts as
            // handled.
            if (ui != nullptr && target != nullptr) {
                GP::Point at{mouse.x, mouse.y};
                // The menu is placed in screen coordinates, the mouse event is not.
                PointToScreen(at);
                ui->ShowModulatorMenu(at, *target);
            }
            return true;
        }
    }
    return MGL::SwitchControl::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
