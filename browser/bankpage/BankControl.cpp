/*
 * Shows the slots of the preset manager's current bank as a list and turns menu, key, rename and
 * drag actions into calls on that bank. GetBank looks the bank up afresh for each action, and
 * IsLocked decides whether it may be changed. Menu choices and the Ctrl clipboard keys meet in
 * OnMenuCommand. Renaming borrows an edit field of the page: Rename opens it, OnControlEvent takes
 * the text and EndRename puts it away. In a drag, StartDrag collects presets on the source, Drop
 * hands them to the target's bank, and FinishDragOut ends the drag on the source.
 */
#include "browser/bankpage/BankControl.h"

#include "browser/bankpage/PresetManagerPage.h"
#include "browser/bankpage/SearchResultView.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "presets/banks/PresetManager.h"
#include "rack/model/Rack.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"

#include <algorithm>
#include <vector>

namespace MV::TAV::GUI {

using PM::MGR::Bank;
using PM::MGR::Preset;
using PM::MGR::PresetClipboard;
using PM::MGR::PresetCollection;

namespace {

// The numbers travel in the menu entries and come back through OnMenuCommand, so the entries and
// its switch must use the same values. Select All has no entry in the context menu built here and
// arrives from Ctrl+A.
enum Command : std::int32_t {
    kActivate = 0,
    kCopy = 1,
    kPaste = 2,
    kCut = 3,
    kDelete = 4,
    kSelectAll = 5,
    kRename = 16,
    kSaveSelectionAsBank = 17,
    kCleanUp = 18,
};

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

ExplorerMenuEntry Entry(std::int32_t value, const char* key) {
    ExplorerMenuEntry e;
    e.value = value;
    e.text = Translated(key);
    return e;
}

ExplorerMenuEntry Separator() {
    ExplorerMenuEntry e;
    e.separator = true;
    return e;
}

} // namespace

// Lays the edit field over the name part of a cell and starts editing. On false the field is still
// visible and the listener attached, so the caller has to call EndNameEdit, as Rename does through
// EndRename.
bool BeginNameEdit(MGL::TextEditControl& edit, const GP::Rect& cell, const std::u16string& text,
                   MGL::ControlListener& listener) {
    edit.SetBounds({cell.left + BankControl::kNameOffset - 1, cell.top + 1, cell.right - BankControl::kTextRightInset,
                    cell.bottom + 1});
    // Removing first keeps the listener registered once, even if it was still attached from an
    // earlier edit.
    edit.RemoveListener(&listener);
    edit.AddListener(&listener);
    edit.SetText(text);
    edit.SetEnabled(true);
    edit.SetVisible(true);
    edit.SetFocusable(true);
    // The field has been enabled, shown and made focusable before this point. The position is one
    // unit inside its top left corner, so it lies within the field.
    if (!edit.BeginEditAt({edit.GetBounds().left + 1, edit.GetBounds().top + 1})) return false;
    // With the whole name selected, typing replaces it.
    edit.SelectAll();
    return true;
}

// The listener goes first, so the events that ending the edit may send do not come back to it as a
// finished rename.
void EndNameEdit(MGL::TextEditControl& edit, MGL::ControlListener& listener) {
    edit.RemoveListener(&listener);
    if (edit.GetEditState() != MGL::TextEditControl::EditState::Idle) edit.EndEditNow();
    edit.SetEnabled(false);
    edit.SetVisible(false);
}

BankControl::BankControl() = default;

BankControl::~BankControl() = default;

// Null while the control is on no form or on a form of another kind, so callers test the result.
PresetManagerPage* BankControl::GetPage() const {
    return dynamic_cast<PresetManagerPage*>(GetForm());
}

PresetCollection* BankControl::GetBank() const {
    return presetManager != nullptr ? presetManager->GetCurrentBank() : nullptr;
}

// Without a bank the answer is just readOnly, so a false result does not mean that a bank exists;
// callers check that separately.
bool BankControl::IsLocked() const {
    const PresetCollection* bank = GetBank();
    return readOnly || (bank != nullptr && bank->IsProtected());
}

std::u16string BankControl::GetSlotName(std::int32_t index) const {
    const PresetCollection* bank = GetBank();
    const Preset* preset = bank != nullptr ? bank->GetSlot(index) : nullptr;
    return preset != nullptr ? preset->GetName() : std::u16string();
}

// Slots are counted from 1 for the user and padded to three digits: index 0 gives "001 ", 11 gives
// "012 ", and 1233 gives "1234 " without cutting.
std::u16string BankControl::SlotNumber(std::int32_t index) {
    std::string digits = std::to_string(index + 1);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return std::u16string(digits.begin(), digits.end()) + u" ";
}

// Replaces the first U+001F in the name by a space and leaves later ones. A name of a single
// character is returned unchanged. The rename code compares against this form too, since it is the
// text the user was given to edit.
std::u16string BankControl::Shown(std::u16string name) {
    if (name.size() > 1) {
        if (const auto at = name.find(u'\x1f'); at != std::u16string::npos) name[at] = u' ';
    }
    return name;
}

std::int32_t BankControl::GetItemCount() const {
    const PresetCollection* bank = GetBank();
    return bank != nullptr ? bank->GetSlotCount() : 0;
}

std::int32_t BankControl::GetItemWidth() const {
    // Clamped to 0 for a view narrower than the spacing: a width of 10 with a spacing of 12 would
    // otherwise give -2.
    return std::max(GetViewRect().Width() - GetHorizontalSpacing(), 0);
}

// The bank's own selected index is the current row, so a selection made elsewhere in the bank
// shows here; the base class's index serves only when there is no bank.
std::int32_t BankControl::GetCurrentIndex() const {
    const PresetCollection* bank = GetBank();
    return bank != nullptr ? bank->GetSelectedIndex() : ExplorerControl::GetCurrentIndex();
}

// ---- drawing ----

void BankControl::DrawItemBackground(std::int32_t index, UIA::Picture& picture) {
    ExplorerControl::DrawItemBackground(index, picture);
    const GP::Rect cell = GetItemRect(index);
    // The order matters, as later fills lie over earlier ones: the locked overlay covers the base
    // background, and the current row's colour goes on top of both.
    if (IsLocked()) picture.FillRectangle(cell, kLockedOverlay);
    if (index == GetCurrentIndex()) picture.FillRectangle(cell, kCurrentColour);
    picture.DrawHorizontalLine(cell.left, cell.top - 2, cell.Width(), kGridColour);
}

// Draws the number and the name with text styles that the page owns. The current row uses style 2
// for both; other rows take the caller's style for the number and style 0 for the name.
void BankControl::DrawCellTexts(std::int32_t index, UIA::Picture& picture, std::int32_t numberStyle) {
    PresetManagerPage* page = GetPage();
    if (page == nullptr) return;
    const bool current = index == GetCurrentIndex();
    MGL::DETAIL::TextPanelItem* numberFont = page->GetTextItem(current ? 2 : numberStyle);
    MGL::DETAIL::TextPanelItem* nameFont = page->GetTextItem(current ? 2 : 0);
    if (numberFont == nullptr || nameFont == nullptr) return;
    const GP::Rect cell = GetItemRect(index);
    const std::u16string number = SlotNumber(index);
    const GP::Rect numberRect{cell.left + kTextIndent, cell.top, cell.left + kNameOffset, cell.bottom + 1};
    numberFont->DrawText(picture, numberRect, &number, false);
    const PresetCollection* bank = GetBank();
    // The edit field stands over this name while it is being changed, so just the number is drawn.
    if (renamingPreset != nullptr && bank != nullptr && bank->GetSlot(index) == renamingPreset) return;
    const GP::Rect nameRect{cell.left + kNameOffset, cell.top, cell.right - kTextRightInset, cell.bottom + 1};
    // Shortened after the replacement in Shown, so that the measured text is the one drawn.
    const std::u16string name = nameFont->Elide(Shown(GetSlotName(index)), nameRect.Width());
    nameFont->DrawText(picture, nameRect, &name, false);
}

void BankControl::DrawItem(std::int32_t index, UIA::Picture& picture) {
    DrawCellTexts(index, picture, 1);
}

// ---- menu ----

void BankControl::FillContextMenu(ExplorerMenu& menu, GP::Point /*point*/) {
    if (GetBank() == nullptr) return;
    // A locked bank keeps the commands that merely read it: its menu is Copy, a separator and Save
    // Selection as Bank(s).
    const bool locked = IsLocked();
    if (!locked) menu.push_back(Entry(kCut, "Cut"));
    menu.push_back(Entry(kCopy, "Copy"));
    if (!locked) menu.push_back(Entry(kPaste, "Paste"));
    menu.push_back(Separator());
    if (!locked) {
        menu.push_back(Entry(kRename, "Rename"));
        menu.push_back(Separator());
    }
    menu.push_back(Entry(kSaveSelectionAsBank, "Save Selection as Bank(s)"));
    if (!locked) {
        menu.push_back(Separator());
        menu.push_back(Entry(kDelete, "Remove Preset (delete from disk) "));
    }
}

void BankControl::OnMenuCommand(std::int32_t value) {
    switch (value) {
    case kActivate:
        (void)Activate();
        break;
    case kCopy:
        Copy();
        break;
    case kPaste:
        Paste();
        break;
    case kCut:
        Cut();
        break;
    case kDelete:
        (void)Delete(GetCurrentIndex());
        Invalidate(0);
        break;
    case kSelectAll:
        SelectAll();
        break;
    case kRename:
        (void)RenameCurrent();
        break;
    case kSaveSelectionAsBank:
        SaveSelectionAsBank();
        break;
    case kCleanUp:
        CleanUp();
        break;
    default:
        break;
    }
}

bool BankControl::OnKeyDown(std::uint32_t key) {
    const std::uint32_t k = key & UIA::Key::KeyMask;
    // Ctrl together with Alt is not taken as a shortcut, because many keyboard layouts use that
    // pair to type characters.
    const bool ctrl = (key & UIA::Modifier::Ctrl) != 0 && (key & UIA::Modifier::Alt) == 0;
    if (ctrl && (k == 'C' || k == 'X' || k == 'V' || k == 'A')) {
        // The key counts as handled even if the command then does nothing, for example a paste
        // into a locked bank.
        OnMenuCommand(k == 'C' ? kCopy : k == 'X' ? kCut : k == 'V' ? kPaste : kSelectAll);
        return true;
    }
    if (ctrl && (k == 'Z' || k == 'Y')) {
        // Passes true for Ctrl+Y and Ctrl+Shift+Z, false for plain Ctrl+Z.
        if (PresetManagerPage* page = GetPage()) page->UndoBankEdit(k == 'Y' || (key & UIA::Modifier::Shift) != 0);
        return true;
    }
    // Delete with a modifier held goes on to the base class.
    if (k == UIA::Key::Delete && (key & UIA::Modifier::All) == 0) {
        DeleteSelection();
        return true;
    }
    return ExplorerControl::OnKeyDown(key);
}

// ---- clipboard ----

void BankControl::Copy() {
    PresetCollection* bank = GetBank();
    if (bank == nullptr) return;
    bool first = true;
    // Runs from the last slot to the first, and Paste reads the clipboard from its end to restore
    // the order: slots 2, 5 and 7 are stored as 7, 5, 2 and pasted as 2, 5, 7.
    for (std::int32_t slot = bank->GetSlotCount() - 1; slot >= 0; --slot) {
        const Preset* preset = bank->GetSlot(slot);
        if (preset == nullptr || !IsSelected(slot)) continue;
        // Cleared at the first selected preset and not before, so copying with nothing selected
        // keeps the earlier clipboard content.
        if (first) PresetClipboard::Get().Clear();
        first = false;
        if (std::unique_ptr<Preset> copy = bank->CopyPreset(preset)) PresetClipboard::Get().Append(std::move(copy));
    }
}

void BankControl::Cut() {
    PresetCollection* bank = GetBank();
    if (bank == nullptr) return;
    // A locked bank cannot lose presets, so cutting from it only copies.
    if (IsLocked()) {
        Copy();
        return;
    }
    PM::UndoScope scope(*bank, Translated("Cut"));
    // Copy reads the same selection and slots that the loop below empties, so it has to come
    // first.
    Copy();
    for (std::int32_t slot = bank->GetSlotCount() - 1; slot >= 0; --slot)
        if (IsSelected(slot) && !bank->IsSlotEmpty(slot)) (void)bank->EmptySound(slot);
    ClearSelectionAndRedraw();
}

void BankControl::Paste() {
    PresetCollection* bank = GetBank();
    PresetClipboard& clipboard = PresetClipboard::Get();
    if (bank == nullptr || IsLocked() || clipboard.Count() == 0) return;
    PM::UndoScope scope(*bank, u"Insert Clipboard");
    // The clipboard holds the presets last slot first.
    std::vector<std::unique_ptr<Preset>> copies;
    // Holds plain pointers while copies owns the presets, so copies must live until DropPresets
    // has returned. Pasting fresh copies leaves the clipboard filled for another paste.
    PM::MGR::PresetDragData data;
    for (int i = clipboard.Count() - 1; i >= 0; --i)
        if (std::unique_ptr<Preset> copy = bank->CopyPreset(clipboard.At(i))) {
            data.presets.push_back(copy.get());
            copies.push_back(std::move(copy));
        }
    // With no slot selected, a negative index becomes 0 and the paste goes to the first slot.
    const int index = std::max(bank->GetSelectedIndex(), 0);
    // If nothing was dropped, the undo step is cancelled so that the user does not find an empty
    // one.
    if (!bank->DropPresets(data, PM::MGR::DropMode::Onto, index, true)) scope.Cancel();
    (void)bank->RemoveTail();
    ClearSelectionAndRedraw();
}

// The index is ignored: the selected slots are emptied, whichever row the call names.
bool BankControl::Delete(std::int32_t /*index*/) {
    PresetCollection* bank = GetBank();
    if (bank == nullptr || IsLocked()) return false;
    PM::UndoScope scope(*bank, Translated("Delete Presets"));
    for (std::int32_t slot = 0; slot < bank->GetSlotCount(); ++slot)
        if (IsSelected(slot) && !bank->IsSlotEmpty(slot)) (void)bank->EmptySound(slot);
    (void)bank->RemoveTail();
    // Removing the tail can leave the selected index behind the end. With index 9 selected and 8
    // slots left, slot 7 is selected; a bank left without slots gets no selection.
    if (bank->GetSlotCount() > 0 && bank->GetSelectedIndex() >= bank->GetSlotCount())
        (void)bank->SelectSound(bank->GetSlotCount() - 1, true);
    ClearSelectionAndRedraw();
    return true;
}

void BankControl::ClearSelectionAndRedraw() {
    ClearSelection();
    Invalidate(0);
}

void BankControl::CleanUp() {
    if (PresetCollection* bank = GetBank(); bank != nullptr && !IsLocked()) (void)bank->CleanUp();
    ClearSelectionAndRedraw();
}

// Allowed for a locked bank too, since the bank is only read. Empty slots are left out, and if no
// preset remains no bank is made.
void BankControl::SaveSelectionAsBank() {
    PresetCollection* bank = GetBank();
    if (bank == nullptr || presetManager == nullptr) return;
    std::deque<Preset*> presets;
    for (std::int32_t slot = 0; slot < bank->GetSlotCount(); ++slot)
        if (IsSelected(slot) && !bank->IsSlotEmpty(slot)) presets.push_back(bank->GetSlot(slot));
    if (presets.empty()) return;
    // The scope is on the manager rather than on the bank, because the change is a new bank in the
    // manager.
    PM::UndoScope scope(*presetManager, Translated("Save Selection as Bank(s)"));
    Bank* made = presetManager->NewBank();
    if (made == nullptr) return;
    (void)made->SetName(presetManager->UniqueBankName(bank->GetName() + u" Selection", made));
    (void)made->Append(presets);
    // A failed write is only reported: the new bank is not removed, and the refresh below still
    // runs.
    if (!made->Save(true))
        if (PresetManagerPage* page = GetPage()) page->ShowStatus(Translated("The new bank could not be written."));
    if (PresetManagerPage* page = GetPage()) page->Refresh();
}

// Clears the rack, appends it to the bank as a new sound, names it and opens the rename field on
// it.
void BankControl::NewSound() {
    PresetCollection* bank = GetBank();
    PresetManagerPage* page = GetPage();
    if (bank == nullptr || presetManager == nullptr || page == nullptr) return;
    DB::Database* db = page->GetInstanceDatabase();
    DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    if (rack != nullptr) rack->ClearRack();
    PM::UndoBuffer* buffer = presetManager->GetUndoBuffer();
    // The earlier state is remembered and put back at the end, because recording may already have
    // been off. Between here and there the method must not return, or undo recording would stay
    // off.
    const bool recording = buffer->IsRecording();
    buffer->SetRecording(false);
    if (bank->AppendRack()) (void)bank->RenameSound(Translated("new sound"));
    page->Refresh();
    page->ShowSelectedPreset();
    (void)RenameCurrent();
    // A new sound starts at the preset volume's 0 dB position, whatever the cleared rack played at.
    if (COMP::Component* out = rack != nullptr ? rack->GetAudioOut() : nullptr) {
        if (COMP::ComponentAudioBase* unit = out->GetAudio())
            if (COMP::ParameterBase* volume = unit->FindParameterById(u"PV")) volume->SetValueFloat(kNewSoundVolume);
    }
    buffer->SetRecording(recording);
}

// ---- selecting and renaming ----

bool BankControl::SelectItem(std::int32_t index) {
    // Ends an open rename before the selection moves, so the edit field does not stay on the old
    // row. The typed text is not stored, as the listener is gone before the edit is ended.
    EndRename(true);
    PresetCollection* bank = GetBank();
    if (bank == nullptr) return false;
    (void)bank->SelectSound(index, true);
    if (presetManager != nullptr) {
        // Clears the selection among the search results, so that a sound is not marked there while
        // another is chosen here. An empty slot leaves the current sound name as it was.
        presetManager->GetSearchResults().ClearSelection();
        if (const Preset* preset = bank->GetSelectedPreset()) presetManager->SetCurrentSoundName(preset->GetName());
    }
    if (PresetManagerPage* page = GetPage()) {
        page->RefreshPropertyPage();
        if (page->GetSearchResults() != nullptr) page->GetSearchResults()->Invalidate(0);
    }
    return true;
}

bool BankControl::CanSelect(std::int32_t index) const {
    const PresetCollection* bank = GetBank();
    return bank != nullptr && !bank->IsSlotEmpty(index);
}

// Opens the edit field on a slot's name. The new name is not stored here but in OnControlEvent,
// once the user has confirmed it.
bool BankControl::Rename(std::int32_t index) {
    PresetCollection* bank = GetBank();
    PresetManagerPage* page = GetPage();
    if (bank == nullptr || page == nullptr || IsLocked() || index < 0 || index >= bank->GetSlotCount()) return false;
    // An empty slot has no preset to name, so the rack is first saved into it. This is an undo
    // step of its own, apart from the later change of name.
    if (bank->IsSlotEmpty(index)) {
        PM::UndoScope scope(*bank, Translated("Insert Sound / Change Name"));
        if (!bank->SaveRack(index, true)) return false;
    }
    renamingPreset = bank->GetSlot(index);
    MGL::TextEditControl* edit = page->GetEdit(PresetManagerPage::kPresetRenameEdit);
    if (renamingPreset == nullptr || edit == nullptr) {
        // Reset, since a set pointer means that a rename is running: DrawCellTexts would leave out
        // the name.
        renamingPreset = nullptr;
        return false;
    }
    // Scrolled into view first, so that GetItemRect below gives the place where the row finally
    // stands.
    EnsureVisible(index);
    if (!BeginNameEdit(*edit, GetItemRect(index), Shown(renamingPreset->GetName()), *this)) {
        EndRename(true);
        return false;
    }
    Invalidate(0);
    return true;
}

// Action brings the finished text, and GestureEnd closes the field without storing anything.
// Events of other controls are left unhandled.
bool BankControl::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId != PresetManagerPage::kPresetRenameEdit) return false;
    PresetManagerPage* page = GetPage();
    if (code == MGL::Notify::Action && renamingPreset != nullptr && data != nullptr && page != nullptr) {
        const auto* edit = static_cast<const MGL::TextEditEventData*>(data);
        PresetCollection* bank = GetBank();
        const std::u16string text = edit->text != nullptr ? std::u16string(edit->text) : std::u16string();
        // The order matters: the preset's name is read only after IndexOf has found the preset in
        // the current bank. Comparing with Shown means that a name holding U+001F, confirmed
        // unedited, is not rewritten with a space.
        if (bank != nullptr && bank->IndexOf(renamingPreset) >= 0 && text != Shown(renamingPreset->GetName()) &&
            page->AcceptName(text)) {
            // RenameSound takes no slot, so the preset is selected within the scope before it is
            // renamed.
            PM::UndoScope scope(*bank, Translated("Change Sound Name"));
            (void)bank->SelectSound(bank->IndexOf(renamingPreset), false);
            (void)bank->RenameSound(text);
        }
        // The field closes even when the name was unchanged or not accepted.
        EndRename(false);
        return true;
    }
    if (code == MGL::Notify::GestureEnd) {
        EndRename(false);
        return true;
    }
    return false;
}

