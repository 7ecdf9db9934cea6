#pragma once
// The sound library's page in the editor's left column: a top area over a bottom area, split by a bar the user
// drags. The top area holds the tagging panel (the tag tree and a quick search over the names and authors of the
// rack presets), the bottom area the results panel: the list of found presets, numbered in the order the library
// keeps, with its buttons. The list is the browser controller's result set, in the order shown, so that previous,
// next, program changes and foot switches walk the rows as the user sees them. The page carries out what involves
// more than one panel: loading a row (with Alt, every component of the rack then turns stereo), taking presets out
// of the selected tag or off the disk, dragging presets out of the list, reordering a tag's presets by dragging
// them within the list, and taking in sound and bank files dropped on it. In the top area the info panel may take
// the tagging panel's place, showing the selected preset; in the bottom area the save panel the results panel's,
// while the rack is saved as a new sound.
//
// The page follows the library on the editor's update tick: what other threads report (a changed library, order or
// tag hierarchy, a new current preset) only marks the page, and the tick does the work.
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
#include <thread>
#include <vector>

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

class TV4CustomListControl;
class TV4BrowserPresetInfoForm;
class TV4BrowserResultsPanel;
class TV4BrowserResultsSubForm;
class TV4BrowserSaveDialogForm;
class TV4BrowserTaggingPanel;
class TV4BrowserTagList;
class TV4BrowserTagSubForm;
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
    };
    // Where the bar starts, as a fraction of the page's height.
    static constexpr float kInitialSplitRatio = 0.5f;
    // The top area ends this far above the bar; the bottom area this far above the page's bottom; the backdrop
    // this far.
    static constexpr std::int32_t kTopAreaGap = 5;
    static constexpr std::int32_t kBottomMargin = 15;
    static constexpr std::int32_t kBackdropMargin = 10;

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

    // Runs the tagging panel's query again and shows its results, keeping the selected presets selected.
    void Requery();
    // The tag tree's selection: the active tag path is the selected root-level tag, as deep as single selections go.
    void GetActiveTagPath(MV::DB::TagPath& path) const;
    // Selects the path's tags (a rack preset path) and runs the query.
    void SetActiveTagPath(const MV::DB::TagPath& path);
    void ReloadTags(bool notify);
    void ClearRootTagSelection();
    [[nodiscard]] TV4BrowserTaggingPanel* GetTaggingPanel() const { return taggingPanel; }
    [[nodiscard]] TV4BrowserTagSubForm* GetTagSubForm() const;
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
    // Whether exactly one root-level tag is selected, so that the list is that tag's presets in their stored order.
    [[nodiscard]] bool IsTagSelected() const;

    // The info panel in place of the tagging panel, showing the first selected result, or back; nothing while it is
    // hidden and no result is selected.
    void TogglePresetInfo();
    // Opens the save panel in place of the results under an unused name for the current preset; from the open
    // panel, saves the rack as a new sound with the tags selected (a taken name is replaced by an unused one first,
    // and nothing is saved).
    void ToggleSavePanel();
    void CancelSavePanel();
    // Stores the rack into the current preset; Save stays off until the rack changes again.
    void SaveOverCurrentPreset();
    // A name that is taken comes back into the info panel's name field as an unused proposal, to edit or confirm.
    void RenameItem(MV::DB::Item item, const std::u16string& text);
    // Selects the tag path in the tag lists, the selected results staying selected where they are listed.
    void SelectTagPathKeepingSelection(const MV::DB::TagPath& path);
    // Hands the instrument's state the tag paths selected for the current preset; its texts are the current
    // item's, which the controller keeps there.
    void WritePresetMetadata();
    [[nodiscard]] bool IsPresetInfoShown() const;
    [[nodiscard]] bool IsSavePanelShown() const;

    [[nodiscard]] TV4BrowserResultsPanel* GetResultsPanel() const { return resultsPanel; }
    [[nodiscard]] TV4BrowserPresetInfoForm* GetPresetInfoPanel() const { return presetInfoPanel; }
    [[nodiscard]] TV4BrowserSaveDialogForm* GetSavePanel() const { return savePanel; }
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
    void ConnectInfoAndSavePanels();
    // The tag paths selected for the preset being saved: the tag lists' selection.
    [[nodiscard]] std::vector<MV::DB::TagPath> CollectSelectedTagPaths() const;
    // A panel shown takes input, a panel hidden none.
    static void ShowPanel(MGL::Control* panel, bool shown);
    // The results area shows the results panel or the save panel; the top area's browse controls hide meanwhile.
    void ShowSavePanel(bool shown);
    // After a panel of an area changed, the bar moves where the area's least height asks.
    void KeepTopAreaRoom();
    void KeepBottomAreaRoom();
    // A query's results become the results panel's rows and, in the order shown, the controller's result set.
    void ShowQueryResults(const TV4BrowserQueryResults& results);
    // A tag list's context menu in the editor's popup menu.
    void ShowTagListMenu(TV4BrowserTagList& list, GP::Point at);
    void OnTagHierarchyChanged(int depth);
    // The tick's share: what other threads marked.
    void Follow();
    [[nodiscard]] std::int32_t TopMinimumHeight() const;
    [[nodiscard]] std::int32_t BottomMinimumHeight() const;
    [[nodiscard]] std::vector<MGL::Control*> Panels() const;

    TV4BrowserTaggingPanel* taggingPanel = nullptr;
    TavResizeBar* resizeBar = nullptr;
    TV4BrowserResultsPanel* resultsPanel = nullptr;
    TV4BrowserPresetInfoForm* presetInfoPanel = nullptr;
    TV4BrowserSaveDialogForm* savePanel = nullptr;
    TV4BrowserController* controller = nullptr;
    TV4BrowserContextMenuManager contextMenuManager;
    float splitRatio = kInitialSplitRatio;

    std::atomic<bool> libraryChanged{false};
    std::atomic<bool> currentChanged{false};
    std::vector<GP::ScopedConnection> panelConnections;
    std::vector<GP::ScopedConnection> infoSaveConnections;
    // The deepest change of the tag hierarchy reported from another thread (0 none).
    std::atomic<int> hierarchyChanged{0};
    std::thread::id guiThread;
    GP::ScopedConnection itemsChanged, orderChanged, presetChanged, tagsChanged, resultsReady;
};

} // namespace MV::TAV::GUI
