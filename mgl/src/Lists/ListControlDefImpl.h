#pragma once
// The drawable, editable, loadable list: the look of header, cells and background, the spacings and selection
// mode, two icon strips, the stored record, and in-place editors (a text edit and a value edit on the origin form).
// Where the rows live is left to subclasses, which answer for titles, cell values, column types and icons.
//
// Record after the common control record, version 12: the header text panel, u8 header shown, the cell item, u8
// extra flag, i32 extra colour, the background panel, i32 selection mode, default column width, column spacing,
// u8 columns sortable, i32 default row height, row spacing, first and second icon strip, icon gap, then the pane's
// scroll look. Versions 9 to 11 are older layouts and read too.

#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Detail/SelectableTextPanelItem.h"
#include "mgl/src/Detail/TextPanelItem.h"
#include "mgl/src/Detail/Value.h"
#include "mgl/src/Lists/ListControlBase.h"

#include <string>

namespace MV::MGL {
class TextEditControl;
class ValueEditControl;
} // namespace MV::MGL

namespace MV::MGL::DETAIL {

// How a column's cells are edited in place.
namespace ColumnType {
constexpr std::int32_t Plain = 1;
constexpr std::int32_t Text = 2;
constexpr std::int32_t Number = 3;
} // namespace ColumnType

enum class SelectionMode : std::int32_t { None = 0, Single = 1, Multiple = 2 };

class ListControlDefImpl : public ListControlBase {
public:
    static constexpr std::int32_t kNewestVersion = 12;
    static constexpr std::int32_t kOldestVersion = 9;
    static constexpr std::int32_t kTextEditorId = 123;
    static constexpr std::int32_t kValueEditorId = 124;
    static constexpr std::int32_t kOuterMargin = 3;
    static constexpr std::uint32_t kExtraColour = 0xFF808080;
    // Written into the two unused fields of a version 11 record.
    static constexpr std::uint32_t kUnusedField = 0xFF000000;

    ListControlDefImpl();
    ~ListControlDefImpl() override;

    // The display position of a data column (-1 when not shown) and the data column at a position.
    [[nodiscard]] virtual std::int32_t GetDisplayColumn(std::int32_t dataColumn) const { return dataColumn; }
    [[nodiscard]] virtual std::int32_t GetDataColumn(std::int32_t column) const { return column; }
    [[nodiscard]] virtual std::u16string GetColumnTitle(std::int32_t dataColumn) const = 0;
    virtual void GetCellValue(std::int32_t row, std::int32_t dataColumn, AlphaNumericalValue& value) const = 0;
    [[nodiscard]] virtual std::int32_t GetColumnType(std::int32_t dataColumn) const = 0;
    // Frame of the first (second) icon strip a row shows in column 0; -1 for none.
    [[nodiscard]] virtual std::int32_t GetRowIcon(std::int32_t) const { return 0; }
    [[nodiscard]] virtual std::int32_t GetRowSecondIcon(std::int32_t) const { return 0; }
    virtual void SetColumnsSortable(bool) {}
    [[nodiscard]] virtual bool IsRowEnabled(std::int32_t) const { return true; }
    virtual void PlaceValueEditor(ValueEditControl& editor, std::int32_t row, std::int32_t column);
    virtual bool SetRowIcon(std::int32_t, std::int32_t) { return false; }
    virtual bool SetRowSecondIcon(std::int32_t, std::int32_t) { return false; }

    // List slots.
    [[nodiscard]] std::int32_t GetLineStepY() const override;
    bool BeginEdit(std::int32_t row, std::int32_t column) override;
    void EndEdit(bool commit, std::int32_t value, void* data) override;
    [[nodiscard]] std::int32_t GetPreferredColumnWidth(std::int32_t column) const override;
    [[nodiscard]] bool ShowsRowText(std::int32_t row, bool ignoreIcons) const override;
    [[nodiscard]] bool HasHeader() const override { return headerShown_; }
    [[nodiscard]] bool IsRowResizable(std::int32_t) const override { return false; }
    [[nodiscard]] std::int32_t GetHeaderHeight() const override;
    [[nodiscard]] bool IsColumnSortable(std::int32_t) const override { return sortable_; }
    [[nodiscard]] bool CanEditCell(std::int32_t, std::int32_t) const override { return false; }
    [[nodiscard]] bool CanDragCell(std::int32_t row, std::int32_t column) const override;
    [[nodiscard]] bool CanDropOnCell(std::int32_t, std::int32_t) const override { return dropOnCells_; }
    void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) override;
    void DrawHeaderCell(UIA::Picture& picture, std::int32_t column, const GP::Rect& rect) override;
    [[nodiscard]] std::int32_t GetRowSpacing() const override { return rowSpacing_; }
    [[nodiscard]] std::int32_t GetColumnSpacing() const override { return columnSpacing_; }
    [[nodiscard]] bool AllowsMultipleSelection() const override { return selectionMode_ == SelectionMode::Multiple; }
    [[nodiscard]] bool IsSelectionEnabled() const override { return selectionMode_ != SelectionMode::None; }

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;