// The argument has no effect; confirming and cancelling differ only in what OnControlEvent did
// before the call.
void BankControl::EndRename(bool /*cancel*/) {
    PresetManagerPage* page = GetPage();
    MGL::TextEditControl* edit = page != nullptr ? page->GetEdit(PresetManagerPage::kPresetRenameEdit) : nullptr;
    // With no rename running this does nothing, so callers such as SelectItem may call it at any
    // time.
    if (renamingPreset == nullptr) return;
    // Cleared before the field is closed, so a call that arrives during the closing returns at the
    // test above.
    renamingPreset = nullptr;
    if (edit != nullptr) EndNameEdit(*edit, *this);
    // A preset saved under a new name: its bank is written again now that the name is there.
    if (presetManager != nullptr && presetManager->IsSaveAsPending()) {
        presetManager->SetSaveAsPending(false);
        auto* bank = dynamic_cast<Bank*>(GetBank());
        if (bank != nullptr && !bank->Save(true) && page != nullptr)
            page->ShowStatus(Translated("The bank could not be written."));
        // The undo history is reset whether or not the bank could be written.
        presetManager->GetUndoBuffer()->Reset();
    }
    if (page != nullptr) {
        page->RefreshPropertyPage();
        // The focus goes back from the edit field to the list, so that the list's keys work again.
        if (GetForm() != nullptr) GetForm()->SetFocus(this, true);
    }
    Invalidate(0);
}

