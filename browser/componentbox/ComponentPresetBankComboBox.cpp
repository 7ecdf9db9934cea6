/*
 * Turns a button menu into a chooser for preset banks that can also add, rename and delete them.
 * The menu holds the bank names first, then a separator and three commands; a chosen entry either
 * selects a bank or starts a command. Adding and renaming lay a text editor over the box, and the
 * finished text comes back as an event that leads to OnEditingDone. The box does not change the
 * bank list itself: it emits requests, and listeners are expected to refresh the entries through
 * SetBanks.
 */
#include "browser/componentbox/ComponentPresetBankComboBox.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Detail/TextItem.h"
#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {

namespace {

constexpr std::int32_t kCaptionInset = 5;
// The editor lies over the disabled box without a fill of its own (background kind 0, so the colour is not drawn),
// in the caption's font.
constexpr std::uint32_t kEditorColour = 0xFFFF0000;
constexpr std::int32_t kEditorFont = 5;
constexpr std::int32_t kEditorWidthLess = 5;

} // namespace

ComponentPresetBankComboBox::~ComponentPresetBankComboBox() = default;

void ComponentPresetBankComboBox::SetForm(MGL::Form* form) {
    MGL::ButtonMenuControl::SetForm(form);
    if (form == nullptr) return;
    SetTextInsetLeft(kCaptionInset);
    // The caption shows the current bank, never a command.
    SetCaptionFollowsSelection(false);
    // An editor already on the form under this id is reused; a new one is created only when none
    // is found.
    nameEditor = dynamic_cast<MGL::TextEditControl*>(form->GetControl(kEditorId));
    if (nameEditor == nullptr) {
        auto* editor = new MGL::TextEditControl();
        editor->SetId(kEditorId);
        GP::Rect r = GetBounds();
        // Keeps the left edge and takes 5 off the width: a box from 10 to 110 gives an editor from
        // 10 to 105. BeginEditing sets other bounds each time editing starts.
        r.right = r.left + r.Width() - kEditorWidthLess;
        editor->SetBounds(r);
        editor->SetBackgroundType(0);
        editor->SetBackgroundColour(kEditorColour);
        editor->SetFont(kEditorFont);
        editor->SetVerticalAlignment(static_cast<std::int32_t>(MGL::DETAIL::VerticalAlign::Centre));
        form->AddControl(editor); // the form owns it
        nameEditor = editor;
    }
    // The check keeps a reused editor from reporting each event to this box twice.
    if (!nameEditor->HasListener(this)) nameEditor->AddListener(this);
    nameEditor->SetVisible(false);
    nameEditor->SetEnabled(false);
    SetEnabled(true);
}

void ComponentPresetBankComboBox::DetachFromForm() {
    // The form owns the editor and deletes it with itself.
    nameEditor = nullptr;
    MGL::ButtonMenuControl::DetachFromForm();
}

bool ComponentPresetBankComboBox::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (nameEditor != nullptr && controlId == kEditorId) {
        if (code == MGL::Notify::GestureEnd) {
            // The interaction with the editor ended (Escape, a click elsewhere): editing ends with it.
            nameEditor->EndEditNow();
        } else if (code == MGL::Notify::Action) {
            const auto* edited = static_cast<const MGL::TextEditEventData*>(data);
            // Prefers the text carried by the event and falls back to the editor's own text when
            // the event has none.
            OnEditingDone(edited != nullptr && edited->text != nullptr ? std::u16string(edited->text)
                                                                       : nameEditor->GetText());
        }
        // Events from the editor stop here and do not reach the base class.
        return true;
    }
    if (controlId == GetId() && code == MGL::MenuNotify::Chosen) {
        const auto* choice = static_cast<const MGL::MenuChoiceData*>(data);
        // With no event data the index becomes -1 and no entry is acted on; the base class still
        // gets the event, and gets it before OnEntryChosen runs.
        const std::int32_t index = choice != nullptr ? choice->index : -1;
        const bool handled = MGL::ButtonMenuControl::OnControlEvent(controlId, code, data);
        if (index >= 0) OnEntryChosen(index);
        return handled;
    }
    return MGL::ButtonMenuControl::OnControlEvent(controlId, code, data);
}

void ComponentPresetBankComboBox::SetCaption(const std::u16string& text) {
    SetText(text);
    Invalidate();
}

// Rebuilds the whole menu. Banks are added with value 0, which is how the other methods tell them
// from commands. The first bank is selected before the commands are appended, so bankSelected is
// emitted with index 0 whenever the list is not empty.
void ComponentPresetBankComboBox::SetBanks(const std::vector<std::u16string>& names) {
    MGL::PopupMenu& menu = GetMenu();
    menu.RemoveAllItems();
    for (const std::u16string& name : names)
        (void)menu.AppendItem(name, nullptr, 0);
    if (menu.GetEntryCount() == 0)
        SetCaption({});
    else
        SelectBank(menu.GetEntry(0)->text);
    (void)menu.AppendSeparator();
    (void)menu.AppendItem(u"Add Bank", nullptr, kAddValue);
    (void)menu.AppendItem(u"Delete Bank", nullptr, kDeleteValue);
    (void)menu.AppendItem(u"Rename Bank", nullptr, kRenameValue);
}

