#include "browser/tagbrowser/TV4BrowserForm.h"

#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"
#include "browser/tagbrowser/TV4CustomListControl.h"

#include "gp/settings/Registry.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "rack/model/Rack.h"
#include "uia/events/Events.h"

#include <deque>
#include <set>

namespace MV::TAV::GUI {
namespace {

constexpr int kRackPresets = 1;

// The controls of the results area, hidden while the save panel takes the area.
constexpr std::int32_t kResultsAreaControls[] = {TV4BrowserForm::kCountLabel, TV4BrowserForm::kListPlate,
                                                 TV4BrowserForm::kResultList};
// The browse controls of the top area, hidden while the save panel is open.
constexpr std::int32_t kBrowseControls[] = {20, TV4BrowserForm::kSearchField};

// A sound's name becomes its file's name: no folder separators, no extension dot.
std::u16string FileSafeName(std::u16string name) {
    for (char16_t& c : name)
        if (c == u'\\' || c == u'/' || c == u'.') c = u'_';
    return name;
}

std::u16string CountText(std::size_t count) {
    std::u16string text;
    for (char c : std::to_string(count))
        text.push_back(static_cast<char16_t>(c));
    return text + (count == 1 ? u" sound" : u" sounds");
}

} // namespace

TV4BrowserForm::~TV4BrowserForm() {
    AttachController(nullptr);
}

void TV4BrowserForm::OnLoaded() {
    MGL::Form::OnLoaded();
    list = dynamic_cast<TV4CustomListControl*>(GetControl(kResultList));
    search = dynamic_cast<MGL::TextEditControl*>(GetControl(kSearchField));
    presetInfo = dynamic_cast<TV4BrowserPresetInfoForm*>(GetControl(kPresetInfoPanel));
    savePanel = dynamic_cast<TV4BrowserSaveDialogForm*>(GetControl(kSavePanel));
    ShowPanel(presetInfo, false);
    ShowPanel(savePanel, false);
    if (MGL::Control* importing = GetControl(kImportingLabel)) {
        importing->SetVisible(false);
        importing->SetEnabled(false);
    }
    if (list != nullptr) {
        list->SetScrollToSelection(true);
        const std::int32_t width = list->GetBounds().Width();
        list->SetColumnWidths(kNumberColumnWidth, width - kNumberColumnWidth - kRatingColumnWidth - kScrollBarRoom,
                              kRatingColumnWidth);
        activated = list->itemActivated.Connect(
            [this](MV::DB::Item item, std::uint32_t modifiers) { OnResultActivated(item, modifiers); });
        rated = list->ratingChanged.Connect([this](MV::DB::Item item, std::int32_t rating) {
            if (controller != nullptr) controller->SetItemRating(item, rating);
        });
    }
    ConnectPanels();
}

void TV4BrowserForm::ConnectPanels() {
    // The controller is read when a panel reports, so that the connections outlive a change of controller.
    if (presetInfo != nullptr) {
        infoAuthor = presetInfo->AuthorChanged.Connect([this](MV::DB::Item item, const std::u16string& text) {
            if (controller != nullptr) (void)controller->SetItemAuthor(item, text);
        });
        infoName = presetInfo->NameChanged.Connect(
            [this](MV::DB::Item item, const std::u16string& text) { RenameItem(item, text); });
        infoComment = presetInfo->CommentChanged.Connect([this](MV::DB::Item item, const std::u16string& text) {
            if (controller != nullptr) (void)controller->SetItemComment(item, text);
        });
        infoRating = presetInfo->RatingChanged.Connect([this](MV::DB::Item item, int rating) {
            if (controller != nullptr) controller->SetItemRating(item, rating);
        });
        infoTag = presetInfo->TagClicked.Connect(
            [this](const MV::DB::TagPath& path) { SelectTagPathKeepingSelection(path); });
    }
    if (savePanel != nullptr) {
        saveConfirmed = savePanel->SaveConfirmed.Connect([this](const std::u16string&) { ToggleSavePanel(); });
        saveCancelled = savePanel->SaveCancelled.Connect([this] { CancelSavePanel(); });
    }
    if (list != nullptr && presetInfo != nullptr)
        resultSelected = list->itemSelected.Connect([this](MV::DB::Item item) {
            if (presetInfo != nullptr) presetInfo->ShowItem(item);
        });
}

void TV4BrowserForm::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    // The backdrop, the list and its plate take the height the column gives the page.
    for (std::int32_t id : {kBackdrop, kListPlate, kResultList}) {
        MGL::Control* c = GetControl(id);
        if (c == nullptr) continue;
        GP::Rect r = c->GetBounds();
        const std::int32_t inset = id == kListPlate ? 0 : 4;
        const std::int32_t bottom =
            id == kBackdrop ? size.height : std::max(r.top + 1, size.height - kBottomMargin - inset);
        if (r.bottom != bottom) c->SetBounds({r.left, r.top, r.right, bottom});
    }
}

