/*
 * Joins the result list and the button row under it to the controller and the page. Query results
 * come in through ShowQueryResults, which reserves rows, writes the readable items and cuts the
 * rest. User actions go the other way: buttons, the Delete key and menu commands end in signals,
 * while a rename calls the controller directly. Both removals work on a copy of the selection
 * inside one undo step. SetForm has to run before SetController and SetContextMenuManager, because
 * these hand their argument on only to a list that was already found.
 */
#include "browser/tagbrowser/TV4BrowserResultsPanel.h"

#include "browser/controller/BrowserTexts.h"
#include "browser/controller/TV4BrowserController.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Forms/Form.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <string>

namespace MV::TAV::GUI {
namespace {

using BrowserTexts::Translate;

// Only a count of exactly one is singular: 1 gives "1 sound", 0 gives "0 sounds". The digits are
// plain ASCII, so each char widens to one char16_t.
std::u16string CountText(std::size_t count) {
    std::u16string text;
    for (char c : std::to_string(count))
        text.push_back(static_cast<char16_t>(c));
    return text + (count == 1 ? u" sound" : u" sounds");
}

// Unchanged lets a caller set one button without knowing the state of the other.
void Apply(MGL::SwitchControl* button, TV4BrowserResultsPanel::ButtonState state) {
    if (button == nullptr || state == TV4BrowserResultsPanel::ButtonState::Unchanged) return;
    button->SetEnabled(state == TV4BrowserResultsPanel::ButtonState::Enabled);
}

} // namespace

void TV4BrowserResultsPanel::SetForm(MGL::Form* form) {
    SubFormControl::SetForm(form);
    MGL::Form* embedded = GetEmbeddedForm();
    if (embedded == nullptr) return;
    for (std::int32_t id : {kScanButton, kUnusedField})
        if (MGL::Control* c = embedded->GetControl(id)) {
            c->SetVisible(false);
            c->SetEnabled(false);
        }
    // The cast gives null for a control that is absent or of another type, so these pointers may
    // stay null and are checked before use.
    results = dynamic_cast<TV4BrowserResultsSubForm*>(embedded->GetControl(kResults));
    infoButton = dynamic_cast<MGL::SwitchControl*>(embedded->GetControl(kInfoButton));
    saveButton = dynamic_cast<MGL::SwitchControl*>(embedded->GetControl(kSaveButton));
    saveAsButton = dynamic_cast<MGL::SwitchControl*>(embedded->GetControl(kSaveAsButton));
    countLabel = dynamic_cast<MGL::LabelControl*>(embedded->GetControl(kCountLabel));
    for (MGL::SwitchControl* button : {infoButton, saveButton, saveAsButton})
        if (button != nullptr) button->AddListener(this);
    // The panel's own handlers pass Unchanged or Disabled for Save, so enabling it is up to an
    // outside caller of SetButtonStates.
    if (saveButton != nullptr) saveButton->SetEnabled(false);
    if (results == nullptr) return;
    // The lambdas capture this and live as long as their entry in connections, which
    // DetachFromForm clears.
    connections.push_back(
        results->contextMenuRequested.Connect([this](ContextMenu* menu) { BuildContextMenu(*menu); }));
    connections.push_back(
        results->contextMenuCommand.Connect([this](std::int32_t command) { (void)OnResultsMenuCommand(command); }));
    connections.push_back(results->itemRenamed.Connect(
        [this](MV::DB::Item item, const std::u16string& name) { OnRenameRequested(item, name); }));
    // The info condition is a query on the list and hears nothing of a change, so both selection
    // signals evaluate the constraint again.
    connections.push_back(results->selectionEmptied.Connect([this] {
        SetButtonStates(ButtonState::Disabled, ButtonState::Unchanged, ButtonState::Enabled);
        infoConstraint.Evaluate();
    }));
    connections.push_back(results->itemSelected.Connect([this](MV::DB::Item) {
        SetButtonStates(ButtonState::Enabled, ButtonState::Unchanged, ButtonState::Enabled);
        infoConstraint.Evaluate();
    }));
    connections.push_back(results->deleteRequested.Connect([this] { OnDeleteKey(); }));
    // The info button needs a selected row, unless another party's condition suffices.
    infoConstraint.SetReceiver([this](bool enabled) {
        if (infoButton != nullptr) infoButton->SetEnabled(enabled);
    });
    // After DetachFromForm the list pointer is null and this condition answers false.
    infoConstraint.Add(
        {[this] { return results != nullptr && results->HasSelection(); }, DistributedConstraint::Mode::Required});
    infoConstraint.Evaluate();
}

// Connections and listeners are taken off while the control pointers are still valid, then the
// pointers are cleared, so nothing here points into the embedded form once the base class
// detaches. The outgoing signals lose their receivers last; owners have to connect again
// afterwards.
void TV4BrowserResultsPanel::DetachFromForm() {
    connections.clear();
    newPresetConnection = {};
    for (MGL::SwitchControl* button : {infoButton, saveButton, saveAsButton})
        if (button != nullptr) button->RemoveListener(this);
    results = nullptr;
    infoButton = saveButton = saveAsButton = nullptr;
    countLabel = nullptr;
    infoConstraint.SetReceiver({});
    SubFormControl::DetachFromForm();
    InfoButtonPressed.DisconnectAll();
    SavePressed.DisconnectAll();
    SaveAsPressed.DisconnectAll();
    RemoveFromTagRequested.DisconnectAll();
    DeleteRequested.DisconnectAll();
}

bool TV4BrowserResultsPanel::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    const auto is = [controlId](const MGL::SwitchControl* button) {
        return button != nullptr && button->GetId() == controlId;
    };
    if (!is(infoButton) && !is(saveButton) && !is(saveAsButton)) return false;
    // Other notifications of the three buttons count as handled but emit nothing.
    if (code != MGL::Notify::Action) return true;
    if (is(infoButton)) InfoButtonPressed.Emit();
    if (is(saveButton)) SavePressed.Emit();
    if (is(saveAsButton)) SaveAsPressed.Emit();
    return true;
}

