/*
 * Shows the preset manager's banks as rows and turns clicks, keys, menu commands, file loads and
 * drops into calls on that manager. A category filter can hide banks, so a row is not a bank's
 * index: GetShownBankIndex goes from row to index and CountShownBanks goes back, and code that
 * changes the list or the current bank has to convert again afterwards. Renaming borrows the
 * page's edit control; renamingBank marks the rename in progress from Rename until EndRename, with
 * the text arriving through OnControlEvent. The page is reached through the form and may be
 * absent, so its use is guarded throughout.
 */
#include "browser/bankpage/BankListControl.h"

#include "browser/bankpage/BankControl.h"
#include "browser/bankpage/BankListHeaderMenu.h"
#include "browser/bankpage/PresetManagerPage.h"
#include "gp/files/FileOperations.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Convert.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "presets/banks/PresetManager.h"
#include "presets/browser/TV4BrowserManager.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "uia/dialogs/FileDialog.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace MV::TAV::GUI {

using PM::MGR::Bank;

namespace {

// The position is the category's number less one, so reordering the names would relabel banks that
// already carry a number. The array's size comes from kCategoryCount: a name too many does not
// compile, while one too few leaves a null pointer that CategoryName would turn into a string.
constexpr std::array<const char16_t*, BankListControl::kCategoryCount> kCategoryNames{
    u"Guitar Amps", u"Bass Amps", u"Artist Sounds", u"Signature Sounds", u"Styles", u"FX", u"Live", u"My Sounds",
    u"KZ",          u"KA",        u"Emberlon"};
constexpr std::uint32_t kProtectedColour = 0xff8a9099;

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

ExplorerMenuEntry Entry(std::int32_t value, std::u16string text) {
    ExplorerMenuEntry e;
    e.value = value;
    e.text = std::move(text);
    return e;
}

} // namespace

// Categories count from 1, so 6 reads entry 5, "FX". Zero or a number past the last gives an empty
// string instead of reading outside the table.
std::u16string BankListControl::CategoryName(std::int32_t category) {
    if (category < 1 || category > kCategoryCount) return {};
    return kCategoryNames[static_cast<std::size_t>(category - 1)];
}

// Null when the control has no form or the form is of another type; callers must test the result.
PresetManagerPage* BankListControl::GetPage() const {
    return dynamic_cast<PresetManagerPage*>(GetForm());
}

// A missing manager counts as no banks, so the loops over BankCount() never touch a null manager.
std::int32_t BankListControl::BankCount() const {
    return presetManager != nullptr ? presetManager->GetBankCount() : 0;
}

// Filter 0 lets every bank through, and so does a missing page or header menu. Any other value has
// to equal the bank's category.
bool BankListControl::IsShown(const Bank& bank) const {
    const PresetManagerPage* page = GetPage();
    const BankListHeaderMenu* header = page != nullptr ? page->GetCategoryFilter() : nullptr;
    const std::int32_t filter = header != nullptr ? header->GetCategoryFilter() : 0;
    return filter == 0 || filter == bank.GetCategory();
}

// An index of 0 or more proves there is a manager, since without one GetShownBankIndex finds
// nothing. Callers holding a non-null bank from here rely on that too.
Bank* BankListControl::GetShownBank(std::int32_t row) const {
    const std::int32_t index = GetShownBankIndex(row);
    return index >= 0 ? presetManager->GetBankAt(index) : nullptr;
}

// Counts row down once for each shown bank and stops at the one that finds it at zero. With banks
// 1, 4 and 6 shown, row 2 gives index 6 and row 3 gives -1. The decrement stands after IsShown so
// that hidden banks use up no row.
std::int32_t BankListControl::GetShownBankIndex(std::int32_t row) const {
    if (row < 0) return -1;
    for (std::int32_t i = 0; i < BankCount(); ++i)
        if (IsShown(*presetManager->GetBankAt(i)) && row-- == 0) return i;
    return -1;
}

// The number of shown banks before index n, which is the row of bank n if that bank is shown
// itself. With banks 1, 4 and 6 shown, n = 4 gives row 1. A negative n gives 0, and an n past the
// end counts the whole list.
std::int32_t BankListControl::CountShownBanks(std::int32_t n) const {
    std::int32_t shown = 0;
    for (std::int32_t i = 0; i < std::min(n, BankCount()); ++i)
        if (IsShown(*presetManager->GetBankAt(i))) ++shown;
    return shown;
}

