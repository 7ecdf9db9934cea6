/*
 * Ties the bar's controls to the form manager, the rack view and the rack document. A click on a
 * panel or tool switch runs a command there, and UpdateButtons then reads the resulting state back
 * into the switches. Undo events only set the dirty flag; the next timer event on a loaded form
 * takes it and refreshes, while the preset name is compared on each such tick. OnDatabaseSet moves
 * the undo listener from the old history to the new one, and the destructor ends the registration.
 */
#include "gui/editor/panels/ToolBar.h"

#include "gui/editor/forms/PanelInterfaces.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/panels/PanelSupport.h"

#include "browser/controller/TV4BrowserController.h"
#include "browser/tagbrowser/TV4BrowserForm.h"
#include "components/framework/Component.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "rack/model/Rack.h"

namespace MV::TAV::GUI {
namespace {

// Ties a switch to the component type whose visibility it shows and to the command that toggles
// it. A null hint makes SetHints leave that control's hint alone.
struct Tool {
    std::int32_t id;
    int type;
    void (RackToolbarCommands::*toggle)();
    const char16_t* hint;
};

constexpr Tool kTools[] = {
    {ToolBar::kTapeDeck1, ToolBar::kTapeDeck1Type, &RackToolbarCommands::ToggleTapeDeck1, u"Show/Hide First Tapedeck"},
    {ToolBar::kTapeDeck2, ToolBar::kTapeDeck2Type, &RackToolbarCommands::ToggleTapeDeck2, u"Show/Hide Second Tapedeck"},
    {ToolBar::kTuner, ToolBar::kTunerType, &RackToolbarCommands::ToggleTuner, u"Show/Hide Tuner"},
    {ToolBar::kMetronome, ToolBar::kMetronomeType, &RackToolbarCommands::ToggleMetronome, u"Show/Hide Metronome"},
    {ToolBar::kPresetVolume, ToolBar::kPresetVolumeType, &RackToolbarCommands::TogglePresetVolume, nullptr},
    {ToolBar::kGlobalFx, ToolBar::kGlobalFxType, &RackToolbarCommands::ToggleGlobalFx, nullptr},
};

// OnLoaded registers the bar with these controls only, so a new control needs its id here besides
// its handling in OnControlEvent.
constexpr std::int32_t kListened[] = {
    ToolBar::kRestoreViews, ToolBar::kTapeDeck1,      ToolBar::kTapeDeck2, ToolBar::kTuner,    ToolBar::kLeftFrame,
    ToolBar::kStompel,      ToolBar::kMetronome,      ToolBar::kClearRack, ToolBar::kGlobalFx, ToolBar::kPresetVolume,
    ToolBar::kPresetName,   ToolBar::kPreviousPreset, ToolBar::kNextPreset};

// The rules that set the tools apart from the panel switches and the view switches.
constexpr std::int32_t kToolRules[] = {1, 7};

} // namespace

ToolBar::~ToolBar() {
    Detach();
}

// Clearing the pointer makes a second call do nothing, which matters because both OnDatabaseSet
// and the destructor come through here.
void ToolBar::Detach() {
    if (undo != nullptr) undo->RemoveListener(this);
    undo = nullptr;
}

TolvarFormManagerTV* ToolBar::GetManager() const {
    return FindEditorFormManager(*this);
}

// Null when there is no manager, no rack view, or a rack view that does not implement the
// commands. Callers treat the three cases alike: tools are hidden and clicks on them run nothing.
RackToolbarCommands* ToolBar::GetRackCommands() const {
    TolvarFormManagerTV* manager = GetManager();
    return manager != nullptr ? dynamic_cast<RackToolbarCommands*>(manager->GetRack()) : nullptr;
}

void ToolBar::OnLoaded() {
    // Later calls skip the base call and the registration, so no control gets the bar as a
    // listener twice, and only refresh values and hints.
    if (!listening) {
        MGL::Form::OnLoaded();
        for (std::int32_t id : kListened)
            if (MGL::Control* c = GetControl(id)) c->AddListener(this);
        listening = true;
    }
    // UpdateButtons sets only whether this switch is shown, not its value, so the starting value
    // has to come from here.
    SetSwitchValue(*this, kRestoreViews, 1);
    UpdateButtons();
    SetHints();
}

void ToolBar::SetHints() {
    SetControlHint(*this, kLeftFrame, u"Show/Hide Left Frame");
    SetControlHint(*this, kStompel, u"Show/Hide Stompel");
    for (const Tool& tool : kTools)
        if (tool.hint != nullptr) SetControlHint(*this, tool.id, tool.hint);
    SetControlHint(*this, kRestoreViews, u"Restore /Minimize View of all Components");
    SetControlHint(*this, kClearRack, u"Clear Rack");
    SetControlHint(*this, kPreviousPreset, u"Previous Preset");
    SetControlHint(*this, kNextPreset, u"Next Preset");
}

void ToolBar::UpdateName() {
    TolvarFormManagerTV* manager = GetManager();
    TV4BrowserController* browser = manager != nullptr ? manager->GetBrowserController() : nullptr;
    if (!IsLoaded() || GetDatabase() == nullptr || browser == nullptr) return;
    auto* field = ControlAs<MGL::TextEditControl>(*this, kPresetName);
    if (field == nullptr) return;
    // The instance's current sound, whichever page loaded it; the field keeps its text while there is none.
    std::u16string name;
    browser->GetCurrentPresetName(name);
    // Comparing first keeps the timer ticks from setting the same text over and over.
    if (!name.empty() && field->GetText() != name) field->SetText(name);
}

// Does nothing without a valid current item. The panel is selected before the frame opens, and the
// toggle runs only while the frame is hidden, since it would close an open one.
void ToolBar::RevealCurrentPreset() {
    TolvarFormManagerTV* manager = GetManager();
    TV4BrowserController* browser = manager != nullptr ? manager->GetBrowserController() : nullptr;
    if (browser == nullptr || !browser->GetCurrentItem().IsValid()) return;
    manager->SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::PresetManager));
    if (!manager->IsLeftFrameMenuShown()) manager->ToggleLeftFrame();
    if (auto* page = dynamic_cast<TV4BrowserForm*>(manager->GetBrowserForm()))
        page->SelectResult(browser->GetCurrentItem());
}

