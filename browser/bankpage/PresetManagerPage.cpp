/*
 * Runs the bank page, a form whose tabs show the banks with the presets of the current one, the
 * search hits, a search form or a property form. The data stays in the PresetManager given to
 * AttachManager; Refresh hands that pointer to the views and runs again after a save, an undo or a
 * finished drag. OnLoaded creates the views and connects the controls, and until then the view
 * pointers have nothing to offer, hence the many null tests. Tab clicks arrive in OnControlEvent,
 * menu choices in RunSoundMenuEntry, and keys and drags are passed on to the view concerned.
 */
#include "browser/bankpage/PresetManagerPage.h"

#include "browser/bankpage/BankControl.h"
#include "browser/bankpage/BankListControl.h"
#include "browser/bankpage/BankListHeaderMenu.h"
#include "browser/bankpage/PresetPropertyPage.h"
#include "browser/bankpage/PresetSearchPage.h"
#include "browser/bankpage/ReiterControl.h"
#include "browser/bankpage/SearchResultView.h"
#include "browser/controller/PresetNames.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "mgl/src/Menus/MenuEntry.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "presets/banks/PresetManager.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "uia/events/Events.h"

#include <algorithm>

namespace MV::TAV::GUI {

namespace {

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

// The sound menu, by entry index; separators hold an index too.
enum SoundMenu : std::int32_t {
    // Each value is the position of its text in kSoundMenuTexts, and RunSoundMenuEntry receives
    // that position: "New" is 0, the entry after it takes 1, so "Save" is 2. Adding or removing a
    // text there shifts the values of all entries behind it.
    kNew = 0,
    kSave = 2,
    kSaveAs = 3,
    kCut = 5,
    kCopy = 6,
    kPaste = 7,
    kSelectAll = 9,
    kRename = 11,
    kUndo = 13,
    kRedo = 14,
    kRemoveSound = 16,
    kCleanUp = 18,
};

constexpr const char* kSoundMenuTexts[] = {"New",
                                           "",
                                           "Save",
                                           "Save As",
                                           "",
                                           "Cut",
                                           "Copy",
                                           "Paste",
                                           "",
                                           "Select all",
                                           "",
                                           "Rename",
                                           "",
                                           "Undo",
                                           "Redo",
                                           "",
                                           "Remove Sound (delete from disk)",
                                           "",
                                           "Clean up (erase empty)"};

// Layout of the page (pixels): the column's margins, the tab row, the header's size and the gaps between parts.
constexpr std::int32_t kMargin = 12;
constexpr std::int32_t kInset = 4;
constexpr std::int32_t kTop = 40;
constexpr std::int32_t kHeaderHeight = 20;
constexpr std::int32_t kBankListHeight = 150;
constexpr std::int32_t kReiterWidth = 347;
constexpr std::int32_t kReiterHeight = 25;
constexpr std::int32_t kGap = 6;
constexpr std::int32_t kStatusHeight = 16;

// Hiding a control also disables it and leaves its bounds as they were, so a hidden control can
// still hold a rectangle from an earlier layout. Bounds are set only when they differ, which
// spares a control that has not moved.
void Place(MGL::Control* c, GP::Rect r, bool shown) {
    if (c == nullptr) return;
    c->SetVisible(shown);
    c->SetEnabled(shown);
    if (shown && !(c->GetBounds() == r)) c->SetBounds(r);
}

// path holds the indices that lead to the menu being filled, empty for the top level, and the
// function calls itself for each submenu. The entries share one callback through the shared_ptr,
// so it lives as long as an action refers to it, even after the call that built the menu has
// returned.
void AddMenuEntries(MGL::PopupMenuControl& popup, const MGL::DETAIL::MenuPath& path, const ExplorerMenu& menu,
                    const std::shared_ptr<std::function<void(std::int32_t)>>& choose) {
    std::int32_t index = 0;
    for (const ExplorerMenuEntry& entry : menu) {
        if (entry.separator) {
            (void)popup.AppendEntry(path, std::make_unique<MGL::DETAIL::SeparatorMenuEntry>());
        } else if (!entry.submenu.empty()) {
            (void)popup.AppendEntry(
                path, std::make_unique<MGL::DETAIL::CommonMenuEntry>(entry.text, MGL::DETAIL::MenuEntryKind::Submenu));
            // A submenu's path is its parent's path plus its own index. With a plain entry, a
            // separator and then a submenu at the top level, the path is {2}; a submenu in first
            // place inside that one gets {2, 0}. The submenu entry is appended before its children
            // because their path leads through it.
            MGL::DETAIL::MenuPath below = path;
            below.push_back(index);
            AddMenuEntries(popup, below, entry.submenu, choose);
        } else {
            auto item = std::make_unique<MGL::DETAIL::CommonMenuEntry>(
                entry.text, entry.checked ? MGL::DETAIL::MenuEntryKind::Check : MGL::DETAIL::MenuEntryKind::Plain);
            item->checked = entry.checked;
            // Copied out because entry refers into the caller's menu, which need not exist any
            // more when the user chooses.
            const std::int32_t value = entry.value;
            item->action = [choose, value] { (*choose)(value); };
            (void)popup.AppendEntry(path, std::move(item));
        }
        // Counted for every kind of entry, separators included; otherwise the paths of later
        // submenus would lead to the wrong entry.
        ++index;
    }
}

} // namespace

PresetManagerPage::PresetManagerPage() = default;

PresetManagerPage::~PresetManagerPage() {
    // OnLoaded fills the styles, so they can still be null when a page is destroyed without having
    // been loaded.
    for (auto& style : textStyles)
        if (style) style->ReleaseResources();
}

// ---- loading ----

void PresetManagerPage::OnLoaded() {
    MGL::Form::OnLoaded();
    // A second call stops here, as it would add the views and listeners again. SetSize reads the
    // same flag to leave the layout alone until the views exist.
    if (loaded) return;
    loaded = true;
    for (std::size_t i = 0; i < textStyles.size(); ++i) {
        auto item = std::make_unique<MGL::DETAIL::TextPanelItem>();
        (void)item->SetFontId(kTextStyleFonts[i]);
        (void)item->SetAlignment(MGL::DETAIL::HorizontalAlign::Left, MGL::DETAIL::VerticalAlign::Centre);
        textStyles[i] = std::move(item);
    }
    CreateViews();
    for (const std::int32_t id : {kBanksTab, kSearchTab, kResultsTab, kPropertiesTab, kCategoryFilter})
        if (MGL::Control* c = GetControl(id)) c->AddListener(this);
    if (ReiterControl* reiter = GetReiter())
        reiter->soundMenuChosen = [this](std::int32_t index) {
            // On the results tab a choice lays the page out with the menu row in place; the tab's
            // plain layout hides that row.
            if (pageType == BankPageType::Results) ArrangePage(kResultsWithMenu, true);
            RunSoundMenuEntry(index);
        };
    for (const std::int32_t id : {kPresetRenameEdit, kBankRenameEdit})
        if (MGL::Control* c = GetControl(id)) {
            c->SetVisible(false);
            c->SetEnabled(false);
        }
    if (PresetSearchPage* search = GetSearchPage()) search->SetPage(this);
    if (PresetPropertyPage* properties = GetPropertyPage()) properties->SetPage(this);
    FillSoundMenu();
    // Comes last because it arranges the views that CreateViews has made. It keeps whatever page
    // type was set before loading.
    ShowPage(pageType, true);
}

void PresetManagerPage::CreateViews() {
    // The views take the places of their plates' insides.
    const auto inside = [this](std::int32_t plate) {
        const MGL::Control* c = GetControl(plate);
        GP::Rect r = c != nullptr ? c->GetBounds() : GP::Rect{};
        // A plate of {12, 66, 388, 216} gives {16, 70, 384, 212}. ArrangePage applies the same
        // inset when it moves a plate and its view.
        return GP::Rect{r.left + kInset, r.top + kInset, r.right - kInset, r.bottom - kInset};
    };
    auto list = std::make_unique<BankListControl>();
    auto view = std::make_unique<BankControl>();
    auto hits = std::make_unique<SearchResultView>();
    list->SetId(kBankList);
    view->SetId(kBankView);
    hits->SetId(kSearchResults);
    for (ExplorerControl* e : std::initializer_list<ExplorerControl*>{list.get(), view.get(), hits.get()}) {
        e->SetVerticalScrollBarMode(MGL::DETAIL::PaneBar::Always);
        e->SetHorizontalScrollBarMode(MGL::DETAIL::PaneBar::Never);
        e->SetScrollBarThickness(10);
        e->SetPartColours(0xff4a505a);
        e->SetTrackColours(0xff16181c);
        e->SetLayer(2);
    }
    list->SetBounds(inside(kBankListPlate));
    view->SetBounds(inside(kBankViewPlate));
    hits->SetBounds(inside(kResultsPlate));
    // The plain pointers are taken before release() empties the unique_ptrs. They do not own the
    // views; they give the rest of the page access to controls that the form holds from AddControl
    // on.
    bankList = list.get();
    bankView = view.get();
    results = hits.get();
    AddControl(list.release());
    AddControl(view.release());
    AddControl(hits.release());
}

void PresetManagerPage::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    // Reusing the remembered position keeps the menu row on the results tab through a resize.
    if (loaded) ArrangePage(arrangedPosition, true);
}

