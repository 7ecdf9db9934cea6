#pragma once
// The sound library's page in the editor's left column: the tagging panel (the tag tree and a quick search over the
// names and authors of the rack presets) above, and the list of what it finds, numbered in the order the library
// keeps. The list is the browser
// controller's result set, so that previous, next, program changes and foot switches walk the rows shown here; a
// double click or Return loads the row's preset (with Alt, every component of the rack then turns stereo), and a
// click on a row's stars rates it.
//
// The page follows the library on the editor's update tick: what other threads report (a changed library or tag
// hierarchy, a new current preset) only marks the page, and the tick does the work.
//
// Threads: GUI thread only, but for the marks.

#include "browser/controller/TV4BrowserController.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace MV::TAV::GUI {

class TV4CustomListControl;
class TV4BrowserTaggingPanel;
class TV4BrowserTagList;
class TV4BrowserTagSubForm;

class TV4BrowserForm final : public MGL::Form, public DB::DatabaseOwner {
public:
    static constexpr const char* kFormClassName = "TV4BrowserForm";
    static constexpr std::int32_t kFormId = 569;
    enum ControlId : std::int32_t {
        kTaggingPanel = 1,
        kImportingLabel = 6,
        kBackdrop = 5,
        kCountLabel = 22,
        kResultList = 23,
        kListPlate = 24,
    };
    // Space kept below the list (pixels).
    static constexpr std::int32_t kBottomMargin = 12;
    // The bar between the two areas: its height, and the room left on either side of it.
    static constexpr std::int32_t kSplitBarHeight = 6;
    static constexpr std::int32_t kSplitGap = 5;
    // The list's plate starts this far below the bottom area's top, under the count.
    static constexpr std::int32_t kPlateOffset = 18;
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

    // The tag tree's selection: the active tag path is the selected root-level tag, as deep as single selections go.
    void GetActiveTagPath(MV::DB::TagPath& path) const;
    // Selects the path's tags (a rack preset path) and runs the query.
    void SetActiveTagPath(const MV::DB::TagPath& path);
    void ReloadTags(bool notify);
    void ClearRootTagSelection();
    [[nodiscard]] bool IsTagSelected() const;
    [[nodiscard]] TV4BrowserTaggingPanel* GetTaggingPanel() const { return taggingPanel; }
    [[nodiscard]] TV4BrowserTagSubForm* GetTagSubForm() const;
    // Selects the item's row alone and scrolls it into view; nothing when the item is not listed.
    void SelectResult(MV::DB::Item item);
    [[nodiscard]] TV4CustomListControl* GetResultList() const { return list; }

private:
    // A query's results become the controller's result set and the list's rows.
    void ShowQueryResults(const TV4BrowserQueryResults& results);
    // Takes the controller's result set into the list.
    void ShowResults();
    // A tag list's context menu in the editor's popup menu.
    void ShowTagListMenu(TV4BrowserTagList& list, GP::Point at);
    void OnTagHierarchyChanged(int depth);
    void OnResultActivated(MV::DB::Item item, std::uint32_t modifiers);
    // The tick's share: what other threads marked.
    void Follow();

    TV4CustomListControl* list = nullptr;
    TV4BrowserTaggingPanel* taggingPanel = nullptr;
    TV4BrowserController* controller = nullptr;
    std::atomic<bool> libraryChanged{false};
    std::atomic<bool> currentChanged{false};
    // The deepest change of the tag hierarchy reported from another thread (0 none).
    std::atomic<int> hierarchyChanged{0};
    std::thread::id guiThread;
    GP::ScopedConnection activated, rated, itemsChanged, presetChanged, tagsChanged, resultsReady;
};

} // namespace MV::TAV::GUI