// ---- dragging ----

bool BankControl::StartDrag(GP::Point point) {
    PresetCollection* bank = GetBank();
    // A drag has to start on a row; a point beside the rows gives a negative index.
    if (bank == nullptr || IndexAtPoint(point) < 0) return false;
    dragData = {};
    // The drag data holds plain pointers to the bank and its presets, owns neither, and is rebuilt
    // at the start of a drag.
    dragData.source = bank;
    for (std::int32_t slot = 0; slot < bank->GetSlotCount(); ++slot)
        if (IsSelected(slot) && !bank->IsSlotEmpty(slot)) dragData.presets.push_back(bank->GetSlot(slot));
    return !dragData.presets.empty();
}

void BankControl::FinishDragOut(bool keep) {
    auto* bank = dynamic_cast<Bank*>(GetBank());
    // Presets leave the source only if they are marked as moved, were not to be kept, and the
    // source is an unlocked Bank. Other kinds of collection fail the cast and stay unchanged.
    if (dragData.moved && !keep && bank != nullptr && !IsLocked()) bank->RemoveDroppedPresets(dragData);
    // Emptied after the removal, since its pointers may refer to presets that are no longer there.
    dragData = {};
    ClearSelectionAndRedraw();
}

bool BankControl::CanAcceptDrag(const ExplorerControl& source) const {
    // The source may be this same control, so presets can also be rearranged within one bank.
    return dynamic_cast<const BankControl*>(&source) != nullptr && GetBank() != nullptr && !IsLocked();
}

