#pragma once
// The sound library's page in the editor's left column: a top area over a bottom area, split by a bar the user
// drags. The bottom area holds the results panel: the list of found presets, numbered in the order the library
// keeps, with its buttons. The list is the browser controller's result set, in the order shown, so that previous,
// next, program changes and foot switches walk the rows as the user sees them. The page carries out what involves
// more than one panel: loading a row (with Alt, every component of the rack then turns stereo), taking presets out
// of the selected tag or off the disk, dragging presets out of the list, reordering a tag's presets by dragging
// them within the list, and taking in sound and bank files dropped on it.
//
// The page follows the library on the editor's update tick: what other threads report (a changed library or order,
// a new current preset) only marks the page, and the tick does the work.
//
// Threads: GUI thread only, but for the marks.

#include "browser/controller/TV4BrowserController.h"
#include "browser/tagbrowser/TV4BrowserContextMenuManager.h"
#include "gp/signals/EventSignaling.h"
#include "gui/controls/faders/TavResizeBar2.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "uia/dragdrop/DragDrop.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

class TV4CustomListControl;
class TV4BrowserResultsPanel;
class TV4BrowserResultsSubForm;
class TavResizeBar;

class TV4BrowserForm final : public MGL::Form, public DB::DatabaseOwner, public SplitOwner {
public:
    static constexpr const char* kFormClassName = "TV4BrowserForm";
    static constexpr std::int32_t kFormId = 569;
    enum ControlId : std::int32_t {
        kTaggingPanel = 1,
        kResultsPanel = 2,
        kPresetInfoPanel = 3,
        kSavePanel = 4,
        kBackdrop = 5,
        kImportingLabel = 6,
        kResizeBar = 8,
        kSearchField = 21,
    };
    // Where the bar starts, as a fraction of the page's height.
    static constexpr float kInitialSplitRatio = 0.5f;
    // The top area ends this far above the bar; the bottom area this far above the page's bottom; the backdrop
    // this far.
    static constexpr std::int32_t kTopAreaGap = 5;
    static constexpr std::int32_t kBottomMargin = 15;
    static constexpr std::int32_t kBackdropMargin = 10;
    // The top area's least height while it holds only the search field.
    static constexpr std::int32_t kSearchAreaHeight = 60;

    TV4BrowserForm() = default;
    ~TV4BrowserForm() override;

    void OnLoaded() override;
    void SetSize(MGL::Size size) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    // The context menus are shown through the instance's editor.
    void OnDatabaseSet() override { ShareDatabaseWith(contextMenuManager); }

    // The editor's browser for as long as the editor shows this page; null lets go. The list is filled at once.
    void AttachController(TV4BrowserController* controller);
    [[nodiscard]] TV4BrowserController* GetController() const { return controller; }

    // The bar's top at splitY (-1: where the stored fraction puts it), held between the two areas' least heights;
    // the bottom area's wins when they cross. The areas' panels then take the room above and below.
    void LayoutPanels(std::int32_t splitY);
    // The resize bar's drag: its top follows the pointer once that is below where the bar was taken.
    void SetSplit(std::int32_t barTop) override;
    [[nodiscard]] float GetSplitRatio() const { return splitRatio; }
    // While a long operation of the library runs, nothing takes input; afterwards the panels shown do again.
    void DisablePanels();
    void EnableVisiblePanels();

    // Runs the search again and shows its results, keeping the selected presets selected.
    void Requery();
    // Selects the item's row alone and scrolls it into view; nothing when the item is not listed.
    void SelectResult(MV::DB::Item item) { SelectResult(item, false, true, true); }
    void SelectResult(MV::DB::Item item, bool notify, bool clearRemembered, bool scroll);
    // The list's keys while the page has the editor's focus and no control holds the keyboard.
    bool HandleResultsKey(std::uint32_t key, std::uint32_t modifiers);
    // The rows as shown: the selected tag's path, and per row its item and the number it shows.
    void GetPresetOrdering(TV4BrowserQueryResults& ordering) const;

    // What the results panel asks for.
    void OnResultActivated(MV::DB::Item item, std::uint32_t modifiers);
    // Takes the preset out of the selected tag as one undo step; nothing without a selected tag.
    void RemoveFromActiveTag(MV::DB::Item item, bool refresh);
    // The preset leaves the disk and the library as one undo step.
    void DeleteItem(MV::DB::Item item, bool commit, bool notify);
    void StartItemDrag(std::int32_t row, MV::DB::Item item);
    void StartItemsDrag(const std::vector<std::pair<MV::DB::Item, std::uint32_t>>& rows);
    // A drag over the list: presets of this list reorder the selected tag while the list runs by number; sound and
    // bank files are taken in; nothing else is.
    void OnResultsDragOver(UIA::DragDropRequestEventData& request, GP::Point marker, std::int32_t row);
    void OnResultsDrop(UIA::DragDropReceiveEventData& data, GP::Point point, std::int32_t row);
    // Whether a tag is selected, so that the list is that tag's presets in their stored order.
    [[nodiscard]] bool IsTagSelected() const;

    [[nodiscard]] TV4BrowserResultsPanel* GetResultsPanel() const { return resultsPanel; }
    [[nodiscard]] TV4BrowserResultsSubForm* GetResults() const;
    [[nodiscard]] TV4CustomListControl* GetResultList() const;
    [[nodiscard]] TavResizeBar* GetResizeBar() const { return resizeBar; }
    [[nodiscard]] TV4BrowserContextMenuManager& GetContextMenuManager() { return contextMenuManager; }

private:
    // A new order of the rows shown, with the selected tag's presets that the search hides kept in their places:
    // every preset of the tag keeps a number of its own.
    [[nodiscard]] TV4BrowserQueryResults WithHiddenPresets(const TV4BrowserQueryResults& shown);
    // The controller's result set becomes the rows as shown.
    void PublishShownOrder();
    void ConnectResultsPanel();
    // The tick's share: the search field's text, then what other threads marked.
    void Follow();
    [[nodiscard]] std::int32_t TopMinimumHeight() const;
    [[nodiscard]] std::int32_t BottomMinimumHeight() const;
    [[nodiscard]] std::vector<MGL::Control*> Panels() const;

    MGL::Control* taggingPanel = nullptr;
    TavResizeBar* resizeBar = nullptr;
    TV4BrowserResultsPanel* resultsPanel = nullptr;
    MGL::Control* presetInfoPanel = nullptr;
    MGL::Control* savePanel = nullptr;
    TV4BrowserController* controller = nullptr;
    TV4BrowserContextMenuManager contextMenuManager;
    float splitRatio = kInitialSplitRatio;

    MGL::TextEditControl* search = nullptr;
    std::u16string searchText;
    std::atomic<bool> libraryChanged{false};
    std::atomic<bool> currentChanged{false};
    std::vector<GP::ScopedConnection> panelConnections;
    GP::ScopedConnection itemsChanged, orderChanged, presetChanged;
};

} // namespace MV::TAV::GUI
