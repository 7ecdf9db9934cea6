#pragma once
// The bank list of the bank page: one row per bank of the instance ("003 Live Rigs"), filtered by the category of
// the header menu above it. A click makes the bank current; the context menu renames it in place, protects it, gives
// it a category, loads a bank file, adds a new bank, reads the folder again or removes the bank with its file. A bank
// dragged within the list moves to a new place; presets dragged onto a row are appended to that bank.
//
// Threads: GUI thread only.

#include "browser/bankpage/ExplorerControl.h"
#include "mgl/src/Controls/Control.h"

#include <cstdint>
#include <string>

namespace MV::PM::MGR {
class Bank;
class PresetManager;
} // namespace MV::PM::MGR

namespace MV::TAV::GUI {

class PresetManagerPage;

class BankListControl final : public ExplorerControl, public MGL::ControlListener {
public:
    // The categories of the menu, by their number: 1 "Guitar Amps" to 11 "Emberlon".
    static constexpr std::int32_t kCategoryCount = 11;
    enum Command : std::int32_t {
        kRemoveBank = 99,
        kLoadBank = 100,
        kRename = 102,
        kProtect = 103,
        kRefreshBanks = 104,
        kFirstCategory = 105, // kFirstCategory + n sets category n
        kNewBank = 120,
    };

    void SetPresetManager(PM::MGR::PresetManager* manager) { presetManager = manager; }
    [[nodiscard]] PM::MGR::PresetManager* GetPresetManager() const { return presetManager; }
    // The category's name as the menus show it; empty outside 1 to kCategoryCount.
    [[nodiscard]] static std::u16string CategoryName(std::int32_t category);

    // Rows: the shown banks in the manager's order.
    [[nodiscard]] PM::MGR::Bank* GetShownBank(std::int32_t row) const;
    [[nodiscard]] std::int32_t GetShownBankIndex(std::int32_t row) const;
    // How many of the manager's first n banks are shown: the row of bank n.
    [[nodiscard]] std::int32_t CountShownBanks(std::int32_t n) const;
    // The page's refresh: the row of the manager's current bank.
    void SetCurrentRow(std::int32_t row) {
        currentPosition = row;
        userSelected = true;
    }

    // ExplorerControl.
    [[nodiscard]] std::int32_t GetItemCount() const override { return CountShownBanks(BankCount()); }
    [[nodiscard]] ExplorerLayout GetLayoutMode() const override { return ExplorerLayout::OneColumn; }
    [[nodiscard]] std::int32_t GetItemHeight() const override;
    [[nodiscard]] std::int32_t GetItemWidth() const override;
    [[nodiscard]] std::int32_t GetHorizontalSpacing() const override;
    [[nodiscard]] std::int32_t GetVerticalSpacing() const override { return GetHorizontalSpacing(); }
    [[nodiscard]] std::uint32_t GetSelectedColour() const override;
    [[nodiscard]] std::uint32_t GetItemColour() const override { return 0; }
    [[nodiscard]] std::uint32_t GetCurrentFrameColour() const override { return 0; }
    [[nodiscard]] std::uint32_t GetInsertMarkerColour() const override;
    [[nodiscard]] std::uint32_t GetDropOntoColour() const override;
    [[nodiscard]] std::int32_t GetCurrentIndex() const override { return currentPosition; }
    void DrawItemBackground(std::int32_t index, UIA::Picture& picture) override;
    void DrawItem(std::int32_t index, UIA::Picture& picture) override;
    bool SelectItem(std::int32_t row) override;
    [[nodiscard]] bool CanSelect(std::int32_t /*row*/) const override { return false; }
    [[nodiscard]] bool HasContextMenuAt(GP::Point point) const override;
    void FillContextMenu(ExplorerMenu& menu, GP::Point point) override;
    void OnMenuCommand(std::int32_t value) override;
    bool Rename(std::int32_t row) override;
    bool Activate() override;
    bool StartDrag(GP::Point point) override;
    [[nodiscard]] bool CanAcceptDrag(const ExplorerControl& source) const override;
    [[nodiscard]] bool CanInsertAt(const ExplorerControl& source, std::int32_t row) const override;
    [[nodiscard]] bool CanDropOnto(const ExplorerControl& source, std::int32_t row) const override;
    [[nodiscard]] bool UsesDropOntoBand() const override { return false; }
    void Drop(ExplorerControl& source, std::uint32_t modifiers) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // The bank of the current row is protected, or unprotected when it was.
    void ToggleProtection();
    void SetCategoryOfCurrent(std::int32_t category);
    // Asks for a bank file and adds the bank it holds; false when none was added.
    bool LoadBankFile();
    // Adds the bank in the file; false for a file that is no bank or one already listed.
    bool AddBankFile(const std::u16string& path);
    [[nodiscard]] bool IsRenaming() const { return renamingBank != nullptr; }
    void EndRename();

protected:
    bool OnKeyDown(std::uint32_t key) override;

private:
    [[nodiscard]] PresetManagerPage* GetPage() const;
    [[nodiscard]] std::int32_t BankCount() const;
    [[nodiscard]] bool IsShown(const PM::MGR::Bank& bank) const;

    std::int32_t currentPosition = 0;
    bool userSelected = false;
    PM::MGR::Bank* renamingBank = nullptr;
    PM::MGR::PresetManager* presetManager = nullptr;
};

} // namespace MV::TAV::GUI
