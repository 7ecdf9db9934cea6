/*
 * Ties a scope display to an equaliser's audio unit. SetAudio looks up the parameters the subclass
 * names, and from then on edits, highlights and automation lookups find them by position in that
 * list. RecomputeCurve fills the columns only when it has both a source and a form, so SetForm and
 * SetAudio each call it and may come in either order. Edits leave through SubmitValue and
 * SubmitPair as undo records; nothing here writes a parameter directly.
 */
#include "gui/controls/eq/EqCurveControl.h"

#include "components/framework/ComponentAudioBase.h"
#include "components/framework/ParameterUndoRecord.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "rack/databases/HostAutomationDB.h"
#include "rack/databases/RealTimeControlDB.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

void EqCurveControl::SetForm(MGL::Form* form) {
    HintBase::SetForm(form);
    RecomputeCurve();
    StartTimer(kCurveTimer, 1);
}

void EqCurveControl::DetachFromForm() {
    // Stopped first, while the base is still attached to the form.
    StopTimer(kCurveTimer);
    HintBase::DetachFromForm();
}

void EqCurveControl::Paint(UIA::Picture& picture) {
    HintBase::Paint(picture);
    const GP::Rect& b = GetBounds();
    const std::int32_t h = b.Height();
    // Below four pixels h / 4 is 0 and the lower grid line would fall on the bottom row. With
    // bottom and height both 100 the lines lie at y 49, 74 and 24.
    if (h < 4) return;
    picture.DrawHorizontalLine(b.left, b.bottom - 1 - h / 2, b.Width(), kZeroLineColour);
    picture.DrawHorizontalLine(b.left, b.bottom - 1 - h / 4, b.Width(), kGridColour);
    picture.DrawHorizontalLine(b.left, b.bottom - 1 - h * 3 / 4, b.Width(), kGridColour);
}

DB::Database* EqCurveControl::GetSubscriberDatabase() const {
    return audio != nullptr ? audio->GetDatabase() : nullptr;
}

void EqCurveControl::SetAudio(COMP::ComponentAudioBase* unit, bool bindAutomation) {
    audio = unit;
    // Null for a unit that isn't a curve source; its parameters can still be bound, but no curve
    // is computed.
    source = dynamic_cast<EqCurveSource*>(unit);
    bound.clear();
    // A name that yields no float parameter still adds a null entry. Skipping it would shift the
    // later positions, which subclasses rely on.
    if (unit != nullptr)
        for (const std::u16string_view name : BoundNames())
            bound.push_back(dynamic_cast<COMP::FloatParameter*>(unit->FindParameterByName(name)));
    // Must keep the length of bound, since the highlight methods index both lists with the same n.
    highlights.assign(bound.size(), 0);
    automationBound = unit != nullptr && bindAutomation;
    // Called once the list is complete, so an override can already use Bound.
    OnAudioSet();
    RecomputeCurve();
}

void EqCurveControl::RecomputeCurve() {
    if (source != nullptr && GetForm() != nullptr) {
        std::vector<std::int32_t>& columns = GetColumns();
        const GP::Rect& b = GetBounds();
        // One column per pixel of width; a negative width becomes 0 and the source isn't asked.
        columns.resize(static_cast<std::size_t>(std::max(b.Width(), 0)));
        if (!columns.empty() && b.Height() > 0)
            source->GetResponseCurve(columns.data(), static_cast<int>(columns.size()), b.Height());
    }
    Invalidate();
}

// Gives -1 when any link is missing: the parameter, the unit, its database or the real-time
// control database.
std::int32_t EqCurveControl::AutomationIndexOf(const COMP::ParameterBase* parameter) const {
    if (parameter == nullptr || audio == nullptr) return -1;
    DB::Database* db = audio->GetDatabase();
    DB::RealTimeControlDB* realTime = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    return realTime != nullptr ? realTime->GetHostAutomation().GetAutomationIndex(*parameter) : -1;
}

