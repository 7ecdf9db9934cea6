/*
 * Lays out and wires the page that joins category tabs, a grid of component types, a presets list
 * and a description panel. OnLoaded looks up the four panels and connects their signals, so a
 * selection in the grid flows to the presets and the description, while a double click or a preset
 * request flows back to the grid as an insertion into the rack. The panel pointers may stay null
 * when a control is missing, and the methods test them before use. SetSize works only on a loaded
 * form, so OnLoaded and OnDatabaseSet run it again with the current size.
 */
#include "browser/componentbox/ComponentBoxForm.h"

#include "browser/componentbox/ComponentBox.h"
#include "browser/componentbox/ComponentBoxComponentPresets.h"
#include "browser/componentbox/ComponentBoxInfo.h"
#include "browser/componentbox/ComponentBoxReiter.h"
#include "components/framework/ComponentDescriptor.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "presets/components/LocalPresetsDB.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::GUI {

namespace {

// The cause a switch reports for a mouse click.
constexpr std::int32_t kMouseCause = 1000;

// Yields null for a missing control, one that is no sub-form, or one whose embedded form is absent
// or of another class, because dynamic_cast passes null through. Callers need just one null test.
template <class T>
T* EmbeddedIn(MGL::Control* control) {
    auto* sub = dynamic_cast<MGL::SubFormControl*>(control);
    return sub != nullptr ? dynamic_cast<T*>(sub->GetEmbeddedForm()) : nullptr;
}

// The controls a layout sets may be missing from a form resource.
void SetHeightIfPresent(MGL::Control* control, std::int32_t height) {
    if (control != nullptr) control->SetHeight(height);
}

// Keeps the height. The bottom is set before the top because Height() is derived from both: moving
// 10..30 to 100 gives bottom 100 + 20 = 120, while setting the top first would measure 30 - 100.
void MoveTo(MGL::Control* control, std::int32_t top) {
    if (control == nullptr) return;
    GP::Rect r = control->GetBounds();
    if (r.top == top) return;
    r.bottom = top + r.Height();
    r.top = top;
    control->SetBounds(r);
}

} // namespace

void ComponentBoxForm::OnLoaded() {
    MGL::Form::OnLoaded();
    tabs = EmbeddedIn<ComponentBoxReiter>(GetControl(kTabsId));
    box = EmbeddedIn<ComponentBox>(GetControl(kBoxId));
    info = dynamic_cast<ComponentBoxInfo*>(GetControl(kInfoId));
    if (box != nullptr) {
        // The wheel runs along the row of columns.
        box->SetWheelMode(ComponentBox::kWheelAcross);
        // The lambdas capture this, so the connections are held in members of the form itself.
        doubleClicked = box->ComponentDoubleClicked.Connect(
            [this](int type, std::uint32_t modifiers) { OnComponentDoubleClicked(type, modifiers); });
    }
    if (tabs != nullptr) {
        tabs->SetComponentBox(box);
        // The tabs emit this for a lit tab whether it was clicked or chosen through
        // SelectCategory.
        tabChanged = tabs->categorySelected.Connect([this](int) {
            if (box != nullptr) box->ScrollToIcon(nullptr);
        });
    }
    presets = dynamic_cast<ComponentBoxComponentPresets*>(GetControl(kPresetsId));
    if (presets != nullptr && box != nullptr)
        insertRequested =
            presets->InsertRequested.Connect([this](int type, const std::u16string& presetName, bool stereo) {
                if (box != nullptr) (void)box->InsertIntoRack(type, presetName, stereo);
            });
    // The presets take the lower area at first; the info switch gives it to the description.
    if (info != nullptr) {
        // If the form has no presets list, the description is shown from the start, and
        // ToggleInfoPanel then leaves it alone.
        info->SetVisible(presets == nullptr);
        info->SetEnabled(presets == nullptr);
    }
    for (std::int32_t id : {kInfoSwitchId, kSpareSwitch1Id, kSpareSwitch2Id})
        if (MGL::Control* c = GetControl(id)) {
            // Keeps the form registered once; a second registration could make one click toggle
            // the lower area twice, back to where it was.
            if (!c->HasListener(this)) c->AddListener(this);
            if (id != kInfoSwitchId) {
                c->SetVisible(false);
                c->SetEnabled(false);
            }
        }
    if (box != nullptr)
        selectionChanged =
            box->SelectedComponentChanged.Connect([this](const COMP::ComponentDescriptor* d, bool forceBanks) {
                // A null descriptor is passed on to the presets list, while ShowDescriptor ignores
                // it and keeps the last text.
                if (presets != nullptr) presets->SetComponentType(d, forceBanks);
                if (info != nullptr) info->ShowDescriptor(d);
            });
    ShareDatabase();
    // A size given before loading went no further than the base class, so the children are placed
    // now.
    SetSize(GetSize());
}

