/*
 * Connects the envelope editor, its number fields and its buttons to the envelope held by the
 * audio unit. The editor works directly on the unit's EnvelopeData through a pointer set in
 * BindControls() and cleared in ReleaseBindings(). Changes arrive in HandleControlEvent(), which
 * writes the point or calls the editor and then runs Edited() to pass the points to the sound,
 * mark it as modified and refresh the view. ShowPoint() is the way back, filling the fields from
 * the selected point.
 */
#include "components/modulators/modifiers/ModifierViews.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/modulators/modifiers/MultiStepEnvelope.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"
#include "gui/controls/envelope/MultiStepEnvelope.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <cstdio>

namespace MV::TAV::COMP {

namespace {

constexpr std::int32_t kEnvelopeRulerFont = 21; // the skin's ruler font

// The cast gives null when the view has no such control or it is of another type, so callers test
// the result before use.
GUI::MultiStepEnvelope* EditorOf(ComponentUI& view) {
    return dynamic_cast<GUI::MultiStepEnvelope*>(view.GetControl(EnvelopeControl::kEditor));
}

MGL::ValueEditControl* FieldOf(ComponentUI& view, std::int32_t id) {
    return dynamic_cast<MGL::ValueEditControl*>(view.GetControl(id));
}

void ShowNumber(ComponentUI& view, std::int32_t id, double v) {
    if (MGL::ValueEditControl* field = FieldOf(view, id))
        if (field->GetEditState() != MGL::ValueEditControl::EditState::Typing)
            field->SetValue(MGL::Value::MakeDouble(v), false);
}

std::u16string Formatted(const char* format, double v) {
    // snprintf cuts a longer result to 31 characters and the terminator, so the buffer can't
    // overrun.
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return GP::Utf8ToWString(text);
}

} // namespace

MultiStepEnvelopeMidUI::~MultiStepEnvelopeMidUI() {
    // The editor keeps a pointer into the unit's envelope; it lets go before either goes.
    if (GUI::MultiStepEnvelope* editor = EditorOf(*this)) editor->SetEnvelope(nullptr);
}

// The unit is looked up on each call and not kept, so no pointer to it can go stale in the view.
// Null means there is no component, no audio, or audio of another type.
MultiStepEnvelopeAU* MultiStepEnvelopeMidUI::Unit() const {
    const Component* c = GetComponent();
    return c != nullptr ? dynamic_cast<MultiStepEnvelopeAU*>(c->GetAudio()) : nullptr;
}

void MultiStepEnvelopeMidUI::BindControls() {
    ModifierView::BindControls();
    MultiStepEnvelopeAU* unit = Unit();
    GUI::MultiStepEnvelope* editor = EditorOf(*this);
    if (unit == nullptr || editor == nullptr) return;
    editor->SetRulerFontId(kEnvelopeRulerFont);
    GUI::EnvelopeData& envelope = unit->Envelope();
    const ParameterBase* sync = unit->FindParameterByName(u"Tempo Sync");
    // The flag is set before the editor receives the envelope, so it starts in the right time
    // mode. A unit without the parameter counts as unsynced.
    envelope.synced = sync != nullptr && sync->GetNormalized() >= 0.5f;
    editor->SetEnvelope(&envelope);
    // The new envelope may have fewer points than the last one. An index of 7 with 4 points
    // becomes 3, and an empty envelope gives 0, for which ShowPoint() fills in just the count.
    editor->SetSelectedIndex(
        std::clamp(editor->GetSelectedIndex(), 0, std::max(0, static_cast<std::int32_t>(envelope.points.size()) - 1)));
    ShowPoint();
}

void MultiStepEnvelopeMidUI::ReleaseBindings() {
    // The editor lets go of the envelope before the base class releases the bindings, so it holds
    // no pointer into a unit that may be replaced.
    if (GUI::MultiStepEnvelope* editor = EditorOf(*this)) editor->SetEnvelope(nullptr);
    ModifierView::ReleaseBindings();
}

// The index counts from 0 and is clamped to the existing points, so a typed number that is out of
// range selects the first or last point. An empty envelope leaves the selection as it is.
void MultiStepEnvelopeMidUI::SelectPoint(std::int32_t index) {
    MultiStepEnvelopeAU* unit = Unit();
    GUI::MultiStepEnvelope* editor = EditorOf(*this);
    if (unit == nullptr || editor == nullptr || unit->BreakPoints().empty()) return;
    editor->SetSelectedIndex(std::clamp(index, 0, static_cast<std::int32_t>(unit->BreakPoints().size()) - 1));
    editor->Invalidate();
    ShowPoint();
}

void MultiStepEnvelopeMidUI::ShowPoint() {
    MultiStepEnvelopeAU* unit = Unit();
    GUI::MultiStepEnvelope* editor = EditorOf(*this);
    if (unit == nullptr || editor == nullptr) return;
    const auto& points = unit->BreakPoints();
    const auto count = static_cast<std::int32_t>(points.size());
    // The count is written before the empty check, so it still reads 0 when there is no point to
    // show.
    SetControlText(EnvelopeControl::kPointCount, GP::IntToWString(count));
    if (count == 0) return;
    // Points can be removed without the editor's selection following, so the index is clamped
    // again before it is used on the vector.
    const std::int32_t selected = std::clamp(editor->GetSelectedIndex(), 0, count - 1);
    const GUI::EnvelopePoint& p = points[static_cast<std::size_t>(selected)];
    // The maximum is set before the number, so the last point is within the field's range. With 5
    // points, index 4 is shown as 5 and the maximum is 5.
    if (MGL::ValueEditControl* number = FieldOf(*this, EnvelopeControl::kPoint))
        number->SetMaximum(MGL::Value::MakeDouble(count));
    ShowNumber(*this, EnvelopeControl::kPoint, selected + 1);
    ShowNumber(*this, EnvelopeControl::kTime, p.duration);
    ShowNumber(*this, EnvelopeControl::kLevel, p.level);
    ShowNumber(*this, EnvelopeControl::kSlope, p.curve);
    // This time comes from the editor by index, separately from the point's own duration shown in
    // the kTime field.
    SetControlText(EnvelopeControl::kPointTime, Formatted("%3.2f", editor->GetPointTime(selected)));
    const bool slide = editor->IsSlideMode();
    SetControlText(EnvelopeControl::kEditMode, slide ? u"Slide" : u"Fixed");
    if (auto* mode = dynamic_cast<MGL::SwitchControl*>(GetControl(EnvelopeControl::kEditMode)))
        mode->SetValue(slide ? 1u : 0u);
}

// The common end of an edit. The points go to the unit first, then the sound is marked and the
// view redrawn. A rack, database or sound that is absent just means nothing is marked; the edit
// still takes effect.
void MultiStepEnvelopeMidUI::Edited() {
    if (MultiStepEnvelopeAU* unit = Unit()) (void)unit->ApplyBreakPoints();
    const DB::Rack* rack = GetRack();
    const DB::Database* db = rack != nullptr ? rack->GetDatabase() : nullptr;
    if (DB::SoundDatabase* sound = db != nullptr ? db->GetSoundDatabase() : nullptr) sound->SetModified();
    if (GUI::MultiStepEnvelope* editor = EditorOf(*this)) editor->Invalidate();
    ShowPoint();
}

// Without a unit or an editor everything goes to the base class. Otherwise the envelope's own
// controls are handled here, and their events other than a value change return false, except those
// of the editor itself.
bool MultiStepEnvelopeMidUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    MultiStepEnvelopeAU* unit = Unit();
    GUI::MultiStepEnvelope* editor = EditorOf(*this);
    if (unit == nullptr || editor == nullptr) return ModifierView::HandleControlEvent(controlId, eventCode, data);
    auto& points = unit->BreakPoints();
    const auto count = static_cast<std::int32_t>(points.size());
    const std::int32_t selected = std::clamp(editor->GetSelectedIndex(), 0, std::max(0, count - 1));
    // An event without data reads as 0. For the point number that becomes index -1, which
    // SelectPoint() clamps to the first point; for the slope it becomes the lower limit 0.05.
    const auto fieldValue = [data]() {
        return data != nullptr ? static_cast<const MGL::ValueEditEventData*>(data)->value.GetAsDouble() : 0.0;
    };
    switch (controlId) {
    case EnvelopeControl::kEditor:
        // The editor has published its edit already; only the sound and the fields follow.
        if (eventCode == static_cast<int>(GUI::EnvelopeNotify::ViewChanged)) return true;
        Edited();
        return true;
    case EnvelopeControl::kPoint:
        if (eventCode != ViewEvent::kValueChanged) return false;
        // The field counts points from 1 and the envelope from 0.
        SelectPoint(static_cast<std::int32_t>(fieldValue()) - 1);
        return true;
    case EnvelopeControl::kEditMode:
        if (eventCode != ViewEvent::kValueChanged) return false;
        // The switch toggles the editor's current mode, whatever value the event carries.
        // ShowPoint(), through Edited(), then sets the switch and its text to the result.
        editor->SetEditMode(static_cast<std::int32_t>(editor->IsSlideMode() ? GUI::EnvelopeEditMode::Fixed
                                                                            : GUI::EnvelopeEditMode::Slide));
        // The mode is kept with the sound.
        Edited();
        return true;
    case EnvelopeControl::kSlope:
    case EnvelopeControl::kTime:
    case EnvelopeControl::kLevel: {
        // The empty check must come before the reference below, since selected is 0 even when
        // there are no points.
        if (eventCode != ViewEvent::kValueChanged || count == 0) return false;
        GUI::EnvelopePoint& p = points[static_cast<std::size_t>(selected)];
        const auto v = static_cast<float>(fieldValue());
        if (controlId == EnvelopeControl::kSlope) p.curve = std::clamp(v, 0.05f, 0.999f);
        if (controlId == EnvelopeControl::kLevel) p.level = std::clamp(v, -1.0f, 1.0f);
        // A locked point keeps its time but can still change slope and level. Edited() runs in
        // either case, so a refused time is replaced in the field by the real one once typing has
        // ended. The time is set through the editor, not written to the point here.
        if (controlId == EnvelopeControl::kTime && !p.locked)
            editor->SetPointTime(selected,
                                 std::clamp(v, GUI::EnvelopeData::kMinDuration, GUI::EnvelopeData::kMaxDuration));
        Edited();
        return true;
    }
    case EnvelopeControl::kTempoSync:
        if (eventCode != ViewEvent::kValueChanged) return false;
        // The state is read from the parameter and not from the event, as in BindControls(), so
        // both use the same threshold of 0.5.
        if (const ParameterBase* sync = unit->FindParameterByName(u"Tempo Sync"))
            editor->SetSynced(sync->GetNormalized() >= 0.5f);
        Edited();
        return true;
    case EnvelopeControl::kZoomIn:
    case EnvelopeControl::kZoomOut:
        if (eventCode != ViewEvent::kValueChanged) return false;
        // Zoom multiplies the current scale, so repeated clicks build on each other.
        editor->SetScale(editor->GetScale() * (controlId == EnvelopeControl::kZoomIn
                                                   ? EnvelopeControl::kZoomInFactor
                                                   : EnvelopeControl::kZoomOutFactor));
        // The zoom is kept with the sound.
        Edited();
        return true;
    default:
        return ModifierView::HandleControlEvent(controlId, eventCode, data);
    }
}

void MultiStepEnvelopeMidUI::OnTimer(std::int32_t elapsed) {
    ModifierView::OnTimer(elapsed);
    MultiStepEnvelopeAU* unit = Unit();
    GUI::MultiStepEnvelope* editor = EditorOf(*this);
    if (unit == nullptr || editor == nullptr) return;
    // The playhead is passed on at every tick, whether or not the points have changed.
    editor->SetPlayPosition(unit->GetPlayheadMs());
    // Points changed elsewhere (a preset, an undo): the fields follow what the editor will draw.
    if (unit->Envelope().changed) ShowPoint();
}

} // namespace MV::TAV::COMP
