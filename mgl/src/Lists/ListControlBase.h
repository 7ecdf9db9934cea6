#pragma once
// The core of every row-and-column control: geometry (column widths and row heights with defaults and overrides),
// the current cell, plain, toggle and range selection, the in-place edit state, the sort specification and the
// drawing of rows, cells and header. Subclasses say what the rows and columns are, draw the cells and keep the
// selection flags. Hosted editors and cell controls sit on an embedded form that scrolls with the content.
//
// Geometry is in content coordinates: the origin is the top-left of the pane's viewport at zero scroll offset.
// ListControlInput.cpp holds the keys, the mouse, drag and drop and the auto-scroll.

#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Detail/ScrollablePane.h"

#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"
#include "uia/platform/WindowSystem.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace MV::MGL::DETAIL {

// Data of the list notifications; value and data as each code gives them.
struct ListNotification {
    std::int32_t value = 0;
    void* data = nullptr;
    std::int32_t row = 0;
    std::int32_t column = 0;
    Control* editor = nullptr;
};

namespace ListNotify {
constexpr std::uint32_t CellPressed = 100101;
constexpr std::uint32_t DragStart = 100102;
constexpr std::uint32_t DragEnded = 100103;
constexpr std::uint32_t DragOverCell = 100104;
constexpr std::uint32_t DropOnCell = 100105;
constexpr std::uint32_t RowSelected = 100107;
constexpr std::uint32_t RowDeselected = 100108;
constexpr std::uint32_t EditRequested = 100109;
constexpr std::uint32_t EditCommitted = 100110;
constexpr std::uint32_t EditCancelled = 100111;
constexpr std::uint32_t ColumnWidthChanged = 100112;
constexpr std::uint32_t HeaderClicked = 100113;
constexpr std::uint32_t CurrentCellChanged = 100114;
constexpr std::uint32_t EditorOpened = 100201;
} // namespace ListNotify

enum class SortDirection : std::int32_t { Ascending = 0, Descending = 1, None = 2 };
enum class DropIndicator : std::int32_t { None = 0, Line = 1, Row = 2 };

struct Cell {
    std::int32_t row = -1;
    std::int32_t column = -1;
    bool operator==(const Cell&) const = default;
};

class ListControlBase : public SubFormControl, public ScrollablePane, public ControlListener, public UIA::DropSource {
public:
    static constexpr std::int32_t kDefaultColumnWidth = 100;
    static constexpr std::int32_t kDefaultRowHeight = 20;
    static constexpr std::int32_t kSmallestColumnWidth = 10;
    static constexpr std::uint32_t kDropIndicatorColour = 0x80FF0000;
    // Drag hover: pixels from an edge where auto-scroll starts, and the extra step beyond the distance.
    static constexpr std::int32_t kAutoScrollZone = 16;
    static constexpr std::int32_t kAutoScrollLead = 20;
    // Added to a drag's chosen effect while the target scrolls under it.
    static constexpr std::uint32_t kScrollEffectBit = 0x80000000;
    using SortSpecification = std::vector<std::pair<std::int32_t, SortDirection>>;

    ListControlBase();
    ~ListControlBase() override;

    // Pane slots.
    void SetCapture() override { Control::SetCapture(); }
    [[nodiscard]] bool HasCapture() const override { return Control::HasCapture(); }
    void ReleaseCapture() override;
    void StartTimer(std::int32_t id, std::int32_t period) override { Control::StartTimer(id, period); }
    void StopTimer(std::int32_t id) override { Control::StopTimer(id); }
    void GetContentSize(std::int32_t& width, std::int32_t& height) override;
    void Layout() override;
    void Redraw() override { Control::Invalidate(0); }
    bool SetItemPicture(PanelItem& item, std::uint32_t id) override;

