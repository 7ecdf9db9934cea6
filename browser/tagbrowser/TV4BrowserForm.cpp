/*
 * Joins the browser page's panels to one another and to the controller: query results go to the
 * results panel, and the order it shows goes back to the controller for stepping through presets.
 * OnLoaded finds the panels and connects their signals; AttachController then subscribes to the
 * library and settles the tag path. Library changes reported on another thread are only noted in
 * atomics, which Follow takes up on the timer event. The tagging and info panels share the area
 * above the resize bar, the results and save panels the one below it, and splitRatio places the
 * bar.
 */
#include "browser/tagbrowser/TV4BrowserForm.h"

#include "browser/controller/TV4BrowserDragDropData.h"
#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"
#include "browser/tagbrowser/TV4BrowserResultsPanel.h"
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"
#include "browser/tagbrowser/TV4BrowserTagList.h"
#include "browser/tagbrowser/TV4BrowserTagSubForm.h"
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "browser/tagbrowser/TavResizeBar.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Forms/Frame.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

namespace MV::TAV::GUI {
namespace {

constexpr std::u16string_view kRackPresetPrefix = u"RP://";
// The item kind of rack presets in the controller's queries.
constexpr int kRackPresets = 1;

// A file dropped on the list: a bank of the previous version, or a sound.
bool HasExtension(const GP::FilePath& path, std::u16string_view extension) {
    // The extension passed in has to be lower case already, since only the file's own is folded:
    // VSD becomes vsd, while letters outside A to Z stay as they are.
    std::u16string own = path.GetExtension(false);
    std::transform(own.begin(), own.end(), own.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
    return own == extension;
}
constexpr std::u16string_view kBankExtension = u"bnk";
constexpr std::u16string_view kSoundExtension = u"vsd";

// Yields an empty list when the drag carries no files or they cannot be read, so callers can loop
// over the result without a check of their own.
std::vector<GP::FilePath> DroppedFiles(const UIA::DragDropRequestEventData& request) {
    UIA::FileListClipBoardFormat files;
    if (!request.HasData(files.GetId()) || !request.GetData(files)) return {};
    return files.paths;
}

// A sound's name becomes its file's name: no folder separators, no extension dot.
std::u16string FileSafeName(std::u16string name) {
    // Each character is replaced by exactly one underscore, so the length stays the same: "A/B
    // v1.2" becomes "A_B v1_2".
    for (char16_t& c : name)
        if (c == u'\\' || c == u'/' || c == u'.') c = u'_';
    return name;
}

// The window that a drag starts from: the one of the frame that hosts the form, or else the parent
// the editor uses for its dialogs. Null when neither can be reached, for example before the form
// has a host and a database.
UIA::WindowBase* DragWindow(const MGL::Form& form, const DB::Database* database) {
    MGL::FormContainer* host = form.GetHost();
    MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
    if (frame != nullptr && frame->GetWindow() != nullptr) return frame->GetWindow();
    if (database == nullptr || database->GetUIDatabase() == nullptr) return nullptr;
    UIDatabaseBase* ui = database->GetUIDatabase()->GetUserInterface();
    return ui != nullptr ? ui->GetDialogParent() : nullptr;
}

} // namespace

TV4BrowserForm::~TV4BrowserForm() {
    // Detaching resets the connections whose handlers hold this form and hands the panels a null
    // controller, so that neither side keeps a pointer to the other past this point.
    AttachController(nullptr);
}

void TV4BrowserForm::OnLoaded() {
    MGL::Form::OnLoaded();
    taggingPanel = dynamic_cast<TV4BrowserTaggingPanel*>(GetControl(kTaggingPanel));
    resizeBar = dynamic_cast<TavResizeBar*>(GetControl(kResizeBar));
    // The info and save panels take the tagging and results panels' places only when asked for.
    presetInfoPanel = dynamic_cast<TV4BrowserPresetInfoForm*>(GetControl(kPresetInfoPanel));
    savePanel = dynamic_cast<TV4BrowserSaveDialogForm*>(GetControl(kSavePanel));
    for (MGL::Control* hidden : {static_cast<MGL::Control*>(presetInfoPanel), static_cast<MGL::Control*>(savePanel),
                                 GetControl(kImportingLabel)}) {
        if (hidden == nullptr) continue;
        hidden->SetEnabled(false);
        hidden->SetVisible(false);
    }
    resultsPanel = dynamic_cast<TV4BrowserResultsPanel*>(GetControl(kResultsPanel));
    // Both connect functions read the panel pointers, so they run only after all the lookups. A
    // panel that the resource lacks, or that has another type, stays null and is passed over by
    // them.
    ConnectResultsPanel();
    ConnectInfoAndSavePanels();
}

void TV4BrowserForm::ConnectInfoAndSavePanels() {
    // Starting from an empty list keeps a repeated call from connecting a handler twice, which
    // would make one press toggle a panel open and shut again.
    infoSaveConnections.clear();
    auto& c = infoSaveConnections;
    // The controller is read when a panel reports, so that the connections outlive a change of controller.
    if (presetInfoPanel != nullptr) {
        c.push_back(presetInfoPanel->AuthorChanged.Connect([this](MV::DB::Item item, const std::u16string& text) {
            if (controller != nullptr) (void)controller->SetItemAuthor(item, text);
        }));
        c.push_back(presetInfoPanel->NameChanged.Connect(
            [this](MV::DB::Item item, const std::u16string& text) { RenameItem(item, text); }));
        c.push_back(presetInfoPanel->CommentChanged.Connect([this](MV::DB::Item item, const std::u16string& text) {
            if (controller != nullptr) (void)controller->SetItemComment(item, text);
        }));
        c.push_back(presetInfoPanel->RatingChanged.Connect([this](MV::DB::Item item, int rating) {
            if (controller != nullptr) controller->SetItemRating(item, rating);
        }));
        c.push_back(presetInfoPanel->TagClicked.Connect(
            [this](const MV::DB::TagPath& path) { SelectTagPathKeepingSelection(path); }));
    }
    if (savePanel != nullptr) {
        c.push_back(savePanel->SaveConfirmed.Connect([this](const std::u16string&) { ToggleSavePanel(); }));
        c.push_back(savePanel->SaveCancelled.Connect([this] { CancelSavePanel(); }));
    }
    // The connections above work without a results panel; those below all need it.
    if (resultsPanel == nullptr) return;
    // The info button toggles the panel first and is then decided again: enabled while the panel shows.
    c.push_back(resultsPanel->InfoButtonPressed.Connect([this] { TogglePresetInfo(); }));
    resultsPanel->GetInfoConstraint().Add(
        {[this] { return IsPresetInfoShown(); }, DistributedConstraint::Mode::Sufficient});
    c.push_back(resultsPanel->InfoButtonPressed.Connect([this] { resultsPanel->GetInfoConstraint().Evaluate(); }));
    c.push_back(resultsPanel->SaveAsPressed.Connect([this] { ToggleSavePanel(); }));
    c.push_back(resultsPanel->SavePressed.Connect([this] { SaveOverCurrentPreset(); }));
    // Selections are passed on only while the info panel is visible. TogglePresetInfo fetches the
    // selected item itself when it opens the panel, so nothing is missed in between.
    if (TV4BrowserResultsSubForm* results = GetResults(); results != nullptr && presetInfoPanel != nullptr)
        c.push_back(results->itemSelected.Connect([this](MV::DB::Item item) {
            if (IsPresetInfoShown()) presetInfoPanel->ShowItem(item);
        }));
}

void TV4BrowserForm::ConnectResultsPanel() {
    panelConnections.clear();
    TV4BrowserResultsSubForm* results = GetResults();
    // A sub-form can only come from an existing results panel, so past this line resultsPanel
    // needs no null check.
    if (results == nullptr) return;
    resultsPanel->SetContextMenuManager(&contextMenuManager);
    auto& c = panelConnections;
    c.push_back(
        resultsPanel->RemoveFromTagRequested.Connect([this](MV::DB::Item item) { RemoveFromActiveTag(item, true); }));
    c.push_back(resultsPanel->DeleteRequested.Connect(
        [this](MV::DB::Item item, bool commit, bool notify) { DeleteItem(item, commit, notify); }));
    c.push_back(results->itemActivated.Connect(
        [this](MV::DB::Item item, std::uint32_t modifiers) { OnResultActivated(item, modifiers); }));
    c.push_back(
        results->singleItemDragged.Connect([this](std::int32_t row, MV::DB::Item item) { StartItemDrag(row, item); }));
    c.push_back(results->itemsDragged.Connect(
        [this](const TV4BrowserResultsSubForm::DraggedRows& rows) { StartItemsDrag(rows); }));
    c.push_back(results->dragOver.Connect([this](UIA::DragDropRequestEventData* request, GP::Point at,
                                                 std::int32_t row) { OnResultsDragOver(*request, at, row); }));
    c.push_back(results->dropped.Connect([this](UIA::DragDropReceiveEventData* data, GP::Point at, std::int32_t row) {
        OnResultsDrop(*data, at, row);
    }));
    c.push_back(results->ratingChanged.Connect([this](MV::DB::Item item, std::int32_t rating) {
        if (controller != nullptr) controller->SetItemRating(item, rating);
    }));
    // A new sort changes the order next and previous walk.
    if (TV4ListHeaderControl* header = results->GetHeader())
        c.push_back(header->SortChanged.Connect([this](ListHeaderItem, std::uint32_t) { PublishShownOrder(); }));
}

void TV4BrowserForm::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    // With -1 the stored ratio is applied to the new height: at a ratio of 0.5, a form growing
    // from 600 to 800 moves the bar's centre from 300 to 400.
    LayoutPanels(-1);
}

std::int32_t TV4BrowserForm::TopMinimumHeight() const {
    if (IsPresetInfoShown()) return presetInfoPanel->GetMinimumHeight();
    return taggingPanel != nullptr ? taggingPanel->GetMinimumHeight() : 0;
}

// The margin is added because LayoutPanels ends the lower panels kBottomMargin above the form's
// lower edge; without it they would come out that much shorter than their minimum.
std::int32_t TV4BrowserForm::BottomMinimumHeight() const {
    if (IsSavePanelShown()) return savePanel->GetMinimumHeight() + kBottomMargin;
    return resultsPanel != nullptr ? resultsPanel->GetMinimumHeight() + kBottomMargin : kBottomMargin;
}

// Places the bar and fits the panels around it. splitY is the bar's centre line, or -1 to keep the
// stored ratio. Say the form is 800 high, the top needs 100 and the bottom 400: a splitY of 500 is
// cut to 800 - 400 = 400, which gives the ratio 0.5. A bar 8 high then gets its top at 400 - 4 =
// 396.
void TV4BrowserForm::LayoutPanels(std::int32_t splitY) {
    const std::int32_t height = GetSize().height;
    if (height <= 0) return;
    if (splitY != -1) {
        splitY = std::max(splitY, TopMinimumHeight());
        // With too little room for both the bottom area's limit wins.
        splitY = std::min(splitY, height - BottomMinimumHeight());
        const float ratio = static_cast<float>(splitY) / static_cast<float>(height);
        // The same ratio means that the panels already stand right. A change of height comes in as
        // -1 and so is not stopped here.
        if (ratio == splitRatio) return;
        splitRatio = ratio;
    }
    std::int32_t barTop = 0;
    std::int32_t barHeight = 0;
    if (resizeBar != nullptr) {
        const GP::Rect bar = resizeBar->GetBounds();
        barHeight = bar.Height();
        barTop = static_cast<std::int32_t>(std::trunc(static_cast<double>(height) * splitRatio - barHeight / 2));
        if (bar.top != barTop) resizeBar->SetBounds({bar.left, barTop, bar.right, barTop + barHeight});
    } else {
        barTop = static_cast<std::int32_t>(std::trunc(static_cast<double>(height) * splitRatio));
    }
    // The clamp to 0 keeps the upper panels from getting a negative extent when the bar is closer
    // to the top than the gap.
    const std::int32_t topBottom = std::max(barTop - kTopAreaGap, 0);
    if (taggingPanel != nullptr) taggingPanel->SetVerticalExtent(0, topBottom);
    if (presetInfoPanel != nullptr) presetInfoPanel->SetVerticalExtent(0, topBottom);
    const std::int32_t bottomTop = barTop + barHeight;
    // In a form too low for the margin the lower area shrinks to nothing at the bar's lower edge,
    // rather than ending above its own start.
    const std::int32_t bottomEnd = std::max(height - kBottomMargin, bottomTop);
    if (resultsPanel != nullptr) resultsPanel->SetVerticalExtent(bottomTop, bottomEnd);
    if (savePanel != nullptr) {
        const GP::Rect r = savePanel->GetBounds();
        if (r.top != bottomTop) savePanel->SetBounds({r.left, bottomTop, r.right, bottomTop + r.Height()});
        savePanel->SetVerticalExtent(bottomTop, bottomEnd);
    }
    if (MGL::Control* backdrop = GetControl(kBackdrop)) {
        const GP::Rect r = backdrop->GetBounds();
        const std::int32_t bottom = r.top + std::max(height - kBackdropMargin, 1);
        if (r.bottom != bottom) backdrop->SetBounds({r.left, r.top, r.right, bottom});
    }
}

void TV4BrowserForm::SetSplit(std::int32_t barTop) {
    if (barTop <= 0) return;
    // LayoutPanels expects the bar's centre and takes the same integer half off again, so a bar 8
    // high dragged to a top of 396 is passed on as 400 and lands back on 396.
    const std::int32_t half = resizeBar != nullptr ? resizeBar->GetBounds().Height() / 2 : 0;
    LayoutPanels(barTop + half);
}

std::vector<MGL::Control*> TV4BrowserForm::Panels() const {
    return {taggingPanel, resizeBar, resultsPanel, presetInfoPanel, savePanel};
}

void TV4BrowserForm::DisablePanels() {
    for (MGL::Control* panel : Panels())
        if (panel != nullptr) panel->SetEnabled(false);
}

// The counterpart of DisablePanels. The visibility test keeps the panels that are swapped out,
// such as a closed save panel, disabled as ShowPanel left them.
void TV4BrowserForm::EnableVisiblePanels() {
    for (MGL::Control* panel : Panels())
        if (panel != nullptr && panel->IsVisible()) panel->SetEnabled(true);
}

void TV4BrowserForm::AttachController(TV4BrowserController* c) {
    // The old connections go first, so that no notice from the former controller arrives while the
    // panels are being handed the new one.
    itemsChanged = {};
    orderChanged = {};
    presetChanged = {};
    tagsChanged = {};
    resultsReady = {};
    // The path the instance kept, read while the view still answers with it rather than with this page's.
    const MV::DB::TagPath kept = c != nullptr ? c->GetActiveTagPath() : MV::DB::TagPath{};
    controller = c;
    if (taggingPanel != nullptr) taggingPanel->SetController(c);
    if (resultsPanel != nullptr) resultsPanel->SetController(c);
    if (presetInfoPanel != nullptr) presetInfoPanel->SetController(c);
    if (controller == nullptr) return;
    // All three may come from the controller's worker.
    itemsChanged = controller->GetLibrary().ItemsChanged().Connect(
        [this] { libraryChanged.store(true, std::memory_order_release); });
    // A new order of the rack presets shows at once; component presets have their own list.
    orderChanged = controller->GetLibrary().OrderingChanged().Connect([this](const std::u16string& path) {
        if (path.starts_with(kRackPresetPrefix)) libraryChanged.store(true, std::memory_order_release);
    });
    presetChanged = controller->PresetChanged.Connect(
        [this](MV::DB::Item) { currentChanged.store(true, std::memory_order_release); });
    // Set before the handler that compares against it is connected. It also means that a
    // controller must be attached on the GUI thread, because the handler calls straight into the
    // tag lists on whichever thread is recorded here.
    guiThread = std::this_thread::get_id();
    tagsChanged = controller->GetLibrary().TagHierarchyChanged().Connect([this](int depth) {
        if (std::this_thread::get_id() == guiThread) {
            OnTagHierarchyChanged(depth);
            return;
        }
        // From another thread only the smallest depth reported is kept, with 0 for nothing
        // pending: after 3 comes in, 1 replaces it and a later 2 changes nothing. A failed
        // exchange reloads seen, so the comparison is made again with the value another thread has
        // just stored.
        int seen = hierarchyChanged.load(std::memory_order_acquire);
        while ((seen == 0 || depth < seen) &&
               !hierarchyChanged.compare_exchange_weak(seen, depth, std::memory_order_acq_rel)) {
        }
    });
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) {
        // Connected before the tags are reloaded and a path is chosen, so that the results of the
        // first query already reach the list.
        resultsReady = tags->queryResultsReady.Connect([this](TV4BrowserQueryResults* results) {
            if (results != nullptr) ShowQueryResults(*results);
        });
        taggingPanel->SetContextMenuHook(
            [this](TV4BrowserTagList& tagList, GP::Point at) { ShowTagListMenu(tagList, at); });
        // Reloaded without a notice, because the active path is settled only by the branch that
        // follows. A kept path is used only if it lies under the rack preset root; otherwise the
        // tag lists announce the path they hold themselves.
        tags->ReloadTags(false);
        if (kept.GetDepth() > 0 && kept.GetRoot() == MV::DB::kRackPresetRoot)
            tags->SelectTagPath(kept);
        else
            tags->NotifyActiveTagPathChanged();
    }
    // Comes last because SelectResult ignores an item that has no row in the list.
    SelectResult(controller->GetCurrentItem());
}

