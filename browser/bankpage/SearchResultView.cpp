/*
 * Presents the preset manager's search results as a read-only bank view and lets a hit be played,
 * copied, dragged or traced to its bank. Rows are found by index in the results, which give a copy
 * of the preset as well as the source preset and its bank. Playing, copying and dragging use the
 * copy, while ShowSourceBank needs the source. Without a preset manager the view has no rows.
 */
#include "browser/bankpage/SearchResultView.h"

#include "browser/bankpage/PresetManagerPage.h"
#include "gp/locale/TranslationTable.h"
#include "presets/banks/PresetManager.h"

namespace MV::TAV::GUI {

using PM::MGR::Preset;

PM::MGR::SearchResults* SearchResultView::Results() const {
    return presetManager != nullptr ? &presetManager->GetSearchResults() : nullptr;
}

PM::MGR::PresetCollection* SearchResultView::GetBank() const {
    return Results();
}

Preset* SearchResultView::HitCopy(std::int32_t index) const {
    const PM::MGR::SearchResults* results = Results();
    if (results == nullptr) return nullptr;
    const auto found = results->GetResults().find(index);
    return found != results->GetResults().end() ? found->second.get() : nullptr;
}

std::int32_t SearchResultView::GetItemCount() const {
    const PM::MGR::SearchResults* results = Results();
    return results != nullptr ? static_cast<std::int32_t>(results->GetResults().size()) : 0;
}

std::u16string SearchResultView::GetSlotName(std::int32_t index) const {
    const Preset* copy = HitCopy(index);
    if (copy == nullptr) return {};
    std::u16string name = copy->GetName();
    // Results() needs no test here: HitCopy has returned a copy, so there are results.
    if (const PM::MGR::Bank* bank = Results()->GetHitBank(index)) name += u" (" + bank->GetName() + u")";
    return name;
}

bool SearchResultView::SelectItem(std::int32_t index) {
    Preset* copy = HitCopy(index);
    if (copy == nullptr || presetManager == nullptr) return false;
    // The current bank gives up its selection, because the sound that plays is now the hit and not
    // one of its slots.
    if (PM::MGR::Bank* bank = presetManager->GetCurrentBank()) bank->ClearSelection();
    presetManager->LoadPresetIntoSynth(*copy);
    presetManager->SetCurrentSoundName(copy->GetName());
    if (PresetManagerPage* page = GetPage()) {
        page->RefreshPropertyPage();
        if (page->GetBankView() != nullptr) page->GetBankView()->Invalidate(0);
    }
    return true;
}

void SearchResultView::FillContextMenu(ExplorerMenu& menu, GP::Point /*point*/) {
    ExplorerMenuEntry source;
    source.value = kLoadSourceBank;
    source.text = GP::GetApplicationTranslationTable().TranslateW("load source bank");
    menu.push_back(source);
    ExplorerMenuEntry copy;
    copy.value = 1;
    copy.text = GP::GetApplicationTranslationTable().TranslateW("Copy");
    menu.push_back(copy);
}

void SearchResultView::OnMenuCommand(std::int32_t value) {
    if (value == kLoadSourceBank)
        ShowSourceBank();
    else
        BankControl::OnMenuCommand(value);
}

void SearchResultView::ShowSourceBank() {
    PM::MGR::SearchResults* results = Results();
    const std::int32_t index = GetCurrentIndex();
    if (results == nullptr) return;
    PM::MGR::Bank* bank = results->GetHitBank(index);
    const Preset* preset = results->GetHitPreset(index);
    // The bank may have left the manager, or the preset its bank, since the search, so both are
    // looked up again. The bank's place is tested first, before the pointer is used.
    if (bank == nullptr || presetManager->IndexOfBank(bank) < 0 || bank->IndexOf(preset) < 0) return;
    (void)presetManager->SelectBankByPointer(bank, false);
    (void)bank->SelectSound(bank->IndexOf(preset), false);
    Reset();
    if (PresetManagerPage* page = GetPage()) {
        page->ShowPage(BankPageType::ManageSounds, true);
        page->Refresh();
        page->ShowSelectedPreset();
    }
}

void SearchResultView::Reset() {
    ClearSelection();
    ResetCurrent();
    ScrollTo(0, 0, false);
    Invalidate(0);
}

void SearchResultView::Copy() {
    bool first = true;
    for (std::int32_t index = GetItemCount() - 1; index >= 0; --index) {
        const Preset* copy = HitCopy(index);
        if (copy == nullptr || !IsSelected(index)) continue;
        // Clearing waits for the first selected hit, so copying with nothing selected keeps the
        // clipboard's content. Rows are taken from the last up: with 2 and 5 selected, 5 is
        // appended first.
        if (first) PM::MGR::PresetClipboard::Get().Clear();
        first = false;
        if (std::unique_ptr<Preset> again = Results()->CopyPreset(copy))
            PM::MGR::PresetClipboard::Get().Append(std::move(again));
    }
}

bool SearchResultView::StartDrag(GP::Point point) {
    if (IndexAtPoint(point) < 0) return false;
    dragData = {};
    dragData.source = Results();
    // The drag data gets pointers to the results' own copies, in row order, unlike Copy, which has
    // new ones made.
    for (std::int32_t index = 0; index < GetItemCount(); ++index)
        if (IsSelected(index))
            if (Preset* copy = HitCopy(index)) dragData.presets.push_back(copy);
    return !dragData.presets.empty();
}

} // namespace MV::TAV::GUI
