#include "browser/componentbox/ComponentBoxComponentPresets.h"

#include "browser/componentbox/ComponentPresetBankComboBox.h"
#include "browser/controller/BrowserTexts.h"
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

using MGL::DETAIL::ListNotification;
namespace ListNotify = MGL::DETAIL::ListNotify;

constexpr int kComponentPresetKind = 2;
constexpr int kAndMode = 0;

} // namespace

ComponentBoxComponentPresets::ComponentBoxComponentPresets() {
    SetFormId(kFormId);
}

ComponentBoxComponentPresets::~ComponentBoxComponentPresets() {
    SetController(nullptr);
    SetLocalPresets(nullptr);
}

void ComponentBoxComponentPresets::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* panel = GetEmbeddedForm();
    if (panel == nullptr) return;
    list = dynamic_cast<TV4CustomListControl*>(panel->GetControl(kResultsId));
    if (list != nullptr) {
        const std::int32_t width = list->GetBounds().Width();
        list->SetColumnWidths(kNumberColumnWidth, width - kNumberColumnWidth - kRatingColumnWidth - kScrollBarRoom,
                              kRatingColumnWidth);
        list->SetScrollToSelection(true);
        // Rows are dragged into the rack and within the list; the list hears of drops on its rows.
        list->SetCellsDraggable(true);
        list->SetDropOnCells(true);
        if (!list->HasListener(this)) list->AddListener(this);
        activated = list->itemActivated.Connect(
            [this](MV::DB::Item item, std::uint32_t modifiers) { OnPresetActivated(item, modifiers); });
        rated = list->ratingChanged.Connect([this](MV::DB::Item item, std::int32_t rating) {
            if (controller != nullptr) controller->SetItemRating(item, rating);
        });
    }
    banks = dynamic_cast<ComponentPresetBankComboBox*>(panel->GetControl(kBankSelectorId));
    if (banks != nullptr) {
        bankSelected = banks->bankSelected.Connect([this](std::int32_t index) { ShowBank(nullptr, index); });
        bankAdded = banks->bankAddRequested.Connect([this](const std::u16string& name) { AddBankTag(name); });
        bankDeleted = banks->bankDeleteRequested.Connect([this](const std::u16string& name) { DeleteBankTag(name); });
        bankRenamed = banks->bankRenameRequested.Connect(
            [this](const std::u16string& from, const std::u16string& to) { RenameBankTag(from, to); });
    }
    componentLabel = dynamic_cast<MGL::LabelControl*>(panel->GetControl(kComponentLabelId));
    nameEditor = dynamic_cast<MGL::TextEditControl*>(panel->GetControl(kNameEditorId));
    if (nameEditor != nullptr) {
        nameEditor->SetVisible(false);
        nameEditor->SetEnabled(false);
        if (!nameEditor->HasListener(this)) nameEditor->AddListener(this);
    }
    contextMenu.SetId(kMenuId);
    if (!contextMenu.HasListener(this)) contextMenu.AddListener(this);
}

void ComponentBoxComponentPresets::DetachFromForm() {
    if (contextMenu.IsOpen()) MGL::PopupMenu::CloseAll();
    activated = {};
    rated = {};
    bankSelected = {};
    bankAdded = {};
    bankDeleted = {};
    bankRenamed = {};
    list = nullptr;
    banks = nullptr;
    componentLabel = nullptr;
    nameEditor = nullptr;
    MGL::SubFormControl::DetachFromForm();
}

void ComponentBoxComponentPresets::SetController(TV4BrowserController* c) {
    databaseChanged = {};
    orderChanged = {};
    controller = c;
    if (controller == nullptr) return;
    // Both may come from the controller's worker: they only mark the list.
    databaseChanged = controller->ConnectDatabaseChanged([this] { libraryChanged.store(true); });
    orderChanged = controller->ConnectPresetOrderChanged([this](const std::u16string& pathText) {
        // Rack-preset orderings are the sound library page's.
        if (MV::DB::TagPath::Parse(pathText).GetRootKind() == static_cast<int>(MV::DB::TagRootKind::ComponentPresets))
            libraryChanged.store(true);
    });
    SetComponentType(nullptr, true);
}

void ComponentBoxComponentPresets::SetLocalPresets(DB::LocalPresetsDB* presets) {
    if (localPresets != nullptr) localPresets->SetView(nullptr);
    localPresets = presets;
    if (localPresets != nullptr) localPresets->SetView(this);
}

void ComponentBoxComponentPresets::Follow() {
    if (libraryChanged.exchange(false)) SetComponentType(nullptr, false);
}