void ToolBar::UpdateButtons() {
    DB::Database* db = GetDatabase();
    TolvarFormManagerTV* manager = GetManager();
    if (!IsLoaded() || db == nullptr || manager == nullptr) return;
    SetSwitchValue(*this, kLeftFrame, manager->IsLeftFrameMenuShown() ? 1 : 0);
    SetControlShown(*this, kStompel, manager->HasStompelControl());
    SetSwitchValue(*this, kStompel, manager->IsStompelPanelShown() ? 1 : 0);
    RackToolbarCommands* commands = GetRackCommands();
    const DB::Rack* rack = db->GetRack();
    for (const Tool& tool : kTools) {
        // Without a rack each tool gets a null component: its switch goes to 0 and, except for the
        // global effects, it is hidden.
        const COMP::Component* component = rack != nullptr ? rack->GetComponentOfType(tool.type) : nullptr;
        // The 1 x 1 switch of the global effects stays as the form has it.
        if (tool.id != kGlobalFx) SetControlShown(*this, tool.id, commands != nullptr && component != nullptr);
        SetSwitchValue(*this, tool.id, component != nullptr && component->IsVisible() ? 1 : 0);
    }
    SetControlShown(*this, kRestoreViews, commands != nullptr);
    // The rules around the tools go with them.
    for (std::int32_t id : kToolRules)
        if (MGL::Control* rule = GetControl(id)) rule->SetVisible(commands != nullptr);
}

// This refresh neither waits for the dirty flag nor clears it, so the next tick may update the
// buttons once more.
void ToolBar::InvalidateAll() {
    UpdateButtons();
    UpdateName();
    MGL::Form::InvalidateAll();
}

void ToolBar::OnUndoEvent(int event) {
    switch (event) {
    case PM::UndoListener::kAdded:
    case PM::UndoListener::kRedone:
    case PM::UndoListener::kUndone:
    case PM::UndoListener::kExecuted:
        // The release store pairs with the exchange in HandleEvent, so the tick that takes this
        // mark also sees what the marking thread wrote before it.
        dirty.store(true, std::memory_order_release);
        break;
    default:
        break;
    }
}