bool BankControl::CanInsertAt(const ExplorerControl& source, std::int32_t /*index*/) const {
    return CanAcceptDrag(source);
}

// A filled slot is accepted as well; the question about overwriting comes in Drop.
bool BankControl::CanDropOnto(const ExplorerControl& source, std::int32_t /*index*/) const {
    return CanAcceptDrag(source);
}

bool BankControl::AskOverwrite() const {
    // Without a manager nobody can be asked, and the answer is no, so Drop cancels.
    return presetManager != nullptr &&
           presetManager->Ask("AskIfRackPresetOverwrite", Translated("Overwrite Preset?"),
                              Translated("You are about to overwrite a preset. Continue Anyway?\n(Remember, you can "
                                         "always get it back by pressing UnDo.)"));
}

void BankControl::Drop(ExplorerControl& source, std::uint32_t modifiers) {
    auto* from = dynamic_cast<BankControl*>(&source);
    PresetCollection* bank = GetBank();
    // A drop mode of 0 means that there is no valid target. The other values are cast straight to
    // DropMode, so the two numberings have to agree.
    if (from == nullptr || bank == nullptr || IsLocked() || GetDropMode() == 0) return;
    const auto mode = static_cast<PM::MGR::DropMode>(GetDropMode());
    const std::int32_t index = GetDropTargetIndex();
    PM::UndoScope scope(*bank, Translated("Drag'n Drop"));
    // The user is asked only when dropping onto a filled slot, not when inserting between slots. A
    // refusal cancels the undo step before anything has changed.
    if (mode == PM::MGR::DropMode::Onto && !bank->IsSlotEmpty(index) && !AskOverwrite()) {
        scope.Cancel();
        return;
    }
    // Holding Ctrl copies; without it the presets are to move, and the source takes them out in
    // FinishDragOut.
    const bool keep = (modifiers & UIA::Modifier::Ctrl) != 0;
    if (bank->DropPresets(from->GetDragData(), mode, index, keep)) ClearSelectionAndRedraw();
}

} // namespace MV::TAV::GUI