void TV4BrowserResultsPanel::SetController(TV4BrowserController* c) {
    controller = c;
    // Drops the connection to the previous controller first; otherwise a new preset started there
    // would still disable Save here.
    newPresetConnection = {};
    if (results != nullptr) results->SetController(c);
    if (controller != nullptr)
        newPresetConnection = controller->NewPresetStarted.Connect(
            [this] { SetButtonStates(ButtonState::Unchanged, ButtonState::Disabled, ButtonState::Unchanged); });
}

void TV4BrowserResultsPanel::SetContextMenuManager(TV4BrowserContextMenuManager* manager) {
    if (results != nullptr) results->SetContextMenuManager(manager);
}

// The sum of the list's top, its own minimum, the gap and the button height: a top of 20, a
// minimum of 80 and buttons of 24 give 20 + 80 + 5 + 24 = 129.
std::int32_t TV4BrowserResultsPanel::GetMinimumHeight() const {
    const std::int32_t buttons = infoButton != nullptr ? infoButton->GetBounds().Height() : 0;
    return (results != nullptr ? results->GetBounds().top + results->GetMinimumHeight() : 0) + kButtonGap + buttons;
}

void TV4BrowserResultsPanel::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    const std::int32_t height = std::max(bottom - top, 0);
    const GP::Rect own = GetBounds();
    if (own.top != top || own.Height() != height) SetBounds({own.left, top, own.right, top + height});
    MGL::Form* embedded = GetEmbeddedForm();
    if (embedded != nullptr && embedded->GetSize().height != height)
        embedded->SetSize({embedded->GetSize().width, height});
    // Starting at the full height means that without any button the list still ends one gap above
    // the bottom.
    std::int32_t buttonsTop = height;
    for (MGL::Control* c : {static_cast<MGL::Control*>(infoButton), static_cast<MGL::Control*>(saveButton),
                            static_cast<MGL::Control*>(saveAsButton), static_cast<MGL::Control*>(countLabel)}) {
        if (c == nullptr) continue;
        const GP::Rect r = c->GetBounds();
        // The count stands centred on the buttons' row.
        const std::int32_t rowHeight = infoButton != nullptr ? infoButton->GetBounds().Height() : r.Height();
        // With a height of 300, buttons of 24 and a label of 14, the buttons start at 276 and the
        // label at 300 - 24 + 5 = 281.
        const std::int32_t newTop = height - rowHeight + (rowHeight - r.Height()) / 2;
        if (r.top != newTop) c->SetBounds({r.left, newTop, r.right, newTop + r.Height()});
        // The label is left out because it is placed inside the buttons' row; the topmost button
        // alone limits the list, here to 276 - 5 = 271.
        if (c != countLabel) buttonsTop = std::min(buttonsTop, newTop);
    }
    if (results != nullptr) results->SetVerticalExtent(results->GetBounds().top, buttonsTop - kButtonGap);
}

