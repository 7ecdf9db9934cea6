#pragma once
// The older multi-column list: rows of up to 48 text cells under an optional header, two icon strips per row,
// single or multiple selection with a rubber band, header-click sorting, column resizing by dragging the header's
// separators, in-place renaming of a cell, and drag-and-drop hooks that ask the listeners. The newer list family
// (ListControl2 and its kin) replaces it; the application registers it as "List" for forms that still name it.
//
// Record after the common control record, version 9: header and row text panels, i32 selection mode, column
// spacing, row spacing, icon spacing, track colour, bar colour, selection colour, mark colour, rubber-band colour,
// u8 grid lines, i32 grid colour, i32 first and second icon strip, u8 sortable, u8 selection behind cells.
// Versions 1 to 8 are older layouts.

#include "mgl/src/Controls/ScrollablePaneControl.h"
#include "mgl/src/Detail/TextPanelItem.h"
#include "mgl/src/Framework/PictureManager.h"

#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MV::MGL {

class TextEditControl;

namespace OldListNotify {
constexpr std::uint32_t Button = 100101;
constexpr std::uint32_t DragStart = 100102;
constexpr std::uint32_t DragGroup = 100103;
constexpr std::uint32_t DragOver = 100104;
constexpr std::uint32_t Drop = 100105;
constexpr std::uint32_t Selected = 100106;
constexpr std::uint32_t Deselected = 100107;
constexpr std::uint32_t Activated = 100108;
constexpr std::uint32_t RenameEnded = 100109;
constexpr std::uint32_t ColumnResized = 100111;
constexpr std::uint32_t Sorted = 100112;
} // namespace OldListNotify

// Notification data; fields that do not apply are -1 or false.
struct ListEventData {
    std::int32_t cause = 0;
    void* source = nullptr;
    std::int32_t row = -1;
    std::int32_t column = -1;
    bool inHeader = false;
    bool onIcon = false;
};

class ListControl : public ScrollablePaneControl, public ControlListener {
public:
    static constexpr const char* kClassName = "List";
    static constexpr std::int32_t kColumns = 48;
    static constexpr std::int32_t kNewestVersion = 9;
    static constexpr std::uint32_t kRenameIdBit = 0x80000000u;
    static constexpr std::int32_t kScrollTimer = 1;
    static constexpr std::uint32_t kDropBarColour = 0x80FF0000;
    // Without a font a line of text is this high.
    static constexpr std::int32_t kFontlessLine = 8;

    ListControl();
    ~ListControl() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    void GetContentSize(std::int32_t& width, std::int32_t& height) override;
    [[nodiscard]] std::int32_t GetLineStepY() const override { return RowHeight(); }
    bool OnControlEvent(std::int32_t id, std::uint32_t code, void* data) override;

    [[nodiscard]] virtual std::int32_t TotalColumnWidth() const;
    [[nodiscard]] virtual std::int32_t IconHeight() const;
    [[nodiscard]] virtual std::int32_t IconWidth() const;
    virtual void DrawRow(UIA::Picture& picture, std::int32_t row, const GP::Rect& rect);
    virtual void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect);

    // Rows and columns. Columns outside 0..47 and rows outside the list are ignored.
    std::int32_t AddRow();
    [[nodiscard]] std::int32_t GetRowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    // A key, when both rows have one for the sorted column, is compared in place of the texts.
    void SetCellText(std::int32_t row, std::int32_t column, std::u16string text, const std::u16string* key = nullptr);
    [[nodiscard]] std::u16string GetCellText(std::int32_t row, std::int32_t column) const;
    // A negative width hides the column.
    void SetColumnWidth(std::int32_t column, std::int32_t width);
    [[nodiscard]] std::int32_t GetColumnWidth(std::int32_t column) const;
    void SetMinimumColumnWidth(std::int32_t column, std::int32_t width);
    void SetColumnTitle(std::int32_t column, std::u16string title);
    void SetCellEditable(std::int32_t column, bool on);

    [[nodiscard]] bool IsRowSelected(std::int32_t row) const;
    void SelectRow(std::int32_t row, bool selected, bool notify, std::int32_t cause = 0, void* source = nullptr);
    void DeselectAll(bool notify);
    void SortByColumn(std::int32_t column);
    bool BeginRename(std::int32_t row, std::int32_t column);
    void EndRename(std::int32_t cause, void* source);

    void SetFonts(std::int32_t header, std::int32_t row);
    void SetSelectionMode(std::int32_t mode) { selectionMode_ = mode; }
    void SetRowSpacing(std::int32_t n) { rowSpacing_ = n; }
    void SetColumnSpacing(std::int32_t n) { columnSpacing_ = n; }
    void SetGridLines(bool on) { gridLines_ = on; }
    void SetHeaderHidden(bool hidden) { hideHeader_ = hidden; }
    void SetSortable(bool on) { sortable_ = on; }
    void SetDragSource(bool on) { dragSource_ = on; }
    void SetDropTarget(bool on) { dropTarget_ = on; }
    // The cells' and the header's fills.
    void SetBackgroundColours(std::uint32_t rows, std::uint32_t header);
    void SetSelectionColour(std::uint32_t argb) { selectionColour_ = argb; }
    // The selection and mark fills go under the cells' text (and their backgrounds are left out) when on.
    void SetSelectionBehindCells(bool on) { drawSelectionBehindCells_ = on; }
    void SetIconPictures(std::uint32_t first, std::uint32_t second);

    [[nodiscard]] std::int32_t GetSelectionMode() const { return selectionMode_; }
    [[nodiscard]] bool HasHeader() const { return !hideHeader_; }
    [[nodiscard]] std::int32_t RowHeight() const;
    [[nodiscard]] std::int32_t GetSortDirection(std::int32_t column) const;
    [[nodiscard]] TextEditControl* GetRenameEditor() const { return rename_; }
    [[nodiscard]] std::int32_t GetRenameRow() const { return renameRow_; }
    [[nodiscard]] std::int32_t GetHoverDropRow() const { return hoverDropRow_; }
    [[nodiscard]] bool IsRubberBanding() const { return rubberBand_; }
    [[nodiscard]] DETAIL::TextPanelItem& GetRowItem() { return rowItem_; }
    [[nodiscard]] DETAIL::TextPanelItem& GetHeaderItem() { return headerItem_; }
    // The row and column under a point (form coordinates); row -1 in the header, -2 outside the rows.
    void HitTest(GP::Point point, std::int32_t& row, std::int32_t& column, bool& inHeader, bool& onIcon) const;
    // The cell rectangle in form coordinates.
    [[nodiscard]] GP::Rect CellRect(std::int32_t row, std::int32_t column) const;

