/*
 * Shows the presets of one component type, a bank at a time, and turns gestures on rows and banks
 * into library changes. A bank choice becomes a tag query in ShowBank, whose callback hands the
 * entries to ShowPresets to fill the rows. Commands that change presets or banks go through the
 * controller and then refill by SetComponentType or FillBanks. The child controls are known only
 * between SetForm and DetachFromForm, so methods test their pointers first. Library announcements
 * just set libraryChanged, which Follow turns into a refill.
 */
#include "browser/componentbox/ComponentBoxComponentPresets.h"

#include "browser/componentbox/ComponentPresetBankComboBox.h"
#include "browser/controller/BrowserTexts.h"
#include "browser/controller/PresetNames.h"
#include "browser/tagbrowser/TV4BrowserContextMenuManager.h"
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentDescriptor.h"
#include "gui/controls/rack/DragDropComponent.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormContainer.h"
#include "mgl/src/Forms/Frame.h"
#include "presets/components/LocalPresetsDB.h"
#include "rack/registry/ComponentsDatabase.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/keys/KeyCodes.h"

#include <algorithm>

namespace MV::TAV::GUI {

namespace {

constexpr int kComponentPresetKind = 2;
constexpr int kAndMode = 0;

} // namespace

ComponentBoxComponentPresets::ComponentBoxComponentPresets() {
    SetFormId(kFormId);
}

// Both setters are called with null so that the controller's signals are disconnected and the
// preset store no longer holds this object as its view once it is gone.
ComponentBoxComponentPresets::~ComponentBoxComponentPresets() {
    SetController(nullptr);
    SetLocalPresets(nullptr);
}

// The base class goes first, because the embedded form is asked for right after. Controller and
// menu manager may have been set before the controls existed, so they are passed on here; their
// setters cover the opposite order. A control that is absent or of another class stays null, and
// the rest still works without it.
void ComponentBoxComponentPresets::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* panel = GetEmbeddedForm();
    if (panel == nullptr) return;
    results = dynamic_cast<TV4BrowserResultsSubForm*>(panel->GetControl(kResultsId));
    if (results != nullptr) {
        results->SetController(controller);
        results->SetContextMenuManager(contextMenuManager);
        // The editor offers a key nobody claimed to every form's controls: the list's commands (Delete above all)
        // come only through the component box while it holds the editor's focus (HandleKey). Return stays the
        // list's own, as in the sound library's list.
        if (TV4CustomListControl* list = results->GetList()) list->keyHandler = nullptr;
        // DetachFromForm empties this vector, which keeps a later SetForm from leaving two sets of
        // handlers connected.
        auto& c = listConnections;
        c.push_back(results->singleItemDragged.Connect(
            [this](std::int32_t row, MV::DB::Item item) { StartPresetDrag(row, item); }));
        c.push_back(results->dragOver.Connect([this](UIA::DragDropRequestEventData* request, GP::Point marker,
                                                     std::int32_t row) { OnPresetDragOver(*request, marker, row); }));
        c.push_back(results->dropped.Connect([this](UIA::DragDropReceiveEventData* request, GP::Point,
                                                    std::int32_t row) { OnPresetDrop(*request, row); }));
        c.push_back(results->itemActivated.Connect(
            [this](MV::DB::Item item, std::uint32_t modifiers) { OnPresetActivated(item, modifiers); }));
        c.push_back(results->contextMenuRequested.Connect([this](ContextMenu* menu) { FillPresetMenu(*menu); }));
        c.push_back(
            results->contextMenuCommand.Connect([this](std::int32_t value) { (void)OnPresetMenuCommand(value); }));
        c.push_back(results->itemRenamed.Connect(
            [this](MV::DB::Item item, const std::u16string& name) { OnPresetRenamed(item, name); }));
        c.push_back(results->deleteRequested.Connect([this] { DeleteSelectedPresets(); }));
        c.push_back(results->ratingChanged.Connect([this](MV::DB::Item item, std::int32_t rating) {
            if (controller != nullptr) controller->SetItemRating(item, rating);
        }));
    }
    banks = dynamic_cast<ComponentPresetBankComboBox*>(panel->GetControl(kBankSelectorId));
    if (banks != nullptr) {
        // A null type keeps the shown one, so choosing a bank changes only the bank.
        bankSelected = banks->bankSelected.Connect([this](std::int32_t index) { ShowBank(nullptr, index); });
        bankAdded = banks->bankAddRequested.Connect([this](const std::u16string& name) { AddBankTag(name); });
        bankDeleted = banks->bankDeleteRequested.Connect([this](const std::u16string& name) { DeleteBankTag(name); });
        bankRenamed = banks->bankRenameRequested.Connect(
            [this](const std::u16string& from, const std::u16string& to) { RenameBankTag(from, to); });
    }
    componentLabel = dynamic_cast<MGL::LabelControl*>(panel->GetControl(kComponentLabelId));
}