void TV4BrowserResultsPanel::SetButtonStates(ButtonState /*info*/, ButtonState save, ButtonState saveAs) {
    Apply(saveButton, save);
    Apply(saveAsButton, saveAs);
}

void TV4BrowserResultsPanel::RefreshInfoButton() {
    if (infoButton != nullptr) infoButton->SetValue(0);
}

void TV4BrowserResultsPanel::ShowQueryResults(const TV4BrowserQueryResults& found) {
    if (results == nullptr || controller == nullptr) return;
    // Has to come before SetResultCount, which replaces all rows. Items are remembered instead of
    // row positions, since the same preset may stand elsewhere in the new results.
    results->RememberSelection();
    results->SetResultCount(static_cast<std::int32_t>(found.Size()));
    std::size_t shown = 0;
    for (const auto& entry : found.Entries()) {
        std::u16string name;
        // A skipped item does not advance the list's fill position, so the readable ones stay
        // packed at the front in query order.
        if (!controller->GetItemName(entry.item, name)) continue;
        results->AppendResult(entry.item, std::move(name), controller->GetItemRating(entry.item));
        ++shown;
    }
    // Rows of unreadable items were never written: they go.
    if (shown != found.Size()) {
        // With five items found and two unreadable, rows 0 to 2 are filled and the blank rows 3
        // and 4 are cut off.
        TV4CustomListControl& list = *results->GetList();
        std::deque<ResultRow> rows(list.GetRows().begin(), list.GetRows().begin() + static_cast<std::ptrdiff_t>(shown));
        list.SetRows(std::move(rows));
    }
    // The selection is put back on the unsorted rows first. Refresh then carries it through the
    // sort and reports an empty selection if none of the presets came back.
    results->RestoreSelection();
    results->Refresh();
    // Counts the rows written, not the items found, so the label agrees with the list.
    ShowCount(shown);
}

void TV4BrowserResultsPanel::ShowCount(std::size_t count) {
    if (countLabel != nullptr) countLabel->SetText(CountText(count));
}

void TV4BrowserResultsPanel::OnRenameRequested(MV::DB::Item item, const std::u16string& name) {
    if (controller == nullptr || results == nullptr) return;
    // An invalid item means that the rename did not happen; the row then keeps its old name.
    const MV::DB::Item renamed = controller->RenamePreset(item, name, true);
    if (!renamed.IsValid()) return;
    // The row shows the new name at once; the library's notice refills the list later.
    TV4CustomListControl& list = *results->GetList();
    // The row is searched by the old item, because the rename may return a different one. The new
    // item is stored in the row, so that later actions on it reach the renamed preset.
    const std::int32_t row = list.FindRowOfItem(item);
    if (row < 0) return;
    list.Row(row).item = renamed;
    (void)controller->GetItemName(renamed, list.Row(row).name);
    list.Invalidate(0);
}