bool ComponentBoxComponentPresets::HandleEvent(std::uint32_t code, void* data) {
    MGL::Form* panel = GetEmbeddedForm();
    if ((code == UIA::Event::Drop || code == UIA::Event::DragLeave) && panel != nullptr) {
        // A drop reaches the list first (which reorders), then the control as any other; leaving clears the marker.
        bool taken = false;
        if (code == UIA::Event::Drop && data != nullptr) {
            auto& request = *static_cast<UIA::DragDropRequestEventData*>(data);
            const GP::Point saved = request.point;
            request.point.x -= GetBounds().left;
            request.point.y -= GetBounds().top;
            taken = panel->ProcessEvent(code, data);
            request.point = saved;
        } else {
            taken = panel->ProcessEvent(code, data);
        }
        return taken || MGL::SubFormControl::HandleEvent(code, data);
    }
    if (code == UIA::Event::MouseButton && data != nullptr && list != nullptr && panel != nullptr) {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse->button == UIA::MouseButtonBit::Right && mouse->action == UIA::ButtonAction::Pressed) {
            // The row under the pointer becomes the selection unless it is part of it.
            const GP::Point p{mouse->x - GetBounds().left, mouse->y - GetBounds().top};
            const MGL::DETAIL::Cell cell = list->GetCellAt(p);
            if (cell.row >= 0 && cell.row < list->GetRowCount() && !list->IsRowSelected(cell.row)) SelectOnly(cell.row);
            OpenContextMenu(p);
            return true;
        }
    }
    return MGL::SubFormControl::HandleEvent(code, data);
}

bool ComponentBoxComponentPresets::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId == kMenuId) {
        if (code != MGL::MenuNotify::Chosen || data == nullptr) return true;
        const auto* choice = static_cast<const MGL::MenuChoiceData*>(data);
        const MGL::PopupMenu::Entry* entry = contextMenu.GetEntry(choice->index);
        if (entry != nullptr && !entry->inactive) (void)OnPresetMenuCommand(entry->value);
        return true;
    }
    if (nameEditor != nullptr && controlId == kNameEditorId) {
        if (code == MGL::Notify::GestureEnd) {
            nameEditor->EndEditNow();
        } else if (code == MGL::Notify::Action) {
            const auto* edited = static_cast<const MGL::TextEditEventData*>(data);
            EndRename(edited != nullptr && edited->text != nullptr ? std::u16string(edited->text)
                                                                   : nameEditor->GetText());
        }
        return true;
    }
    if (list == nullptr || controlId != list->GetId() || data == nullptr) return false;
    auto& record = *static_cast<ListNotification*>(data);
    switch (code) {
    case ListNotify::DragStart:
        if (record.row < 0 || record.row >= list->GetRowCount()) return false;
        StartPresetDrag(record.row, list->GetItemAt(record.row));
        return true;
    case ListNotify::DragOverCell:
        return OnPresetDragOver(*static_cast<UIA::DragDropRequestEventData*>(record.data), record.row);
    case ListNotify::DropOnCell:
        OnPresetDrop(*static_cast<UIA::DragDropRequestEventData*>(record.data), record.row);
        return true;
    case ListNotify::DragEnded:
        list->SetDropIndicator(-1, MGL::DETAIL::DropIndicator::None);
        return false;
    default:
        return false;
    }
}

// Types and banks.

MV::DB::TagPath ComponentBoxComponentPresets::BankPath(const std::u16string& bank) const {
    MV::DB::TagPath path;
    if (componentType == nullptr) return path;
    path.SetLevels(MV::DB::kComponentPresetRoot, componentType->category, componentType->displayName, bank);
    return path;
}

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
    ShowBank(type, -1);
}

void ComponentBoxComponentPresets::FillBanks(const COMP::ComponentDescriptor* type) {
    const COMP::ComponentDescriptor* t = type != nullptr ? type : componentType;
    if (t == nullptr || controller == nullptr || banks == nullptr) return;
    if (type != nullptr) componentType = type;
    // The selector selects the first bank, which shows it.
    banks->SetBanks(controller->CollectTags(t->category, t->displayName, 2));
    if (rackComponent != nullptr && !rackComponent->GetName().empty()) {
        std::u16string bank;
        if (controller->GetTV3ComponentPresetBank(t->displayName, rackComponent->GetName(), bank))
            banks->SelectBank(bank);
    }
}