// The rows look as the bank view's cells.
std::int32_t BankListControl::GetItemHeight() const {
    return BankControl::kCellHeight;
}
std::int32_t BankListControl::GetHorizontalSpacing() const {
    return BankControl::kSpacing;
}
std::uint32_t BankListControl::GetSelectedColour() const {
    return BankControl::kSelectedColour;
}
std::uint32_t BankListControl::GetInsertMarkerColour() const {
    return BankControl::kMarkerColour;
}
std::uint32_t BankListControl::GetDropOntoColour() const {
    return BankControl::kDropOntoColour;
}

std::int32_t BankListControl::GetItemWidth() const {
    // Held at 0 so that a view narrower than the spacing gives no negative width.
    return std::max(GetViewRect().Width() - GetHorizontalSpacing(), 0);
}

// ---- drawing ----

void BankListControl::DrawItemBackground(std::int32_t index, UIA::Picture& picture) {
    // The base class paints first; the accent fill of the current row has to come after it or it
    // would be painted over.
    ExplorerControl::DrawItemBackground(index, picture);
    const GP::Rect cell = GetItemRect(index);
    if (index == GetCurrentIndex()) picture.FillRectangle(cell, BankControl::kCurrentColour);
    // Two pixels above the cell, inside the 3 pixel spacing, so the line does not cross the row's
    // fill.
    picture.DrawHorizontalLine(cell.left, cell.top - 2, cell.Width(), BankControl::kGridColour);
}

void BankListControl::DrawItem(std::int32_t row, UIA::Picture& picture) {
    PresetManagerPage* page = GetPage();
    const Bank* bank = GetShownBank(row);
    if (page == nullptr || bank == nullptr) return;
    const bool current = row == GetCurrentIndex();
    MGL::DETAIL::TextPanelItem* numberFont = page->GetTextItem(current ? 2 : 1);
    MGL::DETAIL::TextPanelItem* nameFont = page->GetTextItem(current ? 2 : 0);
    if (numberFont == nullptr || nameFont == nullptr) return;
    const GP::Rect cell = GetItemRect(row);
    // The number comes from the bank's place in the whole list, not from its row, so it stays the
    // same under a filter and the numbers shown may have gaps.
    const std::u16string number = BankControl::SlotNumber(presetManager->IndexOfBank(bank));
    numberFont->DrawText(
        picture,
        {cell.left + BankControl::kTextIndent, cell.top, cell.left + BankControl::kNameOffset, cell.bottom + 1},
        &number, false);
    // A protected bank carries a small lock mark at the row's end.
    if (bank->IsProtected()) {
        // The name ends 20 pixels before the right edge and the mark starts 14 before it, so the
        // two never overlap. The outline starts 3 pixels above the filled body and reaches 2
        // pixels into it, which makes the lock's bow.
        const std::int32_t x = cell.right - BankControl::kTextRightInset + 6, y = cell.top + 4;
        picture.FillRect(x, y + 3, 8, 6, kProtectedColour);
        picture.DrawRect(x + 1, y, 6, 5, kProtectedColour);
    }
    // The edit control lies over the name during a rename, so the name is left out; number and
    // lock mark are already drawn.
    if (bank == renamingBank) return;
    const GP::Rect nameRect{cell.left + BankControl::kNameOffset, cell.top, cell.right - BankControl::kTextRightInset,
                            cell.bottom + 1};
    std::u16string name = bank->GetName();
    // Added before eliding, so that the mark counts towards the width that has to fit.
    if (bank->IsModified()) name += u" *";
    name = nameFont->Elide(name, nameRect.Width());
    nameFont->DrawText(picture, nameRect, &name, false);
}

// ---- selecting ----

bool BankListControl::SelectItem(std::int32_t row) {
    // A rename belongs to the current row, so it is closed before the row changes; text not yet
    // reported is dropped.
    EndRename();
    currentPosition = row;
    // Activate starts no rename until this is set.
    userSelected = true;
    if (presetManager != nullptr) {
        const std::int32_t index = GetShownBankIndex(row);
        // A click on the bank that is already current neither selects it again nor refreshes the
        // page.
        if (index >= 0 && index != presetManager->GetCurrentBankIndex()) {
            (void)presetManager->SelectBankAt(index, false);
            if (PresetManagerPage* page = GetPage()) page->RefreshAll(false);
        }
    }
    return true;
}

