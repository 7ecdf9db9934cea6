/*
 * Connects the controls of a component's view to the audio parameters and turns mouse and menu
 * events into selection, drags, renames, preset and clipboard commands. OnLoaded sets a form up
 * once: every control gets the forwarder as listener, BindControls attaches parameters, and the
 * label is filled. Control events reach the forwarder, which hands them to the component while
 * that shows a view and otherwise to HandleControlEvent. The list of bindings holds plain pointers
 * to controls, so a binding must be dropped before its control goes. Renames and power changes
 * travel as undo records through the rack.
 */
#include "components/framework/ComponentUI.h"

#include "components/framework/Component.h"
#include "components/framework/ContainerComponent.h"
#include "components/framework/ParameterUndoRecord.h"
#include "components/framework/RenameUndoRecord.h"
#include "components/framework/ui/CapsulePoller.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MV::TAV::COMP {

namespace {

constexpr std::u16string_view kPowerId = u"Pwr";
// The loop station is fixed, but it may be cut and deleted like a user's component.
constexpr int kLoopStationType = 53000;

// These numbers are the item values FillPresetMenu puts in the menu and RunPresetMenuChoice gets
// back.
enum class PresetMenuEntry : std::int32_t { Save = 0, SaveAs = 1 };

const std::u16string& Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

// The comparison is strict, so a point exactly at the distance is outside: an offset of 3 and 4
// gives 5, which is not within 5. For clicks this means that a move of exactly kDragDistance
// already counts as a drag.
bool Within(GP::Point a, GP::Point b, std::int32_t distance) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) < distance;
}

// This and the next two functions are the tests that Bind takes as its fits argument, so that a
// view can insist on the kind of control it binds.
bool IsSwitch(const MGL::Control& c) {
    return dynamic_cast<const MGL::SwitchControl*>(&c) != nullptr;
}

bool IsValueEdit(const MGL::Control& c) {
    return dynamic_cast<const MGL::ValueEditControl*>(&c) != nullptr;
}

bool AnyControl(const MGL::Control&) {
    return true;
}

// The label is a text edit in the views of the catalogue, a plain label in simpler ones.
const MGL::Font* LabelFont(const MGL::Control& c) {
    if (const auto* edit = dynamic_cast<const MGL::TextEditControl*>(&c)) return edit->GetFont();
    if (const auto* label = dynamic_cast<const MGL::LabelControl*>(&c)) return label->GetFont();
    // Without a font the callers measure every text as 0 wide.
    return nullptr;
}

// The pointer refers to the control's own text, so it must be used before that text is set again.
// Null means the control is of neither kind.
const std::u16string* LabelTextOf(const MGL::Control& c) {
    if (const auto* edit = dynamic_cast<const MGL::TextEditControl*>(&c)) return &edit->GetText();
    if (const auto* label = dynamic_cast<const MGL::LabelControl*>(&c)) return &label->GetText();
    return nullptr;
}

} // namespace

bool ComponentUI::Forwarder::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    // The component hands the event to the view it shows (the live view while that is shown); a component
    // that shows no view of its own leaves it to this one.
    Component* c = view.component_;
    if (c != nullptr && c->HasCurrentView()) return c->OnControlEvent(controlId, static_cast<int>(code), data);
    return view.HandleControlEvent(controlId, static_cast<int>(code), data);
}

ComponentUI::ComponentUI() {
    (void)bindingLock_.Create();
    // A view never scrolls itself with the wheel: the wheel turns the control under it, and the rack scrolls.
    SetWheelMode(0);
}

ComponentUI::~ComponentUI() {
    // An open context menu of this view closes: its choice would go to a view that has gone.
    if (GUI::UIDatabaseBase* ui = GetUserInterface()) {
        MGL::PopupMenuControl* popup = ui->GetPopupMenuControl();
        // The popup menu is shared through the user interface, so only a menu opened by this view
        // is closed; one that another view opened stays.
        if (popup != nullptr && popup->HasListener(&forwarder_)) {
            // The listener is removed first, so that closing the menu reports nothing to a view
            // being destroyed.
            popup->RemoveListener(&forwarder_);
            popup->Close();
        }
    }
    // The controls go while the listener they report to is still here.
    DeleteAllControls();
    // The component is told last, when the controls and their bindings are already gone.
    if (component_ != nullptr) component_->OnViewDestroyed(this);
}