// m may be null, which detaches the page. Renames end first, while the views still have the
// manager the edited names belong to.
void PresetManagerPage::AttachManager(PM::MGR::PresetManager* m) {
    if (bankView != nullptr) bankView->EndRename(true);
    if (bankList != nullptr) bankList->EndRename();
    // The hits of a search still running would be posted to a page that no longer shows them.
    if (manager != nullptr && manager != m && manager->IsSearching()) manager->StopSearch();
    manager = m;
    // Keys go to no view until one is made active again, and a hover from before the change is
    // forgotten.
    activeExplorer = nullptr;
    dropTarget = nullptr;
    // Called separately because RefreshAll returns at once without a manager; after a detach the
    // views would otherwise keep the old pointer.
    Refresh();
    RefreshAll(false);
}

// ---- parts ----

PresetPropertyPage* PresetManagerPage::GetPropertyPage() const {
    // The form sits inside a host control. The result is null when the host is missing or of
    // another type, or embeds a different form, so callers test it.
    const auto* host = dynamic_cast<const MGL::SubFormControl*>(GetControl(kPropertyPage));
    return host != nullptr ? dynamic_cast<PresetPropertyPage*>(host->GetEmbeddedForm()) : nullptr;
}

PresetSearchPage* PresetManagerPage::GetSearchPage() const {
    const auto* host = dynamic_cast<const MGL::SubFormControl*>(GetControl(kSearchPage));
    return host != nullptr ? dynamic_cast<PresetSearchPage*>(host->GetEmbeddedForm()) : nullptr;
}

