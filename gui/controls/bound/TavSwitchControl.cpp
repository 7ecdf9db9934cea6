#include "gui/controls/bound/TavSwitchControl.h"

namespace MV::TAV::GUI {

namespace {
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
    if (GetValue() != on) SetValue(on);
}

void TavSwitchControl::OnUserChange(void* data) {
    const auto* change = static_cast<const MGL::SwitchEventData*>(data);
    if (change == nullptr) return;
    bool on = static_cast<float>(change->value) > kOnThreshold;
    if (stayOn_ && !on) {
        SetValue(1);
        on = true;
    }
    (void)SubmitBool(on);
}

bool TavSwitchControl::HandleRightButton(UIA::MouseButtonEventData& mouse) {
    if (mouse.action != UIA::ButtonAction::Pressed && mouse.action != UIA::ButtonAction::DoubleClick) return false;
    if (!HasCapsule() || !IsMenuEnabled()) return false;
    ReleaseCapture();
    return OpenParameterMenu(mouse);
}

bool TavSwitchControl::ConsumesLeftButton() const {
    return HasCapsule() && GetCapsule()->GetModulationOffset() != 0.0f;
}

} // namespace MV::TAV::GUI