bool BankListControl::OnKeyDown(std::uint32_t key) {
    const std::uint32_t k = key & UIA::Key::KeyMask;
    // Ctrl together with Alt is left out because Windows reports AltGr that way, and AltGr
    // combinations type characters on many keyboard layouts.
    const bool ctrl = (key & UIA::Modifier::Ctrl) != 0 && (key & UIA::Modifier::Alt) == 0;
    if (ctrl && (k == 'Z' || k == 'Y')) {
        // Ctrl+Y and Ctrl+Shift+Z pass true, plain Ctrl+Z passes false. The key counts as handled
        // even when there is no page.
        if (PresetManagerPage* page = GetPage()) page->UndoBankEdit(k == 'Y' || (key & UIA::Modifier::Shift) != 0);
        return true;
    }
    return ExplorerControl::OnKeyDown(key);
}

// ---- menu ----

bool BankListControl::HasContextMenuAt(GP::Point point) const {
    const std::int32_t row = IndexAtPoint(point);
    return presetManager != nullptr && (row < 0 || row == GetCurrentIndex());
}

void BankListControl::FillContextMenu(ExplorerMenu& menu, GP::Point point) {
    const Bank* bank = GetShownBank(GetCurrentIndex());
    // Off the current row only the commands that need no bank are offered: new, load and refresh.
    const bool onBank = bank != nullptr && IndexAtPoint(point) == GetCurrentIndex();
    if (onBank) {
        if (!bank->IsProtected()) menu.push_back(Entry(kRename, Translated("Rename")));
        menu.push_back(Entry(kProtect, Translated(bank->IsProtected() ? "Unprotect" : "Protect")));
        ExplorerMenuEntry categories = Entry(-1, Translated("Category"));
        for (std::int32_t category = 1; category <= kCategoryCount; ++category) {
            // The category number travels inside the command value; OnMenuCommand takes
            // kFirstCategory off again, so kFirstCategory + 3 comes back as category 3.
            ExplorerMenuEntry e = Entry(kFirstCategory + category, CategoryName(category));
            e.checked = bank->GetCategory() == category;
            categories.submenu.push_back(e);
        }
        menu.push_back(categories);
        ExplorerMenuEntry separator;
        separator.separator = true;
        menu.push_back(separator);
    }
    menu.push_back(Entry(kNewBank, Translated("new bank")));
    menu.push_back(Entry(kLoadBank, Translated("load bank...")));
    menu.push_back(Entry(kRefreshBanks, Translated("Refresh Banks")));
    if (onBank) {
        ExplorerMenuEntry separator;
        separator.separator = true;
        menu.push_back(separator);
        menu.push_back(Entry(kRemoveBank, Translated("remove bank (delete from disk)")));
    }
}

void BankListControl::OnMenuCommand(std::int32_t value) {
    if (presetManager == nullptr) return;
    PresetManagerPage* page = GetPage();
    if (value == kRemoveBank) {
        // The bank pointer must not be used after this call; the code below asks the manager
        // afresh for its current bank and its count.
        if (Bank* bank = GetShownBank(GetCurrentIndex())) (void)presetManager->DeleteBank(bank);
        // The first bank the filter still shows becomes current; when it shows none, every bank is shown again.
        BankListHeaderMenu* header = page != nullptr ? page->GetCategoryFilter() : nullptr;
        if (header != nullptr && presetManager->GetBankCount() > 0 && GetItemCount() == 0)
            header->ResetCategoryFilter();
        // The manager's current bank is kept if the filter shows it; the first row steps in only
        // when there is no current bank or it is hidden.
        const Bank* current = presetManager->GetCurrentBank();
        if (Bank* first = GetShownBank(0); first != nullptr && (current == nullptr || !IsShown(*current)))
            (void)presetManager->SelectBankByPointer(first, false);
        // Rows have shifted with the removal and perhaps with the filter reset, so the position is
        // counted anew from the manager's index.
        currentPosition = std::max(CountShownBanks(presetManager->GetCurrentBankIndex()), 0);
        EnsureVisible(0);
    } else if (value == kLoadBank) {
        (void)LoadBankFile();
    } else if (value == kRename) {
        // Activate starts the edit only if userSelected is set, which SelectItem and a reordering
        // drop do.
        if (page != nullptr) page->ShowCurrentBank();
        (void)Activate();
    } else if (value == kProtect) {
        ToggleProtection();
    } else if (value == kRefreshBanks) {
        presetManager->RefreshBanks();
    } else if (value == kNewBank) {
        // The scope spans creating, naming and selecting, so the history gets them as one step. A
        // failed write is reported on the page, but the bank is not taken out of the list here.
        PM::UndoScope scope(*presetManager, Translated("New Bank"));
        if (Bank* bank = presetManager->NewBank()) {
            (void)bank->SetName(presetManager->UniqueBankName(u"New Bank", bank));
            (void)presetManager->SelectBankByPointer(bank, false);
            if (!bank->Save(true) && page != nullptr) page->ShowStatus(Translated("The bank could not be written."));
        }
    } else if (value > kFirstCategory && value <= kFirstCategory + kCategoryCount) {
        // The lower bound is exclusive and the upper inclusive, so the category passed on lies
        // between 1 and kCategoryCount.
        SetCategoryOfCurrent(value - kFirstCategory);
    }
    if (page != nullptr) page->RefreshAll(false);
    Invalidate(0);
}