// Connections are cut before the pointers are cleared, so no handler runs with half of the
// controls gone. Controller, type and preset store are kept, ready for another SetForm.
void ComponentBoxComponentPresets::DetachFromForm() {
    listConnections.clear();
    bankSelected = {};
    bankAdded = {};
    bankDeleted = {};
    bankRenamed = {};
    results = nullptr;
    banks = nullptr;
    componentLabel = nullptr;
    MGL::SubFormControl::DetachFromForm();
}

void ComponentBoxComponentPresets::SetController(TV4BrowserController* c) {
    // The old controller's connections go first, so it can no longer mark the list once another
    // one is set.
    databaseChanged = {};
    orderChanged = {};
    controller = c;
    if (results != nullptr) results->SetController(c);
    if (controller == nullptr) return;
    // Both may come from the controller's worker: they only mark the list.
    databaseChanged = controller->ConnectDatabaseChanged([this] { libraryChanged.store(true); });
    orderChanged = controller->ConnectPresetOrderChanged([this](const std::u16string& pathText) {
        // Rack-preset orderings are the sound library page's.
        if (MV::DB::TagPath::Parse(pathText).GetRootKind() == static_cast<int>(MV::DB::TagRootKind::ComponentPresets))
            libraryChanged.store(true);
    });
    // Banks are listed afresh, since a new controller may know other ones. With no type chosen
    // yet, FillBanks and ShowBank return without doing anything.
    SetComponentType(nullptr, true);
}

void ComponentBoxComponentPresets::SetContextMenuManager(TV4BrowserContextMenuManager* manager) {
    contextMenuManager = manager;
    if (results != nullptr) results->SetContextMenuManager(manager);
}

void ComponentBoxComponentPresets::SetLocalPresets(DB::LocalPresetsDB* presets) {
    // The former store lets go of this view before the new one gets it. Setting the same store
    // twice clears its view and sets it again, so it ends attached.
    if (localPresets != nullptr) localPresets->SetView(nullptr);
    localPresets = presets;
    if (localPresets != nullptr) localPresets->SetView(this);
}

void ComponentBoxComponentPresets::Follow() {
    // Reading and clearing the flag is one atomic step: an announcement that arrives during the
    // refill sets it again and is served by the next call. Several announcements between two ticks
    // cost one refill.
    if (libraryChanged.exchange(false)) SetComponentType(nullptr, false);
}

TV4CustomListControl* ComponentBoxComponentPresets::GetList() const {
    return results != nullptr ? results->GetList() : nullptr;
}

MGL::TextEditControl* ComponentBoxComponentPresets::GetNameEditor() const {
    const TV4CustomListControl* list = GetList();
    return list != nullptr ? list->GetNameEditor() : nullptr;
}

// Types and banks.