// The view's own database comes first and the component's is the fallback. Any missing link on the
// way gives null, which callers have to check.
GUI::UIDatabaseBase* ComponentUI::GetUserInterface() const {
    const DB::Database* db = GetDatabase();
    if (db == nullptr && component_ != nullptr) db = component_->GetDatabase();
    const DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    return ui != nullptr ? ui->GetUserInterface() : nullptr;
}

DB::Rack* ComponentUI::GetRack() const {
    return component_ != nullptr ? component_->GetRack() : nullptr;
}

void ComponentUI::OnLoaded() {
    EasyScrollableForm::OnLoaded();
    // The flag keeps a repeated load from adding the forwarder twice and binding again.
    // DeleteAllControls clears it, so that a form filled anew is set up again.
    if (setUp_ || GetFrmId() < 0) return;
    setUp_ = true;
    for (MGL::Control* control : GetControls())
        control->AddListener(&forwarder_);
    // Runs after the listeners are in place and before the label is filled, within the one set-up
    // pass.
    BindControls();
    RefreshLabel();
    const std::int32_t menuId = GetPresetMenuControlId();
    // An id of -1 stands for a view without a preset menu. The pointer is kept only for comparing
    // ids and must be cleared when its control goes.
    presetMenu_ = menuId != -1 ? GetControl(menuId) : nullptr;
}

void ComponentUI::Reset() {
    // Asked before the base class resets, because the answer is needed on both sides of that call:
    // bindings are released ahead of it and the controls deleted after it.
    const bool loaded = IsLoaded();
    if (loaded) ReleaseBindings();
    EasyScrollableForm::Reset();
    if (loaded) DeleteAllControls();
}

// Detaches the parameters while the controls still exist, forgets the menu pointer and only then
// lets the base class delete. After this the view counts as not set up.
void ComponentUI::DeleteAllControls() {
    ReleaseBindings();
    presetMenu_ = nullptr;
    setUp_ = false;
    EasyScrollableForm::DeleteAllControls();
}

void ComponentUI::DeleteControl(std::int32_t id) {
    // The binding is looked up through the control's id, so this has to happen while the control
    // is still in the form.
    DropBindingOf(id);
    if (presetMenu_ != nullptr && presetMenu_->GetId() == id) presetMenu_ = nullptr;
    EasyScrollableForm::DeleteControl(id);
}

void ComponentUI::RemoveControl(std::int32_t id) {
    DropBindingOf(id);
    // The pointer is dropped here as in DeleteControl, since the form no longer holds the control
    // afterwards.
    if (presetMenu_ != nullptr && presetMenu_->GetId() == id) presetMenu_ = nullptr;
    EasyScrollableForm::RemoveControl(id);
}

// Each poller is detached before the list is emptied; clearing the list alone would leave the
// controls attached to their parameters.
void ComponentUI::ReleaseBindings() {
    GP::MutexLock lock(bindingLock_);
    for (GUI::CapsulePoller* poller : bindings_)
        poller->DetachCapsule();
    bindings_.clear();
}

// Does nothing for an id without a control, for a control that is no poller and for one that was
// never bound, so the delete and remove paths can call it for any id.
void ComponentUI::DropBindingOf(std::int32_t controlId) {
    auto* poller = dynamic_cast<GUI::CapsulePoller*>(GetControl(controlId));
    if (poller == nullptr) return;
    GP::MutexLock lock(bindingLock_);
    const auto found = std::find(bindings_.begin(), bindings_.end(), poller);
    if (found == bindings_.end()) return;
    poller->DetachCapsule();
    bindings_.erase(found);
}

// A control is listed once even if it is bound again, so one RefreshControls pass refreshes it
// once and DropBindingOf has a single entry to erase.
void ComponentUI::AddBinding(GUI::CapsulePoller& poller) {
    GP::MutexLock lock(bindingLock_);
    if (std::find(bindings_.begin(), bindings_.end(), &poller) == bindings_.end()) bindings_.push_back(&poller);
}

