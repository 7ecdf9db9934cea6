#pragma once
// The drop-down above the component presets list: the banks of the selected type, the current one as its caption,
// and under a separator the commands "Add Bank", "Delete Bank" and "Rename Bank". A new name or a new bank name is
// typed into an editor the box lays over itself. The box changes no data: it reports the choice through its
// signals, and its owner changes the library and hands it the new list of banks.
//
// Threads: GUI thread only.

#include "gp/signals/EventSignaling.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

class ComponentPresetBankComboBox final : public MGL::ButtonMenuControl {
public:
    static constexpr const char* kClassName = "ComponentPresetBankComboBox";
    // The name editor's control id on the owning form.
    static constexpr std::int32_t kEditorId = 12345;
    // The values of the three command entries: bank entries are 0, the separator -1.
    static constexpr std::int32_t kAddValue = 0x41646442;    // 'AddB'
    static constexpr std::int32_t kDeleteValue = 0x44656C42; // 'DelB'
    static constexpr std::int32_t kRenameValue = 0x52656E42; // 'RenB'
    enum class EditMode : std::int32_t { Adding = 0, Renaming = 2, None = 3 };

    ComponentPresetBankComboBox() = default;
    ~ComponentPresetBankComboBox() override;

    // The index of the chosen bank entry.
    GP::EventSignaling<std::int32_t> bankSelected;
    // A new bank's name, never empty.
    GP::EventSignaling<std::u16string> bankAddRequested;
    // The current bank.
    GP::EventSignaling<std::u16string> bankDeleteRequested;
    // The old and the new name; only when they differ.
    GP::EventSignaling<std::u16string, std::u16string> bankRenameRequested;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Replaces the bank entries; the first is selected (raising bankSelected(0)), none leaves an empty caption.
    void SetBanks(const std::vector<std::u16string>& names);
    // The first bank entry of exactly that name becomes the selected one, raising bankSelected; none changes
    // nothing.
    void SelectBank(const std::u16string& name);
    void SelectFirstBank();
    [[nodiscard]] std::int32_t CountBankEntries() const;
    [[nodiscard]] const MGL::PopupMenu::Entry* GetEntry(std::int32_t index) const;
    [[nodiscard]] const std::u16string& GetCurrentBank() const { return currentBank; }
    [[nodiscard]] EditMode GetEditMode() const { return editMode; }
    [[nodiscard]] MGL::TextEditControl* GetNameEditor() const { return nameEditor; }

    // The steps a menu choice and the end of editing take; the menu and the editor call them.
    void OnEntryChosen(std::int32_t index);
    void OnEditingDone(const std::u16string& name);

private:
    void BeginEditing(EditMode mode, std::int32_t topShift, const std::u16string& text);
    void SetCaption(const std::u16string& text);

    MGL::TextEditControl* nameEditor = nullptr;
    std::u16string currentBank;
    EditMode editMode = EditMode::None;
};

} // namespace MV::TAV::GUI