void ComponentBoxForm::OnDatabaseSet() {
    ShareDatabase();
    if (presets != nullptr) {
        DB::ComponentsDatabase* registry = GetDatabase() != nullptr ? GetDatabase()->GetComponentsDatabase() : nullptr;
        presets->SetRegistry(registry);
        presets->SetLocalPresets(registry != nullptr ? dynamic_cast<DB::LocalPresetsDB*>(registry->GetLocalPresets())
                                                     : nullptr);
    }
    // A negative type id brings up the guide text, since a selection made with the former database
    // no longer applies.
    if (info != nullptr) info->ShowDescription({}, -1);
    if (IsLoaded()) SetSize(GetSize());
}

// Called from both OnLoaded and OnDatabaseSet, because the database may arrive before or after the
// form is loaded. The call that finds both conditions met hands it to the tabs and the box.
void ComponentBoxForm::ShareDatabase() {
    if (!IsLoaded() || GetDatabase() == nullptr) return;
    if (tabs != nullptr) ShareDatabaseWith(*tabs);
    if (box != nullptr) ShareDatabaseWith(*box);
}

// The order matters: the tab comes first because lighting it makes the box scroll, and the
// selection of the cell must come after that. A null descriptor changes nothing at all.
void ComponentBoxForm::ShowComponent(COMP::Component* component, const COMP::ComponentDescriptor* descriptor,
                                     bool forceBanks) {
    if (descriptor == nullptr) return;
    if (tabs != nullptr) tabs->SelectCategory(descriptor->category);
    // The next filling of the list selects the component's preset.
    if (presets != nullptr) presets->SetComponent(component);
    if (box != nullptr) box->SelectComponent(component, descriptor, forceBanks);
    // The list had its filling; a component kept beyond it could be gone from the rack by the next one.
    if (presets != nullptr) presets->SetComponent(nullptr);
    // Set directly, so the text fits the component even if the box is missing or reports no change
    // of selection.
    if (info != nullptr) info->ShowDescription(descriptor->displayName, descriptor->typeId);
}

void ComponentBoxForm::DisablePanels() {
    if (tabs != nullptr) tabs->EnableAllControls(false);
    if (box != nullptr) box->EnableAllControls(false);
    if (info != nullptr) info->SetEnabled(false);
    if (presets != nullptr) presets->SetEnabled(false);
}

// The counterpart of DisablePanels. Only the visible one of the presets list and the description
// is enabled, so the hidden one takes no input.
void ComponentBoxForm::EnableVisiblePanels() {
    if (tabs != nullptr) tabs->EnableAllControls(true);
    if (box != nullptr) box->EnableAllControls(true);
    if (info != nullptr && info->IsVisible()) info->SetEnabled(true);
    if (presets != nullptr && presets->IsVisible()) presets->SetEnabled(true);
}

// The pointer is not kept here, so a call before OnLoaded has found the presets list has no
// effect.
void ComponentBoxForm::SetController(TV4BrowserController* controller) {
    if (presets != nullptr) presets->SetController(controller);
}

void ComponentBoxForm::SetContextMenuManager(TV4BrowserContextMenuManager* manager) {
    if (presets != nullptr) presets->SetContextMenuManager(manager);
}

void ComponentBoxForm::ToggleInfoPanel() {
    if (presets == nullptr || info == nullptr) return;
    // The old visibility of the description becomes the new one of the presets: if the description
    // was showing, v is true, the presets appear and the description goes.
    const bool v = info->IsVisible();
    presets->SetVisible(v);
    presets->SetEnabled(v);
    info->SetVisible(!v);
    info->SetEnabled(!v);
    InvalidateAll();
}

bool ComponentBoxForm::HandleEvent(std::uint32_t code, void* data) {
    // The timer drives the presets list's Follow; the event still goes on to the base class.
    if (code == UIA::Event::Timer && presets != nullptr) presets->Follow();
    return MGL::Form::HandleEvent(code, data);
}