ReiterControl* PresetManagerPage::GetReiter() const {
    return dynamic_cast<ReiterControl*>(const_cast<MGL::Control*>(GetControl(kReiter)));
}

BankListHeaderMenu* PresetManagerPage::GetCategoryFilter() const {
    return dynamic_cast<BankListHeaderMenu*>(const_cast<MGL::Control*>(GetControl(kCategoryFilter)));
}

MGL::TextEditControl* PresetManagerPage::GetEdit(std::int32_t id) const {
    return dynamic_cast<MGL::TextEditControl*>(const_cast<MGL::Control*>(GetControl(id)));
}

MGL::DETAIL::TextPanelItem* PresetManagerPage::GetTextItem(std::int32_t style) {
    if (style < 0 || style >= kTextStyleCount) return nullptr;
    // Null until OnLoaded has made the styles. A style whose font cannot be had yet also ends as
    // null below, but the failure is not remembered, so the next call tries again.
    MGL::DETAIL::TextPanelItem* item = textStyles[static_cast<std::size_t>(style)].get();
    if (item == nullptr) return nullptr;
    // The editor makes its text styles after its panels have loaded: a style not there yet is taken when drawn.
    if (item->GetFont() == nullptr && GetResourceManager() != nullptr)
        (void)item->AcquireResources(*GetResourceManager());
    return item->GetFont() != nullptr ? item : nullptr;
}

