/*
 * Shows one assignment of the layer and turns the user's input on it into changes of range, hold
 * or removal. The form keeps only the assignment's index; Show and the event handler fetch the
 * layer afresh and stop if the index is no longer in range. OnLoaded has to run before the range
 * slider exists, then Show fills the controls, and their events write back to the layer.
 */
#include "gui/editor/assignments/ControlAssignment.h"

#include "gui/editor/assignments/AssignmentEditing.h"
#include "gui/editor/panels/PanelSupport.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "gp/text/Numbers.h"
#include "gui/controls/faders/AELMinMaxSlider.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"

#include <cmath>

namespace MV::TAV::GUI {

namespace {

// Rounds halves away from zero before formatting: 0.125 becomes 12.5, then "13%", where the format
// alone would usually print 12.
std::u16string Percent(float value) {
    return GP::FormatWideValue(u"%.0f%%", std::round(value * 100.0f));
}

} // namespace

void ControlAssignment::OnLoaded() {
    MGL::Form::OnLoaded();
    // A repeated load would otherwise add a second slider and listen to the controls twice.
    if (listening) return;
    auto range = std::make_unique<AELMinMaxSlider>();
    range->SetId(kSlider);
    range->SetBounds(kSliderBounds);
    range->SetHintText(u"Drag the handles to set the range the controller sweeps.");
    // The form takes the slider over below; this plain pointer only serves Show. The slider must
    // be added before the loop, which finds it by its id.
    slider = range.get();
    AddControl(range.release());
    for (std::int32_t id : {kRemove, kToggle, kSlider})
        if (MGL::Control* c = GetControl(id)) c->AddListener(this);
    listening = true;
}

void ControlAssignment::ShowRange(float minimum, float maximum) {
    if (auto* label = ControlAs<MGL::LabelControl>(*this, kRange))
        label->SetText(Percent(minimum) + u" \u2013 " + Percent(maximum));
}

void ControlAssignment::Show(std::size_t shown) {
    // Stored before the check, so an index out of range also makes later control events fall
    // through until the next Show.
    index = shown;
    const DB::AELayer* layer = LayerOf(GetDatabase());
    if (layer == nullptr || index >= layer->GetAssignmentCount()) return;
    const DB::ControllerAssignment a = layer->GetAssignment(index);
    if (auto* label = ControlAs<MGL::LabelControl>(*this, kTarget)) label->SetText(DescribeTarget(GetDatabase(), a));
    ShowRange(a.minimum, a.maximum);
    const DB::ControllerEntry* entry = layer->FindController(a.controller);
    // Only a locked controller blocks editing; an assignment whose controller is not found stays
    // editable and can still be removed.
    const bool editable = entry == nullptr || !entry->IsLocked();
    // While a handle is held the layer still has the range from before the drag, and writing it
    // back would pull the handle from under the mouse.
    if (slider != nullptr && !slider->IsDraggingMin() && !slider->IsDraggingMax()) {
        slider->SetMinValue(a.minimum);
        slider->SetMaxValue(a.maximum);
        slider->SetEnabled(editable);
    }
    // Only a switch can toggle.
    const bool isSwitch = a.target != nullptr && a.target->HasFlag(COMP::ParameterFlag::kTwoState) &&
                          !a.target->HasFlag(COMP::ParameterFlag::kMomentary);
    SetSwitchValue(*this, kToggle, a.hold ? 1 : 0);
    SetControlShown(*this, kToggle, isSwitch);
    if (MGL::Control* c = GetControl(kToggle)) c->SetEnabled(isSwitch && editable);
    if (MGL::Control* c = GetControl(kRemove)) c->SetEnabled(editable);
}

bool ControlAssignment::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    DB::AELayer* layer = LayerOf(GetDatabase());
    if (code != MGL::Notify::Action || layer == nullptr || index >= layer->GetAssignmentCount()) return false;
    switch (controlId) {
    case kSlider: {
        const auto* move = static_cast<const AELMinMaxSliderEventData*>(data);
        if (move == nullptr) return true;
        ShowRange(move->minimum, move->maximum);
        // The parameter follows the drag at once; the history gets the range when the drag ends.
        if (move->which == AELMinMaxSliderEventData::kDragEnded)
            layer->SetAssignmentRange(index, move->minimum, move->maximum);
        else if (COMP::ParameterBase* target = layer->GetAssignment(index).target)
            target->SetRemoteRange(move->minimum, move->maximum);
        return true;
    }
    case kToggle: {
        // Hold takes the value the switch has at the time of the event; a missing switch counts as
        // off.
        const auto* toggle = ControlAs<MGL::SwitchControl>(*this, kToggle);
        layer->SetAssignmentHold(index, toggle != nullptr && toggle->GetValue() != 0);
        return true;
    }
    case kRemove:
        // The index stays as it is here; if it no longer names an assignment, the check at the top
        // drops later events.
        layer->RemoveAssignment(index);
        return true;
    default:
        return false;
    }
}

} // namespace MV::TAV::GUI
