/*
 * Holds the view code for the modifiers' output controls, the LFO and the step sequencers.
 * LinkModulationControls() points the drag handle, target list and meter at the unit's first
 * modulator. The LFO view steps through waveforms with two buttons and keeps the name text current
 * from the timer. The sequencer views move an indicator under the running step, with template
 * arguments choosing the layout and the unit type.
 */
#include "components/modulators/modifiers/ModifierViews.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/modulators/modifiers/LFOAudioData.h"
#include "components/modulators/modifiers/StepSequencer.h"
#include "gui/controls/bound/TavSwitchControl.h"
#include "gui/controls/rack/DragDropConnectionSwitch.h"
#include "gui/controls/rack/ModConnectionTargetMenu.h"
#include "gui/controls/rack/ModulationMeters.h"

#include <cmath>

namespace MV::TAV::COMP {

// Each control is optional and is skipped if the view lacks it or has another type under the id.
// Without a unit or a modulator the controls are still called, with a null output, so they don't
// keep an earlier one.
void LinkModulationControls(ComponentUI& view, std::int32_t targets) {
    const Component* c = view.GetComponent();
    const ComponentAudioBase* unit = c != nullptr ? c->GetAudio() : nullptr;
    Modulator* output = unit != nullptr && !unit->GetModulators().empty() ? unit->GetModulators().front() : nullptr;
    DB::Database* db = c != nullptr ? c->GetDatabase() : nullptr;
    if (auto* handle = dynamic_cast<GUI::DragDropConnectionSwitch*>(view.GetControl(ModulationControl::kSource))) {
        handle->SetSource(output);
        handle->SetDatabase(db);
        handle->SetHintText(u"Drag & Drop on the parameter you want to assign");
    }
    if (auto* list = dynamic_cast<GUI::ModConnectionTargetMenu*>(view.GetControl(targets))) {
        list->SetTarget(output);
        list->SetDatabase(db);
    }
    if (auto* meter = dynamic_cast<GUI::ModulationLevelMeter*>(view.GetControl(ModulationControl::kMeter)))
        meter->SetSource(output);
}

bool LFOMidUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    const bool step = controlId == LFOControl::kWaveformUp || controlId == LFOControl::kWaveformDown;
    if (!step || eventCode != ViewEvent::kValueChanged)
        return ModifierView::HandleControlEvent(controlId, eventCode, data);
    const Component* c = GetComponent();
    ParameterBase* waveform = c != nullptr && c->GetAudio() ? c->GetAudio()->FindParameterByName(u"Waveform") : nullptr;
    // The button belongs to this view, so the event counts as handled even when there is no
    // parameter to change.
    if (waveform == nullptr) return true;
    constexpr int kLast = LFOAudioData::kWaveforms - 1;
    const int current = static_cast<int>(std::lround(waveform->GetNormalized() * kLast));
    // Adding 5 modulo 6 steps back by one without a negative remainder: 0 goes to 5 and 3 goes to
    // 2. Stepping up from 5 wraps to 0.
    const int next = (current + (controlId == LFOControl::kWaveformUp ? 1 : kLast)) % LFOAudioData::kWaveforms;
    // Dividing by the last index is the inverse of the rounding above, so 2 is stored as 0.4 and
    // reads back as 2.
    waveform->SetNormalized(static_cast<float>(next) / static_cast<float>(kLast));
    RefreshControls();
    ShowWaveformName();
    return true;
}

void LFOMidUI::BindControls() {
    ModifierView::BindControls();
    // The remembered name is cleared so that newly bound controls receive the text even if the
    // waveform is the same as before.
    shownName.clear();
    ShowWaveformName();
}

void LFOMidUI::OnTimer(std::int32_t elapsed) {
    ModifierView::OnTimer(elapsed);
    // Polling picks up waveform changes made outside the two buttons.
    ShowWaveformName();
}

void LFOMidUI::ShowWaveformName() {
    const Component* c = GetComponent();
    const ParameterBase* waveform =
        c != nullptr && c->GetAudio() ? c->GetAudio()->FindParameterByName(u"Waveform") : nullptr;
    if (waveform == nullptr) return;
    std::u16string name = waveform->GetValueText();
    // The timer calls this repeatedly, so the control is touched only when the text differs.
    if (name == shownName) return;
    shownName = std::move(name);
    SetControlText(LFOControl::kWaveformName, shownName);
}

template <const ViewRow& Row, std::int32_t Indicator, bool OnKnobs>
void StepSequencerView<Row, Indicator, OnKnobs>::BindControls() {
    ModifierView<Row>::BindControls();
    // A chosen note length is not switched off by a click: another length replaces it.
    for (std::int32_t id : StepSequencerControl::kNoteLengths)
        if (auto* sw = dynamic_cast<GUI::TavSwitchControl*>(this->GetControl(id))) sw->SetStayOn(true);
}

template <const ViewRow& Row, std::int32_t Indicator, bool OnKnobs>
void StepSequencerView<Row, Indicator, OnKnobs>::OnTimer(std::int32_t elapsed) {
    // The base class runs first, so its timer work is done even when there is no unit or indicator
    // to move.
    ModifierView<Row>::OnTimer(elapsed);
    const Component* c = this->GetComponent();
    ComponentAudioBase* unit = c != nullptr ? c->GetAudio() : nullptr;
    MGL::Control* lamp = this->GetControl(Indicator);
    if (unit == nullptr || lamp == nullptr) return;
    int step = 0;
    // The unit type follows from OnKnobs and the cast is unchecked, so a view instantiated with
    // true must belong to a component whose audio is a StepSequencer2AU, and one with false to a
    // StepSequencerAU.
    if constexpr (OnKnobs)
        step = static_cast<StepSequencer2AU*>(unit)->GetData().GetShownStep();
    else
        step = static_cast<StepSequencerAU*>(unit)->GetData().GetShownStep();
    const auto& ids = OnKnobs ? StepSequencerControl::kKnobs : StepSequencerControl::kSteps;
    // The clamp keeps the step within the sixteen control ids.
    const MGL::Control* under = this->GetControl(ids[std::clamp(step, 0, 15)]);
    if (under == nullptr) return;
    const GP::Rect target = under->GetBounds();
    const GP::Rect now = lamp->GetBounds();
    // Under the step: along a step key's full width, or a little right of a step knob's left edge.
    const std::int32_t left = OnKnobs ? target.left + StepSequencerControl::kKnobIndicatorInset : target.left;
    const std::int32_t top = target.bottom + StepSequencerControl::kIndicatorGap;
    // The indicator moves only when its place changes. It is invalidated before and after the move
    // so that both the old and the new area are redrawn; its size is kept.
    if (left != now.left || top != now.top) {
        lamp->Invalidate();
        lamp->SetBounds({left, top, left + now.Width(), top + now.Height()});
        lamp->Invalidate();
    }
    // The note-length switches are a radio group: each shows whether the sequencer runs at its length.
    this->RefreshControls();
}

// The member bodies are in this source file, so each combination used elsewhere needs its explicit
// instantiation here. A new sequencer view without a line here would fail to link.
template class StepSequencerView<kStepSequencerMidView, StepSequencerControl::kMidIndicator, false>;
template class StepSequencerView<kStepSequencerBigView, StepSequencerControl::kBigIndicator, false>;
template class StepSequencerView<kAnalogSequencerMidView, StepSequencerControl::kMidIndicator, true>;

} // namespace MV::TAV::COMP
