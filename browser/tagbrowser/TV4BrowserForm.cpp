#include "browser/tagbrowser/TV4BrowserForm.h"

#include "browser/tagbrowser/TV4CustomListControl.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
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
    search = dynamic_cast<MGL::TextEditControl*>(GetControl(kSearchField));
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
    }
    if (currentChanged.exchange(false, std::memory_order_acq_rel) && controller != nullptr)
        SelectResult(controller->GetCurrentItem());
}

bool TV4BrowserForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer && IsLoaded()) Follow();
    return MGL::Form::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
