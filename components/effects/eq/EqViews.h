#pragma once
// What the curve equalisers' views add to a plain table view: the curve widget (control 41), which is handed the
// equaliser's audio unit once the controls are bound, so that it draws the unit's response and edits its bands.
//
// Threads: GUI thread.

#include "components/framework/Component.h"
#include "components/framework/ui/ViewTable.h"
#include "gui/controls/eq/EqCurveControl.h"

#include <cstdint>

namespace MV::TAV::COMP {

inline constexpr std::int32_t kEqCurveControl = 41;

// Whether the widget takes part in host automation: "on" gives it the automation index of its first parameter, as
// a bound knob has, so that it shows the automation highlights of the parameters it edits; "off" leaves it out.
enum class CurveHostBinding : bool { Off = false, On = true };

template <const ViewRow& Row, CurveHostBinding Host>
class CurveEqView : public TableView<Row> {
public:
    void BindControls() override {
        TableView<Row>::BindControls();
        GUI::EqCurveControl* curve = GetCurve();
        const Component* component = this->GetComponent();
        if (curve == nullptr || component == nullptr) return;
        constexpr bool kOn = Host == CurveHostBinding::On;
        curve->SetAudio(component->GetAudio(), kOn);
        if (kOn) curve->SetParameterIndex(curve->GetParameterIndex(0));
    }

    // Null while the form is not loaded, or when it has no curve.
    [[nodiscard]] GUI::EqCurveControl* GetCurve() {
        return dynamic_cast<GUI::EqCurveControl*>(this->GetControl(kEqCurveControl));
    }
};

} // namespace MV::TAV::COMP
