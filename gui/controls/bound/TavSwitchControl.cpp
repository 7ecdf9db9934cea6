/*
 * Keeps a two-state control and its parameter in step in both directions. Refresh and
 * ShowParameter reduce the normalized value to 0 or 1 with one threshold, and OnUserChange passes
 * a click back through SubmitBool. A right press opens the parameter's menu if that is enabled,
 * and otherwise tries the controller assignment.
 */
#include "gui/controls/bound/TavSwitchControl.h"

#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"

namespace MV::TAV::GUI {

namespace {
// The comparison is strict, so exactly 0.5 reads as off, for the parameter and for a click alike.
constexpr float kOnThreshold = 0.5f;
}

void TavSwitchControl::Refresh() {
    COMP::ParameterBase* parameter = GetCapsule();
    if (parameter == nullptr) return;
    // A parameter shown by a switch has two states for the host and for controllers.
    parameter->SetFlags(COMP::ParameterFlag::kTwoState);
    SetValue(parameter->GetNormalized() > kOnThreshold ? 1u : 0u);
}

void TavSwitchControl::ShowParameter() {
    const std::uint32_t on = GetCapsule()->GetNormalized() > kOnThreshold ? 1u : 0u;
    // SetValue is called just when the state differs, so an unchanged parameter leaves the control
    // alone.
    if (GetValue() != on) SetValue(on);
}

void TavSwitchControl::OnUserChange(void* data) {
    const auto* change = static_cast<const MGL::SwitchEventData*>(data);
    if (change == nullptr) return;
    bool on = static_cast<float>(change->value) > kOnThreshold;
    // The control may already show off by now, so it is set back to 1, and on is what gets
    // submitted.
    if (stayOn_ && !on) {
        SetValue(1);
        on = true;
    }
    (void)SubmitBool(on);
}

bool TavSwitchControl::HandleRightButton(UIA::MouseButtonEventData& mouse) {
    if (mouse.action != UIA::ButtonAction::Pressed && mouse.action != UIA::ButtonAction::DoubleClick) return false;
    if (HasCapsule() && IsMenuEnabled()) {
        ReleaseCapture();
        return OpenParameterMenu(mouse);
    }
    return OpenAssignmentMenu(mouse);
}

bool TavSwitchControl::OpenAssignmentMenu(const UIA::MouseButtonEventData& mouse) {
    // The switch of a foot-controller element offers its controller's assignment; it reaches the assignments
    // through its parameter.
    COMP::ParameterBase* parameter = GetCapsule();
    if (parameter == nullptr || GetControllerSlot() == ControllerSlot::kNone) return false;
    UIDatabaseBase* ui = UserInterfaceOf(*parameter);
    const DB::Database* db = parameter->GetDatabase();
    if (ui == nullptr || db == nullptr || db->GetRealTimeControlDB() == nullptr) return false;
    // kNone was ruled out above, so the cast does not turn it into an index.
    DB::ControllerEntry* entry =
        db->GetRealTimeControlDB()->GetLayer().GetController(static_cast<std::size_t>(GetControllerSlot()));
    if (entry == nullptr) return false;
    GP::Point at{mouse.x, mouse.y};
    PointToScreen(at);
    ui->ShowAssignmentMenu(at, *entry);
    return true;
}

// An offset of either sign counts.
bool TavSwitchControl::ConsumesLeftButton() const {
    return HasCapsule() && GetCapsule()->GetModulationOffset() != 0.0f;
}

} // namespace MV::TAV::GUI
