/*
 * Draws and edits modulation rows with two instances of one form: a private one that is refilled
 * and painted for each row, and a live one that is moved over the row being edited. SetForm
 * prepares both, BeginEdit fills and shows the live one, and CancelEdit hides it. While it is
 * shown, its slider and percent value report to OnControlEvent, which uses the edited row's number
 * to find the entry to change. Rows of other kinds go to the standard menu code.
 */
#include "gui/editor/menus/ModulationSubMenu.h"

#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {

ModulationSubMenu::ModulationSubMenu(MGL::PopupMenuControlBase* owner, MGL::DETAIL::MenuPath path,
                                     std::int32_t firstEntry)
    : StandardMenuControl(owner, std::move(path), firstEntry) {}

ModulationSubMenu::~ModulationSubMenu() = default;

// Null for a row of another kind. The methods below use this as their test for a modulation row.
ModMenuEntry* ModulationSubMenu::ModEntry(std::int32_t row) const {
    return dynamic_cast<ModMenuEntry*>(GetRowEntry(row));
}

void ModulationSubMenu::SetForm(MGL::Form* form) {
    StandardMenuControl::SetForm(form);
    if (form == nullptr) return;
    // Loaded once and kept when the level is detached. The default cell size comes from the loaded
    // form, so the load has to come first.
    if (!rowForm) {
        rowForm = std::make_unique<MGL::Form>();
        rowForm->SetResourceManager(form->GetResourceManager());
        (void)rowForm->LoadFromResource(ModulatorMenuModel::kRowFormId);
        SetDefaultRowHeight(rowForm->GetSize().height);
        SetDefaultColumnWidth(rowForm->GetSize().width);
    }
    MGL::Form* cells = GetEmbeddedForm();
    // The check keeps a second SetForm from adding another editor. DetachFromForm clears the
    // pointer, so attaching again creates a new one.
    if (editor == nullptr && cells != nullptr) {
        auto* created = new MGL::SubFormControl();
        created->SetId(kEditorId);
        created->SetFormId(ModulatorMenuModel::kRowFormId);
        cells->AddControl(created);
        // Stays hidden and disabled until BeginEdit has a row to put it on.
        created->SetVisible(false);
        created->SetEnabled(false);
        editor = created;
        if (MGL::Form* editForm = editor->GetEmbeddedForm()) {
            // Listening to just these two controls brings their changes to OnControlEvent under
            // their own ids.
            for (std::int32_t id : {ModulatorMenuModel::kRowSliderId, ModulatorMenuModel::kRowPercentId})
                if (MGL::Control* c = editForm->GetControl(id)) c->AddListener(this);
        }
    }
}

void ModulationSubMenu::DetachFromForm() {
    ReleaseKeyboard();
    // Has to run while the editor pointer is still valid, since it hides the editor.
    CancelEdit(false);
    // The editor goes with the level's embedded form.
    editor = nullptr;
    StandardMenuControl::DetachFromForm();
}

bool ModulationSubMenu::CanEditCell(std::int32_t row, std::int32_t column) const {
    (void)column;
    return ModEntry(row) != nullptr;
}

std::int32_t ModulationSubMenu::GetPreferredColumnWidth(std::int32_t column) const {
    // As wide as the row form while the level shows a modulation row; otherwise the width the menu gave it.
    bool modulationRows = false;
    // One modulation row is enough, so the loop stops at the first. A level that shows only the
    // line for no targets keeps the width it was given.
    for (std::int32_t row = 0; row < GetRowCount() && !modulationRows; ++row)
        modulationRows = ModEntry(row) != nullptr;
    if (rowForm && modulationRows) return rowForm->GetSize().width;
    return GetColumnWidth(column);
}

void ModulationSubMenu::GetCellValue(std::int32_t row, std::int32_t column, MGL::AlphaNumericalValue& value) const {
    if (const ModMenuEntry* entry = ModEntry(row)) {
        // A modulation row gives its amount as a number, not its text.
        value.SetFloat(entry->row.amount);
        return;
    }
    StandardMenuControl::GetCellValue(row, column, value);
}

void ModulationSubMenu::DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) {
    const ModMenuEntry* entry = ModEntry(row);
    if (entry == nullptr || !rowForm) {
        StandardMenuControl::DrawCell(picture, row, column, rect);
        return;
    }
    // The form is shared by all rows and still holds the values of the row drawn before, so it is
    // filled anew each time.
    ModulatorMenuModel::FillRowForm(*rowForm, entry->row);
    MGL::PictureClipGuard guard(picture);
    guard.InitWithClip(rect);
    // The form draws from its own origin at 0, 0; the offset moves that to the corner of the cell.
    guard.InitWithOffset(rect.left, rect.top);
    const MGL::Size size = rowForm->GetSize();
    // The form was last drawn for another row, so all of it is invalidated, not only the controls
    // whose values changed.
    rowForm->InvalidateAll();
    (void)rowForm->Draw(picture, GP::Region(GP::Rect{0, 0, size.width, size.height}));
}

bool ModulationSubMenu::BeginEdit(std::int32_t row, std::int32_t column) {
    if (!StandardMenuControl::BeginEdit(row, column)) return false;
    ModMenuEntry* entry = ModEntry(row);
    // Still a success: the standard edit has begun, there is just no amount editor to lay over the
    // row.
    if (entry == nullptr || editor == nullptr) return true;
    if (MGL::Form* editForm = editor->GetEmbeddedForm()) ModulatorMenuModel::FillRowForm(*editForm, entry->row);
    editor->SetBounds(GetCellRect(row, column));
    editor->SetEnabled(true);
    editor->SetVisible(true);
    // From here on OnControlEvent applies changes to this row.
    editedRow = row;
    return true;
}

// Can be called with no edit running. It does not bring back an earlier amount, because
// OnControlEvent stores each change as it comes.
void ModulationSubMenu::CancelEdit(bool notify) {
    StandardMenuControl::CancelEdit(notify);
    if (editor != nullptr) {
        editor->SetEnabled(false);
        editor->SetVisible(false);
    }
    editedRow = -1;
}

bool ModulationSubMenu::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    ModMenuEntry* entry = editedRow >= 0 ? ModEntry(editedRow) : nullptr;
    MGL::Form* editForm = editor != nullptr ? editor->GetEmbeddedForm() : nullptr;
    float amount = 0.0f;
    // AmountFromRowControl comes last since it needs the form checked before it. Whatever is not
    // an action of an amount editor on an edited row goes to the standard menu.
    if (code != MGL::Notify::Action || entry == nullptr || editForm == nullptr ||
        !ModulatorMenuModel::AmountFromRowControl(*editForm, controlId, amount))
        return StandardMenuControl::OnControlEvent(controlId, code, data);
    // SetAmount updates the database and the row together; without a database or source, only the
    // row changes.
    if (modulatorMenu && database != nullptr && source != nullptr)
        ModulatorMenuModel::SetAmount(*database, *source, entry->row, amount);
    else
        entry->row.amount = amount;
    // Brings the other editor into line: moving the slider to 0.5 stores 0.25, and the percent
    // value then shows 25.
    ModulatorMenuModel::FillRowForm(*editForm, entry->row);
    Invalidate();
    return true;
}

} // namespace MV::TAV::GUI
