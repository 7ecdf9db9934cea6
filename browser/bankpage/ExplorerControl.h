#pragma once
// A scrollable grid of equally sized cells, laid out in one column or in columns filled top to bottom, with a
// current cell, a multiple selection, keyboard navigation with numeric type-ahead, a context menu and a drag that
// stays inside the page that holds it. It holds no data: the views of the bank page (the banks, a bank's presets, the
// search hits) answer what there is to show.
//
// Cell indices are 0-based; -1 means none. Points are in the form's coordinates, as the control's bounds are.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/ScrollablePaneControl.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace MV::TAV::GUI {

class ExplorerControl;

// One entry of an explorer's context menu: a command value and its text, a separator, or a submenu.
struct ExplorerMenuEntry {
    std::int32_t value = -1;
    std::u16string text;
    bool separator = false;
    bool checked = false;
    std::vector<ExplorerMenuEntry> submenu;
};
using ExplorerMenu = std::vector<ExplorerMenuEntry>;

// What an explorer needs of the page that holds it.
class ExplorerOwner {
public:
    // The explorer was clicked: it is the one keys and the sound menu act on.
    virtual void SetActiveExplorer(ExplorerControl* explorer) = 0;
    // Shows the menu at the point (form coordinates); a chosen entry calls choose with its value.
    virtual void ShowExplorerMenu(const ExplorerMenu& menu, GP::Point point,
                                  std::function<void(std::int32_t)> choose) = 0;
    // A drag started in source moved to the point, or was let go there: the page finds the explorer under it.
    virtual void OnExplorerDragMoved(ExplorerControl& source, GP::Point point) = 0;
    virtual void OnExplorerDragReleased(ExplorerControl& source, GP::Point point, std::uint32_t modifiers) = 0;
    // A name is being typed in place on the page; its edit takes every key meanwhile.
    [[nodiscard]] virtual bool IsTypingName() const { return false; }

protected:
    ~ExplorerOwner() = default;
};

enum class ExplorerLayout : std::int32_t { OneColumn = 0, Columns = 1 };

class ExplorerControl : public MGL::ScrollablePaneControl {
public:
    // A press that moves further than this (straight-line, pixels) starts a drag.
    static constexpr std::int32_t kDragThreshold = 10;
    // Digits typed within this time (ms) make one number.
    static constexpr std::int64_t kTypeAheadMs = 1000;
    // While a drag hovers within this many pixels of an edge, every tick scrolls towards it, faster the nearer.
    static constexpr std::int32_t kAutoScrollBand = 50;
    static constexpr double kAutoScrollRate = 0.002;
    static constexpr std::int32_t kAutoScrollTimer = 7;

    ExplorerControl();

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    void Paint(UIA::Picture& picture) override;
    void GetContentSize(std::int32_t& width, std::int32_t& height) override;
    [[nodiscard]] std::int32_t GetLineStepY() const override { return PitchY(); }

    // What a view answers.
    [[nodiscard]] virtual std::int32_t GetItemCount() const { return 0; }
    [[nodiscard]] virtual ExplorerLayout GetLayoutMode() const { return ExplorerLayout::Columns; }
    [[nodiscard]] virtual std::int32_t GetItemHeight() const { return 20; }
    [[nodiscard]] virtual std::int32_t GetItemWidth() const { return 120; }
    [[nodiscard]] virtual std::int32_t GetHorizontalSpacing() const { return 2; }
    [[nodiscard]] virtual std::int32_t GetVerticalSpacing() const { return 2; }
    virtual void DrawItemBackground(std::int32_t index, UIA::Picture& picture);
    virtual void DrawItem(std::int32_t /*index*/, UIA::Picture& /*picture*/) {}
    [[nodiscard]] virtual std::uint32_t GetSelectedColour() const { return 0xff969696; }
    [[nodiscard]] virtual std::uint32_t GetItemColour() const { return 0xff787878; }
    [[nodiscard]] virtual std::uint32_t GetCurrentFrameColour() const { return 0xffff0000; }
    [[nodiscard]] virtual bool HasContextMenuAt(GP::Point /*point*/) const { return false; }
    virtual void FillContextMenu(ExplorerMenu& /*menu*/, GP::Point /*point*/) {}
    virtual void OnMenuCommand(std::int32_t /*value*/) {}
    [[nodiscard]] virtual std::int32_t GetCurrentIndex() const { return currentIndex; }
    virtual void Copy() {}
    virtual void Paste() {}
    virtual void Cut() {}
    // Asked before a cell becomes current; false refuses.
    virtual bool SelectItem(std::int32_t /*index*/) { return true; }
    // Asked before a cell joins or leaves the selection.
    [[nodiscard]] virtual bool CanSelect(std::int32_t /*index*/) const { return true; }
    [[nodiscard]] virtual bool CanDeselect(std::int32_t /*index*/) const { return true; }
    virtual bool Rename(std::int32_t /*index*/) { return true; }
    virtual bool Delete(std::int32_t /*index*/) { return true; }
    virtual bool Activate() { return true; }
    // A press on a cell moved past the threshold: the view may start a drag; true when it did.
    virtual bool StartDrag(GP::Point /*point*/) { return false; }