MV::DB::TagPath ComponentBoxComponentPresets::BankPath(const std::u16string& bank) const {
    MV::DB::TagPath path;
    // Without a type there is nothing to file a bank under, so the path stays as constructed.
    if (componentType == nullptr) return path;
    path.SetLevels(MV::DB::kComponentPresetRoot, componentType->category, componentType->displayName, bank);
    return path;
}

// Every refill that may keep the bank comes through here. The caption is read before anything
// changes and tested against the wanted type: if "Warm" is also a bank there, the selector is left
// alone, otherwise FillBanks lists the banks anew. An empty caption counts as no bank.
void ComponentBoxComponentPresets::SetComponentType(const COMP::ComponentDescriptor* type, bool forceBanks) {
    const std::u16string bank = banks != nullptr ? banks->GetText() : std::u16string();
    const COMP::ComponentDescriptor* t = type != nullptr ? type : componentType;
    bool exists = false;
    if (t != nullptr && controller != nullptr) {
        MV::DB::TagPath path;
        path.SetLevels(MV::DB::kComponentPresetRoot, t->category, t->displayName, bank);
        exists = !bank.empty() && controller->TagExists(path);
    }
    if (forceBanks || !exists) FillBanks(type);
    // The index -1 makes ShowBank take the selector's current entry, which FillBanks may just have
    // changed.
    ShowBank(type, -1);
}

void ComponentBoxComponentPresets::FillBanks(const COMP::ComponentDescriptor* type) {
    const COMP::ComponentDescriptor* t = type != nullptr ? type : componentType;
    if (t == nullptr || controller == nullptr || banks == nullptr) return;
    // Stored before the selector is filled: selecting a bank calls ShowBank with a null type,
    // which would otherwise query the previous type.
    if (type != nullptr) componentType = type;
    // The selector selects the first bank, which shows it; that filling forgets the rack component, which is kept
    // here for the bank its preset is filed under.
    COMP::Component* const component = rackComponent;
    banks->SetBanks(controller->CollectTags(t->category, t->displayName, 2));
    if (component != nullptr && !component->GetName().empty()) {
        std::u16string bank;
        // If the preset's bank is the one already selected, the filling above has looked for its
        // row and nothing more is needed.
        if (controller->GetTV3ComponentPresetBank(t->displayName, component->GetName(), bank) &&
            bank != banks->GetText()) {
            // Put back before the bank is selected, because ShowPresets cleared it during the
            // first filling and needs it again to find the row.
            rackComponent = component;
            banks->SelectBank(bank);
        }
    }
    // Forgotten whether or not a row was found, so that a later refill does not pull the user's
    // selection back to this preset.
    rackComponent = nullptr;
}

// Builds the query for the type and, if there is one, its bank. A negative index stands for the
// selector's current entry. The answer arrives in a callback that leaves the present rows alone
// when it is given null.
void ComponentBoxComponentPresets::ShowBank(const COMP::ComponentDescriptor* type, std::int32_t index) {
    if (type != nullptr) componentType = type;
    if (componentType == nullptr || controller == nullptr) return;
    const std::u16string& category = componentType->category;
    const std::u16string& name = componentType->displayName;
    // The path names the same place as the conditions below and goes along with the query as text;
    // a level added to one must be added to the other.
    MV::DB::TagPath path;
    path.SetRoot(MV::DB::kComponentPresetRoot);
    path.SetFirstLevel(category);
    path.SetSecondLevel(name);
    // The controller's query is shared state, so conditions from the bank shown before have to go
    // before new ones are added.
    controller->ClearQuery();
    controller->AddTagCondition(category, kComponentPresetKind, kAndMode);
    // Levels are joined by tabs. Category "Effects", type "Delay" and bank "Warm" give three
    // conditions: "Effects", then "Effects" and "Delay" joined, then all three joined. A tab
    // inside a bank name would therefore read as a further level.
    controller->AddTagCondition(category + u"\t" + name, kComponentPresetKind, kAndMode);
    const std::int32_t i =
        index >= 0
            ? index
            : (banks != nullptr && banks->CountBankEntries() > 0 ? static_cast<std::int32_t>(banks->GetValue()) : -1);
    // With no bank, or an index past the last entry, the query stops at the type and currentBank
    // keeps its former value.
    if (i >= 0 && banks != nullptr && i < banks->CountBankEntries()) {
        currentBank = banks->GetEntry(i)->text;
        path.SetThirdLevel(currentBank);
        controller->AddTagCondition(category + u"\t" + name + u"\t" + currentBank, kComponentPresetKind, kAndMode);
    }
    controller->componentQueryResults = {};
    controller->RunQuery(
        controller->componentQueryResults,
        [this](TV4BrowserQueryResults* found) {
            if (found != nullptr) ShowPresets(*found);
        },
        kComponentPresetKind, path.ToText());
}