void TV4BrowserForm::AttachController(TV4BrowserController* c) {
    itemsChanged = {};
    presetChanged = {};
    controller = c;
    if (presetInfo != nullptr) presetInfo->SetController(controller);
    if (controller == nullptr) return;
    // Both may come from the controller's worker.
    itemsChanged = controller->GetLibrary().ItemsChanged().Connect(
        [this] { libraryChanged.store(true, std::memory_order_release); });
    presetChanged = controller->PresetChanged.Connect(
        [this](MV::DB::Item) { currentChanged.store(true, std::memory_order_release); });
    Requery();
    SelectResult(controller->GetCurrentItem());
}

void TV4BrowserForm::Requery() {
    if (controller == nullptr) return;
    controller->ClearQuery();
    if (!searchText.empty()) controller->AddTextSearch(searchText);
    const MV::DB::TagPath path = controller->GetActiveTagPath();
    TV4BrowserQueryResults results;
    controller->RunQuery(results, {}, kRackPresets, path.GetDepth() > 0 ? path.ToText() : std::u16string{});
    // A row shows its place in the library's order.
    for (std::size_t i = 0; i < results.Size(); ++i)
        results.Entries()[i].order = static_cast<std::int32_t>(i);
    controller->SetResults(std::move(results));
    ShowResults();
    WritePresetMetadata();
}

void TV4BrowserForm::ShowResults() {
    if (list == nullptr || controller == nullptr) return;
    std::set<std::int32_t> kept;
    for (std::int32_t n = 0;; ++n) {
        const MV::DB::Item item = list->GetSelectedItem(n);
        if (!item.IsValid()) break;
        kept.insert(item.Row());
    }
    const TV4BrowserQueryResults results = controller->GetResultOrdering();
    std::deque<ResultRow> rows;
    for (const auto& entry : results.Entries()) {
        ResultRow row;
        (void)controller->GetItemName(entry.item, row.name);
        row.rating = controller->GetItemRating(entry.item);
        row.number = entry.order < 0 ? -1 : entry.order + 1;
        row.item = entry.item;
        rows.push_back(std::move(row));
    }
    list->SetRows(std::move(rows));
    const auto [column, descending] = list->GetSort();
    if (column != TV4CustomListControl::kNumberColumn || descending) list->SortBy(column, descending);
    for (std::int32_t row = 0; row < list->GetRowCount(); ++row)
        if (kept.contains(list->GetItemAt(row).Row())) list->SetRowSelected(row, true);
    if (auto* count = dynamic_cast<MGL::LabelControl*>(GetControl(kCountLabel)))
        count->SetText(CountText(results.Size()));
    list->Invalidate(0);
}

void TV4BrowserForm::SelectResult(MV::DB::Item item) {
    if (list == nullptr || !item.IsValid()) return;
    const std::int32_t row = list->FindRowOfItem(item);
    if (row < 0) return;
    list->DeselectAll(false);
    list->SetRowSelected(row, true);
    list->ScrollRowIntoView(row);
    list->Invalidate(0);
}

void TV4BrowserForm::OnResultActivated(MV::DB::Item item, std::uint32_t modifiers) {
    if (controller == nullptr) return;
    controller->PostLoadPreset(item, PostMode::Now);
    if ((modifiers & UIA::Modifier::Alt) != 0)
        if (DB::Database* db = GetDatabase(); db != nullptr && db->GetRack() != nullptr)
            db->GetRack()->SwitchAllToStereo();
}

void TV4BrowserForm::Follow() {
    if (search != nullptr && search->GetText() != searchText) {
        searchText = search->GetText();
        Requery();
    } else if (libraryChanged.exchange(false, std::memory_order_acq_rel)) {
        Requery();
        // The shown preset may have changed elsewhere.
        if (presetInfo != nullptr) presetInfo->RefreshShownItem();
    }
    if (currentChanged.exchange(false, std::memory_order_acq_rel) && controller != nullptr)
        SelectResult(controller->GetCurrentItem());
}

void TV4BrowserForm::ShowPanel(MGL::Control* panel, bool shown) {
    if (panel == nullptr) return;
    panel->SetEnabled(shown);
    panel->SetVisible(shown);
}