// ---- refreshing ----

void PresetManagerPage::Refresh() {
    // The views get the manager on every call, null included, which is also how a detached manager
    // is taken away from them. Of the two preset views, only the search hits are read-only.
    if (bankView != nullptr) {
        bankView->SetReadOnly(false);
        bankView->SetPresetManager(manager);
        bankView->Invalidate(0);
    }
    if (results != nullptr) {
        results->SetReadOnly(true);
        results->SetPresetManager(manager);
        results->Invalidate(0);
    }
    if (bankList != nullptr) {
        // A bank's index need not be its row in the list, so CountShownBanks converts it before
        // the row is set. Without a current bank no row is set.
        bankList->SetPresetManager(manager);
        if (manager != nullptr && manager->GetCurrentBankIndex() >= 0)
            bankList->SetCurrentRow(bankList->CountShownBanks(manager->GetCurrentBankIndex()));
        bankList->Invalidate(0);
    }
    UpdateReiter();
    // The words the banks' presets carry, wherever the banks changed.
    if (manager != nullptr) {
        if (PresetSearchPage* search = GetSearchPage()) search->ShowAttributeWords(*manager);
        if (PresetPropertyPage* properties = GetPropertyPage()) properties->ShowAttributeWords(*manager);
    }
    RefreshPropertyPage();
    InvalidateAll();
}

void PresetManagerPage::RefreshAll(bool clear) {
    if (manager == nullptr) return;
    // clear concerns only the selection kept in the bank; the view's own selection is dropped
    // either way. Scrolling to the bank and preset follows Refresh, so that the views already have
    // the current manager and the list its row.
    if (PM::MGR::Bank* bank = manager->GetCurrentBank(); bank != nullptr && clear) bank->ClearSelection();
    if (bankView != nullptr) bankView->ClearSelectionAndRedraw();
    Refresh();
    ShowCurrentBank();
    ShowSelectedPreset();
}

void PresetManagerPage::RefreshPropertyPage() {
    if (PresetPropertyPage* properties = GetPropertyPage()) properties->Refresh();
}

// load decides how far the change reaches: with false only this page is brought up to date, with
// true NotifyChanged refreshes the rest of the user interface as well.
void PresetManagerPage::RefreshViews(bool load) {
    if (bankView != nullptr) {
        ShowSelectedPreset();
        bankView->Invalidate(0);
    }
    NotifyChanged(load);
    RefreshPropertyPage();
}

void PresetManagerPage::NotifyChanged(bool load) {
    DB::Database* db = GetInstanceDatabase();
    if (manager == nullptr || db == nullptr || !load) return;
    if (DB::UIDatabase* ui = db->GetUIDatabase()) ui->RefreshUserInterface();
}

void PresetManagerPage::ShowCurrentBank() {
    if (manager != nullptr && bankList != nullptr)
        bankList->EnsureVisible(bankList->CountShownBanks(manager->GetCurrentBankIndex()));
}

void PresetManagerPage::ShowSelectedPreset() {
    if (manager == nullptr || bankView == nullptr) return;
    if (const PM::MGR::Bank* bank = manager->GetCurrentBank()) bankView->EnsureVisible(bank->GetSelectedIndex());
}