TV4BrowserTagSubForm* TV4BrowserForm::GetTagSubForm() const {
    return taggingPanel != nullptr ? taggingPanel->GetTagSubForm() : nullptr;
}

// Leaves path untouched when there is no tag sub-form, so the caller's initial value stands.
void TV4BrowserForm::GetActiveTagPath(MV::DB::TagPath& path) const {
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->GetActiveTagPath(path);
}

void TV4BrowserForm::SetActiveTagPath(const MV::DB::TagPath& path) {
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->SelectTagPath(path);
}

void TV4BrowserForm::ReloadTags(bool notify) {
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->ReloadTags(notify);
}

void TV4BrowserForm::ClearRootTagSelection() {
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->ClearRootSelection(false);
}

void TV4BrowserForm::OnTagHierarchyChanged(int depth) {
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->OnTagHierarchyChanged(depth);
}

// Uses the same popup as contextMenuManager but passes no listener, so the manager takes no part
// in this menu. A list that adds no entries leaves the popup cleared and unshown.
void TV4BrowserForm::ShowTagListMenu(TV4BrowserTagList& tagList, GP::Point at) {
    DB::Database* db = GetDatabase();
    DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    UIDatabaseBase* face = ui != nullptr ? ui->GetUserInterface() : nullptr;
    MGL::PopupMenuControl* popup = face != nullptr ? face->GetPopupMenuControl() : nullptr;
    if (popup == nullptr) return;
    popup->Clear();
    // The entries carry out their commands themselves.
    if (tagList.FillContextMenu(*popup)) face->ShowPopupMenu(at, nullptr);
}