void ComponentBoxComponentPresets::ShowBank(const COMP::ComponentDescriptor* type, std::int32_t index) {
    if (type != nullptr) componentType = type;
    if (componentType == nullptr || controller == nullptr) return;
    const std::u16string& category = componentType->category;
    const std::u16string& name = componentType->displayName;
    MV::DB::TagPath path;
    path.SetRoot(MV::DB::kComponentPresetRoot);
    path.SetFirstLevel(category);
    path.SetSecondLevel(name);
    controller->ClearQuery();
    controller->AddTagCondition(category, kComponentPresetKind, kAndMode);
    controller->AddTagCondition(category + u"\t" + name, kComponentPresetKind, kAndMode);
    const std::int32_t i =
        index >= 0
            ? index
            : (banks != nullptr && banks->CountBankEntries() > 0 ? static_cast<std::int32_t>(banks->GetValue()) : -1);
    if (i >= 0 && banks != nullptr && i < banks->CountBankEntries()) {
        currentBank = banks->GetEntry(i)->text;
        path.SetThirdLevel(currentBank);
        controller->AddTagCondition(category + u"\t" + name + u"\t" + currentBank, kComponentPresetKind, kAndMode);
    }
    controller->componentQueryResults = {};
    controller->RunQuery(
        controller->componentQueryResults,
        [this](TV4BrowserQueryResults* results) {
            if (results != nullptr) ShowPresets(*results);
        },
        kComponentPresetKind, path.ToText());
}

void ComponentBoxComponentPresets::ShowPresets(const TV4BrowserQueryResults& results) {
    if (list == nullptr || controller == nullptr) return;
    std::vector<MV::DB::Item> kept;
    for (const std::int32_t row : SelectedRows())
        kept.push_back(list->GetItemAt(row));
    if (componentLabel != nullptr && componentType != nullptr) componentLabel->SetText(componentType->displayName);
    std::deque<ResultRow> rows;
    for (const auto& entry : results.Entries()) {
        ResultRow row;
        if (!controller->GetItemName(entry.item, row.name)) continue;
        row.rating = controller->GetItemRating(entry.item);
        row.number = static_cast<std::int32_t>(rows.size()) + 1;
        row.item = entry.item;
        rows.push_back(std::move(row));
    }
    list->SetRows(std::move(rows));
    const auto [column, descending] = list->GetSort();
    if (column != TV4CustomListControl::kNumberColumn || descending) list->SortBy(column, descending);
    for (const MV::DB::Item item : kept)
        if (const std::int32_t row = list->FindRowOfItem(item); row >= 0) list->SetRowSelected(row, true);
    if (rackComponent != nullptr) {
        const std::int32_t row = FindRowByName(rackComponent->GetName());
        if (row >= 0) SelectOnly(row);
        rackComponent = nullptr;
    }
    list->Invalidate(0);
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
    if (!TV4BrowserController::IsUsableBankName(newName)) {
        (void)Ask("BankNameNotUsableDialog", BrowserQuestion::kButtonsOk,
                  "A bank name must not be empty, nor hold tabs, slashes or other characters a file name cannot hold.",
                  "Bank not renamed");
        return;
    }
    (void)controller->RenameBank(BankPath(oldName), BankPath(newName));
    FillBanks(componentType);
}

void ComponentBoxComponentPresets::DeleteBankTag(const std::u16string& name) {
    if (componentType == nullptr || controller == nullptr || list == nullptr) return;
    if (list->GetRowCount() > 0) {
        const std::int32_t answer =
            Ask("WantToDeleteAllPresetsInBank", BrowserQuestion::kButtonsYesNo,
                "Do you really want to delete all presets inside this bank?", "This bank is not empty");
        if (!BrowserQuestion::IsYes(answer)) return;
        std::vector<MV::DB::Item> items;
        for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
            items.push_back(list->GetItemAt(row));
        for (const MV::DB::Item item : items)
            controller->DeleteComponentPreset(item);
    }
    controller->RemoveTag(BankPath(name), false, true, true);
    SetComponentType(componentType, true);
}

// Presets.

void ComponentBoxComponentPresets::OnPresetActivated(MV::DB::Item item, std::uint32_t modifiers) {
    if (componentType == nullptr || controller == nullptr) return;
    std::u16string name;
    (void)controller->GetItemName(item, name);
    InsertRequested.Emit(componentType->typeId, name, (modifiers & kAltModifier) != 0);
}

std::vector<std::int32_t> ComponentBoxComponentPresets::SelectedRows() const {
    std::vector<std::int32_t> rows;
    if (list == nullptr) return rows;
    for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
        if (list->IsRowSelected(row)) rows.push_back(row);
    return rows;
}

std::int32_t ComponentBoxComponentPresets::FindRowByName(const std::u16string& name) const {
    if (list == nullptr) return -1;
    for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
        if (list->GetRow(row).name == name) return row;
    return -1;
}

