#pragma once
// The bank view of the bank page: the slots of the current bank as numbered cells ("001 Clean"). A click plays the
// slot's preset; presets are selected, cut, copied, pasted, renamed in place, deleted, dragged onto another slot or
// onto a bank of the bank list; a selection is saved as a new bank. Each change is one named step of the bank
// history. A view that is read-only (the search hits) or shows a protected bank only copies.
//
// Threads: GUI thread only.

#include "browser/bankpage/ExplorerControl.h"
#include "presets/banks/PresetCollection.h"

#include <cstdint>
#include <string>

namespace MV::PM::MGR {
class PresetManager;
}

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

class PresetManagerPage;

// The page's name edit over the name part of a cell (the cell look below), holding the text, selected, and
// reporting to the listener; false when it could not start.
bool BeginNameEdit(MGL::TextEditControl& edit, const GP::Rect& cell, const std::u16string& text,
                   MGL::ControlListener& listener);
// Ends the edit without a further report and hides it.
void EndNameEdit(MGL::TextEditControl& edit, MGL::ControlListener& listener);

class BankControl : public ExplorerControl, public MGL::ControlListener {
public:
    // Cell look of the bank views and the bank list: full-width rows, the number at the indent and the name at the
    // offset, the current row in the accent colour.
    static constexpr std::int32_t kCellHeight = 15;
    static constexpr std::int32_t kSpacing = 3;
    static constexpr std::int32_t kTextIndent = 4;
    static constexpr std::int32_t kNameOffset = 34;
    static constexpr std::int32_t kTextRightInset = 20;
    static constexpr std::uint32_t kSelectedColour = 0x32ffffff;
    static constexpr std::uint32_t kCurrentColour = 0xfff0a23b;
    static constexpr std::uint32_t kLockedOverlay = 0x32969696;
    static constexpr std::uint32_t kMarkerColour = 0xc0f0a23b;
    static constexpr std::uint32_t kDropOntoColour = 0x64f0a23b;
    static constexpr std::uint32_t kGridColour = 0xff3f372b;

    BankControl();
    ~BankControl() override;

    void SetPresetManager(PM::MGR::PresetManager* manager) { presetManager = manager; }
    [[nodiscard]] PM::MGR::PresetManager* GetPresetManager() const { return presetManager; }
    void SetReadOnly(bool on) { readOnly = on; }
    [[nodiscard]] bool IsReadOnly() const { return readOnly; }
    // A read-only view, or a protected bank.
    [[nodiscard]] bool IsLocked() const;
    // The collection shown: the manager's current bank.
    [[nodiscard]] virtual PM::MGR::PresetCollection* GetBank() const;
    // The slot's text: its preset's name, empty for an empty slot.
    [[nodiscard]] virtual std::u16string GetSlotName(std::int32_t index) const;
    // "007 " for the seventh slot.
    [[nodiscard]] static std::u16string SlotNumber(std::int32_t index);
    // A name as it is shown: the first U+001F of a longer name reads as a space.
    [[nodiscard]] static std::u16string Shown(std::u16string name);

    // ExplorerControl.
    [[nodiscard]] std::int32_t GetItemCount() const override;
    [[nodiscard]] ExplorerLayout GetLayoutMode() const override { return ExplorerLayout::OneColumn; }
    [[nodiscard]] std::int32_t GetItemHeight() const override { return kCellHeight; }
    [[nodiscard]] std::int32_t GetItemWidth() const override;
    [[nodiscard]] std::int32_t GetHorizontalSpacing() const override { return kSpacing; }
    [[nodiscard]] std::int32_t GetVerticalSpacing() const override { return kSpacing; }
    [[nodiscard]] std::uint32_t GetSelectedColour() const override { return kSelectedColour; }
    [[nodiscard]] std::uint32_t GetItemColour() const override { return 0; }
    [[nodiscard]] std::uint32_t GetCurrentFrameColour() const override { return 0; }
    [[nodiscard]] std::uint32_t GetInsertMarkerColour() const override { return kMarkerColour; }
    [[nodiscard]] std::uint32_t GetDropOntoColour() const override { return kDropOntoColour; }
    void DrawItemBackground(std::int32_t index, UIA::Picture& picture) override;
    void DrawItem(std::int32_t index, UIA::Picture& picture) override;
    [[nodiscard]] std::int32_t GetCurrentIndex() const override;
    [[nodiscard]] bool HasContextMenuAt(GP::Point /*point*/) const override { return GetBank() != nullptr; }
    void FillContextMenu(ExplorerMenu& menu, GP::Point point) override;
    void OnMenuCommand(std::int32_t value) override;
    void Copy() override;
    void Cut() override;
    void Paste() override;
    bool SelectItem(std::int32_t index) override;
    [[nodiscard]] bool CanSelect(std::int32_t index) const override;
    bool Rename(std::int32_t index) override;
    bool Delete(std::int32_t index) override;
    bool Activate() override { return RenameCurrent(); }
    bool StartDrag(GP::Point point) override;
    [[nodiscard]] bool CanAcceptDrag(const ExplorerControl& source) const override;
    [[nodiscard]] bool CanInsertAt(const ExplorerControl& source, std::int32_t index) const override;
    [[nodiscard]] bool CanDropOnto(const ExplorerControl& source, std::int32_t index) const override;
    void Drop(ExplorerControl& source, std::uint32_t modifiers) override;

    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    bool RenameCurrent() { return Rename(GetCurrentIndex()); }
    // Ends an edit in place; with cancel its text is dropped.
    void EndRename(bool cancel);
    [[nodiscard]] bool IsRenaming() const { return renamingPreset != nullptr; }
    void ClearSelectionAndRedraw();
    void CleanUp();
    // The selected presets, copied, become a new bank.
    void SaveSelectionAsBank();
    // The rack cleared, then appended as a new preset "new sound", which is renamed in place; the preset volume goes
    // to its 0 dB position (kNewSoundVolume). Outside the bank history: the sound menu's Undo does not take it back.
    void NewSound();
    static constexpr float kNewSoundVolume = 0.5f;
    // The payload of a drag that started here: the selected presets in slot order.
    [[nodiscard]] PM::MGR::PresetDragData& GetDragData() { return dragData; }
    // The drop took copies elsewhere: the presets leave this bank unless keep.
    void FinishDragOut(bool keep);

protected:
    [[nodiscard]] PresetManagerPage* GetPage() const;
    bool OnKeyDown(std::uint32_t key) override;
    // The question before a preset is overwritten by a drop.
    [[nodiscard]] bool AskOverwrite() const;
    void DrawCellTexts(std::int32_t index, UIA::Picture& picture, std::int32_t numberStyle);

    bool readOnly = false;
    PM::MGR::PresetManager* presetManager = nullptr;
    PM::MGR::Preset* renamingPreset = nullptr;
    PM::MGR::PresetDragData dragData;
};

} // namespace MV::TAV::GUI