    // The drop side, called by the page while a drag of its own hovers here.
    [[nodiscard]] virtual bool CanAcceptDrag(const ExplorerControl& /*source*/) const { return false; }
    [[nodiscard]] virtual bool CanInsertAt(const ExplorerControl& /*source*/, std::int32_t /*index*/) const {
        return false;
    }
    [[nodiscard]] virtual bool CanDropOnto(const ExplorerControl& /*source*/, std::int32_t /*index*/) const {
        return false;
    }
    // Whether a band around the cell's middle drops onto it; otherwise the middle decides before or after.
    [[nodiscard]] virtual bool UsesDropOntoBand() const { return true; }
    [[nodiscard]] std::int32_t GetDropBand() const { return static_cast<std::int32_t>(GetItemHeight() / 6.0); }
    virtual void Drop(ExplorerControl& /*source*/, std::uint32_t /*modifiers*/) {}
    [[nodiscard]] virtual std::uint32_t GetInsertMarkerColour() const { return 0xa0ff0000; }
    [[nodiscard]] virtual std::uint32_t GetDropOntoColour() const { return 0xa0ff0000; }
    // Where a drop at the point would land; sets the hover feedback.
    void UpdateDropTarget(GP::Point point, const ExplorerControl& source);
    void ClearDropTarget();
    // One tick of a hovering drag: the view scrolls when the pointer is near an edge.
    void AutoScroll();
    // The target cell and how the drop meets it: 0 none, 1 onto, 2 before, 3 after.
    [[nodiscard]] std::int32_t GetDropTargetIndex() const { return dropTargetIndex; }
    [[nodiscard]] std::int32_t GetDropMode() const { return dropMode; }
    [[nodiscard]] bool IsDragging() const { return dragging; }

    // Geometry.
    [[nodiscard]] std::int32_t PitchX() const { return GetItemWidth() + GetHorizontalSpacing(); }
    [[nodiscard]] std::int32_t PitchY() const { return GetItemHeight() + GetVerticalSpacing(); }
    [[nodiscard]] std::int32_t RowsPerColumn() const;
    [[nodiscard]] std::int32_t ColumnCount() const;
    [[nodiscard]] std::int32_t VisibleRows() const;
    [[nodiscard]] std::int32_t ColumnAt(std::int32_t x) const;
    [[nodiscard]] std::int32_t RowAt(std::int32_t y) const;
    [[nodiscard]] std::int32_t IndexAt(std::int32_t column, std::int32_t row) const {
        return row + column * RowsPerColumn();
    }
    // -1 outside the control or past the last cell.
    [[nodiscard]] std::int32_t IndexAtPoint(GP::Point point) const;
    [[nodiscard]] GP::Rect GetItemRect(std::int32_t index) const;
    void EnsureVisible(std::int32_t index);

    // Selection: the current cell and the cells of the set.
    [[nodiscard]] bool IsSelected(std::int32_t index) const;
    void AddToSelection(std::int32_t index);
    void RemoveFromSelection(std::int32_t index);
    void ToggleSelection(std::int32_t index);
    void SelectRange(std::int32_t a, std::int32_t b);
    void ClearSelection() { selection.clear(); }
    void SelectAll();
    [[nodiscard]] const std::set<std::int32_t>& GetSelection() const { return selection; }
    // Makes the cell current as a click with the modifiers would; answers SelectItem's answer.
    bool SetCurrent(std::int32_t index, std::uint32_t modifiers = 0);
    // Delete of the current cell, then it is brought into view.
    void DeleteSelection();
    // A clock for the type-ahead, in ms; the steady clock unless a test gives one.
    void SetClock(std::function<std::int64_t()> clock) { now = std::move(clock); }

protected:
    [[nodiscard]] ExplorerOwner* GetOwner() const;
    virtual bool OnLeftButtonDown(GP::Point point, std::uint32_t modifiers);
    virtual void OnLeftButtonUp(GP::Point point, std::uint32_t modifiers);
    virtual void OnRightButtonDown(GP::Point point, std::uint32_t modifiers);
    virtual void OnDoubleClick(GP::Point point);
    virtual bool OnKeyDown(std::uint32_t key);
    virtual bool OnNavigationKey(std::uint32_t key);
    void EndDrag();
    // Nothing is current any longer (the view's content was replaced).
    void ResetCurrent() {
        currentIndex = -1;
        anchorIndex = -1;
    }

private:
    void Press(GP::Point point);
    bool Navigate(std::uint32_t key);
    void DrawDropMarker(UIA::Picture& picture);

    std::set<std::int32_t> selection;
    std::int32_t currentIndex = -1;
    std::int32_t anchorIndex = -1;
    std::int64_t lastDigitTime = 0;
    std::int32_t typedNumber = 0;
    bool keyDownHandled = false;
    bool pressed = false;
    bool dragging = false;
    GP::Point pressPoint{};
    std::int32_t dropTargetIndex = 0;
    std::int32_t dropMode = 0;
    bool dropFeedback = false;
    GP::Point hoverPoint{};
    std::function<std::int64_t()> now;
};

} // namespace MV::TAV::GUI