void ComponentBoxComponentPresets::SelectOnly(std::int32_t row) {
    if (list == nullptr) return;
    list->DeselectAll(false);
    list->SetRowSelected(row, true);
    list->ScrollRowIntoView(row);
    list->Invalidate(0);
}

void ComponentBoxComponentPresets::SelectPresetRow(const std::u16string& name) {
    const std::int32_t row = FindRowByName(name);
    if (row >= 0) SelectOnly(row);
}

void ComponentBoxComponentPresets::FillPresetMenu(MGL::PopupMenu& menu) const {
    menu.RemoveAllItems();
    const std::vector<std::int32_t> selected = SelectedRows();
    if (selected.empty()) return;
    const std::int32_t rename = menu.AppendItem(BrowserTexts::Translate("Rename Preset"), nullptr, kRenamePreset);
    if (selected.size() != 1)
        if (auto* entry = const_cast<MGL::PopupMenu::Entry*>(menu.GetEntry(rename))) entry->inactive = true;
    (void)menu.AppendSeparator();
    (void)menu.AppendItem(BrowserTexts::Translate("Remove from disk"), nullptr, kRemoveFromDisk);
}

void ComponentBoxComponentPresets::OpenContextMenu(GP::Point point) {
    FillPresetMenu(contextMenu);
    if (contextMenu.GetEntryCount() == 0 || GetEmbeddedForm() == nullptr) return;
    contextMenu.Open(point.x, point.y, GetEmbeddedForm(), true, false);
}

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
    if (list == nullptr || !IsVisible() || (nameEditor != nullptr && nameEditor->IsVisible())) return false;
    // Backspace or Delete removes the selected presets from disk, as the menu's "Remove from disk" does.
    const std::uint32_t code = key.key & UIA::Key::KeyMask;
    if ((code != UIA::Key::Delete && code != UIA::Key::Backspace) || SelectedRows().empty()) return false;
    DeleteSelectedPresets();
    return true;
}

void ComponentBoxComponentPresets::DeleteSelectedPresets() {
    if (componentType == nullptr || controller == nullptr || list == nullptr) return;
    // The names first: each deletion refills the list.
    std::vector<std::u16string> names;
    for (const std::int32_t row : SelectedRows())
        names.push_back(list->GetRow(row).name);
    const COMP::ComponentDescriptor& type = *componentType;
    for (const std::u16string& name : names)
        controller->DeleteComponentPresetByName(type, name);
    SetComponentType(nullptr, false);
}

void ComponentBoxComponentPresets::StartRename() {
    const std::vector<std::int32_t> selected = SelectedRows();
    if (list == nullptr || nameEditor == nullptr || selected.empty()) return;
    const std::int32_t row = selected.front();
    renaming = list->GetItemAt(row);
    list->ScrollRowIntoView(row);
    // The name cell in the embedded form's coordinates.
    const std::int32_t column = list->GetDisplayColumn(TV4CustomListControl::kNameColumn);
    GP::Rect cell = list->GetCellRect(row, column);
    cell.Offset(list->GetBounds().left + list->GetScrollX(), list->GetBounds().top + list->GetScrollY());
    nameEditor->SetBounds(cell);
    nameEditor->SetVisible(true);
    nameEditor->SetEnabled(true);
    nameEditor->SetText(list->GetRow(row).name);
    nameEditor->SetCapture();
    (void)nameEditor->BeginEditAt({cell.left + 1, cell.top + 1});
}

void ComponentBoxComponentPresets::EndRename(const std::u16string& text) {
    if (nameEditor != nullptr) {
        nameEditor->ReleaseCapture();
        nameEditor->SetVisible(false);
        nameEditor->SetEnabled(false);
    }
    const MV::DB::Item item = renaming;
    renaming = {};
    if (item.IsValid()) OnPresetRenamed(item, text);
}

void ComponentBoxComponentPresets::OnPresetRenamed(MV::DB::Item item, const std::u16string& newName) {
    if (controller == nullptr) return;
    std::u16string old;
    (void)controller->GetItemName(item, old);
    if (newName == old || newName.find_first_of(u"\\/") != std::u16string::npos) return;
    std::u16string component;
    (void)controller->GetItemFirstLevelTag(item, component);
    std::u16string stored;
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
    ComponentPresetDragDropData payload;
    payload.typeId = componentType->typeId;
    (void)controller->GetItemName(item, payload.presetName);
    (void)controller->GetItemUrl(item, payload.url);
    payload.row = row;
    MGL::Form* form = GetForm();
    MGL::FormContainer* host = form != nullptr ? form->GetHost() : nullptr;
    MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
    UIA::WindowBase* window = frame != nullptr ? frame->GetWindow() : nullptr;
    // The rack view inserts a component of the type with the preset where it is dropped.
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link, window, nullptr);
    if (list != nullptr) list->ReleaseCapture();
}

