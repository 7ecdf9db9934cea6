#pragma once
// A panel that shows a list of presets: the column header over the result list, the line that marks where a drag
// would drop, and the name editor of an in-place rename. The owner fills it row by row and connects to its signals;
// the panel keeps the user's selection across refills and sorts, and reports what the user does: activation,
// selection, drags out of it and onto it, ratings, renames, the context menu and the delete and copy keys.
//
// Threads: GUI thread only. A handler must not connect to or disconnect from the signal that is calling it.

#include "browser/tagbrowser/TV4BrowserContextMenuManager.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "browser/tagbrowser/TV4ListHeaderControl.h"
#include "gp/files/FilePath.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "presets/store/AttributeStore.h"
#include "uia/dragdrop/DragDrop.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace MV::TAV::GUI {

class TV4BrowserController;

class TV4BrowserResultsSubForm final : public MGL::SubFormControl,
                                       public MGL::ControlListener,
                                       public ContextMenuOwner {
public:
    static constexpr const char* kClassName = "TV4BrowserResultsSubForm";
    static constexpr std::int32_t kFormId = 584;
    enum ControlId : std::int32_t { kDropMarker = 1, kResultList = 3, kHeader = 6, kNameEditor = 129 };
    // Widths of the "#" and name columns up to 999 rows and from 1000 on; the rating column keeps the rest.
    static constexpr std::int32_t kNumberWidth = 30, kWideNumberWidth = 35;
    static constexpr std::int32_t kNameWidth = 200, kNarrowNameWidth = 195;
    static constexpr std::int32_t kWideNumberRows = 1000;
    // Room the list's vertical scroll bar takes from the rating column.
    static constexpr std::int32_t kScrollBarRoom = 9;

    using DraggedRows = std::vector<std::pair<MV::DB::Item, std::uint32_t>>;

    GP::EventSignaling<> dragStarted;
    GP::EventSignaling<> dragEnded;
    GP::EventSignaling<MV::DB::Item, std::uint32_t> itemActivated;
    GP::EventSignaling<MV::DB::Item> itemSelected;
    GP::EventSignaling<std::int32_t, MV::DB::Item> singleItemDragged;
    GP::EventSignaling<DraggedRows> itemsDragged;
    // The drag record, the marker's place (list coordinates) and the row under the pointer (-1 for an empty list).
    GP::EventSignaling<UIA::DragDropRequestEventData*, GP::Point, std::int32_t> dragOver;
    GP::EventSignaling<UIA::DragDropReceiveEventData*, GP::Point, std::int32_t> dropped;
    GP::EventSignaling<MV::DB::Item, std::int32_t> ratingChanged;
    GP::EventSignaling<ContextMenu*> contextMenuRequested;
    GP::EventSignaling<std::int32_t> contextMenuCommand;
    GP::EventSignaling<MV::DB::Item, std::u16string> itemRenamed;
    GP::EventSignaling<> selectionEmptied;
    GP::EventSignaling<> deleteRequested;

    void SetController(TV4BrowserController* c) { controller = c; }
    void SetContextMenuManager(TV4BrowserContextMenuManager* manager) { contextMenuManager = manager; }

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Rows.
    [[nodiscard]] std::int32_t GetRowCount() const;
    [[nodiscard]] MV::DB::Item GetItemAt(std::int32_t row) const;
    [[nodiscard]] std::int32_t GetNumberAt(std::int32_t row) const;
    // The n-th selected row's item in row order (-1: the first); invalid when there is none.
    [[nodiscard]] MV::DB::Item GetSelectedItem(std::int32_t n) const;
    [[nodiscard]] bool HasSelection() const { return GetSelectedItem(0).IsValid(); }
    [[nodiscard]] std::int32_t CountSelected() const;
    void SetRowSelected(std::int32_t row, bool selected);
    void ClearSelection();
    // Selects (or deselects) the item's row, no row when it is not listed; announces it with notify.
    void SelectItem(MV::DB::Item item, bool select, bool notify, bool clearFirst, bool scroll);

    // Filling: RememberSelection, SetResultCount, AppendResult for each result, RestoreSelection, Refresh. A row
    // shows its place in the order of appending.
    void SetResultCount(std::int32_t count);
    void AppendResult(MV::DB::Item item, std::u16string name, std::int32_t rating);
    void RememberSelection();
    void RestoreSelection();
    void Refresh();
    // Sorts as the header says and tells the header, keeping the selected presets selected.
    void SortBy(ListHeaderItem column, std::uint32_t direction);
    // The column the rows are sorted by and whether it runs downwards.
    [[nodiscard]] std::pair<std::int32_t, bool> GetSort() const;

    // Opens the name editor on the row (-1: the first selected row; nothing without one).
    void StartRename(std::int32_t row);
    // A new row, selected and opened for editing with "new preset"; the callback receives the name as typed (empty
    // when given up) in place of itemRenamed.
    void StartNewEntry(std::function<void(const std::u16string&)> nameCallback);
    // The marker line, at a point in list coordinates when given.
    void ShowDropMarker(bool show, std::optional<GP::Point> at = std::nullopt);
    [[nodiscard]] bool IsDropMarkerShown() const;
    // The panel takes the rows from top to bottom of the form it sits on.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);
    [[nodiscard]] std::int32_t GetMinimumHeight() const;
    // The list's keys: Delete and Backspace, Ctrl+A, Ctrl+C (the sound files) and Ctrl+I. True when taken.
    bool HandleKey(std::uint32_t key, std::uint32_t modifiers);

    // The selected presets' own sound files in row order: what Ctrl+C copies. Presets of the previous version have
    // none and are left out.
    [[nodiscard]] std::vector<GP::FilePath> CollectSelectedFiles() const;

    [[nodiscard]] TV4CustomListControl* GetList() const { return resultList; }
    [[nodiscard]] TV4ListHeaderControl* GetHeader() const { return header; }

    // ContextMenuOwner.
    bool FillContextMenu(ContextMenu& menu) override;
    bool OnContextMenuCommand(std::int32_t command) override;

private:
    void UpdateColumnWidths();
    void BeginDrag();
    // The row under a point of the list (clamped to the last row), -1 for an empty list.
    [[nodiscard]] std::int32_t RowAt(GP::Point point) const;
    // The selected presets' own sound files, on the clipboard as a file list.
    void CopySelectionAsFiles();

    TV4BrowserController* controller = nullptr;
    TV4BrowserContextMenuManager* contextMenuManager = nullptr;
    TV4ListHeaderControl* header = nullptr;
    TV4CustomListControl* resultList = nullptr;
    MGL::Control* dropMarker = nullptr;
    std::int32_t fillIndex = -1;
    std::set<std::int32_t> rememberedItems;
    std::int32_t topInset = 0;
    std::int32_t lastDragRow = -1;
    GP::ScopedConnection sortConnection, activatedConnection, selectedConnection, ratedConnection, renamedConnection;
};

} // namespace MV::TAV::GUI