void BankListControl::ToggleProtection() {
    Bank* bank = GetShownBank(GetCurrentIndex());
    if (bank == nullptr) return;
    EnsureVisible(GetCurrentIndex());
    if (bank->IsProtected())
        (void)bank->Unprotect();
    else
        (void)bank->Protect();
    if (PresetManagerPage* page = GetPage()) page->Refresh();
}

void BankListControl::SetCategoryOfCurrent(std::int32_t category) {
    Bank* bank = GetShownBank(GetCurrentIndex());
    // Choosing the category the bank already has ends here, before anything is written.
    if (bank == nullptr || bank->GetCategory() == category) return;
    if (!presetManager->SetBankCategory(bank, category))
        if (PresetManagerPage* page = GetPage()) page->ShowStatus(Translated("The bank could not be written."));
    Invalidate(0);
}

namespace {

// Byte by byte. Passing both ends lets std::equal return false for files of different length
// instead of reading past the shorter one. A file that cannot be opened counts as different, so
// CopyIntoBankFolder goes on to the next name.
bool SameContent(const GP::FilePath& a, const GP::FilePath& b) {
    std::ifstream first(std::filesystem::path(GP::WStringToUtf8(a.GetFullPath())), std::ios::binary);
    std::ifstream second(std::filesystem::path(GP::WStringToUtf8(b.GetFullPath())), std::ios::binary);
    if (!first || !second) return false;
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// Copies of one library bank in the bank folder: "Name", "Name(1)", ... up to this many.
constexpr int kMaxBankCopies = 100;

// The bank file becomes a copy of it in the bank folder under a free name, or the copy with the same bytes made
// before; file then names the copy.
bool CopyIntoBankFolder(const PM::MGR::PresetManager& manager, GP::FilePath& file) {
    const GP::FilePath folder = manager.GetPresetFolder();
    if (folder.IsEmpty() || !GP::CreateDirectoryTree(folder)) return false;
    const std::u16string stem = file.GetFileName(false);
    const std::u16string extension = file.GetExtension(true);
    // Tries "Name", then "Name(1)" up to "Name(99)". If all hundred are taken by files with other
    // bytes, the import fails.
    for (int n = 0; n < kMaxBankCopies; ++n) {
        const std::string number = std::to_string(n);
        GP::FilePath target;
        target.SetDirectory(folder.GetDirectory(true), true);
        target.SetFileName(n == 0 ? stem + extension
                                  : stem + u"(" + std::u16string(number.begin(), number.end()) + u")" + extension,
                           true);
        // A taken name is no obstacle if its file holds the same bytes: that copy is used again,
        // so loading the same library bank twice does not pile up copies.
        if (GP::FileExists(target)) {
            if (!SameContent(file, target)) continue;
        } else if (!GP::CopyFilePath(file, target, false)) {
            return false;
        }
        // Changed on success only; on each failing path the caller's file still names the
        // original.
        file = target;
        return true;
    }
    return false;
}

} // namespace

bool BankListControl::AddBankFile(const std::u16string& path) {
    // Adds the bank file at path to the list, selects it and shows it; false leaves the list as it
    // was. A path that is listed already is refused before the file is touched.
    if (presetManager == nullptr || path.empty() || presetManager->FindBankByPath(path) != nullptr) return false;
    GP::FilePath file(path);
    if (file.GetKind() != GP::PathKind::File || !GP::FileExists(file)) return false;
    // The sound library indexes the banks of its import folder in place: their slots are its items, named by the
    // file, the preset's name and the slot. Edited here, a bank there would leave those items naming presets it no
    // longer holds, so the page works on its own copy in the bank folder, and the two stores stay apart.
    GP::FilePath library;
    if (PM::MGR::TV4BrowserManager::GetTV3ImportFolder(library) &&
        file.GetDirectory(true) == library.GetDirectory(true)) {
        // The path has changed, so the test for a listed bank is repeated: the copy may be one
        // made and loaded earlier.
        if (!CopyIntoBankFolder(*presetManager, file) || presetManager->FindBankByPath(file.GetFullPath()) != nullptr)
            return false;
    }
    // Owned here until AddBank takes it over, so a file that fails to load discards the bank by
    // itself. After the move only the returned pointer may be used.
    auto bank = std::make_unique<Bank>();
    bank->SetOwner(presetManager);
    if (!bank->Load(file)) return false;
    Bank* added = presetManager->AddBank(std::move(bank));
    if (added == nullptr) return false;
    (void)presetManager->SelectBankByPointer(added, false);
    if (PresetManagerPage* page = GetPage()) {
        page->Refresh();
        page->ShowCurrentBank();
    }
    return true;
}

bool BankListControl::LoadBankFile() {
    PresetManagerPage* page = GetPage();
    DB::Database* db = page != nullptr ? page->GetInstanceDatabase() : nullptr;
    const DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    const UIDatabaseBase* editor = ui != nullptr ? ui->GetUserInterface() : nullptr;
    // The dialog is run by the editor interface, so without one nothing opens. A non-null editor
    // also proves that page is set, which the status call below relies on.
    if (editor == nullptr || presetManager == nullptr) return false;
    UIA::FileDialog dialog;
    dialog.SetTitle(Translated("load bank..."));
    dialog.SetInitialFolder(presetManager->GetPresetFolder());
    // Cancelling returns without a message; the status text is for a chosen file that AddBankFile
    // turned down.
    if (!editor->RunFileDialog(dialog, UIA::FileDialog::Open)) return false;
    if (AddBankFile(dialog.GetPath().GetFullPath())) return true;
    page->ShowStatus(Translated("The file holds no bank, or the bank is listed already."));
    return false;
}

// ---- renaming ----

bool BankListControl::Activate() {
    return GetItemCount() > 0 && userSelected && Rename(GetCurrentIndex());
}

bool BankListControl::Rename(std::int32_t row) {
    PresetManagerPage* page = GetPage();
    Bank* bank = GetShownBank(row);
    // Only the current row can be renamed, and only while its bank is unprotected.
    if (page == nullptr || bank == nullptr || bank->IsProtected() || row != GetCurrentIndex()) return false;
    MGL::TextEditControl* edit = page->GetEdit(PresetManagerPage::kBankRenameEdit);
    if (edit == nullptr) return false;
    // Set before the edit starts, because EndRename does nothing without it and could not clean up
    // after a failed start.
    renamingBank = bank;
    // Scrolling can move the cell, so it comes before GetItemRect places the edit.
    EnsureVisible(row);
    if (!BeginNameEdit(*edit, GetItemRect(row), bank->GetName(), *this)) {
        EndRename();
        return false;
    }
    Invalidate(0);
    return true;
}

bool BankListControl::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId != PresetManagerPage::kBankRenameEdit) return false;
    PresetManagerPage* page = GetPage();
    // A confirmed edit. The new name goes through only if it differs from the old one, the bank is
    // still listed and the page accepts it; AcceptName is asked last, so an unchanged name never
    // reaches it.
    if (code == MGL::Notify::Action && renamingBank != nullptr && data != nullptr && page != nullptr) {
        const auto* edit = static_cast<const MGL::TextEditEventData*>(data);
        const std::u16string text = edit->text != nullptr ? std::u16string(edit->text) : std::u16string();
        Bank* bank = renamingBank;
        if (text != bank->GetName() && presetManager != nullptr && presetManager->IndexOfBank(bank) >= 0 &&
            page->AcceptName(text)) {
            if (presetManager->RenameBank(text, bank, true))
                page->OnBankRenamed();
            else
                page->ShowStatus(Translated("The bank could not be written under its new name; it keeps its name."));
        }
        // The edit closes whether or not the rename went through; a refused name is not offered
        // for another try.
        EndRename();
        return true;
    }
    // The edit ended without confirmation: it closes and the name stays.
    if (code == MGL::Notify::GestureEnd) {
        EndRename();
        return true;
    }
    return false;
}

