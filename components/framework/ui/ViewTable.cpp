#include "components/framework/ui/ViewTable.h"

#include "components/framework/Parameter.h"
#include "components/framework/ui/CapsulePoller.h"
#include "mgl/src/Controls/SelectorControl.h"

#include <cstdlib>

namespace MV::TAV::COMP {

namespace {

// A wheel notch moves a selector by a tenth of its speed; a stepped knob moves one step a notch.
constexpr float kWheelNotch = 0.1f;

void SetSteps(MGL::SelectorControl& selector, std::uint32_t steps) {
    if (steps == 0) return;
    selector.SetStepCount(steps);
    const float sign = selector.GetSensitivity() < 0.0f ? -1.0f : 1.0f;
    selector.SetSensitivity(sign / (kWheelNotch * static_cast<float>(steps)));
}

} // namespace

void FitKnobToParameter(ComponentUI& view, std::int32_t controlId) {
    MGL::Control* control = view.GetControl(controlId);
    auto* selector = dynamic_cast<MGL::SelectorControl*>(control);
    auto* poller = dynamic_cast<GUI::CapsulePoller*>(control);
    if (selector == nullptr || poller == nullptr || poller->GetCapsule() == nullptr) return;
    ParameterBase& parameter = *poller->GetCapsule();
    if (const auto* f = dynamic_cast<const FloatParameter*>(&parameter)) {
        selector->SetMinimum(f->GetRangeLow());
        selector->SetMaximum(f->GetRangeHigh());
        // A float told to the host in steps holds whole steps of its range.
        if (f->GetStepCount() > 0) SetSteps(*selector, static_cast<std::uint32_t>(f->GetStepCount()));
    } else if (const auto* i = dynamic_cast<const IntParameter*>(&parameter)) {
        selector->SetMinimum(static_cast<float>(i->GetRangeLow()));
        selector->SetMaximum(static_cast<float>(i->GetRangeHigh()));
        SetSteps(*selector, static_cast<std::uint32_t>(std::abs(i->GetRangeHigh() - i->GetRangeLow())));
    } else {
        return;
    }
    poller->Refresh();
}

} // namespace MV::TAV::COMP
