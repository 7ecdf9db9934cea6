#pragma once
// The hits of the last search over all banks, one row each with the bank it came from ("012 Lead (Live)"). A click
// plays the hit; the rows are read-only, so they can only be copied or dragged out, and "load source bank" shows the
// hit where it lies.
//
// Threads: GUI thread only.

#include "browser/bankpage/BankControl.h"

namespace MV::PM::MGR {
class SearchResults;
}

namespace MV::TAV::GUI {

class SearchResultView final : public BankControl {
public:
    static constexpr std::int32_t kLoadSourceBank = 15;
    static constexpr std::uint32_t kGridColour = 0xff2f3b3f;

    SearchResultView() { SetReadOnly(true); }

    [[nodiscard]] PM::MGR::PresetCollection* GetBank() const override;
    [[nodiscard]] std::u16string GetSlotName(std::int32_t index) const override;
    [[nodiscard]] std::int32_t GetItemCount() const override;
    [[nodiscard]] std::int32_t GetCurrentIndex() const override { return ExplorerControl::GetCurrentIndex(); }
    [[nodiscard]] bool CanSelect(std::int32_t index) const override { return index >= 0 && index < GetItemCount(); }
    bool SelectItem(std::int32_t index) override;
    void FillContextMenu(ExplorerMenu& menu, GP::Point point) override;
    void OnMenuCommand(std::int32_t value) override;
    void Copy() override;
    void DrawItem(std::int32_t index, UIA::Picture& picture) override { DrawCellTexts(index, picture, 4); }
    bool StartDrag(GP::Point point) override;
    [[nodiscard]] bool CanAcceptDrag(const ExplorerControl& /*source*/) const override { return false; }

    // The bank the current hit came from becomes current, its slot selected without playing it.
    void ShowSourceBank();
    // After a new search: nothing selected.
    void Reset();

private:
    [[nodiscard]] PM::MGR::SearchResults* Results() const;
    [[nodiscard]] PM::MGR::Preset* HitCopy(std::int32_t index) const;
};

} // namespace MV::TAV::GUI
