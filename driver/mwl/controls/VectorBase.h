#pragma once
// The untyped base of the list widgets: a Bar holding a rows container "widgets" (one widget per row in view), a
// Scrollbar "scrollbar" whose value is the scroll position, and a floating drop indicator "draglabel". It owns the
// scroll position, the current row with its keyboard navigation, the wheel, bringing an item into view, and row
// dragging inside one list. The typed Vector<T> creates, binds and lays out the rows and writes the fields the
// navigation reads (row widgets in use, whether rows are focus scopes).

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/controls/Scrollbar.h"
#include "driver/mwl/widgets/Bar.h"

#include "uia/dragdrop/DragDrop.h"

#include <functional>

namespace MV::MWL {

class VectorBase : public Bar {
public:
    // The payload of a row drag; its type id is the list's own, so only the list it started in takes it.
    class RowDraggingInsideFormat : public UIA::DragDropData {
    public:
        RowDraggingInsideFormat(std::uint32_t typeId, std::int32_t row)
            : UIA::DragDropData(typeId)
            , typeId(typeId)
            , row(row) {}
        std::int32_t typeId;
        std::int32_t row;
    };
    using DropFunction = std::function<void(UIA::DragDropReceiveEventData* data, std::int32_t row)>;

    VectorBase();
    ~VectorBase() override;

    // A vertical list puts the rows and the scroll bar side by side.
    VectorBase& Init(bool horizontal, const char* styleClass);
    void SetAllRows(bool on);
    void SetFillPastEnd(bool on);
    [[nodiscard]] bool IsAllRows() const { return allRows_; }
    [[nodiscard]] std::int32_t GetScrollPosition() const { return scrollbar_->GetValue(); }
    [[nodiscard]] std::int32_t GetPageSize() const { return scrollbar_->GetPage(); }
    // Asks the next layout to bring the item into view.
    void EnsureVisible(std::int32_t index);
    void SetCurrent(std::int32_t index, bool extend, bool notify);
    // By delta selectable rows (rows that are not focus scopes are skipped, but row 0 never is).
    void MoveCurrent(std::int32_t delta, bool extend);
    // The current row from the Pane's focus widget among the rows.
    void UpdateCurrent();
    // The current row while a row widget shows it, else -1.
    [[nodiscard]] std::int32_t GetCurrentIndex();

    void EnableRowDragging(std::uint32_t effects, DropFunction drop);
    // Blocks until the drag ends; the effect, 64 when cancelled, 128 when nothing was dropped.
    std::uint32_t StartRowDrag(std::uint32_t allowedEffects, std::int32_t row);
    [[nodiscard]] std::uint32_t GetDragFormatId() const { return dragFormatId_; }
    // The gap in front of which a point lies (relative to the rows container): 0 .. row widgets in use.
    [[nodiscard]] std::int32_t RowIndexAt(GP::Point p) const;
    // Relative to the list; -1 outside the rows' inner area.
    [[nodiscard]] std::int32_t InsertionIndexAt(GP::Point p) const;
    // In Pane coordinates; the scroll position plus the gap.
    [[nodiscard]] std::int32_t InsertionIndexAtPanePoint(GP::Point p) const;
    void ShowDropIndicator(std::int32_t gap);
    void ShowDropIndicatorOnRow(std::int32_t row);
    bool OnRowDragOver(UIA::DragDropRequestEventData* data, std::uint32_t effects);
    void OnRowDragLeave();
    bool OnRowDrop(UIA::DragDropReceiveEventData* data, const RowDraggingInsideFormat& payload,
                   const DropFunction& drop);

    void OnWheel(const WheelData& data) override;
    bool OnKey(std::uint32_t code, void* data) override;
    void OnTimer() override;

    [[nodiscard]] Bar* GetRows() const { return rows_; }
    [[nodiscard]] Scrollbar* GetScrollbar() const { return scrollbar_; }
    [[nodiscard]] Label* GetDropIndicator() const { return dropIndicator_; }
    [[nodiscard]] std::int32_t GetRowsInUse() const { return rowsInUse_; }
    [[nodiscard]] bool RowsAreFocusScopes() const { return rowsAreFocusScopes_; }
    [[nodiscard]] std::int32_t GetDragScroll() const { return dragScroll_; }

    std::function<void()> onScrolled;
    std::function<void()> onSelectAll;
    std::function<void(std::int32_t index, bool extend)> onCurrentChanged;

protected:
    // Whether the inner area of the rows container contains q (relative to the rows container).
    [[nodiscard]] bool RowsInnerAreaContains(GP::Point q) const;
    [[nodiscard]] GP::Point ToRows(GP::Point listPoint) const;
    [[nodiscard]] bool RowsAlongX() const;

    Bar* rows_ = nullptr;
    Scrollbar* scrollbar_ = nullptr;
    Label* dropIndicator_ = nullptr;
    std::int32_t pendingIndex_ = -1;
    bool allRows_ = false;
    bool fillPastEnd_ = false;
    bool rowsAreFocusScopes_ = false;
    std::int32_t current_ = -1;
    std::int32_t rowsInUse_ = 0;

private:
    [[nodiscard]] bool ScrollsAlongX() const;
    void MakeCurrent(std::int32_t index, bool extend, bool notify);

    std::int32_t dragScroll_ = 0;
    std::uint32_t dragFormatId_ = 0;
};

} // namespace MV::MWL