void PresetManagerPage::UpdateReiter() {
    ReiterControl* reiter = GetReiter();
    if (reiter == nullptr) return;
    const PM::MGR::Bank* bank = manager != nullptr ? manager->GetCurrentBank() : nullptr;
    // Without a bank the index is -1 and SlotNumber is asked all the same. Its last character is
    // cut off for the header, and as pop_back needs a non-empty string, SlotNumber must return at
    // least one character for -1 too.
    const std::int32_t index = manager != nullptr && bank != nullptr ? manager->GetCurrentBankIndex() : -1;
    std::u16string number = BankControl::SlotNumber(index);
    number.pop_back();
    std::u16string name = bank != nullptr ? bank->GetName() : Translated("no bank");
    if (bank != nullptr && bank->IsProtected()) name += u"  " + Translated("(protected)");
    reiter->ShowBank(number, name);
}

void PresetManagerPage::ShowStatus(const std::u16string& text) {
    status = text;
    if (auto* label = dynamic_cast<MGL::LabelControl*>(GetControl(kStatusLabel))) label->SetText(text);
    InvalidateAll();
}

// A refused name puts its reason in the status line. An accepted one leaves the line as it is;
// after a bank's rename, OnBankRenamed empties it.
bool PresetManagerPage::AcceptName(const std::u16string& name) {
    const PresetNameProblem problem = CheckPresetName(name);
    if (problem == PresetNameProblem::None) return true;
    ShowStatus(DescribePresetNameProblem(problem));
    return false;
}

void PresetManagerPage::OnBankRenamed() {
    ShowStatus({});
    Refresh();
    ShowCurrentBank();
}

// ---- pages ----

void PresetManagerPage::ShowPage(BankPageType type, bool arrange) {
    // Banks is folded into ManageSounds, so UpdateTabs and ArrangePage need to compare with the
    // latter only.
    pageType = type == BankPageType::Banks ? BankPageType::ManageSounds : type;
    if (pageType == BankPageType::Properties) RefreshPropertyPage();
    UpdateTabs();
    if (arrange) ArrangePage(kArrangeForType, true);
}

void PresetManagerPage::UpdateTabs() {
    const std::pair<std::int32_t, BankPageType> tabs[] = {{kBanksTab, BankPageType::ManageSounds},
                                                          {kSearchTab, BankPageType::Search},
                                                          {kResultsTab, BankPageType::Results},
                                                          {kPropertiesTab, BankPageType::Properties}};
    for (const auto& [id, type] : tabs)
        if (auto* tab = dynamic_cast<MGL::SwitchControl*>(GetControl(id))) tab->SetValue(pageType == type ? 1 : 0);
}

