#include "gui/controls/rack/CombinatorDragDropConnectionSwitch.h"

#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

#include "uia/events/Events.h"

namespace MV::TAV::COMP {

void CombinatorDragDropConnectionSwitch::ConnectTo(ParameterBase& target) {
    if (connect && row >= 0 && column >= 0) connect(SlotKey(row, column), target);
}

bool CombinatorDragDropConnectionSwitch::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton) {
        const auto* m = static_cast<const UIA::MouseButtonEventData*>(data);
        if (m->action == UIA::ButtonAction::Released) return false;
        if (m->button == UIA::MouseButtonBit::Left) {
            DB::Database* db = GetDatabase();
            DB::UIDatabase* uidb = db != nullptr ? db->GetUIDatabase() : nullptr;
            GUI::UIDatabaseBase* ui = uidb != nullptr ? uidb->GetUserInterface() : nullptr;
            Payload payload(*this);
            (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link,
                                                          ui != nullptr ? ui->GetDialogParent() : nullptr);
            // The drag loop took the release: a press passed on would leave the face behind the switch waiting
            // for it, and drag the component with every later move.
            return true;
        }
        if (m->button == UIA::MouseButtonBit::Right) {
            if (HasCapture()) (void)ReleaseCapture();
            return true;
        }
        return false;
    }
    if (code == UIA::Event::DragOver) {
        auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        if (drag->HasInternalType(UIA::GetInternalFormatId(GUI::CombinatorDragDropConnectionData::kFormatName))) {
            (void)drag->AcceptEffect(this, UIA::DropEffect::Link);
            return true;
        }
    }
    // Nothing else: the switch never toggles and offers no hint.
    return false;
}

} // namespace MV::TAV::COMP