void BankListControl::EndRename() {
    if (renamingBank == nullptr) return;
    // Cleared before the edit is hidden and the focus moves, so that a further call arriving
    // meanwhile returns at the test above.
    renamingBank = nullptr;
    PresetManagerPage* page = GetPage();
    if (MGL::TextEditControl* edit = page != nullptr ? page->GetEdit(PresetManagerPage::kBankRenameEdit) : nullptr)
        EndNameEdit(*edit, *this);
    if (page != nullptr) page->RefreshPropertyPage();
    // The edit held the keyboard focus; the list takes it back so that its keys work again.
    if (GetForm() != nullptr) GetForm()->SetFocus(this, true);
    Invalidate(0);
}

// ---- dragging ----

bool BankListControl::StartDrag(GP::Point point) {
    // Only the current row can be dragged, because Drop looks up the dragged bank as the current
    // one.
    return presetManager != nullptr && IndexAtPoint(point) == GetCurrentIndex() &&
           GetShownBank(GetCurrentIndex()) != nullptr;
}

bool BankListControl::CanAcceptDrag(const ExplorerControl& source) const {
    // Takes its own rows, to be reordered, and presets from a bank view; other sources are
    // refused.
    return presetManager != nullptr && (&source == this || dynamic_cast<const BankControl*>(&source) != nullptr);
}