// Replaces the rows with the found entries. The selection is remembered before the rows go and
// restored once the new ones stand; a pending rack component then overrides it, which is why that
// step comes last.
void ComponentBoxComponentPresets::ShowPresets(const TV4BrowserQueryResults& found) {
    if (results == nullptr || controller == nullptr) return;
    results->RememberSelection();
    if (componentLabel != nullptr && componentType != nullptr) componentLabel->SetText(componentType->displayName);
    // A preset whose name cannot be read gets no row.
    std::vector<std::pair<MV::DB::Item, std::u16string>> named;
    for (const auto& entry : found.Entries())
        if (std::u16string name; controller->GetItemName(entry.item, name)) named.emplace_back(entry.item, name);
    // The count is set from the entries that have a name, not from all that were found: ten
    // entries with one unreadable name make nine rows, with no blank one at the end.
    results->SetResultCount(static_cast<std::int32_t>(named.size()));
    for (auto& [item, name] : named)
        results->AppendResult(item, std::move(name), controller->GetItemRating(item));
    results->RestoreSelection();
    if (rackComponent != nullptr) {
        SelectPresetRow(rackComponent->GetName());
        // Cleared even when no row bears the name, so that one SetComponent call affects one
        // filling.
        rackComponent = nullptr;
    }
    results->Refresh();
}

void ComponentBoxComponentPresets::AddBankTag(const std::u16string& name) {
    if (componentType == nullptr || controller == nullptr) return;
    // A bank's name is a tag level and goes into its presets' files.
    if (!TV4BrowserController::IsUsableBankName(name)) {
        (void)Ask("BankNameNotUsableDialog", BrowserQuestion::kButtonsOk,
                  "A bank name must not be empty, nor hold tabs, slashes or other characters a file name cannot hold.",
                  "Bank not added");
        return;
    }
    controller->AddTag(BankPath(name), false);
    FillBanks(componentType);
}

void ComponentBoxComponentPresets::RenameBankTag(const std::u16string& oldName, const std::u16string& newName) {
    if (componentType == nullptr || controller == nullptr) return;
    // Only the new name is tested, and before the library is touched, so a refused name leaves the
    // bank as it was.
    if (!TV4BrowserController::IsUsableBankName(newName)) {
        (void)Ask("BankNameNotUsableDialog", BrowserQuestion::kButtonsOk,
                  "A bank name must not be empty, nor hold tabs, slashes or other characters a file name cannot hold.",
                  "Bank not renamed");
        return;
    }
    (void)controller->RenameBank(BankPath(oldName), BankPath(newName));
    // The banks are listed again whatever RenameBank reported, so the selector shows what the
    // library now holds.
    FillBanks(componentType);
}

