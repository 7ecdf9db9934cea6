/*
 * Converts between a parameter's number and the value type of the edit field. Numbers on their way
 * to the field pass through Fit, which applies the field's limits and kind; numbers from the user
 * go to SubmitFloat. ShowParameter displays the modulated value from ShownValue, while Refresh
 * takes the parameter's own value.
 */
#include "gui/controls/bound/TavValueEdit.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

MGL::Value TavValueEdit::Fit(double number) const {
    const double low = GetMinimum().GetAsDouble(), high = GetMaximum().GetAsDouble();
    // Ordering the limits first lets a field run backwards: with minimum 10 and maximum 0, 12
    // becomes 10. std::clamp needs low <= high.
    const double v = std::clamp(number, std::min(low, high), std::max(low, high));
    switch (GetKind()) {
    case MGL::ValueKind::Float:
        return MGL::Value::MakeFloat(static_cast<float>(v));
    case MGL::ValueKind::Double:
        return MGL::Value::MakeDouble(v);
    default:
        // lround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return MGL::Value::MakeInteger(static_cast<std::int32_t>(std::lround(v)), GetKind());
    }
}

// Needs a bound parameter. With a range of -20 .. 20, a value of 5 and an offset of 0.25, the
// result is 5 + 0.25 * 40 = 15.
double TavValueEdit::ShownValue() const {
    const COMP::ParameterBase* parameter = GetCapsule();
    const double value = parameter->GetValueFloat();
    const float offset = parameter->GetModulationOffset();
    // The offset is a share of the parameter's range.
    if (offset == 0.0f) return value;
    if (const auto* f = dynamic_cast<const COMP::FloatParameter*>(parameter))
        return value + static_cast<double>(offset) * (f->GetRangeHigh() - f->GetRangeLow());
    if (const auto* i = dynamic_cast<const COMP::IntParameter*>(parameter))
        return value + static_cast<double>(offset) * (i->GetRangeHigh() - i->GetRangeLow());
    return value;
}

void TavValueEdit::Refresh() {
    if (!HasCapsule()) return;
    SetValue(Fit(GetCapsule()->GetValueFloat()), false);
}

void TavValueEdit::ShowParameter() {
    const double shown = ShownValue();
    if (std::fabs(shown - GetValue().GetAsDouble()) > kBoundValueTolerance) SetValue(Fit(shown), false);
}

void TavValueEdit::OnUserChange(void* data) {
    const auto* change = static_cast<const MGL::ValueEditEventData*>(data);
    if (change != nullptr) (void)SubmitFloat(static_cast<float>(change->value.GetAsDouble()));
}

} // namespace MV::TAV::GUI
