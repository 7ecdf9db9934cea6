/*
 * Tests a list whose columns can be reordered and whose cells can host a control. Columns have two
 * numberings: the data column names the content, the display column its place on screen, and the
 * column order maps the second to the first. The hosted button is one hidden control that the list
 * brings up in the pressed row and puts away when the pointer leaves. Widths and sorting are
 * checked through display columns, cell texts through data columns.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Lists/ListControlCustomColumns.h"

namespace MV::MGL::TEST {
namespace {

using DETAIL::SortDirection;

constexpr std::int32_t kButtonId = 300;
// The data column for each hosted control id, in order: the single id 300 belongs to column 1.
constexpr std::int32_t kButtonColumn[] = {1};

// A control 12 x 12 that takes every mouse event and counts them.
class CellButton : public Control {
public:
    // The width of 12 matters elsewhere: ButtonAt aims 6 px from the cell's right edge, and the
    // preferred width of the column grows by 12.
    CellButton() { SetBounds({0, 0, 12, 12}); }
    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code == UIA::Event::MouseButton) {
            ++presses;
            const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
            last = {mouse->x, mouse->y};
            return true;
        }
        // Moves are taken but not counted, so a pointer passing over the button leaves the number
        // of presses alone.
        return code == UIA::Event::MouseMove;
    }
    int presses = 0;
    GP::Point last{};
};

// Three data columns, rows by count; column 1 hosts a button at its right end on the rows that allow it.
class ResultList : public DETAIL::ListControlCustomControls {
public:
    explicit ResultList(std::int32_t rows)
        : ListControlCustomControls(3)
        , selected_(static_cast<std::size_t>(rows), false) {}
    [[nodiscard]] std::int32_t GetRowCount() const override { return static_cast<std::int32_t>(selected_.size()); }
    void SetRowSelected(std::int32_t row, bool on) override { selected_[static_cast<std::size_t>(row)] = on; }
    [[nodiscard]] bool IsRowSelected(std::int32_t row) const override {
        return selected_[static_cast<std::size_t>(row)];
    }
    [[nodiscard]] std::u16string GetColumnTitle(std::int32_t column) const override {
        return std::u16string(1, static_cast<char16_t>(u'A' + column));
    }
    // The text is a letter for the data column and a digit for the row: row 0, column 2 gives
    // "c0". One digit is enough for rows 0 to 9.
    void GetCellValue(std::int32_t row, std::int32_t column, AlphaNumericalValue& value) const override {
        value.SetText(std::u16string(1, static_cast<char16_t>(u'a' + column)) +
                      std::u16string(1, static_cast<char16_t>(u'0' + row)));
    }
    [[nodiscard]] std::int32_t GetColumnType(std::int32_t) const override { return DETAIL::ColumnType::Plain; }
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> GetCellControlIdRange() const override {
        // The end is exclusive, so the range holds just the id 300, matching the one entry in
        // kButtonColumn.
        return {kButtonId, kButtonId + 1};
    }
    [[nodiscard]] const std::int32_t* GetCellControlColumns() const override { return kButtonColumn; }
    [[nodiscard]] std::unique_ptr<Control> CreateCellControl(std::int32_t, bool) override {
        return std::make_unique<CellButton>();
    }
    [[nodiscard]] bool CanShowCellControl(Control&, std::int32_t row, std::int32_t) const override {
        return row != refusedRow;
    }
    void OnCellControlEvent(std::int32_t id, void*, std::int32_t row, std::int32_t column) override {
        // Packs the cell into one number: row 2, column 1 is stored as 21.
        events.push_back({id, row * 10 + column});
    }
    std::vector<bool> selected_;
    // -1 matches no row, so every row accepts the control until a test names one.
    std::int32_t refusedRow = -1;
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
};

struct CustomColumnsTest : WidgetFixture {
    ResultList* Make(std::int32_t rows) {
        Load(Bytes{}, 0);
        auto* list = new ResultList(rows);
        list->SetBounds({10, 10, 190, 110});
        list->SetCellFont(kTestFont);
        list->SetHeaderFont(kTestFont);
        list->SetDefaultColumnWidth(50);
        form.AddControl(list);
        return list;
    }
    // The centre of the button's place in a row (right end of the display column of data column 1).
    GP::Point ButtonAt(const ResultList& list, std::int32_t row) const {
        // GetCellRect takes a display column and answers relative to the list, so the data column
        // is translated first and the list's position added after.
        GP::Rect cell = list.GetCellRect(row, list.GetDisplayColumn(1));
        cell.Offset(list.GetBounds().left, list.GetBounds().top);
        return {cell.right - 6, cell.top + cell.Height() / 2};
    }
};

TEST_F(CustomColumnsTest, AMovedColumnGoesBeforeItsTargetAndTheSortFollowsIt) {
    ResultList* list = Make(2);
    list->SetColumnWidth(0, 70);
    list->SetSortDirection(0, SortDirection::Descending);
    // Column 0 dropped onto column 2: it stands between the other two.
    list->MoveColumn(0, 2);
    // Column 0 is taken out, leaving 1, 2, and put back before its target 2.
    EXPECT_EQ(list->GetColumnOrder(), (std::vector<std::int32_t>{1, 0, 2}));
    EXPECT_EQ(list->GetColumnWidth(1), 70) << "the width travels with the column";
    EXPECT_EQ(list->GetColumnWidth(0), 50);
    EXPECT_EQ(list->GetSortDirection(1), SortDirection::Descending) << "the sort stays on data column 0";
    EXPECT_EQ(list->GetSortDirection(0), SortDirection::None);
    EXPECT_EQ(list->GetDataColumn(1), 0);
    EXPECT_EQ(list->GetDisplayColumn(2), 2);
    // Leftwards: the last column before the first.
    list->MoveColumn(2, 0);
    EXPECT_EQ(list->GetColumnOrder(), (std::vector<std::int32_t>{2, 1, 0}));
    // Out of range, or onto itself: nothing happens.
    list->MoveColumn(3, 0);
    list->MoveColumn(1, 1);
    list->MoveColumn(0, 4);
    // With three columns, 3 is no valid source and 4 no valid target, so the order stays as it
    // was.
    EXPECT_EQ(list->GetColumnOrder(), (std::vector<std::int32_t>{2, 1, 0}));
    // Display column 0 now shows data column 2, whose letter is c.
    EXPECT_EQ(list->GetCellText(0, list->GetDataColumn(0)), u"c0");
}

TEST_F(CustomColumnsTest, APressOnAHostedControlBringsItUpUnlessTheRowRefuses) {
    ResultList* list = Make(3);
    auto* button = dynamic_cast<CellButton*>(list->GetCellControl(kButtonId));
    ASSERT_NE(button, nullptr);
    // The control exists from the start but stays hidden until a press falls on its place.
    EXPECT_FALSE(button->IsVisible());
    list->refusedRow = 1;
    // The place where the button would appear in row 1, so only the refusal can keep it hidden.
    const GP::Point refused = ButtonAt(*list, 1);
    Press(refused.x, refused.y);
    EXPECT_FALSE(button->IsVisible()) << "the row refused the control";
    EXPECT_EQ(button->presses, 0);
    EXPECT_TRUE(list->IsRowSelected(1)) << "the press went to the list instead";

    const GP::Point at = ButtonAt(*list, 2);
    Press(at.x, at.y);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_EQ(list->GetActiveRow(), 2);
    // The press that brings the button up is also passed on to it, so the user need not click
    // twice.
    EXPECT_EQ(button->presses, 1);
    // The control sees the point in content coordinates: inside its own bounds.
    EXPECT_TRUE(button->GetBounds().ContainsPoint(button->last));
    // Leaving it without a capture puts it away again.
    Move(30, 100);
    EXPECT_FALSE(button->IsVisible());
    // -1 means that no row has the control any more.
    EXPECT_EQ(list->GetActiveRow(), -1);
}

TEST_F(CustomColumnsTest, HostedControlsTakeRoomFromTheText) {
    ResultList* list = Make(1);
    // The qualified call skips the override and gives the width for the text alone.
    const std::int32_t plain = list->DETAIL::ListControlDefImpl::GetPreferredColumnWidth(1);
    EXPECT_EQ(list->GetPreferredColumnWidth(1), plain + 12);
    // The width measured for column 1 serves for column 0 too, as their one-letter titles and
    // two-character texts come out equally wide in the test font.
    EXPECT_EQ(list->GetPreferredColumnWidth(0), plain) << "column 0 hosts nothing";
}

} // namespace
} // namespace MV::MGL::TEST