// Checks everything before changing anything: the control must exist and pass the test, it must be
// a poller, and the audio unit must have a parameter of that long name. If one of these fails the
// result is false and the control stays as it was.
bool ComponentUI::Bind(std::int32_t controlId, std::u16string_view longName, bool (*fits)(const MGL::Control&)) {
    MGL::Control* control = GetControl(controlId);
    if (control == nullptr || !fits(*control)) return false;
    auto* poller = dynamic_cast<GUI::CapsulePoller*>(control);
    ComponentAudioBase* audio = component_ != nullptr ? component_->GetAudio() : nullptr;
    ParameterBase* parameter = audio != nullptr ? audio->FindParameterByName(longName) : nullptr;
    if (poller == nullptr || parameter == nullptr) return false;
    poller->SetCapsule(parameter);
    AddBinding(*poller);
    // Comes after the capsule is set, so that the control carries the automation index of the
    // parameter it now shows.
    SetControlAutomationIndex(controlId, *parameter);
    control->Invalidate();
    return true;
}

bool ComponentUI::BindControl(std::int32_t controlId, std::u16string_view longName) {
    return Bind(controlId, longName, AnyControl);
}

bool ComponentUI::BindSwitchControl(std::int32_t controlId, std::u16string_view longName) {
    return Bind(controlId, longName, IsSwitch);
}

bool ComponentUI::BindValueEditControl(std::int32_t controlId, std::u16string_view longName) {
    return Bind(controlId, longName, IsValueEdit);
}

void ComponentUI::SetControlAutomationIndex(std::int32_t controlId, const ParameterBase& parameter) {
    MGL::Control* control = GetControl(controlId);
    if (control == nullptr) return;
    const DB::Database* db = parameter.GetDatabase();
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    // Without a real-time control database there is no index to ask for, and the control gets -1.
    control->SetParameterIndex(rt != nullptr ? rt->GetHostAutomation().GetAutomationIndex(parameter) : -1);
}

void ComponentUI::RefreshControls() {
    for (GUI::CapsulePoller* poller : bindings_)
        if (poller->HasCapsule()) {
            poller->Refresh();
            poller->GetControl()->Invalidate();
        }
}

// The kind of control decides how the value is passed on, and a missing control fails all three
// casts, so nothing happens.
void ComponentUI::SetControlValue(std::int32_t controlId, float value) {
    MGL::Control* control = GetControl(controlId);
    if (auto* selector = dynamic_cast<MGL::SelectorControl*>(control)) {
        selector->SetValue(value);
    } else if (auto* sw = dynamic_cast<MGL::SwitchControl*>(control)) {
        // A switch takes whole unsigned steps: 1.5 rounds to 2, 0.4 to 0, and zero or a negative
        // value gives 0 instead of wrapping round in the conversion.
        sw->SetValue(value > 0.0f ? static_cast<std::uint32_t>(std::lround(value)) : 0u);
    } else if (auto* edit = dynamic_cast<MGL::ValueEditControl*>(control)) {
        edit->SetValue(MGL::Value::MakeDouble(value), false);
    }
}

void ComponentUI::SetControlPosition(std::int32_t controlId, float value) {
    // The selector turns the value into its position and redraws only for a change above its tolerance.
    if (auto* selector = dynamic_cast<MGL::SelectorControl*>(GetControl(controlId))) selector->SetValue(value);
}

void ComponentUI::SelectControlItem(std::int32_t controlId, std::int32_t n) {
    // A negative index must not reach the conversion below, where -1 would become 4294967295.
    if (n < 0) return;
    MGL::Control* control = GetControl(controlId);
    if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(control))
        menu->SetSelectedItem(n);
    else if (auto* selector = dynamic_cast<MGL::SelectorControl*>(control))
        selector->SetStepIndex(static_cast<std::uint32_t>(n));
}

// Reaches text edits, labels and switches; for another kind of control, or none, the text is
// dropped.
void ComponentUI::SetControlText(std::int32_t controlId, std::u16string_view text) {
    MGL::Control* control = GetControl(controlId);
    if (auto* edit = dynamic_cast<MGL::TextEditControl*>(control))
        edit->SetText(text);
    else if (auto* label = dynamic_cast<MGL::LabelControl*>(control))
        label->SetText(text);
    else if (auto* sw = dynamic_cast<MGL::SwitchControl*>(control))
        sw->SetText(text);
}

// Visible and enabled move together, so a hidden control takes no input either. Each is set only
// when it differs, which spares calls that change nothing.
void ComponentUI::SetControlShown(std::int32_t controlId, bool shown) {
    MGL::Control* control = GetControl(controlId);
    if (control == nullptr) return;
    if (control->IsVisible() != shown) control->SetVisible(shown);
    if (control->IsEnabled() != shown) control->SetEnabled(shown);
}