TV4BrowserResultsSubForm* TV4BrowserForm::GetResults() const {
    return resultsPanel != nullptr ? resultsPanel->GetResults() : nullptr;
}

TV4CustomListControl* TV4BrowserForm::GetResultList() const {
    TV4BrowserResultsSubForm* results = GetResults();
    return results != nullptr ? results->GetList() : nullptr;
}

bool TV4BrowserForm::IsTagSelected() const {
    const TV4BrowserTagSubForm* tags = GetTagSubForm();
    return tags != nullptr && tags->IsTagSelected();
}

void TV4BrowserForm::Requery() {
    if (taggingPanel != nullptr) taggingPanel->RunQuery();
}

void TV4BrowserForm::ShowQueryResults(const TV4BrowserQueryResults& results) {
    if (controller == nullptr || resultsPanel == nullptr) return;
    // The list has to be filled first: PublishShownOrder reads the rows back from it, so
    // publishing earlier would hand the controller the order of the previous query.
    resultsPanel->ShowQueryResults(results);
    PublishShownOrder();
    WritePresetMetadata();
}

// Reads the rows from the list rather than from the last query, so the user's sorting is included.
// The numbers are those the list shows; PublishShownOrder converts them for the controller.
void TV4BrowserForm::GetPresetOrdering(TV4BrowserQueryResults& ordering) const {
    ordering.Clear();
    const MV::DB::TagPath path = controller != nullptr ? controller->GetActiveTagPath() : MV::DB::TagPath{};
    ordering.SetTagText(path.GetDepth() > 0 ? path.ToText() : std::u16string{});
    const TV4BrowserResultsSubForm* results = GetResults();
    if (results == nullptr) return;
    for (std::int32_t row = 0; row < results->GetRowCount(); ++row)
        ordering.Append(results->GetItemAt(row), results->GetNumberAt(row));
}

