/*
 * Binds the board's controls to the component's parameters and keeps the names, targets and pedal
 * meter current. BindControls walks the table once, applies the control settings through the
 * virtual SetUpControls and fills the texts. From then on OnTimer drives the view: a new revision
 * of the assignment layer or an invalidation marks the texts as dirty, and the same tick rewrites
 * them. The panel host, layer and manager are looked up anew on each use, and a missing one makes
 * the step that needs it do nothing or fall back.
 */
#include "components/modulators/footcontrollers/StompelView.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "gui/controls/bound/TavSelectorControl.h"
#include "gui/controls/bound/TavSwitchControl.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/controls/meters/LevelMeter.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabaseBase.h"

#include "gp/text/Numbers.h"

namespace MV::TAV::COMP {

namespace {

constexpr std::u16string_view kInstanceActive = u"InstanceActive";
constexpr std::u16string_view kNoTarget = u"-";

// An empty name counts as absent, as does any name while the component has no audio object.
[[nodiscard]] bool Has(const Component* c, std::u16string_view name) {
    return c != nullptr && c->GetAudio() != nullptr && !name.empty() &&
           c->GetAudio()->FindParameterByName(name) != nullptr;
}

// The assignment layer's controller for a manager control: the controller event carries the control's number.
[[nodiscard]] int ControllerOfCode(int code) {
    // TargetOf compares this number with the controller stored in each assignment, so both must
    // use the same base and event mapping.
    return DB::AELayer::kFootControllerBase + DB::MapControlToEventNumber(code);
}

} // namespace

// Binding comes first, then the settings, then the texts. SetUpControls and RefreshControllerTexts
// are virtual, so the mid view's versions run here as well.
void StompelView::BindControls() {
    (void)BindSwitchControl(StompelViewId::kInstanceActive, kInstanceActive);
    for (const StompelViewControls& c : table.controls) {
        // The pedal's row has neither image nor lamp ids; its single selector is bound by a fixed
        // id instead.
        if (c.code == kManagerPedal) {
            (void)BindControl(StompelViewId::kPedal, c.imageParameter);
            continue;
        }
        for (const std::int32_t id : c.images)
            (void)BindSwitchControl(id, c.imageParameter);
        // A lamp only displays its parameter, so once bound it is disabled and a click cannot
        // change it.
        for (const std::int32_t id : c.lamps)
            if (BindSwitchControl(id, c.lampParameter)) SetControlDisabled(id, true);
    }
    SetUpControls();
    // The texts show from the start; every tick after an invalidation fills them again.
    RefreshControllerTexts();
    InvalidateAll();
}

// Has to mirror BindControls, counting each control id rather than each parameter. If the
// component has every parameter, the third-generation table gives 1 for the instance switch, 1 for
// the pedal, 9 × 3 images and 9 × 2 lamps, 47 in all; without the image parameters and the pedal's
// it gives 19.
std::int32_t StompelView::GetDeclaredBindingCount() const {
    const Component* component = GetComponent();
    std::int32_t count = Has(component, kInstanceActive) ? 1 : 0;
    for (const StompelViewControls& c : table.controls) {
        if (c.code == kManagerPedal) {
            count += Has(component, c.imageParameter) ? 1 : 0;
            continue;
        }
        if (Has(component, c.imageParameter)) count += static_cast<std::int32_t>(c.images.size());
        if (Has(component, c.lampParameter)) count += static_cast<std::int32_t>(c.lamps.size());
    }
    return count;
}

// Each control is fetched by a checked cast, so one that the form lacks or that has another type
// is passed over.
void StompelView::SetUpControls() {
    for (const StompelViewControls& c : table.controls) {
        if (c.code == kManagerPedal) {
            if (auto* pedal = dynamic_cast<GUI::TavSelectorControl*>(GetControl(StompelViewId::kPedal))) {
                pedal->SetMenuEnabled(false);
                pedal->SetHintEnabled(false);
            }
        } else {
            // A right press on the foot switch offers its controller's assignment, not the parameter's own menu.
            if (auto* foot = dynamic_cast<GUI::TavSwitchControl*>(GetControl(c.images[0]))) foot->SetMenuEnabled(false);
            if (auto* plate = dynamic_cast<MGL::SwitchControl*>(GetControl(c.images[1]))) plate->SetPressedGroup(false);
        }
        // The names and targets come from the assignments; they are not typed in here.
        for (const std::int32_t id : {c.title, c.target})
            if (auto* field = dynamic_cast<MGL::TextEditControl*>(GetControl(id))) field->SetReadOnly(true);
    }
}

// Reports that no menu was built, whatever the point.
bool StompelView::BuildContextMenu(ContextMenu&, GP::Point) {
    return false;
}

bool StompelView::HandleMenuCommand(std::int32_t controlId, void* event) {
    FootControllerPanelHost* host = GetPanelHost();
    if (controlId == StompelViewId::kPreferences) {
        if (host != nullptr) host->ShowControllerPreferences();
        return true;
    }
    // The mid view ends the command here, while the live view also hands it to the base class
    // after toggling the panel.
    if (controlId == StompelViewId::kHidePanel) {
        if (host != nullptr) host->ToggleFootControllerPanel();
        if (mid) return true;
    }
    return ComponentUI::HandleMenuCommand(controlId, event);
}

// Only sets a flag; the texts are rewritten once on the next tick, however many invalidations
// arrive before it.
void StompelView::InvalidateAll() {
    textsDirty = true;
    ComponentUI::InvalidateAll();
}

void StompelView::OnTimer(std::int32_t elapsed) {
    ComponentUI::OnTimer(elapsed);
    if (const DB::AELayer* layer = GetLayer(); layer != nullptr && layer->GetRevision() != shownRevision) {
        // The revision is stored before the notification, so a change to the layer made during
        // OnLayerChanged is noticed on the next tick.
        shownRevision = layer->GetRevision();
        OnLayerChanged();
    }
    if (textsDirty) {
        // Cleared before the refresh, so an invalidation raised while the texts are written is
        // kept for the next tick.
        textsDirty = false;
        if (IsLoaded()) RefreshControllerTexts();
    }
    if (!IsLoaded()) return;
    StompelManagerAU* manager = GetManager();
    auto* meter = dynamic_cast<GUI::LevelMeter*>(GetControl(StompelViewId::kPedalMeter));
    // The pedal's level raises no layer revision, so it is read on every tick, independent of the
    // dirty flag.
    if (manager != nullptr && meter != nullptr) meter->SetLevel(manager->GetControls().GetControlValue(kManagerPedal));
}

std::u16string StompelView::TitleOf(int code) const {
    if (const DB::AELayer* layer = GetLayer())
        if (const DB::ControllerEntry* entry = layer->GetStompelController(code);
            entry != nullptr && !entry->settings.label.empty())
            return entry->settings.label;
    if (code == kManagerPedal) return u"Pedal";
    if (code == kKickDownCode) return u"Kick Down";
    // Codes count from 0 and names from 1: code 4 reads Switch 5. The second-generation table has
    // no code 3, so its default names go from Switch 3 to Switch 5.
    return u"Switch " + GP::IntToWString(code + 1);
}

std::u16string StompelView::TargetOf(int code) const {
    const Component* component = GetComponent();
    DB::Database* db = component != nullptr ? component->GetDatabase() : nullptr;
    const DB::AELayer* found = GetLayer();
    // A layer is reached only through the component's database, so past this check db is not null
    // and the loop may use it untested.
    if (found == nullptr) return std::u16string(kNoTarget);
    const DB::AELayer& layer = *found;
    const int controller = ControllerOfCode(code);
    std::u16string first;
    int more = 0;
    for (std::size_t i = 0; i < layer.GetAssignmentCount(); ++i) {
        const DB::ControllerAssignment a = layer.GetAssignment(i);
        if (a.controller != controller || a.target == nullptr) continue;
        // An empty text means that no target has been found yet; later matches are only counted.
        // Three assignments give the first target's text followed by +2.
        if (!first.empty()) {
            ++more;
            continue;
        }
        const Component* owner = a.target->GetOwner();
        const std::u16string* type = owner != nullptr ? db->GetTypeName(owner->GetTypeId()) : nullptr;
        // If the owner or its type name is unknown, the parameter's name stands alone, without the
        // colon that SetFittedText looks for.
        first = type != nullptr ? *type + u": " : std::u16string();
        first += a.target->GetLongName();
    }
    if (first.empty()) return std::u16string(kNoTarget);
    return more > 0 ? first + u" +" + GP::IntToWString(more) : first;
}

void StompelView::RefreshControllerTexts() {
    for (const StompelViewControls& c : table.controls) {
        SetFittedText(c.title, TitleOf(c.code));
        SetFittedText(c.target, TargetOf(c.code));
    }
}

void StompelView::SetFittedText(std::int32_t controlId, std::u16string_view text) {
    auto* field = dynamic_cast<MGL::TextEditControl*>(GetControl(controlId));
    if (field == nullptr) return;
    const MGL::Font* font = field->GetFont();
    // Without a font every text measures 0, so the component's name is then not dropped for lack
    // of room.
    const auto width = [font](const std::u16string& s) { return font != nullptr ? font->MeasureText(s) : 0; };
    const std::int32_t room = field->GetBounds().Width() - 4;
    // A target too long for its strip keeps the parameter and drops its component's name before anything is cut.
    const std::size_t colon = text.find(u": ");
    // The offset of 2 skips the colon and the space: if Filter: Cutoff is too wide, Cutoff
    // remains. Titles pass through here too, so a long label containing a colon and a space loses
    // its first part in the same way.
    if (width(std::u16string(text)) > room && colon != std::u16string_view::npos) text = text.substr(colon + 2);
    field->SetText(FitLabel(text, room, width));
}

// The host is the form manager seen through another interface; a form manager that does not
// implement it gives null, like a missing user interface.
FootControllerPanelHost* StompelView::GetPanelHost() const {
    GUI::UIDatabaseBase* ui = GetUserInterface();
    return ui != nullptr ? dynamic_cast<FootControllerPanelHost*>(ui->GetFormManager()) : nullptr;
}

// Returns a pointer into the rack's control database, which keeps ownership. Each link of the
// chain may be missing, so callers have to test for null.
DB::AELayer* StompelView::GetLayer() const {
    const Component* component = GetComponent();
    DB::Database* db = component != nullptr ? component->GetDatabase() : nullptr;
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    return rt != nullptr ? &rt->GetLayer() : nullptr;
}

// Searches the component's database rather than casting the component, since the view may belong
// to a generation's own component instead of the manager.
StompelManagerAU* StompelView::GetManager() const {
    const Component* component = GetComponent();
    return component != nullptr ? FindStompelManager(component->GetDatabase()) : nullptr;
}

} // namespace MV::TAV::COMP