void ComponentUI::SetControlDisabled(std::int32_t controlId, bool disabled) {
    MGL::Control* control = GetControl(controlId);
    // An enabled state equal to the wanted disabled state means the two disagree: an enabled
    // control with disabled true is the case where SetEnabled(false) is due.
    if (control != nullptr && control->IsEnabled() == disabled) control->SetEnabled(!disabled);
}

// An empty result can mean an empty label or no label at all; CopyLabelText tells the two apart.
std::u16string ComponentUI::GetLabelText() const {
    std::u16string text;
    (void)CopyLabelText(text);
    return text;
}

// Returns false and leaves the output untouched when the view has no label control or its label is
// of an unknown kind.
bool ComponentUI::CopyLabelText(std::u16string& out) const {
    const std::int32_t id = GetLabelControlId();
    const MGL::Control* control = id != -1 ? GetControl(id) : nullptr;
    const std::u16string* text = control != nullptr ? LabelTextOf(*control) : nullptr;
    if (text == nullptr) return false;
    out = *text;
    return true;
}

// Only the shown text is shortened, to the control's width less kLabelMargin; the component's name
// is not touched. CommitLabelText repeats the same calculation to recognise a label nobody edited,
// so the two must stay alike.
void ComponentUI::SetLabelText(std::int32_t controlId, std::u16string_view text) {
    MGL::Control* control = GetControl(controlId);
    if (control == nullptr) return;
    const MGL::Font* font = LabelFont(*control);
    const auto width = [font](const std::u16string& s) { return font != nullptr ? font->MeasureText(s) : 0; };
    SetControlText(controlId, FitLabel(text, control->GetBounds().Width() - kLabelMargin, width));
}

void ComponentUI::CommitLabelText() {
    MGL::Control* control = component_ != nullptr ? GetControl(GetLabelControlId()) : nullptr;
    const std::u16string* typed = control != nullptr ? LabelTextOf(*control) : nullptr;
    if (typed == nullptr) return;
    const MGL::Font* font = LabelFont(*control);
    const auto width = [font](const std::u16string& s) { return font != nullptr ? font->MeasureText(s) : 0; };
    const std::u16string& name = component_->GetName();
    // The label shows the name shortened to fit: committed unchanged, it keeps the whole name. An emptied label
    // takes the name back.
    if (typed->empty() || *typed == name ||
        *typed == FitLabel(name, control->GetBounds().Width() - kLabelMargin, width)) {
        RefreshLabel();
        return;
    }
    // The record gets the typed text itself, not the shortened form that a label shows.
    auto record = std::make_unique<RenameUndoRecord>(*component_, *typed);
    record->SetName(Translated("Rename Component"));
    if (DB::Rack* rack = GetRack())
        (void)rack->PerformCommand(std::move(record), DB::AudioChange::Silent);
    else
        (void)record->Apply(true, PM::UndoPhase::Execute);
}

void ComponentUI::RefreshLabel() {
    const std::int32_t id = GetLabelControlId();
    if (id != -1 && component_ != nullptr) SetLabelText(id, component_->GetName());
}

bool ComponentUI::IsSelected() const {
    const DB::Rack* rack = GetRack();
    return rack != nullptr && component_ != nullptr && rack->IsSelected(*component_);
}

void ComponentUI::Select(bool add) {
    if (DB::Rack* rack = GetRack(); rack != nullptr && component_ != nullptr) rack->SelectComponent(*component_, add);
}

// Remembers where the button went down; the drag and release handlers measure their distance from
// this point.
bool ComponentUI::OnLeftPress(GP::Point p, std::uint32_t) {
    press_ = p;
    dragStarted_ = false;
    return true;
}

bool ComponentUI::OnLeftRelease(GP::Point p, std::uint32_t state) {
    // Selecting needs all three: the pointer stayed near the press point, no drag began, and no
    // label edit asked for this release to be skipped. With Ctrl the component is added to the
    // selection.
    if (Within(p, press_, kDragDistance) && !skipNextSelect_ && !dragStarted_) {
        Select((state & MGL::MouseState::Ctrl) != 0);
        // A click, not a drag: the component box follows with the component's presets.
        if (GUI::UIDatabaseBase* ui = GetUserInterface(); ui != nullptr && component_ != nullptr)
            ui->ShowComponentPresetsInBrowser(*component_);
    }
    // Cleared on every release, even one that selected nothing, so that a skip covers one release
    // only.
    skipNextSelect_ = false;
    dragStarted_ = false;
    return true;
}