// The rows on show are taken to be the presets of the named bank, so the list must be showing that
// bank when this is called. An empty bank goes without a question; for a filled one any answer but
// yes leaves bank and presets untouched.
void ComponentBoxComponentPresets::DeleteBankTag(const std::u16string& name) {
    const TV4CustomListControl* list = GetList();
    if (componentType == nullptr || controller == nullptr || list == nullptr) return;
    if (list->GetRowCount() > 0) {
        const std::int32_t answer =
            Ask("WantToDeleteAllPresetsInBank", BrowserQuestion::kButtonsYesNo,
                "Do you really want to delete all presets inside this bank?", "This bank is not empty");
        if (!BrowserQuestion::IsYes(answer)) return;
        // The items are gathered before the first deletion, because a deletion can refill the list
        // and shift the rows being walked.
        std::vector<MV::DB::Item> items;
        for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
            items.push_back(list->GetItemAt(row));
        for (const MV::DB::Item item : items)
            controller->DeleteComponentPreset(item);
    }
    controller->RemoveTag(BankPath(name), false, true, true);
    // Forced, because the caption may still name the bank that was just removed.
    SetComponentType(componentType, true);
}

// Presets.

void ComponentBoxComponentPresets::OnPresetActivated(MV::DB::Item item, std::uint32_t modifiers) {
    if (componentType == nullptr || controller == nullptr) return;
    std::u16string name;
    (void)controller->GetItemName(item, name);
    // The Alt bit of the modifiers becomes the signal's stereo flag.
    InsertRequested.Emit(componentType->typeId, name, (modifiers & kAltModifier) != 0);
}

// Row indices in ascending order; empty without a list as well as without a selection, so callers
// need only one test.
std::vector<std::int32_t> ComponentBoxComponentPresets::SelectedRows() const {
    std::vector<std::int32_t> rows;
    const TV4CustomListControl* list = GetList();
    if (list == nullptr) return rows;
    for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
        if (list->IsRowSelected(row)) rows.push_back(row);
    return rows;
}

void ComponentBoxComponentPresets::SelectOnly(std::int32_t row) {
    TV4CustomListControl* list = GetList();
    if (list == nullptr) return;
    // No test of results is needed here: GetList returns a list only by way of it.
    results->ClearSelection();
    results->SetRowSelected(row, true);
    list->ScrollRowIntoView(row);
    list->Invalidate(0);
}

// Compares names exactly, case included, and takes the first match. When no row matches, the
// selection stays as it is.
void ComponentBoxComponentPresets::SelectPresetRow(const std::u16string& name) {
    TV4CustomListControl* list = GetList();
    if (list == nullptr) return;
    for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
        if (list->GetRow(row).name == name) {
            SelectOnly(row);
            return;
        }
}

void ComponentBoxComponentPresets::FillPresetMenu(ContextMenu& menu) const {
    const std::size_t selected = SelectedRows().size();
    if (selected == 0) return;
    // Renaming needs exactly one row: with three selected this entry is added but not enabled,
    // while removal takes all three.
    menu.Add(BrowserTexts::Translate("Rename Preset"), kRenamePreset, selected == 1);
    menu.AddSeparator();
    menu.Add(BrowserTexts::Translate("Remove from disk"), kRemoveFromDisk, true);
}

// The result tells whether the command belongs to this list, not whether something was done:
// removal with nothing selected still returns true.
bool ComponentBoxComponentPresets::OnPresetMenuCommand(std::int32_t value) {
    if (value == kRemoveFromDisk) {
        if (!SelectedRows().empty()) DeleteSelectedPresets();
        return true;
    }
    if (value == kRenamePreset) {
        StartRename();
        return true;
    }
    return false;
}

bool ComponentBoxComponentPresets::HandleKey(const UIA::KeyEventData& key) {
    const TV4CustomListControl* list = GetList();
    // During a rename the keys belong to the name field. Without this test Backspace would delete
    // the selected presets instead of a character.
    if (list == nullptr || !IsVisible() || list->GetRenamingRow() >= 0) return false;
    // One value holds both parts: the masked bits are the key code, and the remaining bits are
    // passed on below as the modifiers.
    const std::uint32_t code = key.key & UIA::Key::KeyMask;
    // Backspace or Delete removes the selected presets from disk, as the menu's "Remove from disk" does; with none
    // selected the key is left to the editor.
    if ((code == UIA::Key::Delete || code == UIA::Key::Backspace) && SelectedRows().empty()) return false;
    return results->HandleKey(code, key.key & ~UIA::Key::KeyMask);
}