void TV4BrowserForm::PublishShownOrder() {
    if (controller == nullptr) return;
    // The numbers 1, 2, 3 shown in the list become 0, 1, 2, and a row whose number is 0 or less
    // gets -1.
    TV4BrowserQueryResults shown;
    GetPresetOrdering(shown);
    // The controller counts shown numbers from 0.
    for (auto& entry : shown.Entries())
        entry.order = entry.order > 0 ? entry.order - 1 : -1;
    controller->SetResults(std::move(shown));
}

void TV4BrowserForm::SelectResult(MV::DB::Item item, bool notify, bool clearRemembered, bool scroll) {
    TV4BrowserResultsSubForm* results = GetResults();
    // An invalid item or one that the present query does not list leaves the current selection as
    // it is.
    if (results == nullptr || !item.IsValid() || results->GetList()->FindRowOfItem(item) < 0) return;
    results->SelectItem(item, true, notify, clearRemembered, scroll);
}

bool TV4BrowserForm::HandleResultsKey(std::uint32_t key, std::uint32_t modifiers) {
    TV4BrowserResultsSubForm* results = GetResults();
    // The key code is masked down to the key itself, since the modifiers travel in their own
    // argument. False without a results list tells the caller that the key was not used.
    return results != nullptr && results->HandleKey(key & UIA::Key::KeyMask, modifiers);
}

