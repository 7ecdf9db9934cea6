#pragma once
// The switch of a component view, bound to one parameter: it shows whether the parameter is on and records each
// click as an undoable on or off. A stay-on switch cannot be switched off by the user. While modulation holds the
// parameter the switch takes no clicks.

#include "gui/controls/bound/BoundControl.h"
#include "gui/controls/hints/HintControls.h"

namespace MV::TAV::GUI {

class TavSwitchControl : public BoundControl<HintSwitch> {
public:
    static constexpr const char* kClassName = "TavSwitchControl";

    void Refresh() override;

    void SetStayOn(bool on) { stayOn_ = on; }
    [[nodiscard]] bool GetStayOn() const { return stayOn_; }

protected:
    void ShowParameter() override;
    void OnUserChange(void* data) override;
    bool HandleRightButton(UIA::MouseButtonEventData& mouse) override;
    [[nodiscard]] bool ConsumesLeftButton() const override;

private:
    bool OpenAssignmentMenu(const UIA::MouseButtonEventData& mouse);

    bool stayOn_ = false;
};

} // namespace MV::TAV::GUI