void ComponentBoxComponentPresets::DeleteSelectedPresets() {
    const TV4CustomListControl* list = GetList();
    if (componentType == nullptr || controller == nullptr || list == nullptr) return;
    // The names first: each deletion refills the list.
    std::vector<std::u16string> names;
    for (const std::int32_t row : SelectedRows())
        names.push_back(list->GetRow(row).name);
    if (names.empty()) return;
    // The descriptor is held apart from componentType, so every name is deleted from the same type
    // whatever the refills in between do.
    const COMP::ComponentDescriptor& type = *componentType;
    for (const std::u16string& name : names)
        controller->DeleteComponentPresetByName(type, name);
    // Not forced: the shown bank stays selected as long as it still exists.
    SetComponentType(nullptr, false);
}

void ComponentBoxComponentPresets::StartRename() {
    if (results != nullptr) results->StartRename(-1);
}

void ComponentBoxComponentPresets::OnPresetRenamed(MV::DB::Item item, const std::u16string& newName) {
    if (controller == nullptr) return;
    std::u16string old;
    (void)controller->GetItemName(item, old);
    // An unchanged name or one with a slash or backslash ends here without a message: "Pad/Soft"
    // typed over "Pad" leaves "Pad".
    if (newName == old || newName.find_first_of(u"\\/") != std::u16string::npos) return;
    std::u16string component;
    (void)controller->GetItemFirstLevelTag(item, component);
    std::u16string stored;
    // The store goes first and reports in stored the name it used. The library is given that name
    // rather than the typed one, so that both agree. A refusal, or having no store, leads to the
    // message below and leaves the library's entry alone.
    if (localPresets != nullptr && localPresets->RenamePreset(component, old, newName, stored)) {
        (void)controller->RenameComponentPreset(item, stored, component, true);
        return;
    }
    (void)Ask("CouldNotRenameComponentPresetDialog", BrowserQuestion::kButtonsOk,
              "Imported TV3 Component Presets can not be renamed. Resave this Preset in TV4 to enable renaming.",
              "Renaming not possible");
}

// Dragging.

void ComponentBoxComponentPresets::StartPresetDrag(std::int32_t row, MV::DB::Item item) {
    if (componentType == nullptr || controller == nullptr) return;
    // The payload lives in this call's stack frame and is passed to the drag by address, so it
    // must not be used after this method returns.
    ComponentPresetDragDropData payload;
    payload.typeId = componentType->typeId;
    (void)controller->GetItemName(item, payload.presetName);
    (void)controller->GetItemUrl(item, payload.url);
    // The source row is what lets a drop on this same list count as a reorder; the drag handlers
    // turn away a negative one.
    payload.row = row;
    MGL::Form* form = GetForm();
    // Each link may be missing. The window is then null and the drag is started all the same.
    MGL::FormContainer* host = form != nullptr ? form->GetHost() : nullptr;
    MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
    UIA::WindowBase* window = frame != nullptr ? frame->GetWindow() : nullptr;
    // The rack view inserts a component of the type with the preset where it is dropped.
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link, window, nullptr);
    // The list is looked up only after the drag call, so one detached in the meantime is not
    // touched.
    if (TV4CustomListControl* list = GetList()) list->ReleaseCapture();
}

bool ComponentBoxComponentPresets::ShowsStoredOrder() const {
    // Sorted otherwise, the row indices would store another order than the one the user sees.
    const auto [column, descending] = results != nullptr ? results->GetSort() : std::pair{0, false};
    // One sort passes: the number column, ascending. By name, or by number descending, row 0 need
    // not be the bank's first preset.
    return column == TV4CustomListControl::kNumberColumn && !descending;
}