    void SetSelectionMode(SelectionMode mode) { selectionMode_ = mode; }
    [[nodiscard]] SelectionMode GetSelectionMode() const { return selectionMode_; }
    void SetHeaderHidden(bool hidden);
    void SetRowSpacing(std::int32_t n);
    void SetColumnSpacing(std::int32_t n);
    void SetHeaderFont(std::int32_t id);
    void SetHeaderTextAlignment(HorizontalAlign h);
    void SetHeaderTextVerticalAlignment(VerticalAlign v);
    void SetCellFont(std::int32_t id);
    void SetCellTextAlignment(HorizontalAlign h);
    void SetCellTextVerticalAlignment(VerticalAlign v);
    void SetCellBackgroundKind(PanelKind kind);
    void SetCellBackgroundColour(std::uint32_t argb);
    void SetCellBackgroundPicture(std::uint32_t id);
    void SetSelectedFont(std::int32_t id);
    void SetDisabledFont(std::int32_t id);
    void SetSelectionColour(std::uint32_t argb);
    void SetDisabledColour(std::uint32_t argb);
    void SetDisabledOverText(bool on);
    void SetBackgroundKind(PanelKind kind);
    void SetBackgroundColour(std::uint32_t argb);
    void SetBackgroundPicture(std::uint32_t id);
    void SetCellsDraggable(bool on) { cellsDraggable_ = on; }
    void SetDropOnCells(bool on) { dropOnCells_ = on; }
    void SetIconGap(std::int32_t gap);
    void SetIconStrips(std::uint32_t first, std::uint32_t second);

    [[nodiscard]] TextPanelItem& GetHeaderItem() { return header_; }
    [[nodiscard]] SelectableTextPanelItem& GetCellItem() { return cell_; }
    [[nodiscard]] const SelectableTextPanelItem& GetCellItem() const { return cell_; }
    [[nodiscard]] PanelItem& GetBackgroundItem() { return background_; }
    [[nodiscard]] TextEditControl* GetTextEditor() const;
    [[nodiscard]] ValueEditControl* GetValueEditor() const;
    [[nodiscard]] std::uint32_t GetFirstIconStrip() const { return iconIds_[0]; }
    [[nodiscard]] std::uint32_t GetSecondIconStrip() const { return iconIds_[1]; }
    [[nodiscard]] const UIA::Picture* GetIconPicture(std::size_t n) const { return icons_[n]; }
    [[nodiscard]] std::int32_t GetIconGap() const { return iconGap_; }
    [[nodiscard]] std::uint32_t GetLastEventCode() const { return lastEvent_; }
    // The text a cell shows: its value's text, refreshed from its number.
    [[nodiscard]] std::u16string GetCellText(std::int32_t row, std::int32_t dataColumn) const;

protected:
    // The default drawing with the text kept to its own rectangle (the rest of the cell holds icons or controls).
    void DrawDefaultCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect,
                         const GP::Rect& textRect);
    void DrawDefaultHeaderCell(UIA::Picture& picture, std::int32_t column, const GP::Rect& rect,
                               const GP::Rect& textRect);
    // Whether the sortable flag is set: subclasses that store it themselves go through here.
    void StoreColumnsSortable(bool on) { sortable_ = on; }

private:
    template <class Io>
    void DescribeNewest(Io& io);
    [[nodiscard]] bool ReadOlder(GP::Stream& stream, std::int32_t version);
    [[nodiscard]] bool WriteVersion11(GP::Stream& stream);
    void ResetEditor(Control& editor);
    // The row height that fits a line of the cell font or an icon.
    void FitRowHeight();
    void AcquireIcons();
    void ReleaseIcons();

    TextPanelItem header_;
    SelectableTextPanelItem cell_;
    PanelItem background_;
    SelectionMode selectionMode_ = SelectionMode::Single;
    std::int32_t columnSpacing_ = 2;
    std::int32_t rowSpacing_ = 2;
    std::uint32_t extraColour_ = kExtraColour;
    bool extraFlag_ = false;
    bool sortable_ = true;
    bool headerShown_ = true;
    bool cellsDraggable_ = false;
    bool dropOnCells_ = false;
    std::int32_t iconGap_ = 1;
    std::uint32_t iconIds_[2] = {0, 0};
    const UIA::Picture* icons_[2] = {nullptr, nullptr};
    std::uint32_t lastEvent_ = 0;
};

} // namespace MV::MGL::DETAIL