bool ComponentUI::OnLeftDrag(GP::Point p, std::uint32_t) {
    // A component that is not the user's cannot be dragged, but the event still counts as handled.
    if (component_ == nullptr || !component_->IsUserComponent()) return true;
    if (dragStarted_ || Within(p, press_, kDragDistance)) return true;
    // Set before the drag begins, so that further moves start no second drag and the release does
    // not count as a click.
    dragStarted_ = true;
    // A component that is already selected keeps the selection as it is, so several selected
    // components are not reduced to one.
    if (!IsSelected()) Select(false);
    BeginDrag();
    return true;
}

bool ComponentUI::OnDoubleClick(GP::Point, std::uint32_t) {
    if (!IsSelected()) Select(false);
    return true;
}

bool ComponentUI::OnRightPress(GP::Point, std::uint32_t state) {
    // Selecting on the press means the menu opened on release finds its component selected. An
    // existing selection that includes the component is left alone.
    if (!IsSelected()) Select((state & MGL::MouseState::Ctrl) != 0);
    return true;
}

// Returns false when BuildContextMenu declines or adds no entries, and then no menu opens.
bool ComponentUI::OnRightRelease(GP::Point p, std::uint32_t) {
    ContextMenu menu;
    if (!BuildContextMenu(menu, p) || menu.empty()) return false;
    ShowContextMenu(menu, p);
    return true;
}

void ComponentUI::ShowContextMenu(const ContextMenu& menu, GP::Point point) {
    GUI::UIDatabaseBase* ui = GetUserInterface();
    MGL::PopupMenuControl* popup = ui != nullptr ? ui->GetPopupMenuControl() : nullptr;
    if (popup == nullptr) return;
    // The popup menu is shared, so the entries of its last use have to go before new ones are
    // added.
    popup->Clear();
    for (const ContextMenuEntry& entry : menu) {
        if (entry.separator) {
            (void)popup->AppendEntry({}, std::make_unique<MGL::DETAIL::SeparatorMenuEntry>());
            continue;
        }
        // The entry carries its id, which HandleMenuCommand reads back when it is chosen.
        // Separators are of another class and so never yield a choice.
        auto item = std::make_unique<ContextMenuItem>(entry.text, entry.id);
        item->enabled = entry.enabled;
        (void)popup->AppendEntry({}, std::move(item));
    }
    // PointToWindow changes its argument, so it works on a copy of the point given in the view's
    // coordinates.
    GP::Point at = point;
    PointToWindow(at);
    // Passing the forwarder is what brings the choice back to this view, and what the destructor
    // looks for to close the menu.
    ui->ShowPopupMenu(at, &forwarder_);
}

void ComponentUI::BeginDrag() {
    GUI::UIDatabaseBase* ui = GetUserInterface();
    if (ui != nullptr && component_ != nullptr) ui->BeginComponentDrag(*component_, nullptr);
}

void ComponentUI::RemoveComponent() {
    if (component_ == nullptr) return;
    DB::Rack* rack = GetRack();
    DB::ComponentContainer* container = component_->GetContainer();
    // The cast brings the rack to the same base type as the container, so that the comparison is
    // between like pointers. A component directly in the rack is removed there; one inside a
    // container component is handed to that container.
    if (rack != nullptr && container == static_cast<DB::ComponentContainer*>(rack)) {
        (void)rack->RemoveComponent(*component_, true);
        return;
    }
    auto* holder = dynamic_cast<COMP::ComponentContainer*>(container);
    if (holder != nullptr && holder->HasCurrentView()) holder->RemoveContained(*component_);
}

