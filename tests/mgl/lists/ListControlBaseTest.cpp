#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/ShadeAreaControl.h"
#include "mgl/src/Lists/ListControlBase.h"

#include "uia/dragdrop/DragDrop.h"

namespace MV::MGL::TEST {
namespace {

using DETAIL::Cell;
using DETAIL::ListNotification;
namespace ListNotify = DETAIL::ListNotify;
using DETAIL::SortDirection;

constexpr std::uint32_t kSelectedInk = 0xFF30C030;

// Rows and columns by count; selected rows are drawn green.
class TestList : public DETAIL::ListControlBase {
public:
    TestList(std::int32_t rows, std::int32_t columns)
        : selected_(static_cast<std::size_t>(rows), false)
        , columns_(columns) {}
    [[nodiscard]] std::int32_t GetColumnCount() const override { return columns_; }
    [[nodiscard]] std::int32_t GetRowCount() const override { return static_cast<std::int32_t>(selected_.size()); }
    void SetRowSelected(std::int32_t row, bool on) override { selected_[static_cast<std::size_t>(row)] = on; }
    [[nodiscard]] bool IsRowSelected(std::int32_t row) const override {
        return selected_[static_cast<std::size_t>(row)];
    }
    void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t, const GP::Rect& rect) override {
        if (IsRowSelected(row)) picture.FillRectangle(rect, kSelectedInk);
    }
    std::vector<bool> selected_;
    std::int32_t columns_;
};

struct Heard : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        // Focus notifications carry a record of their own.
        if (code == Notify::FocusChanged) return false;
        const auto* n = static_cast<ListNotification*>(data);
        events.push_back({code, n->row});
        return answer;
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
    bool answer = false;
};

struct ListBaseTest : WidgetFixture {
    // A list at (10, 10) of 100 x 100 with 20-pixel rows, 5 between, a 20-pixel header band above the rows.
    TestList* Make(std::int32_t rows, std::int32_t columns) {
        Load(Bytes{}, 0);
        auto* list = new TestList(rows, columns);
        list->SetBounds({10, 10, 110, 110});
        form.AddControl(list);
        list->AddListener(&heard);
        return list;
    }
    ~ListBaseTest() override {
        for (Control* c : form.GetControls())
            c->RemoveListener(&heard);
    }
    Heard heard;
};

TEST_F(ListBaseTest, CellsAreFoundByPositionWithTheUpperRowOwningTheBoundary) {
    TestList* list = Make(3, 2);
    const GP::Rect view = list->GetViewRect();
    EXPECT_EQ(view.top, 10 + 25) << "the header band and its spacing lie above the viewport";
    list->SetDefaultColumnWidth(40);
    // Pitches of 25 down and 45 across.
    EXPECT_EQ(list->GetCellAt({view.left + 50, view.top + 30}), (Cell{1, 1}));
    // A taller first row spans 0..35 with its spacing: a position of exactly 35 still belongs to it.
    list->SetRowHeight(0, 30);
    EXPECT_EQ(list->GetRowAt(view.top - 10 + 35), 0);
    EXPECT_EQ(list->GetRowAt(view.top - 10 + 36), 1);
    EXPECT_EQ(list->GetCellAt({view.left + 5, 10 + 3}).row, -1) << "the header";
    EXPECT_EQ(list->GetCellRect(-1, 1).left, 45) << "a header cell is not moved by the viewport's left";
    list->SetColumnWidth(0, 3);
    EXPECT_EQ(list->GetColumnWidth(0), DETAIL::ListControlBase::kSmallestColumnWidth);
    EXPECT_EQ(heard.events.back(), (std::pair<std::uint32_t, std::int32_t>{ListNotify::ColumnWidthChanged, -1}));
}

TEST_F(ListBaseTest, NoColumnsMeansNoColumnAndNothingDrawn) {
    TestList* list = Make(3, 0);
    EXPECT_EQ(list->GetColumnAt(20), -1);
    EXPECT_FALSE(list->SelectCell(0, 0, false, false, false));
}

