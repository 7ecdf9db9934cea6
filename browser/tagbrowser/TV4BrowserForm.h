#pragma once
// The sound library's page in the editor's left column: a quick search over the names and authors of the rack
// presets, and the list of what it finds, numbered in the order the library keeps. The list is the browser
// controller's result set, so that previous, next, program changes and foot switches walk the rows shown here; a
// double click or Return loads the row's preset (with Alt, every component of the rack then turns stereo), and a
// click on a row's stars rates it.
//
// The page follows the library on the editor's update tick: what other threads report (a changed library, a new
// current preset) only marks the page, and the tick does the work.
//
// Threads: GUI thread only, but for the marks.

#include "browser/controller/TV4BrowserController.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

class TV4CustomListControl;
class TV4BrowserPresetInfoForm;
class TV4BrowserSaveDialogForm;

class TV4BrowserForm final : public MGL::Form, public DB::DatabaseOwner {
public:
    static constexpr const char* kFormClassName = "TV4BrowserForm";
    static constexpr std::int32_t kFormId = 569;
    enum ControlId : std::int32_t {
        kPresetInfoPanel = 3,
        kSavePanel = 4,
        kImportingLabel = 6,
        kBackdrop = 5,
        kSearchField = 21,
        kCountLabel = 22,
        kResultList = 23,
        kListPlate = 24,
    };
    // Space kept below the list (pixels).
    static constexpr std::int32_t kBottomMargin = 12;
    // The list's columns: four digits, the stars, and the name in what is left beside the scroll bar.
    static constexpr std::int32_t kNumberColumnWidth = 40;
    static constexpr std::int32_t kRatingColumnWidth = 70;
    static constexpr std::int32_t kScrollBarRoom = 20;

    TV4BrowserForm() = default;
    ~TV4BrowserForm() override;

    void OnLoaded() override;
    void SetSize(MGL::Size size) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnDatabaseSet() override {}

    // The editor's browser for as long as the editor shows this page; null lets go. The list is filled at once.
    void AttachController(TV4BrowserController* controller);
    [[nodiscard]] TV4BrowserController* GetController() const { return controller; }

    // Runs the search again and shows its results, keeping the selected presets selected.
    void Requery();
    // Selects the item's row alone and scrolls it into view; nothing when the item is not listed.
    void SelectResult(MV::DB::Item item);
    [[nodiscard]] TV4CustomListControl* GetResultList() const { return list; }
    [[nodiscard]] TV4BrowserPresetInfoForm* GetPresetInfoPanel() const { return presetInfo; }
    [[nodiscard]] TV4BrowserSaveDialogForm* GetSavePanel() const { return savePanel; }

    // The info panel in place of the tagging panel, showing the first selected result, or back; nothing while it is
    // hidden and no result is selected.
    void TogglePresetInfo();
    // Opens the save panel in place of the results under an unused name for the current preset; from the open
    // panel, saves the rack as a new sound with the tags selected (a taken name is replaced by an unused one first,
    // and nothing is saved).
    void ToggleSavePanel();
    void CancelSavePanel();
    // Stores the rack into the current preset.
    void SaveOverCurrentPreset();
    // A name that is taken comes back into the info panel's name field as an unused proposal, to edit or confirm.
    void RenameItem(MV::DB::Item item, const std::u16string& text);
    // Selects the tag path in the tag lists, the selected results staying selected where they are listed.
    void SelectTagPathKeepingSelection(const MV::DB::TagPath& path);
    // Hands the instrument's state the preset texts of the current item and the tag paths selected for it.
    void WritePresetMetadata();
    [[nodiscard]] bool IsPresetInfoShown() const;
    [[nodiscard]] bool IsSavePanelShown() const;

private:
    // Takes the controller's result set into the list.
    void ShowResults();
    void OnResultActivated(MV::DB::Item item, std::uint32_t modifiers);
    // The tick's share: the search field's text, then what other threads marked.
    void Follow();

    // The tag paths selected for the preset being saved: the tag lists' selection.
    [[nodiscard]] std::vector<MV::DB::TagPath> CollectSelectedTagPaths() const;
    // Both panels of an area are one control on the form; the area shows exactly one of them.
    static void ShowPanel(MGL::Control* panel, bool shown);
    void ConnectPanels();

    TV4CustomListControl* list = nullptr;
    TV4BrowserPresetInfoForm* presetInfo = nullptr;
    TV4BrowserSaveDialogForm* savePanel = nullptr;
    MGL::TextEditControl* search = nullptr;
    TV4BrowserController* controller = nullptr;
    std::u16string searchText;
    std::atomic<bool> libraryChanged{false};
    std::atomic<bool> currentChanged{false};
    GP::ScopedConnection activated, rated, itemsChanged, presetChanged;
    GP::ScopedConnection infoAuthor, infoName, infoComment, infoRating, infoTag, saveConfirmed, saveCancelled,
        resultSelected;
};

} // namespace MV::TAV::GUI