private:
    struct Row {
        std::array<std::u16string, kColumns> texts;
        std::array<std::optional<std::u16string>, kColumns> keys;
        bool selected = false;
        bool marked = false;
        std::int32_t order = 0;
        std::int32_t icon1 = -1;
        std::int32_t icon2 = -1;
    };
    [[nodiscard]] static bool ValidColumn(std::int32_t column) { return column >= 0 && column < kColumns; }
    [[nodiscard]] bool ValidRow(std::int32_t row) const { return row >= 0 && row < GetRowCount(); }
    [[nodiscard]] std::int32_t HeaderBand() const { return hideHeader_ ? 0 : RowHeight(); }
    [[nodiscard]] std::int32_t ColumnLeft(std::int32_t column) const;
    [[nodiscard]] std::int32_t SeparatorAt(GP::Point point) const;
    [[nodiscard]] std::u16string Fitted(const std::u16string& text, std::int32_t width) const;
    bool Tell(std::uint32_t code, std::int32_t cause, void* source, std::int32_t row, std::int32_t column,
              bool inHeader = false, bool onIcon = false);
    bool Press(const UIA::MouseButtonEventData& mouse);
    void Release(const UIA::MouseButtonEventData& mouse);
    void Move(const UIA::MouseEventData& mouse);
    void BandSelect(GP::Point to, bool add);
    bool DragOver(UIA::DragDropRequestEventData& request);
    template <class Io>
    void DescribeColours(Io& io, std::int32_t version);

    DETAIL::TextPanelItem headerItem_;
    DETAIL::TextPanelItem rowItem_;
    std::int32_t selectionMode_ = 1;
    bool gridLines_ = false;
    bool drawSelectionBehindCells_ = false;
    bool sortable_ = true;
    bool hideHeader_ = false;
    bool dragSource_ = false;
    bool dropTarget_ = false;
    std::int32_t rowSpacing_ = 2;
    std::int32_t columnSpacing_ = 3;
    std::int32_t iconSpacing_ = 1;
    std::uint32_t iconIds_[2] = {0, 0};
    PictureRef icons_[2];
    PictureManager* picturesFrom_ = nullptr;
    std::uint32_t markColour_ = 0x80000080;
    std::uint32_t selectionColour_ = 0x80FFFFFF;
    std::uint32_t rubberBandColour_ = 0xC0000000;
    std::uint32_t gridColour_ = 0xFF808080;
    std::vector<std::unique_ptr<Row>> rows_;
    std::array<std::int32_t, kColumns> columnWidth_{};
    std::array<std::int32_t, kColumns> minimumWidth_{};
    std::array<std::int32_t, kColumns> sortDirection_{};
    std::array<std::u16string, kColumns> titles_;
    std::array<bool, kColumns> editable_{};
    std::int32_t renameRow_ = -1;
    std::int32_t renameColumn_ = -1;
    std::int32_t anchor_ = -1;
    std::int32_t hoverDropRow_ = -1;
    std::int32_t dragHitRow_ = -1;
    std::int32_t resizeColumn_ = -1;
    std::int32_t resizeStartWidth_ = 0;
    std::int32_t resizeStartX_ = 0;
    std::int32_t autoScrollStep_ = 0;
    bool dragArmed_ = false;
    bool rubberBand_ = false;
    GP::Point bandStart_{};
    GP::Rect band_{};
    TextEditControl* rename_ = nullptr;
    std::int32_t selectedCount_ = 0;
};

// Registers the older list under its class name; the application calls it after InitMGL.
void RegisterListControlClass();

} // namespace MV::MGL