TEST_F(ListBaseTest, PlainToggleAndRangeSelection) {
    TestList* list = Make(6, 1);
    const auto selected = [&] { return list->selected_; };
    // Shift-click with nothing before: the range from the anchor (0, 0) of construction.
    ASSERT_TRUE(list->SelectCell(2, 0, false, true, false));
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true, false, false, false}));
    ASSERT_TRUE(list->SelectCell(4, 0, false, false, false));
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, false, true, false}));
    ASSERT_TRUE(list->SelectCell(1, 0, true, false, false));
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false, false, true, false}));
    // Ctrl+Shift adds the range from the anchor (row 1) and keeps the rest; Shift alone replaces.
    ASSERT_TRUE(list->SelectCell(2, 0, true, true, false));
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, true, false, true, false}));
    ASSERT_TRUE(list->SelectCell(3, 0, false, true, false));
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, true, true, false, false}));
    EXPECT_EQ(list->GetCurrentCell(), (Cell{3, 0}));
    EXPECT_FALSE(list->SelectCell(6, 0, false, false, false));
    EXPECT_FALSE(list->SelectCell(-1, 0, false, false, false));

    // A plain selection: the others are deselected in row order, then the row is selected and made current.
    heard.events.clear();
    ASSERT_TRUE(list->SelectCell(5, 0, false, false, false));
    const std::vector<std::pair<std::uint32_t, std::int32_t>> expected{{ListNotify::RowDeselected, 1},
                                                                       {ListNotify::RowDeselected, 2},
                                                                       {ListNotify::RowDeselected, 3},
                                                                       {ListNotify::RowSelected, 5},
                                                                       {ListNotify::CurrentCellChanged, 5}};
    EXPECT_EQ(heard.events, expected);
    // Only the selected row is drawn as selected: row 0 is plain, and scrolled into view row 5 shows.
    const GP::Rect view = list->GetViewRect();
    EXPECT_FALSE(Shows(Painted(), {view.left, view.top, view.right, view.top + 20}, kSelectedInk));
    list->ScrollRowIntoView(5);
    EXPECT_TRUE(Shows(Painted(), view, kSelectedInk));
}

TEST_F(ListBaseTest, EditsOpenOnPlainSelectionAndRefuseSecondCellAndMultipleRows) {
    TestList* list = Make(4, 2);
    ASSERT_TRUE(list->SelectCell(1, 1, false, false, true));
    EXPECT_TRUE(list->IsEditing());
    EXPECT_EQ(list->GetEditCell(), (Cell{1, 1}));
    list->EndEdit(true, 7, nullptr);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(heard.events.back().first, ListNotify::EditCommitted);
    ASSERT_TRUE(list->SelectCell(2, 0, true, false, false));
    EXPECT_FALSE(list->BeginEdit(2, 0)) << "two rows are selected";
}

TEST_F(ListBaseTest, SortSpecificationKeepsTheNewestFirstAndOneEntryPerColumn) {
    TestList* list = Make(1, 2);
    list->SetSortDirection(0, SortDirection::Ascending);
    list->SetSortDirection(1, SortDirection::Descending);
    list->SetSortDirection(0, SortDirection::Descending);
    const DETAIL::ListControlBase::SortSpecification expected{{0, SortDirection::Descending},
                                                              {1, SortDirection::Descending}};
    EXPECT_EQ(list->GetSortSpecification(), expected);
    list->SetSortDirection(1, SortDirection::None);
    EXPECT_EQ(list->GetSortDirection(1), SortDirection::None);
    EXPECT_EQ(list->GetSortSpecification().size(), 1u);
}

TEST_F(ListBaseTest, ScrollingARowIntoViewMovesTheContentByWholeRows) {
    TestList* list = Make(20, 1);
    list->ScrollRowIntoView(10);
    const GP::Rect view = list->GetViewRect();
    // Row 10 ends at 10 x 25 + 20 = 270 in content; its bottom meets the viewport's bottom.
    EXPECT_EQ(list->GetScrollY(), view.Height() - 270);
    list->ScrollRowIntoView(0);
    EXPECT_EQ(list->GetScrollY(), 0);
}

