/*
 * Shows a summary of the layer's selected controller: an embedded head and a few text lines, one
 * for each of its first assignments. The selection lives in the layer, not here, so this panel and
 * other views of the same layer agree on it. Refresh rebuilds the text and records the revision it
 * showed; the timer compares that with the layer's and refreshes when they differ. The head has to
 * get the database before it can show a controller.
 */
#include "gui/editor/assignments/StompelAssignmentForm.h"

#include "gui/editor/assignments/AssignmentEditing.h"
#include "gui/editor/assignments/ControlHead.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/panels/PanelSupport.h"
#include "gui/editor/preferences/PreferencesForm.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Numbers.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "uia/events/Events.h"

#include <cmath>

namespace MV::TAV::GUI {

ControlHead* StompelAssignmentForm::GetHead() const {
    auto* control = ControlAs<MGL::SubFormControl>(*this, kHead);
    return control != nullptr ? dynamic_cast<ControlHead*>(control->GetEmbeddedForm()) : nullptr;
}

void StompelAssignmentForm::OnLoaded() {
    MGL::Form::OnLoaded();
    if (!listening)
        if (MGL::Control* edit = GetControl(kEdit)) edit->AddListener(this);
    listening = true;
    Refresh();
}

void StompelAssignmentForm::OnDatabaseSet() {
    if (ControlHead* head = GetHead()) ShareDatabaseWith(*head);
    refreshed = false;
    Refresh();
}

DB::ControllerEntry* StompelAssignmentForm::GetSelectedController() const {
    const DB::AELayer* layer = LayerOf(GetDatabase());
    return layer != nullptr ? layer->GetSelectedController() : nullptr;
}

void StompelAssignmentForm::SelectController(DB::ControllerEntry* entry) {
    // Passes false, so the controller replaces the selection instead of joining it.
    if (DB::AELayer* layer = LayerOf(GetDatabase())) layer->SelectController(entry, false);
    Refresh();
}

void StompelAssignmentForm::Refresh() {
    const DB::AELayer* layer = LayerOf(GetDatabase());
    // Leaves refreshed as it was, so a panel given its database before loading is still due for a
    // refresh.
    if (!IsLoaded() || layer == nullptr) return;
    shownRevision = layer->GetRevision();
    refreshed = true;
    DB::ControllerEntry* selected = layer->GetSelectedController();
    if (ControlHead* head = GetHead()) head->Show(selected);
    const std::vector<std::size_t> own =
        selected != nullptr ? layer->GetAssignmentsOf(*selected) : std::vector<std::size_t>{};
    // The lines use label ids 3 to 5 and kMore is 6, so a larger kLineCount needs new ids. Lines
    // without an assignment are set to empty text, which clears what the previous controller left.
    for (std::int32_t k = 0; k < kLineCount; ++k) {
        std::u16string line;
        if (static_cast<std::size_t>(k) < own.size()) {
            const DB::ControllerAssignment a = layer->GetAssignment(own[static_cast<std::size_t>(k)]);
            // The range is stored as fractions: 0.25 to 0.8 reads 25% – 80%. Rounding first sends
            // halves up, so 0.125 becomes 13%.
            line = DescribeTarget(GetDatabase(), a) + u"  " +
                   GP::FormatWideValue(u"%.0f%%", std::round(a.minimum * 100.0f)) + u" \u2013 " +
                   GP::FormatWideValue(u"%.0f%%", std::round(a.maximum * 100.0f));
        }
        if (auto* label = ControlAs<MGL::LabelControl>(*this, kFirstLine + k)) label->SetText(line);
    }
    std::u16string more;
    // Five assignments fill the three lines and leave "and 2 more"; exactly three leave this label
    // empty, as does having no controller selected.
    if (own.size() > static_cast<std::size_t>(kLineCount))
        more = GP::FormatInt(GP::GetApplicationTranslationTable().TranslateW("and %1% more"),
                             static_cast<int>(own.size()) - kLineCount);
    else if (selected != nullptr && own.empty())
        more = GP::GetApplicationTranslationTable().TranslateW("Nothing assigned");
    if (auto* label = ControlAs<MGL::LabelControl>(*this, kMore)) label->SetText(more);
    InvalidateAll();
}

bool StompelAssignmentForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) {
        const DB::AELayer* layer = LayerOf(GetDatabase());
        // The flag covers the case the revision cannot: a new database whose revision happens to
        // equal the one last shown.
        if (layer != nullptr && (!refreshed || layer->GetRevision() != shownRevision)) Refresh();
    }
    return MGL::Form::HandleEvent(code, data);
}

bool StompelAssignmentForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    if (code != MGL::Notify::Action || controlId != kEdit) return false;
    TolvarFormManagerTV* manager = FindEditorFormManager(*this);
    if (manager == nullptr) return true;
    // Toggling preferences that are already open would close them, so this is done only when they
    // are hidden; the page is then chosen in either case.
    if (!manager->IsPreferencesShown()) manager->TogglePreferences();
    if (auto* preferences = dynamic_cast<PreferencesForm*>(manager->GetPreferencesForm()))
        preferences->SelectPage(PreferencesForm::kControllerPage);
    return true;
}

} // namespace MV::TAV::GUI