bool ToolBar::HandleEvent(std::uint32_t code, void* data) {
    // The exchange reads and clears in one step: an edit arriving while the buttons update marks
    // the bar again for the next tick. IsLoaded is tested first, so a mark set before loading is
    // not lost.
    if (code == UIA::Event::Timer && IsLoaded() && dirty.exchange(false, std::memory_order_acq_rel)) {
        SetHints();
        UpdateButtons();
    }
    // Loads come from any thread and from the host: the name follows on the tick.
    if (code == UIA::Event::Timer && IsLoaded()) UpdateName();
    return MGL::Form::HandleEvent(code, data);
}

bool ToolBar::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    // Taking or leaving the name field shows the current preset in the library.
    if (controlId == kPresetName) {
        if (code == MGL::Notify::FocusChanged || code == MGL::Notify::Action) RevealCurrentPreset();
        return true;
    }
    if (code != MGL::Notify::Action) return false;
    TolvarFormManagerTV* manager = GetManager();
    TV4BrowserController* browser = manager != nullptr ? manager->GetBrowserController() : nullptr;
    DB::Database* db = GetDatabase();
    switch (controlId) {
    case kLeftFrame:
        if (manager != nullptr) {
            // Read before the toggle, so that the fallback below runs only when an opening failed
            // and not after the user closed the column.
            const bool opening = !manager->IsLeftFrameMenuShown();
            manager->ToggleLeftFrame();
            // The column opens on its selected panel; when the editor lacks that one, on the first it has.
            if (opening && !manager->IsLeftFrameMenuShown()) {
                const LeftPanel kind =
                    manager->GetComponentBoxForm() != nullptr ? LeftPanel::ComponentBox : LeftPanel::Preferences;
                manager->SelectLeftPanel(static_cast<std::int32_t>(kind));
                manager->ToggleLeftFrame();
            }
        }
        UpdateButtons();
        return true;
    case kStompel:
        if (manager != nullptr) manager->ToggleStompelPanel();
        UpdateButtons();
        return true;
    case kRestoreViews:
        if (RackToolbarCommands* commands = GetRackCommands()) {
            const auto* record = static_cast<const MGL::SwitchEventData*>(data);
            const auto* views = ControlAs<MGL::SwitchControl>(*this, kRestoreViews);
            // The event's own value wins, then the switch's current one; with neither, 1 restores
            // the views.
            const std::uint32_t value = record != nullptr ? record->value : views != nullptr ? views->GetValue() : 1;
            if (value != 0)
                commands->RestoreAllViews();
            else
                commands->CollapseAllViews();
        }
        return true;
    case kClearRack:
        if (db != nullptr && db->GetRack() != nullptr) {
            db->GetRack()->ClearRack();
            // The empty rack is a new sound, not the preset that was loaded.
            if (browser != nullptr) browser->NewPreset();
        }
        return true;
    case kNextPreset:
        if (browser != nullptr) browser->PostNextPreset(PostMode::Now);
        return true;
    case kPreviousPreset:
        if (browser != nullptr) browser->PostPreviousPreset(PostMode::Now);
        return true;
    default:
        break;
    }
    // Tool ids have no case above and end up here. A click on control 44 matches the second row,
    // runs ToggleTapeDeck2 and then shows whether the component of type 70000 is visible. An id
    // outside the table returns false.
    for (const Tool& tool : kTools) {
        if (tool.id != controlId) continue;
        if (RackToolbarCommands* commands = GetRackCommands()) (commands->*tool.toggle)();
        UpdateButtons();
        return true;
    }
    return false;
}

void ToolBar::OnDatabaseSet() {
    // The bar must leave the old history before the pointer is replaced, or it would stay
    // registered there; that history must still exist at this point. With no database or no
    // history, undo stays null.
    Detach();
    if (DB::Database* db = GetDatabase()) {
        undo = db->GetUndoBuffer();
        if (undo != nullptr) undo->AddListener(this);
    }
    InvalidateAll();
}

} // namespace MV::TAV::GUI
