#pragma once
// The bank page of the editor's left column: the bank-oriented way of managing sounds. It shows the instance's banks
// (the bank list, filtered by category), the presets of the current bank, a search over all banks with its hits, and
// the properties of the selected preset, switched by the tabs at its top. A click on a preset plays it; presets are
// cut, copied and pasted between banks, dragged onto a bank of the list, renamed in place; banks are renamed,
// protected, given a category, dragged to a new place in the list. Every edit is a step of the bank history, which
// the sound menu's Undo and Redo and Ctrl+Z and Ctrl+Y walk.
//
// The page reaches the banks only through the instance's PresetManager; the editor attaches it for its own life
// (EditorBankView). Names typed here pass the browser's one check of a name.
//
// Threads: GUI thread only.

#include "browser/bankpage/ExplorerControl.h"
#include "gui/editor/forms/PanelInterfaces.h"
#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/TextPanelItem.h"
#include "mgl/src/Forms/Form.h"
#include "presets/banks/PresetSearch.h"
#include "rack/database/Database.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace MV::PM::MGR {
class PresetManager;
} // namespace MV::PM::MGR

namespace MV::MGL {
class TextEditControl;
class ButtonMenuControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

class BankControl;
class BankListControl;
class BankListHeaderMenu;
class SearchResultView;
class PresetSearchPage;
class PresetPropertyPage;
class ReiterControl;

// The page types. Back from the search and the properties leads to the banks.
enum class BankPageType : std::int32_t { Banks = 1, Properties = 2, Search = 3, Results = 4, ManageSounds = 5 };

class PresetManagerPage final : public MGL::Form,
                                public DB::DatabaseOwner,
                                public ExplorerOwner,
                                public MGL::ControlListener,
                                public PM::MGR::PresetSearchListener,
                                public KeyHandlingPanel {
public:
    static constexpr const char* kFormClassName = "PresetManagerPage";
    static constexpr std::int32_t kFormId = 32;
    enum ControlId : std::int32_t {
        kBankView = 2,
        kCategoryFilter = 3,
        kPropertyPage = 4,
        kSearchPage = 5,
        kReiter = 6,
        kBankList = 9,
        kSearchResults = 10,
        kBackdrop = 20,
        kBankListPlate = 21,
        kBankViewPlate = 22,
        kResultsPlate = 23,
        kBanksTab = 31,
        kSearchTab = 32,
        kResultsTab = 33,
        kPropertiesTab = 34,
        kStatusLabel = 40,
        kPresetRenameEdit = 47110,
        kBankRenameEdit = 47120,
    };
    // Text styles: 0 names, 1 slot numbers, 2 the current cell, 3 menus, 4 the numbers of search hits; the fonts are
    // the editor's text styles of these ids.
    static constexpr std::int32_t kTextStyleCount = 5;
    static constexpr std::array<std::int32_t, kTextStyleCount> kTextStyleFonts{43, 45, 47, 46, 44};
    // ArrangePage's positions: -1 lays the page out for its type; kResultsWithMenu keeps the hits above the menu.
    static constexpr std::int32_t kArrangeForType = -1;
    static constexpr std::int32_t kResultsWithMenu = 350;
    // Space kept below the lowest view (pixels).
    static constexpr std::int32_t kBottomMargin = 12;

    PresetManagerPage();
    ~PresetManagerPage() override;

    void OnLoaded() override;
    void SetSize(MGL::Size size) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnDatabaseSet() override {}
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    // The editor's keys while the page holds the focus go to the view clicked last.
    bool HandlePanelKey(MGL::Control* focused, const UIA::KeyEventData& key, std::uint32_t modifiers) override;

    // The banks shown, for as long as the editor shows this page; null lets go.
    void AttachManager(PM::MGR::PresetManager* manager);
    [[nodiscard]] PM::MGR::PresetManager* GetManager() const { return manager; }
    [[nodiscard]] bool HasPresetManager() const { return manager != nullptr; }

    // ExplorerOwner.
    void SetActiveExplorer(ExplorerControl* explorer) override { activeExplorer = explorer; }
    void ShowExplorerMenu(const ExplorerMenu& menu, GP::Point point, std::function<void(std::int32_t)> choose) override;
    void OnExplorerDragMoved(ExplorerControl& source, GP::Point point) override;
    void OnExplorerDragReleased(ExplorerControl& source, GP::Point point, std::uint32_t modifiers) override;
    // The preset's or the bank's name edit is open for typing.
    [[nodiscard]] bool IsTypingName() const override;
    [[nodiscard]] ExplorerControl* GetActiveExplorer() const { return activeExplorer; }

    [[nodiscard]] BankPageType GetPageType() const { return pageType; }
    [[nodiscard]] BankControl* GetBankView() const { return bankView; }
    [[nodiscard]] BankListControl* GetBankList() const { return bankList; }
    [[nodiscard]] SearchResultView* GetSearchResults() const { return results; }
    [[nodiscard]] PresetPropertyPage* GetPropertyPage() const;
    [[nodiscard]] PresetSearchPage* GetSearchPage() const;
    [[nodiscard]] BankListHeaderMenu* GetCategoryFilter() const;
    // The header over the presets: the current bank's number and name, and the sound menu.
    [[nodiscard]] ReiterControl* GetReiter() const;
    [[nodiscard]] MGL::TextEditControl* GetEdit(std::int32_t id) const;

    // The font of a text style; null for another style or before the page has its resources.
    [[nodiscard]] MGL::DETAIL::TextPanelItem* GetTextItem(std::int32_t style);
    [[nodiscard]] MGL::DETAIL::TextPanelItem* GetBaseTextItem() { return GetTextItem(0); }

    // The views take the manager's state again.
    void Refresh();
    // With clear, the current bank's selection is cleared first; the views scroll to the current bank and preset.
    void RefreshAll(bool clear);
    void RefreshPropertyPage();
    // The current preset changed: the bank view shows it, the property page its values, and with load (the
    // instrument plays it now) the editor's views are asked to show the new sound. The foot pedal's position is
    // applied again by the rack itself on every load.
    void RefreshViews(bool load);
    // The instance's editor shows the sound anew on its next tick.
    void NotifyChanged(bool load);
    void ShowCurrentBank();
    void ShowSelectedPreset();
    void ShowPage(BankPageType type, bool arrange);
    // Lays the page out for its type at the page's height; position kResultsWithMenu keeps room for the sound menu
    // under the hits.
    void ArrangePage(std::int32_t position, bool redraw);
    // The bank list renamed a bank in place.
    void OnBankRenamed();
    // A message along the page's foot: a name refused, a bank that could not be written.
    void ShowStatus(const std::u16string& text);
    [[nodiscard]] const std::u16string& GetStatus() const { return status; }
    // The sound menu's entries, by index (separators included).
    void RunSoundMenuEntry(std::int32_t index);
    // Searches every bank; the hits page shows them as they come.
    void StartSearch(const PM::MGR::PresetSearchCriteria& criteria);
    void OnSearchUpdated(PM::MGR::SearchResults& found) override;
    // Undo or redo of the bank history.
    void UndoBankEdit(bool redo);
    // A typed name passes the browser's check; false, with the user told why, when it does not.
    [[nodiscard]] bool AcceptName(const std::u16string& name);

    [[nodiscard]] DB::Database* GetInstanceDatabase() const { return GetDatabase(); }

private:
    void CreateViews();
    [[nodiscard]] ExplorerControl* ExplorerAt(GP::Point point) const;
    void UpdateTabs();
    void UpdateReiter();
    void FillSoundMenu();

    PM::MGR::PresetManager* manager = nullptr;
    BankPageType pageType = BankPageType::ManageSounds;
    ExplorerControl* activeExplorer = nullptr;
    ExplorerControl* dropTarget = nullptr;
    BankControl* bankView = nullptr;
    BankListControl* bankList = nullptr;
    SearchResultView* results = nullptr;
    std::array<std::unique_ptr<MGL::DETAIL::TextPanelItem>, kTextStyleCount> textStyles;
    std::u16string status;
    bool loaded = false;
    std::int32_t arrangedPosition = kArrangeForType;
};

} // namespace MV::TAV::GUI