void TV4BrowserForm::OnResultActivated(MV::DB::Item item, std::uint32_t modifiers) {
    if (controller == nullptr) return;
    controller->PostLoadPreset(item, PostMode::Now);
    if ((modifiers & UIA::Modifier::Alt) != 0)
        if (DB::Database* db = GetDatabase(); db != nullptr && db->GetRack() != nullptr)
            db->GetRack()->SwitchAllToStereo();
}

void TV4BrowserForm::RemoveFromActiveTag(MV::DB::Item item, bool refresh) {
    if (controller == nullptr) return;
    const MV::DB::TagPath path = controller->GetActiveTagPath();
    // Without an active tag there is nothing to take the preset out of, as when the list shows
    // presets by search alone.
    if (path.GetDepth() == 0) return;
    controller->UnassignTag(item, path, true, true);
    if (refresh) Requery();
}

void TV4BrowserForm::DeleteItem(MV::DB::Item item, bool commit, bool notify) {
    if (controller == nullptr) return;
    // The preset takes its tags along and gets them back with its undo: it is not untagged first, which would
    // leave a step behind that names a preset no longer there.
    controller->DeletePreset(item, commit, notify);
    // A caller that deletes several presets can pass notify for the last one only and have the
    // query run once.
    if (notify) Requery();
}

void TV4BrowserForm::StartItemDrag(std::int32_t row, MV::DB::Item item) {
    // The drop side tells a single preset from a block by whether the payload's item is valid. The
    // payload is a local object and lives only until StartInternalDrag returns.
    TV4BrowserDragDropData payload(row, {}, item);
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Move | UIA::DropEffect::Link,
                                                  DragWindow(*this, GetDatabase()));
}

void TV4BrowserForm::StartItemsDrag(const std::vector<std::pair<MV::DB::Item, std::uint32_t>>& rows) {
    TV4BrowserDragDropData payload(rows);
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Move | UIA::DropEffect::Link,
                                                  DragWindow(*this, GetDatabase()));
}

