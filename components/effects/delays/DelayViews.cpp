/*
 * Copies a time parameter's value text to its label on a view, skipping the write while neither
 * the time nor its switch has moved.
 */
#include "components/effects/delays/DelayViews.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"

namespace MV::TAV::COMP {

void TimeWindowText::Show(ComponentUI& view, const TimeWindow& window) {
    const Component* component = view.GetComponent();
    const ComponentAudioBase* unit = component != nullptr ? component->GetAudio() : nullptr;
    if (unit == nullptr) return;
    const ParameterBase* timeParameter = unit->FindParameterByName(window.parameter);
    if (timeParameter == nullptr) return;
    const ParameterBase* syncParameter = unit->FindParameterByName(window.syncSwitch);
    const float t = timeParameter->GetNormalized();
    // A missing switch counts as off, whereas a missing time parameter has already ended the call.
    const float s = syncParameter != nullptr ? syncParameter->GetNormalized() : 0.0f;
    // Forget clears shown, so the next call writes the label even when both values are equal.
    if (shown && t == time && s == sync) return;
    shown = true;
    time = t;
    sync = s;
    view.SetControlText(window.labelControl, timeParameter->GetValueText());
}

} // namespace MV::TAV::COMP