// Runs while a drag hovers and only answers whether a drop would be taken and where the marker
// stands; the order itself changes in OnPresetDrop. A preset of another type is refused, as its
// row number means nothing here.
void ComponentBoxComponentPresets::OnPresetDragOver(UIA::DragDropRequestEventData& request, GP::Point marker,
                                                    std::int32_t row) {
    TV4CustomListControl* list = GetList();
    if (list == nullptr) return;
    const auto* payload = static_cast<const ComponentPresetDragDropData*>(
        request.GetInternalData(ComponentPresetDragDropData::GetFormatId()));
    // Only a row of this list reorders it, and only while the rows stand in their stored order.
    if (payload == nullptr || payload->row < 0 || row < 0 || componentType == nullptr ||
        payload->typeId != componentType->typeId || !ShowsStoredOrder()) {
        (void)request.AcceptEffect(list, UIA::DropEffect::None);
        results->ShowDropMarker(false);
        return;
    }
    // The drop goes to the list itself, which reports the row it lands on. Moving down marks below the target row.
    (void)request.AcceptEffect(list, UIA::DropEffect::Link);
    // Dragging row 2 over row 5 moves the marker down by one row height, below row 5; dragging row
    // 5 over row 2 leaves it at the given point.
    if (payload->row < row) marker.y += list->GetDefaultRowHeight();
    results->ShowDropMarker(true, marker);
}

void ComponentBoxComponentPresets::OnPresetDrop(UIA::DragDropRequestEventData& request, std::int32_t row) {
    const TV4CustomListControl* list = GetList();
    const auto* payload = static_cast<const ComponentPresetDragDropData*>(
        request.GetInternalData(ComponentPresetDragDropData::GetFormatId()));
    // The conditions are tested again at the drop, now with the row count too: the payload's row
    // was noted when the drag began, and the list may have been refilled or sorted since.
    if (payload != nullptr && list != nullptr && controller != nullptr && componentType != nullptr &&
        payload->typeId == componentType->typeId && payload->row >= 0 && payload->row < list->GetRowCount() &&
        row >= 0 && ShowsStoredOrder()) {
        // The selector's caption names the bank; currentBank serves only when there is no
        // selector.
        const MV::DB::TagPath path = BankPath(banks != nullptr ? banks->GetText() : currentBank);
        TV4BrowserQueryResults ordering;
        ordering.SetTagText(path.ToText());
        // The whole bank is written down in its present order, each item with its row as position,
        // and then a single entry is moved.
        for (std::int32_t i = 0; i < list->GetRowCount(); ++i)
            ordering.Append(list->GetItemAt(i), i);
        // A drop past the end counts as the last row: in a list of 8 rows, row 8 becomes 7. The
        // count is at least 1 here, since the payload's row lies below it.
        const std::int32_t target = std::min(row, list->GetRowCount() - 1);
        ordering.MoveEntry(static_cast<std::size_t>(payload->row), static_cast<std::size_t>(target));
        // The rows are not refilled here. They follow when the controller announces the new order,
        // through libraryChanged and Follow.
        controller->SetPresetOrder(ordering);
    }
    // Hidden for refused drops too, or the marker would stay on the list after the drag.
    if (results != nullptr) results->ShowDropMarker(false);
}

// The component preset store's view.

std::u16string ComponentBoxComponentPresets::GetSelectedBankName() const {
    const std::u16string caption = banks != nullptr ? banks->GetText() : std::u16string();
    // The same fallback as in AddPresetToCurrentBank, so the store and the list agree on the bank
    // of a type's first preset.
    return caption.empty() ? std::u16string(kDefaultBank) : caption;
}