std::int32_t EqCurveControl::GetParameterIndex(std::int32_t n) const {
    if (!automationBound || n < 0) return -1;
    return AutomationIndexOf(Bound(static_cast<std::size_t>(n)));
}

bool EqCurveControl::IsBoundTo(std::int32_t parameter) const {
    // Negative indices must be refused here: a null entry has index -1 and would otherwise match.
    // SetHighlight guards itself the same way.
    if (!automationBound || parameter < 0) return false;
    for (const COMP::FloatParameter* p : bound)
        if (AutomationIndexOf(p) == parameter) return true;
    return false;
}

void EqCurveControl::SetParameterIndex(std::int32_t parameter) {
    // Only the sign of the index is used: it switches highlighting on or off for the whole
    // control, and switching off clears the stored kinds.
    automationBound = parameter >= 0 && audio != nullptr;
    if (!automationBound) std::fill(highlights.begin(), highlights.end(), 0);
    Invalidate();
}

void EqCurveControl::SetHighlight(std::int32_t parameter, std::int32_t kind) {
    if (!automationBound || parameter < 0) return;
    for (std::size_t n = 0; n < bound.size(); ++n)
        if (AutomationIndexOf(bound[n]) == parameter && highlights[n] != kind) {
            highlights[n] = kind;
            Invalidate();
        }
}

std::int32_t EqCurveControl::GetHighlight(std::int32_t parameter) const {
    if (!automationBound) return 0;
    // An index of -1 asks about the control as a whole and gets the highest kind of its
    // parameters, 0 if none is highlighted.
    if (parameter == -1) {
        std::int32_t strongest = 0;
        for (const std::int32_t kind : highlights)
            strongest = std::max(strongest, kind);
        return strongest;
    }
    for (std::size_t n = 0; n < bound.size(); ++n)
        if (AutomationIndexOf(bound[n]) == parameter) return highlights[n];
    return 0;
}

void EqCurveControl::DrawHighlight(UIA::Picture& picture, const GP::Region& region) {
    if (!automationBound) return;
    // The strips are drawn once per rectangle of the region, clipped to it, so nothing outside the
    // region is touched.
    region.ForEachRect([&](const GP::Rect& r) {
        MGL::PictureClipGuard guard(picture);
        guard.InitWithClip(r);
        for (std::size_t n = 0; n < bound.size(); ++n) {
            const std::uint32_t colour = MGL::GetHighlightColour(highlights[n]);
            const GP::Rect strip = HighlightStrip(n);
            if (colour != 0 && !strip.IsEmpty()) picture.FillRectangle(strip, colour);
        }
    });
}

bool EqCurveControl::SubmitValue(COMP::FloatParameter* parameter, float value) {
    // NaN and infinity are stopped before they can enter a record; the range isn't checked here.
    if (parameter == nullptr || !std::isfinite(value)) return false;
    return PerformCommand(std::make_unique<ParameterUndoRecord<float>>(*parameter, value), DB::AudioChange::Parameters);
}

bool EqCurveControl::SubmitPair(COMP::FloatParameter* first, float firstValue, COMP::FloatParameter* second,
                                float secondValue) {
    if (first == nullptr || second == nullptr || !std::isfinite(firstValue) || !std::isfinite(secondValue))
        return false;
    return PerformCommand(std::make_unique<TwoParameterUndoRecord>(*first, *second, firstValue, secondValue),
                          DB::AudioChange::Parameters);
}

float EqCurveControl::GainAt(std::int32_t y) const {
    const GP::Rect& b = GetBounds();
    if (b.Height() <= 0) return 0.0f;
    // With top 20 and height 100, a pointer at y 45 gives 0.75.
    return std::clamp(1.0f - static_cast<float>(y - b.top) / static_cast<float>(b.Height()), 0.0f, 1.0f);
}

} // namespace MV::TAV::GUI
