#pragma once
// A level of a modulation menu: its modulation rows are drawn from a small row form (the target's name, the amount
// in percent and a slider) and edited in place on a second copy of that form, laid over the row being edited.
// Other rows are those of a standard menu.

#include "gui/editor/menus/ModulationMenus.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Menus/MenuControl.h"

#include <memory>

namespace MV::MGL {
class SubFormControl;
}

namespace MV::TAV::COMP {
class Modulator;
}

namespace MV::TAV::GUI {

// The entry of one modulation connection.
class ModMenuEntry final : public MGL::DETAIL::MenuEntry {
public:
    static constexpr std::int32_t kKind = 5;
    explicit ModMenuEntry(ModulationRow r)
        : row(std::move(r)) {
        text = row.text;
    }
    [[nodiscard]] std::int32_t GetKind() const override { return kKind; }
    ModulationRow row;
};

class ModulationSubMenu final : public MGL::DETAIL::StandardMenuControl {
public:
    static constexpr std::int32_t kEditorId = 126;

    ModulationSubMenu(MGL::PopupMenuControlBase* owner, MGL::DETAIL::MenuPath path, std::int32_t firstEntry);
    ~ModulationSubMenu() override;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool BeginEdit(std::int32_t row, std::int32_t column) override;
    void CancelEdit(bool notify) override;
    [[nodiscard]] std::int32_t GetPreferredColumnWidth(std::int32_t column) const override;
    [[nodiscard]] bool CanEditCell(std::int32_t row, std::int32_t column) const override;
    void GetCellValue(std::int32_t row, std::int32_t column, MGL::AlphaNumericalValue& value) const override;
    void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) override;
    // The row form's amount editors; other controls are the list's.
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // The modulator's own menu: its rows are its targets (the source is the menu's).
    void MarkAsModulatorMenu(COMP::Modulator* source, DB::Database* db) {
        modulatorMenu = true;
        this->source = source;
        database = db;
    }
    [[nodiscard]] MGL::SubFormControl* GetEditor() const { return editor; }
    [[nodiscard]] std::int32_t GetEditedRow() const { return editedRow; }

private:
    [[nodiscard]] ModMenuEntry* ModEntry(std::int32_t row) const;

    std::unique_ptr<MGL::Form> rowForm;
    MGL::SubFormControl* editor = nullptr; // on the level's embedded form, which owns it
    std::int32_t editedRow = -1;
    bool modulatorMenu = false;
    COMP::Modulator* source = nullptr;
    DB::Database* database = nullptr;
};

} // namespace MV::TAV::GUI