void TV4BrowserForm::OnResultsDragOver(UIA::DragDropRequestEventData& request, GP::Point marker, std::int32_t row) {
    TV4BrowserResultsSubForm* results = GetResults();
    TV4CustomListControl* list = results != nullptr ? results->GetList() : nullptr;
    if (list == nullptr) return;
    // The drop goes to the list itself, which reports the row it lands on: the panel around it passes no drop on.
    auto* payload =
        dynamic_cast<TV4BrowserDragDropData*>(request.GetInternalData(TV4BrowserDragDropData::GetFormatId()));
    // Rows can be rearranged only under a selected tag and with the list sorted by number, since
    // in another sorting the place of a row says nothing about the tag's order. Other drags go on
    // to the check for files.
    const bool byNumber = results->GetSort().first == TV4CustomListControl::kNumberColumn;
    if (payload != nullptr && row != -1 && IsTagSelected() && byNumber) {
        // Dropped inside the dragged block, the rows would land where they are.
        if (payload->items.size() > 1 && row > payload->GetFirstRow() && row < payload->GetLastRow()) {
            (void)request.AcceptEffect(list, UIA::DropEffect::None);
            // With rows 3 to 6 being dragged, rows 4 and 5 are refused here, while the block's own
            // end rows 3 and 6 are not.
            results->ShowDropMarker(false);
            return;
        }
        // Moving down lands below the target row.
        if (row > payload->GetRow()) marker.y += list->GetDefaultRowHeight();
        (void)request.AcceptEffect(list, UIA::DropEffect::Link);
        // The marker is a copy, so the shift affects only the line drawn. Dragging row 2 over row
        // 5 draws it one row height lower, in keeping with the drop, which asks for index 5.
        results->ShowDropMarker(true, marker);
        return;
    }
    results->ShowDropMarker(false);
    for (const GP::FilePath& file : DroppedFiles(request)) {
        // One usable file is enough to accept the drag; OnResultsDrop passes over the others.
        if (HasExtension(file, kBankExtension) || HasExtension(file, kSoundExtension)) {
            (void)request.AcceptEffect(list, UIA::DropEffect::Link);
            return;
        }
    }
    (void)request.AcceptEffect(list, UIA::DropEffect::None);
}

void TV4BrowserForm::OnResultsDrop(UIA::DragDropReceiveEventData& data, GP::Point /*point*/, std::int32_t row) {
    TV4BrowserResultsSubForm* results = GetResults();
    if (results == nullptr || controller == nullptr) return;
    auto* payload = dynamic_cast<TV4BrowserDragDropData*>(data.GetInternalData(TV4BrowserDragDropData::GetFormatId()));
    if (payload != nullptr && row >= 0 && IsTagSelected()) {
        // The new order is built from the rows as they stand in the list, then the dragged entries
        // are moved within it. Until it is reversed below, index and row agree, which lets the
        // payload's row numbers serve as positions.
        TV4BrowserQueryResults ordering;
        ordering.SetTagText(controller->GetActiveTagPath().ToText());
        const std::int32_t rows = results->GetRowCount();
        for (std::int32_t r = 0; r < rows; ++r)
            ordering.Append(results->GetItemAt(r), r);
        // A drop past the end counts as one on the last row: row 12 in a list of 10 becomes index
        // 9.
        const auto to = static_cast<std::size_t>(std::min(row, rows - 1));
        if (payload->item.IsValid()) {
            ordering.MoveEntry(static_cast<std::size_t>(payload->index), to);
        } else if (!payload->items.empty()) {
            const std::int32_t first = payload->GetFirstRow();
            // Each moved pair is found where the moves before it left it.
            const auto place = [&ordering](MV::DB::Item item) {
                for (std::size_t i = 0; i < ordering.Size(); ++i)
                    if (ordering[i].item == item) return i;
                return ordering.Size();
            };
            // Upwards, the block is placed from its first item on, each one further down. With A B
            // C D E and the block D E dropped on row 1, D goes to 1 and E to 2, giving A D E B C.
            if (row < first) {
                std::size_t target = to;
                for (const auto& [item, from] : payload->items)
                    ordering.MoveEntry(place(item), target++);
            } else if (row > first) {
                // Downwards, the block is placed from its last item back, so that it ends at the
                // target with its inner order kept. With A B C D E and the block A B dropped on
                // row 3, B goes to 3 and A to 2, giving C D A B E. A block longer than the room
                // above the target stops at index 0.
                std::int64_t target = static_cast<std::int64_t>(to);
                for (auto it = payload->items.rbegin(); it != payload->items.rend() && target >= 0; ++it)
                    ordering.MoveEntry(place(it->first), static_cast<std::size_t>(target--));
            }
        }
        // The tag keeps the order shown: a list running downwards by number stores it from the bottom up.
        if (results->GetSort().second) std::reverse(ordering.Entries().begin(), ordering.Entries().end());
        // A search can hide some of the tag's presets, so they are merged in before the order is
        // stored; the shown rows alone would leave them out.
        controller->SetPresetOrder(WithHiddenPresets(ordering));
        results->ShowDropMarker(false);
        // Needed for more than the new order: WithHiddenPresets has replaced the controller's
        // query conditions with its own.
        Requery();
    }
    // The files are gone through twice, so that banks are imported before sounds in whatever order
    // they were dropped.
    const std::vector<GP::FilePath> files = DroppedFiles(data);
    for (const GP::FilePath& file : files)
        if (HasExtension(file, kBankExtension)) (void)controller->ImportDroppedBank(file.GetFullPath());
    for (const GP::FilePath& file : files)
        if (HasExtension(file, kSoundExtension)) (void)controller->ImportDroppedSound(file.GetFullPath());
}