TEST_F(ListBaseTest, HostedControlsScrollWithTheContent) {
    TestList* list = Make(20, 1);
    constexpr std::uint32_t kHosted = 0xFF2040E0;
    auto* shade = new ShadeAreaControl();
    shade->SetColour(kHosted);
    shade->SetFilled(true);
    // Over the cell of row 2, as an in-place editor is placed: in the list's own coordinates.
    const GP::Rect cell = list->GetCellRect(2, 0);
    shade->SetBounds({cell.left, cell.top, cell.left + 30, cell.bottom});
    list->GetEmbeddedForm()->AddControl(shade);
    const GP::Rect view = list->GetViewRect();
    const GP::Rect at{view.left, view.top + 50, view.left + 30, view.top + 70};
    EXPECT_TRUE(Shows(Painted(), at, kHosted));
    list->ScrollTo(0, -50, true);
    const UIA::Picture scrolled = Painted();
    EXPECT_TRUE(Shows(scrolled, {view.left, view.top, view.left + 30, view.top + 20}, kHosted));
    EXPECT_FALSE(Shows(scrolled, {view.left, view.top + 21, view.left + 30, view.bottom}, kHosted));
    // Scrolled further, it is clipped to the viewport and never drawn over the header band above it.
    list->ScrollTo(0, -100, true);
    EXPECT_FALSE(Shows(Painted(), {10, 10, 110, view.top}, kHosted));
}

TEST_F(ListBaseTest, HeaderDividersResizeColumnsAndADoubleClickFitsThem) {
    TestList* list = Make(3, 2);
    list->SetDefaultColumnWidth(40);
    const GP::Rect header = list->GetHeaderRect();
    // Column 0 ends at 40 in content; its divider is 2 pixels either side of the end and the spacing.
    const std::int32_t divider = list->GetBounds().left + list->GetCellRect(0, 0).right + 1;
    const std::int32_t y = header.top + header.Height() / 2;
    EXPECT_TRUE(Move(divider, y));
    EXPECT_EQ(list->GetCursorMode(), 1);
    EXPECT_EQ(list->GetResizeIndex(), 0);
    // Held down, the divider follows the pointer; a width below 10 is refused.
    Press(divider, y);
    Move(divider + 20, y);
    EXPECT_EQ(list->GetColumnWidth(0), 40 + 20 + 1);
    Move(list->GetBounds().left - 30, y);
    EXPECT_EQ(list->GetColumnWidth(0), DETAIL::ListControlBase::kSmallestColumnWidth);
    Release(list->GetBounds().left - 30, y);
    // Back on the divider, a double click sizes the column to its preferred width (the default here).
    const std::int32_t now = list->GetBounds().left + list->GetCellRect(0, 0).right + 1;
    EXPECT_TRUE(Move(now, y));
    ASSERT_EQ(list->GetCursorMode(), 1);
    EXPECT_TRUE(Button(now, y, UIA::ButtonAction::DoubleClick));
    EXPECT_EQ(list->GetColumnWidth(0), 40);
    Release(now, y);
    // Away from the header the cursor goes back to normal.
    const GP::Rect view = list->GetViewRect();
    Move(view.left + 5, view.top + 5);
    EXPECT_EQ(list->GetCursorMode(), 0);
}

TEST_F(ListBaseTest, DropTargetsFollowTheRowHalvesAndAutoScrollNearTheEdges) {
    TestList* list = Make(20, 1);
    heard.answer = true;
    const GP::Rect view = list->GetViewRect();
    UIA::DragDropRequestEventData request;
    request.effect = UIA::DropEffect::Move;
    // The upper half of row 1 targets row 1, its lower half row 2.
    request.point = {view.left + 40, view.top + 25 + 5};
    EXPECT_TRUE(list->HandleEvent(UIA::Event::DragOver, &request));
    EXPECT_EQ(list->GetLastTargetRow(), 1);
    request.point = {view.left + 40, view.top + 25 + 15};
    EXPECT_TRUE(list->HandleEvent(UIA::Event::DragOver, &request));
    EXPECT_EQ(list->GetLastTargetRow(), 2);
    EXPECT_EQ(request.effect & DETAIL::ListControlBase::kScrollEffectBit, 0u);
    // Near the bottom the list scrolls down on each tick, and says so in the effect.
    request.point = {view.left + 40, view.bottom - 2};
    EXPECT_TRUE(list->HandleEvent(UIA::Event::DragOver, &request));
    const std::int32_t step = list->GetBounds().bottom - request.point.y - 20;
    EXPECT_EQ(list->GetAutoScrollStep().y, step);
    EXPECT_NE(request.effect & DETAIL::ListControlBase::kScrollEffectBit, 0u);
    EXPECT_EQ(request.acceptingTarget, list);
    Tick();
    EXPECT_EQ(list->GetScrollY(), step);
    EXPECT_TRUE(list->HandleEvent(UIA::Event::DragLeave, nullptr));
    EXPECT_EQ(list->GetAutoScrollStep().y, 0);
}

} // namespace
} // namespace MV::MGL::TEST