bool TV4BrowserForm::IsPresetInfoShown() const {
    return presetInfo != nullptr && presetInfo->IsVisible();
}

bool TV4BrowserForm::IsSavePanelShown() const {
    return savePanel != nullptr && savePanel->IsVisible();
}

void TV4BrowserForm::TogglePresetInfo() {
    if (presetInfo == nullptr) return;
    const bool shown = IsPresetInfoShown();
    if (!shown) {
        const MV::DB::Item item = list != nullptr ? list->GetSelectedItem(0) : MV::DB::Item{};
        if (!item.IsValid()) return;
        presetInfo->ShowItem(item);
    }
    ShowPanel(presetInfo, !shown);
    for (std::int32_t id : kBrowseControls)
        ShowPanel(GetControl(id), shown);
}

void TV4BrowserForm::ToggleSavePanel() {
    if (savePanel == nullptr || controller == nullptr) return;
    if (IsSavePanelShown()) {
        const std::u16string author = savePanel->GetAuthor();
        (void)GP::WriteRegistryString(TV4BrowserSaveDialogForm::kAuthorSetting, author);
        const std::u16string name = FileSafeName(savePanel->GetName());
        const std::u16string unused = controller->MakeUnusedPresetName(name);
        if (unused != name) {
            // The name is taken: the proposal is for the user to take or change; what else was entered stays.
            savePanel->ProposeName(unused);
            return;
        }
        const MV::DB::Item saved = controller->SavePreset(name, author, savePanel->GetComment(), savePanel->GetRating(),
                                                          savePanel->GetDateText(), CollectSelectedTagPaths());
        ShowPanel(savePanel, false);
        for (std::int32_t id : kResultsAreaControls)
            ShowPanel(GetControl(id), true);
        for (std::int32_t id : kBrowseControls)
            ShowPanel(GetControl(id), true);
        // The new sound is listed and selected at once.
        Requery();
        SelectResult(saved);
    } else {
        for (std::int32_t id : kBrowseControls)
            ShowPanel(GetControl(id), false);
        for (std::int32_t id : kResultsAreaControls)
            ShowPanel(GetControl(id), false);
        ShowPanel(savePanel, true);
        std::u16string current;
        controller->GetCurrentPresetName(current);
        savePanel->PrepareSaveDialog(controller->MakeUnusedPresetName(current.empty() ? u"New Preset" : current));
    }
    if (IsPresetInfoShown()) ShowPanel(presetInfo, false);
}

void TV4BrowserForm::CancelSavePanel() {
    ShowPanel(savePanel, false);
    for (std::int32_t id : kResultsAreaControls)
        ShowPanel(GetControl(id), true);
    for (std::int32_t id : kBrowseControls)
        ShowPanel(GetControl(id), !IsPresetInfoShown());
}

void TV4BrowserForm::SaveOverCurrentPreset() {
    if (controller != nullptr) controller->SaveCurrentPreset();
}

void TV4BrowserForm::RenameItem(MV::DB::Item item, const std::u16string& text) {
    if (controller == nullptr || presetInfo == nullptr) return;
    // An edit that ends on the preset's own name renames nothing (its name is taken by itself).
    std::u16string current;
    if (controller->GetItemName(item, current) && current == text) return;
    const std::u16string unused = controller->MakeUnusedPresetName(text);
    if (unused != text) {
        presetInfo->SetNameText(unused, true);
        return;
    }
    const MV::DB::Item renamed = controller->RenamePreset(item, text, true);
    Requery();
    SelectResult(renamed);
    // An unrenamed preset (one of the previous version's) shows its own name again.
    presetInfo->ShowItem(renamed.IsValid() ? renamed : item);
}

void TV4BrowserForm::SelectTagPathKeepingSelection(const MV::DB::TagPath& path) {
    (void)path;
    Requery();
}

std::vector<MV::DB::TagPath> TV4BrowserForm::CollectSelectedTagPaths() const {
    std::vector<MV::DB::TagPath> paths;
    if (controller == nullptr) return paths;
    if (const MV::DB::TagPath active = controller->GetActiveTagPath(); active.GetDepth() > 0) paths.push_back(active);
    return paths;
}

void TV4BrowserForm::WritePresetMetadata() {
    if (controller != nullptr) controller->SetSelectedTagPaths(CollectSelectedTagPaths());
}

bool TV4BrowserForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer && IsLoaded()) Follow();
    return MGL::Form::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