bool ComponentBoxForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId != kInfoSwitchId && controlId != kSpareSwitch1Id && controlId != kSpareSwitch2Id) return false;
    const auto* record = static_cast<const MGL::SwitchEventData*>(data);
    // The code is tested before the record is read, since data is taken as a switch record only
    // for an action. Requiring the mouse cause keeps changes with another cause from swapping the
    // panels.
    if (controlId == kInfoSwitchId && code == MGL::Notify::Action && record != nullptr && record->cause == kMouseCause)
        ToggleInfoPanel();
    // Notifications of the three switches count as handled whether or not they toggled anything.
    return true;
}

void ComponentBoxForm::OnComponentDoubleClicked(int typeId, std::uint32_t modifiers) {
    if (box != nullptr) (void)box->InsertIntoRack(typeId, {}, (modifiers & ComponentBox::kAltModifier) != 0);
}

// The box takes as many whole rows as fit in half the page; the description fills what is left below it.
void ComponentBoxForm::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    if (!IsLoaded()) return;
    const std::int32_t h = size.height;
    const MGL::Control* tabControl = GetControl(kTabsId);
    const std::int32_t d = tabControl != nullptr ? tabControl->GetBounds().bottom : 0;
    const MGL::Control* infoSwitch = GetControl(kInfoSwitchId);
    const std::int32_t sh = infoSwitch != nullptr ? infoSwitch->GetBounds().Height() : 0;
    const std::int32_t switchTop = h - sh - 15;
    // Half of what remains after the tabs, the switches and 20 of spacing. With h = 800, sh = 20
    // and d = 60 this is 700 / 2 = 350.
    const std::int32_t half = static_cast<std::int32_t>(static_cast<std::uint32_t>(h - sh - d - 20) >> 1);
    // The test for more than 10 keeps the unsigned subtraction from wrapping. A half of 350 gives
    // 340 / 55 = 6 rows; a half of 64 gives 0, which the next step raises to one row.
    const std::int32_t rows =
        half > 10 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(half - 10) / kRowPitch) : 0;
    // The positions below all derive from the box's height, so without a box the controls stay
    // where they are.
    if (box == nullptr) return;
    const std::int32_t boxHeight = box->GetBoxHeightForRows(std::max(rows, 1));
    MGL::Control* boxControl = GetControl(kBoxId);
    MoveTo(boxControl, d);
    SetHeightIfPresent(boxControl, boxHeight);
    // The control that hosts the box was resized above; the embedded form needs the same height,
    // and gets it before its icons are laid out.
    box->SetViewSize({box->GetSize().width, boxHeight});
    box->LayoutIcons();
    SetHeightIfPresent(GetControl(kBoxBackgroundId), boxHeight + 5);
    SetHeightIfPresent(GetControl(kUpperPlateId), boxHeight + d + 10);
    // The box height cancels out in the list's lower edge. With half = 350, d = 60 and a box
    // height of 340, the list is 700 - 343 - 15 = 342 high and starts at 420, so it ends at 762,
    // just above the switches at 765.
    const std::int32_t listHeight = 2 * half - (boxHeight + 3) - 15;
    const std::int32_t listTop = d + boxHeight + 20;
    MGL::Control* lower = GetControl(kLowerPlateId);
    // The height is set first and MoveTo keeps it. In the same example the plate runs from 415 to
    // 415 + 376 = 791, behind the list and the switches.
    SetHeightIfPresent(lower, listHeight + sh + 14);
    MoveTo(lower, d + boxHeight + 15);
    if (presets != nullptr) {
        SetHeightIfPresent(presets, listHeight);
        MoveTo(presets, listTop);
        // The bottom passed here is the last line inside the list, 761 in the example. The
        // description below gets 5 more, 766.
        presets->SetVerticalExtent(listTop, listTop + listHeight - 1);
    }
    if (info != nullptr) {
        SetHeightIfPresent(info, listHeight);
        MoveTo(info, listTop);
        info->SetVerticalExtent(listTop, listTop + listHeight + 4);
    }
    for (std::int32_t id : {kInfoSwitchId, kSpareSwitch2Id, kSpareSwitch1Id})
        MoveTo(GetControl(id), switchTop);
    InvalidateAll();
}

// Keys go to the presets list alone; false tells the caller that the key was not used.
bool ComponentBoxForm::HandlePanelKey(MGL::Control* /*focused*/, const UIA::KeyEventData& key,
                                      std::uint32_t /*modifiers*/) {
    return presets != nullptr && presets->HandleKey(key);
}

} // namespace MV::TAV::GUI