bool ComponentBoxComponentPresets::OnPresetDragOver(UIA::DragDropRequestEventData& request, std::int32_t row) {
    const auto* payload = static_cast<const ComponentPresetDragDropData*>(
        request.GetInternalData(ComponentPresetDragDropData::GetFormatId()));
    const auto [column, descending] = list != nullptr ? list->GetSort() : std::pair{0, false};
    // Only a row of this list reorders it, and only while the rows stand in their stored order: sorted otherwise,
    // the row indices would store another order than the one the user sees.
    if (payload == nullptr || payload->row < 0 || componentType == nullptr ||
        payload->typeId != componentType->typeId || column != TV4CustomListControl::kNumberColumn || descending) {
        (void)request.AcceptEffect(this, UIA::DropEffect::None);
        return true;
    }
    (void)request.AcceptEffect(this, UIA::DropEffect::Link);
    // Moving down marks below the target row.
    if (list != nullptr) list->SetDropIndicator(row, MGL::DETAIL::DropIndicator::Line);
    return true;
}

void ComponentBoxComponentPresets::OnPresetDrop(UIA::DragDropRequestEventData& request, std::int32_t row) {
    const auto* payload = static_cast<const ComponentPresetDragDropData*>(
        request.GetInternalData(ComponentPresetDragDropData::GetFormatId()));
    if (payload != nullptr && list != nullptr && controller != nullptr && componentType != nullptr &&
        payload->row >= 0 && payload->row < list->GetRowCount() && OnPresetDragOver(request, row) &&
        request.effect != UIA::DropEffect::None) {
        const MV::DB::TagPath path = BankPath(banks != nullptr ? banks->GetText() : currentBank);
        TV4BrowserQueryResults ordering;
        ordering.SetTagText(path.ToText());
        for (std::int32_t i = 0; i < list->GetRowCount(); ++i)
            ordering.Append(list->GetItemAt(i), i);
        const std::int32_t target = std::clamp(row, 0, list->GetRowCount() - 1);
        ordering.MoveEntry(static_cast<std::size_t>(payload->row), static_cast<std::size_t>(target));
        controller->SetPresetOrder(ordering);
    }
    if (list != nullptr) list->SetDropIndicator(-1, MGL::DETAIL::DropIndicator::None);
}

// The component preset store's view.

std::u16string ComponentBoxComponentPresets::GetSelectedBankName() const {
    const std::u16string caption = banks != nullptr ? banks->GetText() : std::u16string();
    return caption.empty() ? std::u16string(kDefaultBank) : caption;
}

void ComponentBoxComponentPresets::AskPresetName(const std::u16string& suggested,
                                                 std::function<void(const std::u16string&)> save) {
    save(suggested);
    // The new preset's row is selected now: its name is open for the user's own.
    StartRename();
}

void ComponentBoxComponentPresets::ShowPreset(int typeId, const std::u16string& presetName) {
    const COMP::ComponentDescriptor* type = componentType != nullptr && componentType->typeId == typeId ? componentType
                                            : registry != nullptr ? registry->GetDescriptor(typeId)
                                                                  : nullptr;
    if (type == nullptr) return;
    AddPresetToCurrentBank(*type, presetName);
    SelectPresetRow(presetName);
}

void ComponentBoxComponentPresets::AddPresetToCurrentBank(const COMP::ComponentDescriptor& type,
                                                          const std::u16string& presetName) {
    if (controller == nullptr) return;
    std::u16string bank = banks != nullptr ? banks->GetText() : std::u16string();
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
    const std::int32_t height = bottom - top;
    if (MGL::Form* panel = GetEmbeddedForm(); panel != nullptr && panel->GetSize().height != height)
        panel->SetSize({panel->GetSize().width, height});
    if (list != nullptr) {
        GP::Rect r = list->GetBounds();
        if (r.bottom != height) {
            r.bottom = std::max(r.top + 1, height);
            list->SetBounds(r);
        }
    }
}

std::int32_t ComponentBoxComponentPresets::Ask(const char* name, std::int32_t buttons, const char* text,
                                               const char* title) {
    if (controller == nullptr) return BrowserQuestion::kNotShown;
    return controller->Ask({name, buttons, BrowserTexts::Translate(text), BrowserTexts::Translate(title)});
}

} // namespace MV::TAV::GUI