    // What subclasses supply.
    [[nodiscard]] virtual std::int32_t GetColumnWidth(std::int32_t column) const;
    [[nodiscard]] virtual std::int32_t GetRowHeight(std::int32_t row) const;
    virtual bool BeginEdit(std::int32_t row, std::int32_t column);
    virtual void CancelEdit(bool notify);
    virtual void EndEdit(bool commit, std::int32_t value, void* data);
    [[nodiscard]] virtual std::int32_t GetPreferredColumnWidth(std::int32_t column) const;
    [[nodiscard]] virtual std::int32_t GetColumnCount() const { return 0; }
    [[nodiscard]] virtual std::int32_t GetRowCount() const { return 0; }
    [[nodiscard]] virtual bool ShowsRowText(std::int32_t, bool) const { return true; }
    [[nodiscard]] virtual bool HasHeader() const { return true; }
    [[nodiscard]] virtual bool IsColumnResizable(std::int32_t) const { return true; }
    [[nodiscard]] virtual bool IsRowResizable(std::int32_t) const { return true; }
    [[nodiscard]] virtual std::int32_t GetHeaderHeight() const { return defaultRowHeight_; }
    [[nodiscard]] virtual bool IsColumnSortable(std::int32_t) const { return false; }
    [[nodiscard]] virtual std::int32_t ClampRowHeight(std::int32_t, std::int32_t height) const { return height; }
    [[nodiscard]] virtual std::int32_t ClampColumnWidth(std::int32_t column, std::int32_t width) const;
    [[nodiscard]] virtual bool CanEditCell(std::int32_t, std::int32_t) const { return true; }
    [[nodiscard]] virtual UIA::CursorShape GetRowResizeCursor() const { return UIA::CursorShape::SizeNS; }
    [[nodiscard]] virtual UIA::CursorShape GetColumnResizeCursor() const { return UIA::CursorShape::SizeWE; }
    [[nodiscard]] virtual UIA::CursorShape GetNormalCursor() const { return UIA::CursorShape::Arrow; }
    virtual bool Notify(std::uint32_t code, ListNotification& record);
    [[nodiscard]] virtual bool CanDragCell(std::int32_t, std::int32_t) const { return true; }
    [[nodiscard]] virtual bool CanDropOnCell(std::int32_t, std::int32_t) const { return true; }
    virtual void DrawRow(UIA::Picture& picture, std::int32_t row, std::int32_t firstColumn, std::int32_t lastColumn);
    virtual void DrawCell(UIA::Picture&, std::int32_t, std::int32_t, const GP::Rect&) {}
    virtual void DrawHeaderCell(UIA::Picture&, std::int32_t, const GP::Rect&) {}
    [[nodiscard]] virtual std::int32_t GetRowSpacing() const { return 5; }
    [[nodiscard]] virtual std::int32_t GetColumnSpacing() const { return 5; }
    virtual void SetRowSelected(std::int32_t row, bool selected) = 0;
    [[nodiscard]] virtual bool IsRowSelected(std::int32_t row) const = 0;
    [[nodiscard]] virtual bool AllowsMultipleSelection() const { return true; }
    [[nodiscard]] virtual bool IsSelectionEnabled() const { return true; }
    virtual void OnSortChanged(const SortSpecification&) {}
    [[nodiscard]] virtual DropIndicator GetDropKind(Cell) const { return DropIndicator::Line; }
    // Whether an event goes to the hosted controls, and whether their taking it ends the list's handling.
    [[nodiscard]] virtual bool PassEventToCells(std::uint32_t, void*) { return true; }
    [[nodiscard]] virtual bool StopAfterCells(std::uint32_t, void*) { return true; }

    // Control and container parts.
    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetBounds(const GP::Rect& rect) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    [[nodiscard]] std::unique_ptr<Form> CreateForm() override;
    void Invalidate(std::uint32_t flags = 0) override;
    bool GetUpdateRegion(GP::Region& region, std::uint32_t flags) const override;
    bool OnControlEvent(std::int32_t id, std::uint32_t code, void* data) override;
    bool CanStartDrag(const UIA::MouseEventData& record) override;

    bool SelectCell(std::int32_t row, std::int32_t column, bool toggle, bool extend, bool edit);
    bool SetRowSelection(std::int32_t row, bool selected, bool notify);
    void DeselectAll(bool notify);
    [[nodiscard]] std::int32_t CountSelectedRows() const;
    [[nodiscard]] bool HasMultipleSelectedRows() const;
    [[nodiscard]] std::int32_t GetSelectedRow() const;
    [[nodiscard]] bool HasCurrentCell() const { return current_.row >= 0 && current_.column >= 0; }
    [[nodiscard]] Cell GetCurrentCell() const { return current_; }
    [[nodiscard]] Cell GetAnchor() const { return anchor_; }
    [[nodiscard]] bool IsEditing() const { return editing_; }
    [[nodiscard]] Cell GetEditCell() const { return editCell_; }
    [[nodiscard]] bool IsResizing() const { return cursorMode_ == 1 || cursorMode_ == 2; }

    void SetColumnWidth(std::int32_t column, std::int32_t width);
    void SetRowHeight(std::int32_t row, std::int32_t height);
    void SetMinimumColumnWidth(std::int32_t column, std::int32_t width) { minimumWidths_[column] = width; }
    // The column's lower bound; 0 when it has none.
    [[nodiscard]] std::int32_t GetMinimumColumnWidth(std::int32_t column) const;
    void SetDefaultColumnWidth(std::int32_t width) { defaultColumnWidth_ = width; }
    [[nodiscard]] std::int32_t GetDefaultColumnWidth() const { return defaultColumnWidth_; }
    [[nodiscard]] std::int32_t GetDefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(std::int32_t height) { defaultRowHeight_ = height; }
    void SetScrollToSelection(bool on) { scrollToSelection_ = on; }
    void SetScrollToEditCell(bool on) { scrollToEditCell_ = on; }
    void SetDrawEmptyRows(bool on) { drawEmptyRows_ = on; }
    void SetDropIndicator(std::int32_t row, DropIndicator kind);
    void SetSortDirection(std::int32_t column, SortDirection direction);
    [[nodiscard]] SortDirection GetSortDirection(std::int32_t column) const;
    [[nodiscard]] const SortSpecification& GetSortSpecification() const { return sort_; }