void ComponentBoxComponentPresets::AskPresetName(const std::u16string& suggested,
                                                 std::function<void(const std::u16string&)> save) {
    // The name is typed into a new row of the list; with no list to type into, the suggested name is taken.
    if (results == nullptr || GetNameEditor() == nullptr || !IsVisible()) {
        save(suggested);
        return;
    }
    // The callback runs after this method has returned, so it takes over save instead of referring
    // to the parameter.
    results->StartNewEntry(
        [this, save = std::move(save)](const std::u16string& name) { OnNewPresetNamed(name, save); });
}

void ComponentBoxComponentPresets::OnNewPresetNamed(const std::u16string& name,
                                                    const std::function<void(const std::u16string&)>& save) {
    // Three outcomes: a good name is saved, an empty one is dropped silently, and any other
    // problem is explained to the user.
    const PresetNameProblem problem = CheckPresetName(name);
    if (problem == PresetNameProblem::None) {
        // A saved preset refills the list, its own row in place of the new one.
        save(name);
    } else if (problem != PresetNameProblem::Empty && controller != nullptr) {
        (void)controller->Ask({"PresetNotSavedDialog", BrowserQuestion::kButtonsOk, DescribePresetNameProblem(problem),
                               BrowserTexts::Translate("Preset not saved!")});
    }
    // Nothing saved: the new row goes.
    const TV4CustomListControl* list = GetList();
    // The row being typed into carries a default-constructed item. Finding one means no refill has
    // replaced that row, so the list is filled again; after a successful save it is normally gone
    // and a second refill is spared.
    if (list != nullptr && list->FindRowOfItem(MV::DB::Item()) >= 0) SetComponentType(nullptr, false);
}

void ComponentBoxComponentPresets::ShowPreset(int typeId, const std::u16string& presetName) {
    // The shown type is preferred when its id matches; otherwise the registry is asked. An id that
    // neither knows ends the call with nothing filed.
    const COMP::ComponentDescriptor* type = componentType != nullptr && componentType->typeId == typeId ? componentType
                                            : registry != nullptr ? registry->GetDescriptor(typeId)
                                                                  : nullptr;
    if (type == nullptr) return;
    // Filing comes first because it ends in a refill, and only then is there a row to select.
    AddPresetToCurrentBank(*type, presetName);
    SelectPresetRow(presetName);
}

void ComponentBoxComponentPresets::AddPresetToCurrentBank(const COMP::ComponentDescriptor& type,
                                                          const std::u16string& presetName) {
    if (controller == nullptr) return;
    std::u16string bank = banks != nullptr ? banks->GetText() : std::u16string();
    // A type without banks gets the default one before the preset is filed. The name is kept in a
    // local, as adding the bank refills the selector and may change its caption.
    if (bank.empty()) {
        bank = kDefaultBank;
        AddBankTag(bank);
    }
    controller->AddComponentPreset(type, presetName, bank);
    // The list shows the new row before the row is selected.
    SetComponentType(nullptr, false);
}

// Geometry.

void ComponentBoxComponentPresets::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    // With top 200 and bottom 500 the height is 300. The results are placed within the embedded
    // form, so their lower edge is 300, not 500.
    const std::int32_t height = bottom - top;
    // The form is resized only when the height differs, and its width is kept.
    if (MGL::Form* panel = GetEmbeddedForm(); panel != nullptr && panel->GetSize().height != height)
        panel->SetSize({panel->GetSize().width, height});
    // The results reach down to the bottom of the embedded form.
    if (results != nullptr) results->SetVerticalExtent(results->GetBounds().top, height);
}

// Text and title are translated here, so callers pass the untranslated strings; the question's
// name goes through unchanged. Without a controller the caller gets the not-shown answer.
std::int32_t ComponentBoxComponentPresets::Ask(const char* name, std::int32_t buttons, const char* text,
                                               const char* title) {
    if (controller == nullptr) return BrowserQuestion::kNotShown;
    return controller->Ask({name, buttons, BrowserTexts::Translate(text), BrowserTexts::Translate(title)});
}

} // namespace MV::TAV::GUI
