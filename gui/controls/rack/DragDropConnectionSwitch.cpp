/*
 * Turns mouse presses on the handle into either a link drag or the modulator's menu, and answers
 * drags that pass over it. The left button hands out connectionData, the right button uses the
 * modulator in it, and both reach the editor through UserInterface. Events that no case finishes
 * go on to HintSwitch.
 */
#include "gui/controls/rack/DragDropConnectionSwitch.h"

#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

#include "uia/events/Events.h"

namespace MV::TAV::GUI {

namespace {

// Each step down to the user interface may be null, so callers must test the result.
UIDatabaseBase* UserInterface(const DB::DatabaseOwner& owner) {
    DB::Database* db = owner.GetDatabase();
    DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    return ui != nullptr ? ui->GetUserInterface() : nullptr;
}

} // namespace

bool DragDropConnectionSwitch::HandleEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto* m = static_cast<const UIA::MouseButtonEventData*>(data);
        if (m->action == UIA::ButtonAction::Released) break;
        UIDatabaseBase* ui = UserInterface(*this);
        // The drag gets the address of the member itself, so the switch has to outlive the use of
        // its payload.
        if (m->button == UIA::MouseButtonBit::Left) {
            (void)UIA::DragDropManager::StartInternalDrag(&connectionData, UIA::DropEffect::Link,
                                                          ui != nullptr ? ui->GetDialogParent() : nullptr);
            return true;
        }
        if (m->button == UIA::MouseButtonBit::Right) {
            // A capture still held would keep mouse input on the switch while the menu is open.
            if (HasCapture()) (void)ReleaseCapture();
            GP::Point p{m->x, m->y};
            PointToScreen(p);
            if (ui != nullptr && connectionData.source != nullptr) ui->ShowModulatorMenu(p, *connectionData.source);
            return true;
        }
        break;
    }
    case UIA::Event::DragOver: {
        auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        if (drag->HasInternalType(GetFormatId())) {
            (void)drag->AcceptEffect(this, UIA::DropEffect::Link);
            return true;
        }
        (void)drag->AcceptEffect(this, UIA::DropEffect::None);
        break;
    }
    case UIA::Event::DragLeave: {
        if (TolvarFormManagerBase* manager = FindFormManager(*this)) manager->CancelHint(this, true);
        UIA::MouseEventData leave{};
        // The base switch gets a zeroed mouse event, because data here belongs to a drag.
        return MGL::SwitchControl::HandleEvent(UIA::Event::MouseLeave, &leave);
    }
    default:
        break;
    }
    return HintSwitch::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