// Places the parts from top to bottom, with y as the running top edge that only the banks tab
// advances. There the filter takes 40 to 60, the list plate 66 to 216, the menu row 222 to 247,
// and the view plate starts at 253. The lower limit is the height less 34 for margin, status line
// and gap, so a page 600 high ends its views at 566.
void PresetManagerPage::ArrangePage(std::int32_t position, bool redraw) {
    arrangedPosition = position;
    const MGL::Size size = GetSize();
    const std::int32_t left = kMargin, right = size.width - kMargin;
    const std::int32_t bottom = size.height - kMargin - kStatusHeight - kGap;
    const bool banks = pageType == BankPageType::ManageSounds;
    const bool hits = pageType == BankPageType::Results;
    const bool menu = banks || (hits && position == kResultsWithMenu);

    std::int32_t y = kTop;
    Place(GetControl(kCategoryFilter), {left, y, left + 160, y + kHeaderHeight}, banks);
    if (banks) y += kHeaderHeight + kGap;
    const GP::Rect listPlate{left, y, right, y + kBankListHeight};
    Place(GetControl(kBankListPlate), listPlate, banks);
    Place(bankList,
          {listPlate.left + kInset, listPlate.top + kInset, listPlate.right - kInset, listPlate.bottom - kInset},
          banks);
    if (banks) y = listPlate.bottom + kGap;

    // On the results tab the menu row sits at the bottom instead. With a lower limit of 566 it
    // starts at 541 and the hits' plate ends at 535; without the row the plate runs down to 566.
    const std::int32_t reiterTop = hits ? bottom - kReiterHeight : y;
    Place(GetControl(kReiter), {right - kReiterWidth, reiterTop, right, reiterTop + kReiterHeight}, menu);
    if (banks) y = reiterTop + kReiterHeight + kGap;

    // On the other tabs this rectangle starts at kTop and has no meaning, but Place does not apply
    // bounds to a control it hides.
    const GP::Rect viewPlate{left, y, right, bottom};
    Place(GetControl(kBankViewPlate), viewPlate, banks);
    Place(bankView,
          {viewPlate.left + kInset, viewPlate.top + kInset, viewPlate.right - kInset, viewPlate.bottom - kInset},
          banks);

    const GP::Rect hitsPlate{left, kTop, right, menu ? reiterTop - kGap : bottom};
    Place(GetControl(kResultsPlate), hitsPlate, hits);
    Place(results,
          {hitsPlate.left + kInset, hitsPlate.top + kInset, hitsPlate.right - kInset, hitsPlate.bottom - kInset}, hits);

    // The two embedded forms keep the height they already have and only stretch to the page's
    // width. This relies on Place leaving a hidden control's bounds alone.
    const auto pageRect = [&](std::int32_t id) {
        const MGL::Control* c = GetControl(id);
        const std::int32_t h = c != nullptr ? c->GetBounds().Height() : 0;
        return GP::Rect{left, kTop, right, kTop + h};
    };
    Place(GetControl(kSearchPage), pageRect(kSearchPage), pageType == BankPageType::Search);
    Place(GetControl(kPropertyPage), pageRect(kPropertyPage), pageType == BankPageType::Properties);
    Place(GetControl(kStatusLabel), {left, size.height - kMargin - kStatusHeight, right, size.height - kMargin}, true);
    if (auto* backdrop = GetControl(kBackdrop)) backdrop->SetBounds({0, 0, size.width, size.height});
    if (redraw) InvalidateAll();
}

void PresetManagerPage::FillSoundMenu() {
    const ReiterControl* reiter = GetReiter();
    MGL::ButtonMenuControl* button = reiter != nullptr ? reiter->GetSoundMenu() : nullptr;
    if (button == nullptr) return;
    // The button keeps its own caption; otherwise it would take on the text of the chosen entry.
    button->SetCaptionFollowsSelection(false);
    button->SetText(Translated("SOUND MENU"));
    MGL::PopupMenu& menu = button->GetMenu();
    menu.RemoveAllItems();
    for (const char* text : kSoundMenuTexts) {
        // A separator is appended as an entry of its own, which keeps the menu's positions equal
        // to those in SoundMenu. The items carry no action, since choices come back by index
        // through soundMenuChosen.
        if (*text == '\0')
            (void)menu.AppendSeparator();
        else
            (void)menu.AppendItem(Translated(text), nullptr, 0);
    }
}

void PresetManagerPage::RunSoundMenuEntry(std::int32_t index) {
    PM::MGR::Bank* bank = manager != nullptr ? manager->GetCurrentBank() : nullptr;
    if (manager == nullptr || bankView == nullptr) return;
    switch (index) {
    case kNew:
        bankView->NewSound();
        break;
    case kSave:
        // The current sound over the selected preset, and the bank written.
        if (bank != nullptr && !manager->StoreSelectedAndSave())
            ShowStatus(Translated("The sound could not be stored, or the bank could not be written."));
        Refresh();
        break;
    case kSaveAs:
        if (bank == nullptr) break;
        if (!manager->AppendAndSave())
            ShowStatus(Translated("The sound could not be stored, or the bank could not be written."));
        Refresh();
        ShowSelectedPreset();
        // Set before the rename starts, so that the manager already knows the name being typed
        // belongs to a Save As. If no rename could be started, nothing would end that state later,
        // so it is taken back at once.
        manager->SetSaveAsPending(true);
        if (!bankView->RenameCurrent()) manager->SetSaveAsPending(false);
        break;
    case kCut:
        bankView->Cut();
        break;
    case kCopy:
        bankView->Copy();
        break;
    case kPaste:
        bankView->Paste();
        break;
    case kSelectAll:
        bankView->SelectAll();
        break;
    case kRename:
        (void)bankView->RenameCurrent();
        break;
    case kUndo:
    case kRedo:
        UndoBankEdit(index == kRedo);
        break;
    case kRemoveSound:
        if (bank != nullptr) (void)bank->EmptySound(bank->GetSelectedIndex());
        Refresh();
        break;
    case kCleanUp:
        bankView->CleanUp();
        break;
    default:
        // An index without a command, such as a separator's, leaves without a redraw.
        return;
    }
    InvalidateAll();
}