std::int32_t ComponentPresetBankComboBox::CountBankEntries() const {
    const MGL::PopupMenu& menu = const_cast<ComponentPresetBankComboBox*>(this)->GetMenu();
    std::int32_t count = 0;
    // Counts entries that are neither separators nor commands. With three banks the menu has
    // entries 0 to 2, a separator at 3 and commands at 4 to 6, and the result is 3.
    for (std::int32_t i = 0; i < menu.GetEntryCount(); ++i)
        if (const MGL::PopupMenu::Entry* e = menu.GetEntry(i); e != nullptr && !e->IsSeparator() && e->value == 0)
            ++count;
    return count;
}

const MGL::PopupMenu::Entry* ComponentPresetBankComboBox::GetEntry(std::int32_t index) const {
    return const_cast<ComponentPresetBankComboBox*>(this)->GetMenu().GetEntry(index);
}

// Makes the named bank current in the menu, the caption and currentBank, then tells listeners. Of
// two banks with the same name the first wins. An unknown name changes nothing and emits nothing,
// while selecting the current bank again does emit.
void ComponentPresetBankComboBox::SelectBank(const std::u16string& name) {
    // Bank entries come first, so the first CountBankEntries entries are the banks.
    const std::int32_t banks = CountBankEntries();
    for (std::int32_t i = 0; i < banks; ++i) {
        const MGL::PopupMenu::Entry* entry = GetEntry(i);
        if (entry == nullptr || entry->text != name) continue;
        SetValue(static_cast<std::uint32_t>(i));
        GetMenu().SetChosenIndex(i);
        SetCaption(name);
        currentBank = name;
        bankSelected.Emit(i);
        return;
    }
}

void ComponentPresetBankComboBox::SelectFirstBank() {
    if (CountBankEntries() > 0) SelectBank(GetEntry(0)->text);
}

void ComponentPresetBankComboBox::OnEntryChosen(std::int32_t index) {
    const MGL::PopupMenu::Entry* entry = GetEntry(index);
    if (entry == nullptr || entry->IsSeparator()) return;
    switch (entry->value) {
    // Adding starts with an empty editor one unit lower than the box; renaming starts level with
    // it and holds the current name.
    case kAddValue:
        BeginEditing(EditMode::Adding, 1, {});
        break;
    case kRenameValue:
        BeginEditing(EditMode::Renaming, 0, currentBank);
        break;
    case kDeleteValue:
        bankDeleteRequested.Emit(currentBank);
        break;
    case 0: {
        const std::u16string name = entry->text; // the handlers may replace the entries
        currentBank = name;
        SetCaption(name);
        bankSelected.Emit(index);
        break;
    }
    default:
        break;
    }
}

void ComponentPresetBankComboBox::BeginEditing(EditMode mode, std::int32_t topShift, const std::u16string& text) {
    if (nameEditor == nullptr) return;
    const GP::Rect r = GetBounds();
    // Both sides move right by the caption inset, so the width stays the same: a box from 10 to
    // 110 gives an editor from 15 to 115.
    const GP::Rect at{r.left + kCaptionInset, r.top + topShift, r.right + kCaptionInset, r.bottom + topShift};
    nameEditor->SetBounds(at);
    nameEditor->SetVisible(true);
    nameEditor->SetEnabled(true);
    // The box is disabled and its caption emptied because the editor has no fill, and the old
    // caption would show through the text being typed. OnEditingDone enables the box again.
    SetEnabled(false);
    SetCaption({});
    nameEditor->SetText(text);
    // OnEditingDone reads this mode to decide which request the finished text belongs to.
    editMode = mode;
    nameEditor->SetCapture();
    (void)nameEditor->BeginEditAt({at.left + 1, at.top + 1});
}

void ComponentPresetBankComboBox::OnEditingDone(const std::u16string& name) {
    if (editMode == EditMode::Renaming) {
        if (name != currentBank) {
            // Copied because listeners may rebuild the list during the emit, and SetBanks then
            // changes currentBank through SelectBank.
            const std::u16string old = currentBank;
            bankRenameRequested.Emit(old, name);
            // Finds the new name only if listeners have put it into the menu by the time the emit
            // returns; the same holds after bankAddRequested below.
            SelectBank(name);
        } else {
            // An unchanged name sends no rename request, but selecting the bank again brings back
            // the caption that BeginEditing cleared.
            SelectBank(currentBank);
        }
    } else if (editMode == EditMode::Adding) {
        if (name.empty()) {
            // An empty name adds nothing, and the choice goes to the first bank, not to the one
            // that was current before.
            SelectFirstBank();
        } else {
            bankAddRequested.Emit(name);
            SelectBank(name);
        }
    } else {
        return;
    }
    if (nameEditor != nullptr) {
        nameEditor->ReleaseCapture();
        nameEditor->SetVisible(false);
        nameEditor->SetEnabled(false);
    }
    SetEnabled(true);
}

} // namespace MV::TAV::GUI