// Needs a controller, which OnResultsDrop has checked. The query conditions it sets stay in the
// controller afterwards, so the caller has to run the page's query again.
TV4BrowserQueryResults TV4BrowserForm::WithHiddenPresets(const TV4BrowserQueryResults& shown) {
    // The tag's presets in their stored order, whatever the search shows.
    const MV::DB::TagPath path = controller->GetActiveTagPath();
    controller->ClearQuery();
    controller->AddTagCondition(path.ToText(-1, false), kRackPresets, static_cast<int>(QueryCombine::And));
    TV4BrowserQueryResults whole;
    controller->RunQuery(whole, {}, kRackPresets, path.ToText());
    std::set<std::int32_t> shownItems;
    for (const auto& entry : shown.Entries())
        shownItems.insert(entry.item.Row());
    std::size_t placed = 0;
    for (const auto& entry : whole.Entries())
        placed += shownItems.contains(entry.item.Row()) ? 1 : 0;
    // Each shown preset must have exactly one place in the tag's full list. If one is missing or
    // listed twice the counts differ, and the shown order is returned alone; equal counts also
    // guarantee that next stays within shown below.
    if (placed != shown.Size()) return shown;
    // The places the shown presets held take them in their new order; the hidden ones keep theirs.
    std::size_t next = 0;
    // With the stored order A x B y C, where x and y are hidden, and the shown order C A B, the
    // result is C x A y B.
    for (auto& entry : whole.Entries())
        if (shownItems.contains(entry.item.Row())) entry.item = shown[next++].item;
    whole.SetTagText(shown.GetTagText());
    return whole;
}

void TV4BrowserForm::Follow() {
    // Taking the value and resetting it in one step hands each change to one call; a change that
    // arrives later waits for the next timer event. It is taken even when the tags are reloaded in
    // full, as that covers the hierarchy too.
    const int depth = hierarchyChanged.exchange(0, std::memory_order_acq_rel);
    // Reloading the tags keeps their selection and runs the query again.
    if (libraryChanged.exchange(false, std::memory_order_acq_rel)) {
        // Done before the current preset is selected below, so that one just added to the library
        // can have its row by then.
        ReloadTags(true);
        // The shown preset may have changed elsewhere.
        if (presetInfoPanel != nullptr) presetInfoPanel->RefreshShownItem();
    } else if (depth != 0) {
        OnTagHierarchyChanged(depth);
    }
    // A new current preset is announced, so that the panels that show the selection follow it.
    if (currentChanged.exchange(false, std::memory_order_acq_rel) && controller != nullptr)
        SelectResult(controller->GetCurrentItem(), true, true, true);
}

void TV4BrowserForm::ShowPanel(MGL::Control* panel, bool shown) {
    if (panel == nullptr) return;
    panel->SetEnabled(shown);
    panel->SetVisible(shown);
}

bool TV4BrowserForm::IsPresetInfoShown() const {
    return presetInfoPanel != nullptr && presetInfoPanel->IsVisible();
}

bool TV4BrowserForm::IsSavePanelShown() const {
    return savePanel != nullptr && savePanel->IsVisible();
}

// Only ever moves the bar down. At a height of 600 and a ratio of 0.25 the split lies at 150; if
// the visible top panel needs 180, the bar's centre moves there, while a split already below 180
// stays.
void TV4BrowserForm::KeepTopAreaRoom() {
    const std::int32_t least = TopMinimumHeight();
    if (static_cast<std::uint32_t>(std::trunc(GetSize().height * splitRatio)) < static_cast<std::uint32_t>(least))
        LayoutPanels(least);
}

// The mirror case, which only moves the bar up: at a height of 600 with 250 needed below, the
// limit is 350, so a split at 450 goes back to 350.
void TV4BrowserForm::KeepBottomAreaRoom() {
    const std::int32_t limit = GetSize().height - BottomMinimumHeight();
    if (static_cast<std::uint32_t>(std::trunc(GetSize().height * splitRatio)) > static_cast<std::uint32_t>(limit))
        LayoutPanels(limit);
}

void TV4BrowserForm::TogglePresetInfo() {
    if (presetInfoPanel == nullptr) return;
    const bool shown = IsPresetInfoShown();
    if (!shown) {
        const TV4BrowserResultsSubForm* results = GetResults();
        const MV::DB::Item item = results != nullptr ? results->GetSelectedItem(0) : MV::DB::Item{};
        // Without a selected preset the panel stays closed. Closing it needs no selection.
        if (!item.IsValid()) return;
        presetInfoPanel->ShowItem(item);
    }
    ShowPanel(presetInfoPanel, !shown);
    ShowPanel(taggingPanel, shown);
    // Called after the swap because the minimum height is that of whichever top panel is visible
    // now.
    KeepTopAreaRoom();
}

void TV4BrowserForm::ShowSavePanel(bool shown) {
    // While the save panel is open the tag lists choose the new sound's tags.
    if (taggingPanel != nullptr) taggingPanel->ShowBrowseControls(!shown);
    ShowPanel(resultsPanel, !shown);
    ShowPanel(savePanel, shown);
}