void PresetManagerPage::UndoBankEdit(bool redo) {
    if (manager == nullptr) return;
    // An open rename is ended before the undo changes the presets it refers to.
    if (bankView != nullptr) bankView->EndRename(true);
    PM::UndoBuffer* buffer = manager->GetUndoBuffer();
    // The lock spans the question and the step, so the answer of CanRedo or CanUndo still holds
    // when the step is made. It is released before the views are refreshed. GetUndoBuffer must not
    // return null here.
    buffer->Lock();
    if (redo && buffer->CanRedo()) (void)buffer->Redo();
    if (!redo && buffer->CanUndo()) (void)buffer->Undo();
    buffer->Unlock();
    RefreshAll(false);
}

void PresetManagerPage::StartSearch(const PM::MGR::PresetSearchCriteria& criteria) {
    if (manager == nullptr) return;
    // The old hits are dropped before the new search starts, so that none of the new ones can be
    // lost with them. The page passes itself as the receiver, and progress comes back through
    // OnSearchUpdated.
    if (results != nullptr) results->Reset();
    manager->StartSearch(criteria, this);
    ShowPage(BankPageType::Results, true);
}

void PresetManagerPage::OnSearchUpdated(PM::MGR::SearchResults& found) {
    if (results != nullptr) results->Invalidate(0);
    // The hits are redrawn on every update, but the count appears only at the end. Digits are
    // plain ASCII, so widening them one by one gives correct UTF-16; one hit reads "1 sound
    // found", none reads "0 sounds found".
    if (found.IsComplete()) {
        const std::string count = std::to_string(found.GetHitCount());
        ShowStatus(std::u16string(count.begin(), count.end()) + u" " +
                   Translated(found.GetHitCount() == 1 ? "sound found" : "sounds found"));
    }
    InvalidateAll();
}

// ---- events ----

bool PresetManagerPage::OnControlEvent(std::int32_t controlId, std::uint32_t code, void*) {
    if (code != MGL::Notify::Action) return false;
    switch (controlId) {
    case kBanksTab:
        ShowPage(BankPageType::ManageSounds, true);
        return true;
    case kSearchTab:
        ShowPage(BankPageType::Search, true);
        return true;
    case kResultsTab:
        ShowPage(BankPageType::Results, true);
        return true;
    case kPropertiesTab:
        ShowPage(BankPageType::Properties, true);
        return true;
    case kCategoryFilter:
        // The hover mark refers to a cell, and a new filter can put another bank there. Refresh
        // then works out the current bank's row again before the list scrolls to it.
        if (bankList != nullptr) bankList->ClearDropTarget();
        Refresh();
        ShowCurrentBank();
        return true;
    default:
        return false;
    }
}

bool PresetManagerPage::HandleEvent(std::uint32_t code, void* data) {
    // A sound loaded on another page shows here by the next tick.
    if (code == UIA::Event::Timer && manager != nullptr) (void)manager->FollowInstrument();
    // The tick still goes to the form, whatever FollowInstrument answered.
    return MGL::Form::HandleEvent(code, data);
}

// An edit counts only while it is both visible and out of its idle state, so an edit that is
// merely hidden or merely shown does not hold back the keys.
bool PresetManagerPage::IsTypingName() const {
    for (const std::int32_t id : {kPresetRenameEdit, kBankRenameEdit})
        if (const MGL::TextEditControl* edit = GetEdit(id);
            edit != nullptr && edit->IsVisible() && edit->GetEditState() != MGL::TextEditControl::EditState::Idle)
            return true;
    return false;
}

