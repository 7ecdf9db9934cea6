#include "browser/tagbrowser/TV4BrowserForm.h"

#include "browser/tagbrowser/TV4BrowserTagList.h"
#include "browser/tagbrowser/TV4BrowserTagSubForm.h"
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"
#include "browser/tagbrowser/TV4CustomListControl.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "uia/events/Events.h"

#include <deque>
#include <set>

namespace MV::TAV::GUI {
namespace {

constexpr int kRackPresets = 1;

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
    taggingPanel = dynamic_cast<TV4BrowserTaggingPanel*>(GetControl(kTaggingPanel));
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
}

void TV4BrowserForm::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    // The bar between the areas sits at half the height; the tag tree takes the area above it.
    const std::int32_t split = size.height / 2 - kSplitBarHeight / 2;
    if (taggingPanel != nullptr) taggingPanel->SetVerticalExtent(0, split - kSplitGap);
    // Below the bar: the count, then the list on its plate, which take the rest of the column's height.
    const std::int32_t below = split + kSplitBarHeight;
    for (auto [id, offset] : {std::pair{kCountLabel, 0}, std::pair{kImportingLabel, 0},
                              std::pair{kListPlate, kPlateOffset}, std::pair{kResultList, kPlateOffset + 4}}) {
        MGL::Control* c = GetControl(id);
        if (c == nullptr) continue;
        const GP::Rect r = c->GetBounds();
        if (r.top != below + offset) c->SetBounds({r.left, below + offset, r.right, below + offset + r.Height()});
    }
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
    tagsChanged = {};
    resultsReady = {};
    // The path the instance kept, read while the view still answers with it rather than with this page's.
    const MV::DB::TagPath kept = c != nullptr ? c->GetActiveTagPath() : MV::DB::TagPath{};
    controller = c;
    if (taggingPanel != nullptr) taggingPanel->SetController(c);
    if (controller == nullptr) return;
    guiThread = std::this_thread::get_id();
    // Both may come from the controller's worker.
    itemsChanged = controller->GetLibrary().ItemsChanged().Connect(
        [this] { libraryChanged.store(true, std::memory_order_release); });
    presetChanged = controller->PresetChanged.Connect(
        [this](MV::DB::Item) { currentChanged.store(true, std::memory_order_release); });
    tagsChanged = controller->GetLibrary().TagHierarchyChanged().Connect([this](int depth) {
        if (std::this_thread::get_id() == guiThread) {
            OnTagHierarchyChanged(depth);
            return;
        }
        int seen = hierarchyChanged.load(std::memory_order_acquire);
        while ((seen == 0 || depth < seen) &&
               !hierarchyChanged.compare_exchange_weak(seen, depth, std::memory_order_acq_rel)) {
        }
    });
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) {
        resultsReady = tags->queryResultsReady.Connect([this](TV4BrowserQueryResults* results) {
            if (results != nullptr) ShowQueryResults(*results);
        });
        taggingPanel->SetContextMenuHook(
            [this](TV4BrowserTagList& tagList, GP::Point at) { ShowTagListMenu(tagList, at); });
        tags->ReloadTags(false);
        if (kept.GetDepth() > 0 && kept.GetRoot() == MV::DB::kRackPresetRoot)
            tags->SelectTagPath(kept);
        else
            tags->NotifyActiveTagPathChanged();
    }
    SelectResult(controller->GetCurrentItem());
}

TV4BrowserTagSubForm* TV4BrowserForm::GetTagSubForm() const {
    return taggingPanel != nullptr ? taggingPanel->GetTagSubForm() : nullptr;
}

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

bool TV4BrowserForm::IsTagSelected() const {
    const TV4BrowserTagSubForm* tags = GetTagSubForm();
    return tags != nullptr && tags->IsTagSelected();
}

void TV4BrowserForm::OnTagHierarchyChanged(int depth) {
    if (TV4BrowserTagSubForm* tags = GetTagSubForm()) tags->OnTagHierarchyChanged(depth);
}

void TV4BrowserForm::ShowQueryResults(const TV4BrowserQueryResults& found) {
    if (controller == nullptr) return;
    TV4BrowserQueryResults results = found;
    // A row shows its place in the library's order.
    for (std::size_t i = 0; i < results.Size(); ++i)
        results.Entries()[i].order = static_cast<std::int32_t>(i);
    controller->SetResults(std::move(results));
    ShowResults();
}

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
    const int depth = hierarchyChanged.exchange(0, std::memory_order_acq_rel);
    // Reloading the tags keeps their selection and runs the query again.
    if (libraryChanged.exchange(false, std::memory_order_acq_rel))
        ReloadTags(true);
    else if (depth != 0)
        OnTagHierarchyChanged(depth);
    if (currentChanged.exchange(false, std::memory_order_acq_rel) && controller != nullptr)
        SelectResult(controller->GetCurrentItem());
}

bool TV4BrowserForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer && IsLoaded()) Follow();
    return MGL::Form::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