    // Relative to the control's top-left, without the scroll offset.
    [[nodiscard]] GP::Rect GetCellRect(std::int32_t row, std::int32_t column) const;
    [[nodiscard]] GP::Point GetCellOrigin(std::int32_t row, std::int32_t column) const;
    // A point in form coordinates; the row is not clamped (below the last row it is >= the row count).
    [[nodiscard]] Cell GetCellAt(GP::Point point) const;
    [[nodiscard]] std::int32_t GetRowAt(std::int32_t y) const;
    [[nodiscard]] std::int32_t GetColumnAt(std::int32_t x) const;
    [[nodiscard]] GP::Rect GetHeaderRect() const;
    [[nodiscard]] std::int32_t GetContentWidth() const;
    [[nodiscard]] std::int32_t GetContentHeight() const;
    [[nodiscard]] std::int32_t ClampRow(std::int32_t row) const;
    [[nodiscard]] std::int32_t ClampColumn(std::int32_t column) const;
    void ScrollRowIntoView(std::int32_t row);
    void ScrollCellIntoView(std::int32_t row, std::int32_t column);
    // 0 normal (releases the mouse), 1 resizing a column, 2 resizing a row (both capture the mouse).
    void SetCursorMode(std::int32_t mode);
    [[nodiscard]] std::int32_t GetCursorMode() const { return cursorMode_; }
    [[nodiscard]] std::int32_t GetResizeIndex() const { return resizeIndex_; }
    void SetResizeIndex(std::int32_t index) { resizeIndex_ = index; }
    // Buttons that select (bit mask of UIA::MouseButtonBit); left only by default.
    void SetAcceptedButtons(std::uint32_t mask) { acceptedButtons_ = mask; }
    [[nodiscard]] std::int32_t GetLastTargetRow() const { return lastTargetRow_; }
    [[nodiscard]] std::int32_t GetDropIndicatorRow() const { return dropRow_; }
    [[nodiscard]] DropIndicator GetDropIndicatorKind() const { return dropKind_; }
    [[nodiscard]] std::uint32_t GetDropIndicatorColour() const { return dropColour_; }
    [[nodiscard]] GP::Point GetAutoScrollStep() const { return {autoScrollX_, autoScrollY_}; }
    void TrimColumnWidths();
    void TrimRowHeights();
    void FitToContent(Size maximum);

protected:
    void SetAnchorRow(std::int32_t row) { anchor_.row = row; }
    // The parts of the input handling, in the order HandleEvent runs them.
    bool HandleKey(const UIA::KeyEventData& key);
    bool HandleButton(const UIA::MouseButtonEventData& mouse);
    bool HandlePress(const UIA::MouseButtonEventData& mouse);
    bool HandleRelease(const UIA::MouseButtonEventData& mouse);
    bool HandleMove(const UIA::MouseEventData& mouse);
    bool HandleDragOver(UIA::DragDropRequestEventData& request);
    bool HandleDrop(UIA::DragDropRequestEventData& request);
    // The drop target under a point (form coordinates); row -1 for none.
    [[nodiscard]] std::optional<Cell> GetDropTarget(GP::Point point) const;
    void AutoScroll();
    // The viewport relative to the control's top-left.
    [[nodiscard]] GP::Rect ViewportInControl() const;
    void DrawRows(UIA::Picture& picture, const GP::Rect& area);
    void DrawHeader(UIA::Picture& picture, const GP::Rect& area);

    std::int32_t cursorMode_ = 0;
    std::int32_t resizeIndex_ = 0;
    bool leftButtonHeld_ = false;
    bool selectedAtPress_ = false;
    std::int32_t lastTargetRow_ = 0;
    std::int32_t autoScrollX_ = 0;
    std::int32_t autoScrollY_ = 0;
    std::uint32_t acceptedButtons_ = 1;

private:
    friend class OriginForm;
    [[nodiscard]] static std::int32_t IndexAt(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t p,
                                              std::int32_t d, std::int32_t s);
    [[nodiscard]] static std::int32_t Extent(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t count,
                                             std::int32_t d, std::int32_t s);
    [[nodiscard]] static std::int32_t Offset(const std::map<std::int32_t, std::int32_t>& sizes, std::int32_t index,
                                             std::int32_t d, std::int32_t s);
    bool ChangeRow(std::int32_t row, bool selected);

    SortSpecification sort_;
    bool editing_ = false;
    Cell editCell_;
    std::map<std::int32_t, std::int32_t> columnWidths_;
    std::map<std::int32_t, std::int32_t> rowHeights_;
    std::map<std::int32_t, std::int32_t> minimumWidths_;
    std::int32_t defaultColumnWidth_ = kDefaultColumnWidth;
    std::int32_t defaultRowHeight_ = kDefaultRowHeight;
    Cell anchor_{0, 0};
    Cell current_{0, 0};
    bool scrollToSelection_ = false;
    bool scrollToEditCell_ = true;
    std::int32_t dropRow_ = 0;
    DropIndicator dropKind_ = DropIndicator::None;
    bool drawEmptyRows_ = false;
    std::int32_t baseTopMargin_ = 0;
    std::uint32_t dropColour_ = kDropIndicatorColour;
};

} // namespace MV::MGL::DETAIL
