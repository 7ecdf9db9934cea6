#pragma once
// Lists whose columns the user reorders by dragging header cells (a map from display positions to data columns,
// carried by an in-process drag of its own), and lists that draw icons and small controls inside cells and bring a
// real control up under the pointer so that it can be used in place. Rows, cells and selection stay with the
// subclass.

#include "mgl/src/Lists/ListControlDefImpl.h"

#include "uia/dragdrop/DragDrop.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MV::MGL::DETAIL {

class ListControlCustomColumns : public ListControlDefImpl {
public:
    static constexpr const char* kDragFormatName = "private.mgl.ListControlCustomColumns";

    // The payload of a column drag: the list it came from and the display column dragged.
    class tDragFormat : public UIA::DragDropData {
    public:
        tDragFormat(ListControlCustomColumns* list, std::int32_t column);
        ListControlCustomColumns* source;
        std::int32_t column;
    };
    [[nodiscard]] static std::uint32_t GetDragFormatId();

    explicit ListControlCustomColumns(std::int32_t dataColumns);

    [[nodiscard]] std::int32_t GetColumnCount() const override { return static_cast<std::int32_t>(order_.size()); }
    bool Notify(std::uint32_t code, ListNotification& record) override;
    [[nodiscard]] std::int32_t GetDisplayColumn(std::int32_t dataColumn) const override;
    [[nodiscard]] std::int32_t GetDataColumn(std::int32_t column) const override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    bool CanStartDrag(const UIA::MouseEventData& record) override;

    // Moves display column `from` to stand before display column `to`.
    void MoveColumn(std::int32_t from, std::int32_t to);
    // Moves the dragged column to the drop target and clears the target.
    void DropColumn(std::int32_t from);
    // A column drag of this list hovering at the point (form coordinates): the target follows it. Handled.
    bool DragColumnOver(UIA::DragDropRequestEventData& request);
    [[nodiscard]] std::int32_t GetColumnDropTarget() const { return dropTarget_; }
    [[nodiscard]] const std::vector<std::int32_t>& GetColumnOrder() const { return order_; }

private:
    [[nodiscard]] const tDragFormat* OwnColumnDrag(const UIA::DragDropRequestEventData& request) const;

    std::vector<std::int32_t> order_;
    std::int32_t dataColumns_;
    std::int32_t dropTarget_ = -1;
    std::vector<std::pair<std::int32_t, std::int32_t>> table_;
};

// An icon a cell shows beside its text.
struct CellIcon {
    // 2 at the right end of the cell, anything else at the left.
    std::int32_t alignment = 0;
    const UIA::Picture* picture = nullptr;
    std::int32_t frame = 0;
};

class ListControlCustomControls : public ListControlCustomColumns {
public:
    static constexpr std::int32_t kAlignLeft = 0;
    static constexpr std::int32_t kAlignRight = 2;

    using ListControlCustomColumns::ListControlCustomColumns;
    ~ListControlCustomControls() override;

    // Row -1 asks for the header's icons.
    virtual void GetCellIcons(std::int32_t row, std::int32_t dataColumn, std::vector<CellIcon>& icons) const {
        (void)row;
        (void)dataColumn;
        (void)icons;
    }
    [[nodiscard]] virtual std::u16string GetCellControlLabel(std::int32_t) const { return {}; }
    // First id and end id of the hosted controls.
    [[nodiscard]] virtual std::pair<std::int32_t, std::int32_t> GetCellControlIdRange() const { return {0, 0}; }
    // The data column of each hosted control (index id - first id); null for none.
    [[nodiscard]] virtual const std::int32_t* GetCellControlColumns() const { return nullptr; }
    // A painter (forDrawing) or the interactive control for an id.
    [[nodiscard]] virtual std::unique_ptr<Control> CreateCellControl(std::int32_t, bool) { return nullptr; }
    [[nodiscard]] virtual std::int32_t GetCellControlAlignment(std::int32_t) const { return kAlignRight; }
    [[nodiscard]] virtual bool CanShowCellControl(Control&, std::int32_t, std::int32_t) const { return true; }
    virtual void OnCellControlEvent(std::int32_t id, void* data, std::int32_t row, std::int32_t dataColumn) {
        (void)id;
        (void)data;
        (void)row;
        (void)dataColumn;
    }

    [[nodiscard]] std::int32_t GetPreferredColumnWidth(std::int32_t column) const override;
    void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) override;
    void DrawHeaderCell(UIA::Picture& picture, std::int32_t column, const GP::Rect& rect) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    bool OnControlEvent(std::int32_t id, std::uint32_t code, void* data) override;

    [[nodiscard]] std::int32_t GetActiveRow() const { return activeRow_; }
    // The interactive control of an id, on the origin form.
    [[nodiscard]] Control* GetCellControl(std::int32_t id) const;

private:
    struct Painter {
        std::unique_ptr<Control> control;
        std::int32_t alignment;
    };
    struct Extras {
        std::int32_t left = 0;
        std::int32_t total = 0;
    };
    [[nodiscard]] std::int32_t ColumnOf(std::int32_t id) const;
    [[nodiscard]] Extras ExtrasOf(std::int32_t row, std::int32_t dataColumn) const;
    // The control's place in a cell; the cell's right edge moves to the control's left.
    [[nodiscard]] static GP::Rect Place(const Control& control, std::int32_t alignment, GP::Rect& cell);
    [[nodiscard]] Control* ActiveControl() const;
    void Deactivate(Control& control);
    // Gives an event to a hosted control in content coordinates.
    bool Forward(Control& control, std::uint32_t code, void* data);
    void DrawIcons(UIA::Picture& picture, std::int32_t row, std::int32_t dataColumn, const GP::Rect& rect);

    std::vector<Painter> painters_;
    std::int32_t activeRow_ = -1;
};

} // namespace MV::MGL::DETAIL