bool ComponentUI::BuildContextMenu(ContextMenu& menu, GP::Point point) {
    if (component_ == nullptr) return false;
    // A right click on the name label leaves the label to its own menu; plates and captions are the view's own.
    if (const MGL::Control* under = FindControlAt(point, false);
        under != nullptr && GetLabelControlId() != -1 && under->GetId() == GetLabelControlId())
        return false;
    const bool fixed = component_->IsFixed();
    const bool cuttable = !fixed || component_->GetTypeId() == kLoopStationType;
    const DB::Rack* rack = GetRack();
    const ComponentAudioBase* audio = component_->GetAudio();
    const auto item = [&](std::int32_t id, const char* key, bool enabled) {
        menu.push_back({id, Translated(key), enabled, false});
    };
    const auto separator = [&] { menu.push_back({0, {}, false, true}); };
    item(ContextMenuId::kCut, "Cut", cuttable);
    // A fixed component is never offered for copying, not even the loop station: with that one
    // fixed, Cut and Delete Selected are enabled and Copy is greyed.
    item(ContextMenuId::kCopy, "Copy", !fixed);
    item(ContextMenuId::kPaste, "Paste", rack != nullptr && rack->HasClipboard());
    separator();
    item(ContextMenuId::kDeleteSelected, "Delete Selected", cuttable);
    separator();
    // Undo and Redo are always enabled here; whether there is anything to undo is asked only when
    // the entry is chosen.
    item(ContextMenuId::kUndo, "Undo", true);
    item(ContextMenuId::kRedo, "Redo", true);
    separator();
    const bool automated = audio != nullptr && audio->IsHostAutomated();
    // The text names what the choice will do, the opposite of the present state. Both texts share
    // one id because the handler simply toggles.
    item(ContextMenuId::kAutomation, automated ? "Disable Automation" : "Enable Automation", true);
    item(ContextMenuId::kCleanupAutomation, "Cleanup Automation List", true);
    return true;
}

// Expects a component to be present, which HandleContextMenuChoice has checked. Without a rack or
// a power parameter nothing happens.
void ComponentUI::SubmitPowerToggle() {
    DB::Rack* rack = GetRack();
    ComponentAudioBase* audio = component_->GetAudio();
    ParameterBase* power = audio != nullptr ? audio->FindParameterById(kPowerId) : nullptr;
    if (rack == nullptr || power == nullptr) return;
    // A silent component is switched on, a running one off.
    const bool on = component_->IsAudioOff();
    // No record, no command: a null result leaves the power as it is.
    if (auto record = GUI::MakeParameterUndoRecord(*power, on ? 1.0f : 0.0f))
        (void)rack->PerformCommand(std::move(record), DB::AudioChange::Parameters);
}

// True means the entry is known, not that it had an effect: a known entry is taken even when the
// rack or the database is missing. Only an unknown id or a view without a component gives false.
bool ComponentUI::HandleContextMenuChoice(std::int32_t entryId) {
    if (component_ == nullptr) return false;
    DB::Rack* rack = GetRack();
    DB::Database* db = component_->GetDatabase();
    PM::UndoBuffer* undo = db != nullptr ? db->GetUndoBuffer() : nullptr;
    switch (entryId) {
    case ContextMenuId::kSmallView:
    case ContextMenuId::kMidView:
    case ContextMenuId::kBigView:
        // The three ids are cast straight to ViewMode, so their numbers must stay equal to the
        // modes they stand for.
        component_->SetViewMode(static_cast<ViewMode>(entryId));
        return true;
    case ContextMenuId::kRemove:
        RemoveComponent();
        return true;
    case ContextMenuId::kPower:
        if (component_->HasPowerSwitch()) SubmitPowerToggle();
        return true;
    case ContextMenuId::kCut:
    case ContextMenuId::kCopy:
    case ContextMenuId::kDeleteSelected:
        if (rack == nullptr) return true;
        // The rack's commands work on its selection, so the clicked component must be part of it.
        // It is added to what is already selected; Paste below selects it without adding.
        if (!IsSelected()) Select(true);
        if (entryId == ContextMenuId::kCut)
            rack->CutComponents();
        else if (entryId == ContextMenuId::kCopy)
            rack->CopyComponents();
        else
            rack->ClearSelectedComponents();
        return true;
    case ContextMenuId::kPaste:
        if (rack == nullptr) return true;
        if (!IsSelected()) Select(false);
        rack->PasteComponents();
        return true;
    case ContextMenuId::kSelectAll:
        if (rack != nullptr) rack->SelectAllComponents();
        return true;
    case ContextMenuId::kUndo:
    case ContextMenuId::kRedo:
        if (undo != nullptr) {
            // The question and the step run under one lock, so that the answer of CanUndo or
            // CanRedo still holds when the step is made.
            undo->Lock();
            if (entryId == ContextMenuId::kUndo && undo->CanUndo()) (void)undo->Undo();
            if (entryId == ContextMenuId::kRedo && undo->CanRedo()) (void)undo->Redo();
            undo->Unlock();
        }
        return true;
    case ContextMenuId::kAutomation:
        // Toggles the state that BuildContextMenu showed; a component without an audio unit is
        // left alone.
        if (ComponentAudioBase* audio = component_->GetAudio()) audio->SetHostAutomated(!audio->IsHostAutomated());
        return true;
    case ContextMenuId::kCleanupAutomation:
        if (db != nullptr && rack != nullptr && db->GetRealTimeControlDB() != nullptr)
            db->GetRealTimeControlDB()->GetHostAutomation().CleanUp(*rack);
        return true;
    default:
        return false;
    }
}