bool PresetManagerPage::HandlePanelKey(MGL::Control* /*focused*/, const UIA::KeyEventData& key,
                                       std::uint32_t /*modifiers*/) {
    // A view hidden by a change of tab can still be the active one. The key is then left unhandled
    // instead of acting on something the user cannot see.
    if (activeExplorer == nullptr || !activeExplorer->IsVisible()) return false;
    // HandleEvent takes a non-const pointer, so the explorer works on a copy. It gets the release
    // right after the press, which completes the key for it, and only the answer to the press is
    // reported.
    UIA::KeyEventData copy = key;
    const bool handled = activeExplorer->HandleEvent(UIA::Event::KeyDown, &copy);
    (void)activeExplorer->HandleEvent(UIA::Event::KeyUp, &copy);
    return handled;
}

// ---- menus and drags of the views ----

void PresetManagerPage::ShowExplorerMenu(const ExplorerMenu& menu, GP::Point point,
                                         std::function<void(std::int32_t)> choose) {
    DB::Database* db = GetDatabase();
    const DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    UIDatabaseBase* editor = ui != nullptr ? ui->GetUserInterface() : nullptr;
    MGL::PopupMenuControl* popup = editor != nullptr ? editor->GetPopupMenuControl() : nullptr;
    if (popup == nullptr) return;
    // The popup belongs to the editor and may still hold entries from its last use, so it is
    // emptied before being filled. Without an editor or popup, no menu appears and choose is not
    // called.
    popup->Clear();
    AddMenuEntries(*popup, {}, menu, std::make_shared<std::function<void(std::int32_t)>>(std::move(choose)));
    GP::Point at = point;
    PointToWindow(at);
    editor->ShowPopupMenu(at, nullptr);
}

ExplorerControl* PresetManagerPage::ExplorerAt(GP::Point point) const {
    // The visibility test is needed because hidden views keep their old bounds, and those of the
    // hits can overlap those of the bank views.
    for (ExplorerControl* e : {static_cast<ExplorerControl*>(bankList), static_cast<ExplorerControl*>(bankView),
                               static_cast<ExplorerControl*>(results)})
        if (e != nullptr && e->IsVisible() && e->GetBounds().ContainsPoint(point)) return e;
    return nullptr;
}

void PresetManagerPage::OnExplorerDragMoved(ExplorerControl& source, GP::Point point) {
    ExplorerControl* target = ExplorerAt(point);
    // The view the pointer has left must drop its mark itself, since from now on only the new
    // target is updated. Outside all views the target is null.
    if (target != dropTarget && dropTarget != nullptr) dropTarget->ClearDropTarget();
    dropTarget = target;
    if (target != nullptr) target->UpdateDropTarget(point, source);
}

void PresetManagerPage::OnExplorerDragReleased(ExplorerControl& source, GP::Point point, std::uint32_t modifiers) {
    // Brings target and drop mode up to the point of release, which can differ from the last move.
    OnExplorerDragMoved(source, point);
    ExplorerControl* target = dropTarget;
    // Reset before Drop runs, so the page no longer refers to a finished drag. Drop gets neither
    // point nor cell, so the target's own drop state has to last until it returns and is cleared
    // only afterwards, also when the drop was refused.
    dropTarget = nullptr;
    if (target != nullptr && target->GetDropMode() != 0 && target->CanAcceptDrag(source))
        target->Drop(source, modifiers);
    if (target != nullptr) target->ClearDropTarget();
    // Presets taken by another view leave the bank they were dragged from, unless Ctrl kept them.
    if (auto* view = dynamic_cast<BankControl*>(&source); view != nullptr && target != &source)
        view->FinishDragOut((modifiers & UIA::Modifier::Ctrl) != 0);
    Refresh();
}

} // namespace MV::TAV::GUI