// Gathers the selection in row order; the first invalid item marks its end. The result is a copy,
// so handlers may change the list while the caller is still going through it.
std::vector<MV::DB::Item> TV4BrowserResultsPanel::CollectSelected() const {
    std::vector<MV::DB::Item> items;
    if (results == nullptr) return items;
    for (std::int32_t n = 0;; ++n) {
        const MV::DB::Item item = results->GetSelectedItem(n);
        if (!item.IsValid()) break;
        items.push_back(item);
    }
    return items;
}

// A path of depth 0 stands for no selected tag, and a missing controller counts the same.
bool TV4BrowserResultsPanel::IsTagSelected() const {
    return controller != nullptr && controller->GetActiveTagPath().GetDepth() > 0;
}

void TV4BrowserResultsPanel::BuildContextMenu(ContextMenu& menu) {
    const std::vector<MV::DB::Item> selected = CollectSelected();
    const bool one = selected.size() == 1;
    // A preset of the previous version lives in its bank, not in a file of its own: it keeps its name.
    const bool renamable = one && controller != nullptr && !controller->GetLibrary().IsTV3RackPreset(selected.front());
    menu.Add(Translate("Rename Preset"), kRename, renamable);
    menu.AddSeparator();
    // Without a selected tag there is no assignment to take away, so the entry is disabled even
    // when presets are selected.
    menu.Add(Translate("Remove from this list"), kRemoveFromList, !selected.empty() && IsTagSelected());
    menu.AddSeparator();
    menu.Add(Translate("Remove from disk"), kRemoveFromDisk, !selected.empty());
}

bool TV4BrowserResultsPanel::OnResultsMenuCommand(std::int32_t command) {
    switch (command) {
    case kRename:
        // The -1 makes StartRename take the first selected row.
        if (results != nullptr && results->HasSelection()) results->StartRename(-1);
        return true;
    case kRemoveFromList:
        RemoveFromList();
        return true;
    case kRemoveFromDisk:
        RemoveFromDisk();
        return true;
    default:
        return false;
    }
}

void TV4BrowserResultsPanel::OnDeleteKey() {
    if (IsTagSelected())
        RemoveFromList();
    else
        RemoveFromDisk();
}

void TV4BrowserResultsPanel::RemoveFromList() {
    const std::vector<MV::DB::Item> items = CollectSelected();
    if (items.empty() || controller == nullptr) return;
    // One user action, one step of the history.
    PM::UndoScope step(*controller, Translate("Unassign Tag: ") + controller->GetActiveTagPath().GetLeaf());
    for (MV::DB::Item item : items)
        RemoveFromTagRequested.Emit(item);
}

void TV4BrowserResultsPanel::RemoveFromDisk() {
    // The presets are fixed before the question is shown, so the answer applies to what was
    // selected when the command was given.
    const std::vector<MV::DB::Item> items = CollectSelected();
    if (items.empty() || controller == nullptr) return;
    const std::int32_t answer =
        controller->Ask({"AskIfPresetDelete", BrowserQuestion::kButtonsYesNo, Translate("Remove Preset(s) from disk?"),
                         Translate("This will delete the selected preset(s) from your hard-disk")});
    // Any answer but yes ends here, before the undo step is opened.
    if (!BrowserQuestion::IsYes(answer)) return;
    PM::UndoScope step(*controller, Translate(items.size() == 1 ? "Delete Preset" : "Delete Presets"));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Three presets go out with the flags false, false, true, so the commit and the notice
        // come once, after the last deletion.
        const bool last = i + 1 == items.size();
        DeleteRequested.Emit(items[i], last, last);
    }
}

} // namespace MV::TAV::GUI