// Opens the save panel or, when it is open already, confirms it: the sound is saved and the panel
// closes. A name already taken keeps the panel open, and the next confirmation starts over with
// what the field then holds.
void TV4BrowserForm::ToggleSavePanel() {
    if (savePanel == nullptr || controller == nullptr) return;
    if (IsSavePanelShown()) {
        const std::u16string author = savePanel->GetAuthor();
        (void)GP::WriteRegistryString(TV4BrowserSaveDialogForm::kAuthorSetting, author);
        // Cleaned before the test for a free name, so that what is compared is the name that will
        // be saved: "A.B" is looked up as "A_B".
        const std::u16string name = FileSafeName(savePanel->GetName());
        const std::u16string unused = controller->MakeUnusedPresetName(name);
        if (unused != name) {
            // The name is taken: the proposal is for the user to take or change; what else was entered stays.
            savePanel->ProposeName(unused);
            return;
        }
        const MV::DB::Item saved = controller->SavePreset(name, author, savePanel->GetComment(), savePanel->GetRating(),
                                                          savePanel->GetDateText(), CollectSelectedTagPaths());
        ShowSavePanel(false);
        // The new sound is listed and selected at once.
        Requery();
        SelectResult(saved);
    } else {
        // Remembered so that CancelSavePanel can bring the selection back after the lists were
        // used to tag the new sound. A completed save does not restore it.
        if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->RememberTagSelection();
        ShowSavePanel(true);
        std::u16string current;
        controller->GetCurrentPresetName(current);
        savePanel->PrepareSaveDialog(controller->MakeUnusedPresetName(current.empty() ? u"New Preset" : current));
    }
    // The tag lists must be in view to choose tags, so the info panel gives its place back to
    // them.
    if (IsPresetInfoShown()) {
        ShowPanel(presetInfoPanel, false);
        ShowPanel(taggingPanel, true);
        if (resultsPanel != nullptr) resultsPanel->RefreshInfoButton();
    }
    KeepBottomAreaRoom();
}

void TV4BrowserForm::CancelSavePanel() {
    // The browsing controls return before the remembered tags are selected again; the room below
    // is checked last, when the results panel's own minimum counts.
    ShowSavePanel(false);
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->RestoreTagSelection();
    KeepBottomAreaRoom();
}

void TV4BrowserForm::SaveOverCurrentPreset() {
    if (controller == nullptr) return;
    controller->SaveCurrentPreset();
    if (resultsPanel != nullptr)
        resultsPanel->SetButtonStates(TV4BrowserResultsPanel::ButtonState::Unchanged,
                                      TV4BrowserResultsPanel::ButtonState::Disabled,
                                      TV4BrowserResultsPanel::ButtonState::Unchanged);
}

void TV4BrowserForm::RenameItem(MV::DB::Item item, const std::u16string& text) {
    if (controller == nullptr || presetInfoPanel == nullptr) return;
    // An edit that ends on the preset's own name renames nothing (its name is taken by itself).
    std::u16string current;
    if (controller->GetItemName(item, current) && current == text) return;
    const std::u16string unused = controller->MakeUnusedPresetName(text);
    // A taken name renames nothing yet: the free one is put into the field as a proposal, and the
    // preset changes only when a further edit is reported.
    if (unused != text) {
        presetInfoPanel->SetNameText(unused, true);
        return;
    }
    const MV::DB::Item renamed = controller->RenamePreset(item, text, true);
    // The list is read again before the selection, because SelectResult finds the preset by its
    // row. From here on the item RenamePreset returned is used in place of the one passed in; an
    // invalid one leaves the selection alone.
    Requery();
    SelectResult(renamed, true, true, false);
    // A preset that was not renamed (one of the previous version's) shows its own name again.
    presetInfoPanel->ShowItem(renamed.IsValid() ? renamed : item);
}

void TV4BrowserForm::SelectTagPathKeepingSelection(const MV::DB::TagPath& path) {
    TV4BrowserResultsSubForm* results = GetResults();
    // Choosing another tag path changes what the list holds, so the selected presets are
    // remembered before it and selected again after it.
    if (results != nullptr) results->RememberSelection();
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->SelectTagPath(path);
    if (results != nullptr) results->RestoreSelection();
}

std::vector<MV::DB::TagPath> TV4BrowserForm::CollectSelectedTagPaths() const {
    std::deque<MV::DB::TagPath> selected;
    // Collects only paths under the rack preset root; without a tag sub-form the result is empty,
    // and a sound saved then gets no tags.
    if (const TV4BrowserTagSubForm* tags = GetTagSubForm())
        tags->CollectSelectedTagPaths(selected, std::u16string(MV::DB::kRackPresetRoot));
    return {selected.begin(), selected.end()};
}

void TV4BrowserForm::WritePresetMetadata() {
    // ShowQueryResults calls this after filling the list, so the controller's selected tag paths
    // keep up with the tag lists.
    if (controller != nullptr) controller->SetSelectedTagPaths(CollectSelectedTagPaths());
}

bool TV4BrowserForm::HandleEvent(std::uint32_t code, void* data) {
    // The timer event is where changes noted by other threads reach the controls. Until the form
    // is loaded they stay pending in the atomics, and the event goes on to the base class in
    // either case.
    if (code == UIA::Event::Timer && IsLoaded()) Follow();
    return MGL::Form::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