// Turns the activated path of the popup menu back into an entry and its id. False means the event
// came from another control, or that no entry of this view's kind lies at that path.
bool ComponentUI::HandleMenuCommand(std::int32_t controlId, void* event) {
    if (controlId != kContextMenuControlId || event == nullptr) return false;
    const auto* activated = static_cast<const MGL::PopupMenuEventData*>(event);
    GUI::UIDatabaseBase* ui = GetUserInterface();
    MGL::PopupMenuControl* popup = ui != nullptr ? ui->GetPopupMenuControl() : nullptr;
    if (popup == nullptr || activated->path == nullptr) return false;
    const MGL::DETAIL::MenuEntry* entry = nullptr;
    try {
        entry = popup->GetEntry(*activated->path);
    } catch (const std::out_of_range&) {
        return false;
    }
    const auto* item = dynamic_cast<const ContextMenuItem*>(entry);
    return item != nullptr && HandleContextMenuChoice(item->id);
}

void ComponentUI::FillPresetMenu(void* data) {
    auto* opening = static_cast<MGL::MenuOpeningData*>(data);
    if (opening == nullptr || opening->menu == nullptr) return;
    MGL::PopupMenu& menu = *opening->menu;
    // The menu is filled each time it opens, so the old items go first; otherwise the second
    // opening would show Save and SaveAs twice.
    menu.RemoveAllItems();
    (void)menu.AppendItem(Translated("Save"), nullptr, static_cast<std::int32_t>(PresetMenuEntry::Save));
    (void)menu.AppendItem(Translated("SaveAs"), nullptr, static_cast<std::int32_t>(PresetMenuEntry::SaveAs));
    // Save and SaveAs are commands and not a setting, so neither is marked as chosen.
    menu.SetChosenIndex(-1);
}

bool ComponentUI::RunPresetMenuChoice(void* data) {
    // The choice is taken here whether or not it could run, so that it reaches no other handler.
    const auto* chosen = static_cast<const MGL::SwitchEventData*>(data);
    DB::Database* db = component_ != nullptr ? component_->GetDatabase() : nullptr;
    ComponentPresetSource* presets = db != nullptr ? db->GetLocalPresets() : nullptr;
    // A preset store can only have come from a component's database, so past this check the
    // component is known to exist as well.
    if (chosen == nullptr || presets == nullptr) return true;
    switch (static_cast<PresetMenuEntry>(chosen->value)) {
    case PresetMenuEntry::Save:
        (void)presets->SavePreset(*component_);
        break;
    case PresetMenuEntry::SaveAs:
        presets->SavePresetAs(*component_);
        break;
    }
    return true;
}

// The order of the tests matters: the label comes first, then the filling of either menu, then
// choices. The label and both menus can all report kValueChanged, so the control id decides
// whether it means a rename, a preset command or a context menu entry.
bool ComponentUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    const std::int32_t labelId = GetLabelControlId();
    // The label's text edit reports a finished edit as its action.
    if (labelId != -1 && controlId == labelId &&
        (eventCode == ViewEvent::kTextEntered || eventCode == ViewEvent::kValueChanged)) {
        // A rename of the selected component must not deselect it on the release that follows.
        if (IsSelected()) skipNextSelect_ = true;
        CommitLabelText();
        // The rename is done, but the event is reported as not handled.
        return false;
    }
    const bool fromPresetMenu = presetMenu_ != nullptr && controlId == presetMenu_->GetId();
    if (fromPresetMenu && eventCode == ViewEvent::kFillMenu) {
        FillPresetMenu(data);
        return true;
    }
    // A level of the popup menu was made: it keeps the library's look.
    if (controlId == kContextMenuControlId && eventCode == ViewEvent::kFillMenu) return true;
    if (eventCode == ViewEvent::kValueChanged) {
        // The preset menu is tested before HandleMenuCommand, which accepts only events of the
        // context menu's control id.
        if (fromPresetMenu) return RunPresetMenuChoice(data);
        return HandleMenuCommand(controlId, data);
    }
    return false;
}

} // namespace MV::TAV::COMP