bool BankListControl::CanInsertAt(const ExplorerControl& source, std::int32_t row) const {
    // Inserting between rows is for reordering only; presets from a bank view have to land on a
    // bank, which CanDropOnto decides.
    return &source == this && row < GetItemCount() - 1;
}

bool BankListControl::CanDropOnto(const ExplorerControl& source, std::int32_t row) const {
    const Bank* bank = GetShownBank(row);
    // The counterpart of CanInsertAt: the list's own rows are never dropped onto a bank, and a
    // protected bank takes no presets.
    return presetManager != nullptr && &source != this && bank != nullptr && !bank->IsProtected();
}

void BankListControl::Drop(ExplorerControl& source, std::uint32_t /*modifiers*/) {
    if (presetManager == nullptr) return;
    const std::int32_t mode = GetDropMode();
    const std::int32_t target = GetDropTargetIndex();
    if (&source == this) {
        Bank* dragged = GetShownBank(GetCurrentIndex());
        // Mode 2 inserts before the target row and 3 after it; 1, used further down, drops onto
        // it. The test stands before the undo scope, so a drop that does nothing opens no step.
        if (dragged == nullptr || (mode != 2 && mode != 3)) return;
        PM::UndoScope scope(*presetManager, Translated("Change Bank Order"));
        const std::int32_t from = presetManager->IndexOfBank(dragged);
        // The target row becomes an index in the whole list, hidden banks included. Removing the
        // dragged bank moves later ones down by one: from 1 to 4 gives position 3 before the
        // target and 4 after it, while from 4 to 1 gives 1 and 2.
        const std::int32_t to = GetShownBankIndex(target);
        // Before or after the target row, counted in the list the bank leaves.
        const std::int32_t position = to + (mode == 3 ? 1 : 0) - (from < to ? 1 : 0);
        (void)presetManager->ChangeBankOrder(dragged, position);
        (void)presetManager->SelectBankByPointer(dragged, false);
        // The order has changed, so the bank's row is counted from its new index.
        currentPosition = CountShownBanks(presetManager->IndexOfBank(dragged));
        userSelected = true;
        if (PresetManagerPage* page = GetPage()) page->RefreshAll(true);
        return;
    }
    auto* view = dynamic_cast<BankControl*>(&source);
    Bank* bank = GetShownBank(target);
    if (view == nullptr || bank == nullptr || mode != 1) return;
    PM::UndoScope scope(*presetManager, Translated("Append Presets"));
    // A reference into the source view: setting moved here changes the view's own drag data.
    PM::MGR::PresetDragData& data = view->GetDragData();
    // A drag from the rack has no source slots to give up, so its preset list is emptied and the
    // rack's content is appended.
    if (data.fromRack) {
        data.presets.clear();
        (void)bank->AppendRack();
    } else if (bank->Append(data.presets)) {
        // Presets moved to another bank leave their own; those copied within one bank stay.
        data.moved = data.source != bank;
    }
    (void)bank->RemoveTail();
    Invalidate(0);
}

} // namespace MV::TAV::GUI
