/*
 * Checks a list that builds widgets only for the rows in view and rebinds them as it scrolls. The
 * fixture's callbacks read its fields when they are called, so a test changes count and then calls
 * Relayout to let the list see it. Captions carry the row number, which lets Shown tell what the
 * widgets are bound to, while created tells whether they were reused. Keys, wheel and row dragging
 * are checked through the scroll position and the reported rows.
 */
#include "ControlTest.h"

#include "driver/mwl/controls/Vector.h"

#include <string>

namespace MV::MWL {
namespace {

std::u16string RowText(std::size_t i) {
    const std::string s = "row " + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

// A list of Buttons 20 high at (0, 0), 120 x 110, bound to `count` rows whose captions say their number.
class VectorTest : public Support::ControlTest {
protected:
    VectorTest() {
        list = new Vector<Button>();
        list->rowCount = [this] { return count; };
        list->createRow = [this](Button& b) {
            b.Init(u"", nullptr);
            b.SetMinimumSize(10, rowHeight);
            b.SetMaximumSize(0, rowHeight);
            b.SetSize(10, rowHeight);
            if (focusScopes) b.SetFlags(WidgetFlag::FocusScope);
            ++created;
        };
        list->updateRow = [this](Button& b, std::size_t i) {
            b.SetText(RowText(i));
            // SetFlags gets the flags to set, then those to clear. Both are given at every
            // binding, because a widget that showed the separator may be bound to another row
            // later.
            if (focusScopes)
                b.SetFlags(separator == static_cast<std::int32_t>(i) ? 0 : WidgetFlag::FocusScope,
                           separator == static_cast<std::int32_t>(i) ? WidgetFlag::FocusScope : 0);
        };
        list->Init(false, nullptr);
        Place(list, 0, 0, 120, 110);
    }
    // Changing a fixture field sends nothing to the list by itself, so it is invalidated first and
    // the Pane settled after that.
    void Relayout() {
        list->Invalidate();
        Support::Settle(pane);
    }
    // The captions of the shown rows, in order.
    std::vector<std::u16string> Shown() const {
        std::vector<std::u16string> texts;
        // Rows that are no longer needed stay on as hidden children, so they have to be left out.
        for (Widget* w : list->GetRows()->GetChildren())
            if (w->IsShown()) texts.push_back(static_cast<Button*>(w)->GetText());
        return texts;
    }

    Vector<Button>* list = nullptr;
    std::size_t count = 0;
    std::int32_t rowHeight = 20;
    bool focusScopes = false;
    std::int32_t separator = -1;
    int created = 0;
};

TEST_F(VectorTest, NamesItselfAndItsRowsFromTheRowType) {
    EXPECT_EQ(list->StyleName(), u"Vector<Button>");
    count = 2;
    Relayout();
    EXPECT_NE(list->GetRows()->FindChildByName(u"generic_Button_1"), nullptr);
}

TEST_F(VectorTest, OnlyTheRowsInViewHaveWidgets) {
    Relayout(); // no rows
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(list->GetScrollbar()->GetRange(), 0);
    EXPECT_FALSE(list->GetScrollbar()->IsShown());

    count = 100;
    Relayout();
    // 110 / 20 gives 5 whole rows and half of another, hence 6 widgets but a page of 5.
    EXPECT_EQ(created, 6); // the sixth is cut off
    EXPECT_EQ(list->GetPageSize(), 5);
    EXPECT_TRUE(list->GetScrollbar()->IsShown());
    const Widget* first = list->GetRows()->GetChild(0);
    list->GetScrollbar()->SetValue(10, true);
    Support::Settle(pane);
    EXPECT_EQ(created, 6);
    EXPECT_EQ(list->GetRows()->GetChild(0), first);
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"row 10", u"row 11", u"row 12", u"row 13", u"row 14", u"row 15"}));

    // A pending item beyond the page becomes its last row.
    list->EnsureVisible(50);
    Support::Settle(pane);
    // With a page of 5, row 50 is the last one when the list starts at 50 - 5 + 1 = 46.
    EXPECT_EQ(list->GetScrollPosition(), 46);
    list->EnsureVisible(48); // already shown
    EXPECT_EQ(list->GetScrollPosition(), 46);

    // Fewer rows than room: the page counts the rows that would fit; nothing to scroll.
    count = 3;
    Relayout();
    // Three rows take 60 of the 110 pixels; the 50 left would hold two more, so the page is 5.
    EXPECT_EQ(list->GetPageSize(), 3 + 50 / 20);
    EXPECT_EQ(Shown().size(), 3u);
    EXPECT_FALSE(list->GetScrollbar()->IsShown());
    EXPECT_EQ(list->GetRows()->GetChildCount(), 6); // kept hidden for later
    count = 100;
    Relayout();
    EXPECT_EQ(created, 6);
}

TEST_F(VectorTest, RowsOfNoLengthEndTheFill) {
    rowHeight = 0;
    list->SetFillPastEnd(true);
    count = 2;
    Relayout(); // would bind rows for ever
    // Rows of height 0 never use up the 110 pixels, so room alone cannot end the fill; at most one
    // widget beyond the two rows is accepted.
    EXPECT_LE(list->GetRows()->GetChildCount(), 3);
    EXPECT_GE(list->GetPageSize(), 1);
}

TEST_F(VectorTest, WithoutItsFunctionsItIsAPlainBar) {
    auto* bare = new Vector<Button>();
    bare->Init(false, nullptr);
    Place(bare, 130, 0, 60, 60);
    EXPECT_EQ(bare->GetRows()->GetChildCount(), 0);
    GiveKeys(bare);
    EXPECT_FALSE(Key(UIA::Key::Down));
    pane.ClearInputWidget();
}

TEST_F(VectorTest, KeysMoveTheCurrentRowOverSeparators) {
    GiveKeys(list);
    EXPECT_TRUE(Key(UIA::Key::Home));
    EXPECT_EQ(list->GetCurrentIndex(), -1); // an empty list
    EXPECT_FALSE(Key(UIA::Key::Left));
    EXPECT_FALSE(Key(UIA::Key::Right));

    // Rows that are not focus scopes: the keys only scroll.
    count = 100;
    Relayout();
    Key(UIA::Key::Down);
    Key(UIA::Key::Down);
    EXPECT_EQ(list->GetScrollPosition(), 2);
    Key(UIA::Key::Home);
    EXPECT_EQ(list->GetScrollPosition(), 0);

    focusScopes = true;
    separator = 2;
    // The rows of the first list were created while focusScopes was false, so a second list is
    // built whose rows carry the flag from the start. Its copied callbacks still read this
    // fixture's fields.
    auto* fresh = new Vector<Button>();
    std::vector<std::int32_t> current;
    fresh->rowCount = list->rowCount;
    fresh->createRow = list->createRow;
    fresh->updateRow = list->updateRow;
    fresh->onCurrentChanged = [&](std::int32_t i, bool) { current.push_back(i); };
    fresh->Init(false, nullptr);
    Place(fresh, 130, 0, 60, 110);
    ASSERT_TRUE(fresh->RowsAreFocusScopes());
    fresh->SetCurrent(1, false, false);
    fresh->GetRows()->GetChild(1)->TakeFocus();
    fresh->MoveCurrent(1, false);  // onto the separator: skipped
    fresh->MoveCurrent(-3, false); // to row 0
    // 1000 is cut to the last row, 99; showing that as the last of 5 rows gives position 95.
    fresh->SetCurrent(1000, false, true);
    EXPECT_EQ(current, (std::vector<std::int32_t>{3, 0, 99}));
    Support::Settle(pane);
    EXPECT_EQ(fresh->GetScrollPosition(), 95);
    pane.ClearInputWidget();
}

TEST_F(VectorTest, WheelOverAHorizontalListStopsThere) {
    auto* outer = Place(new Support::Probe(), 0, 0, 200, 120);
    auto* across = new Vector<Button>();
    across->rowCount = [] { return std::size_t{50}; };
    across->createRow = [](Button& b) { b.Init(u"", nullptr); };
    across->updateRow = [](Button&, std::size_t) {};
    across->Init(true, nullptr);
    across->SetFlags(WidgetFlag::SkippedByBar);
    outer->AddChild(across, u"across");
    across->SetSize(150, 40);
    Support::Settle(pane);
    // The list is already at 0 and cannot go further back, yet it keeps the wheel event instead of
    // passing it to outer.
    Wheel(20, 10, 1);
    EXPECT_EQ(across->GetScrollPosition(), 0);
    EXPECT_TRUE(outer->wheel.empty());

    count = 100;
    Relayout();
    // The outer widget lies over the vertical list, so it has to leave the tree before the wheel
    // can reach that list. It is deleted only once it is detached.
    root->RemoveChild(outer);
    delete outer;
    Wheel(20, 20, -2); // toward the user over the vertical list
    EXPECT_EQ(list->GetScrollPosition(), 2);
}

TEST_F(VectorTest, RowDragShowsTheGapAndScrollsAtTheEnds) {
    count = 100;
    Relayout();
    std::vector<std::int32_t> dropped;
    list->EnableRowDragging(UIA::DropEffect::Move,
                            [&](UIA::DragDropReceiveEventData*, std::int32_t row) { dropped.push_back(row); });
    const Bar* rows = list->GetRows();
    ASSERT_EQ(rows->GetMargins(), (GP::Rect{}));
    // The upper half of a row stands for the gap above it, the lower half for the gap below. Row 1
    // covers 20 to 39, so y = 29 gives gap 1 and y = 30 gives gap 2.
    for (auto [y, gap] : {std::pair{5, 0}, std::pair{10, 1}, std::pair{29, 1}, std::pair{30, 2}, std::pair{109, 5}})
        EXPECT_EQ(list->InsertionIndexAt({10, y}), gap) << y;
    EXPECT_EQ(list->InsertionIndexAt({10, 200}), -1);

    list->ShowDropIndicator(1);
    const Label* bar = list->GetDropIndicator();
    // Gap 1 is at y = 20 and the bar reaches 2 pixels into the row on either side, so its height
    // is the spacing plus 4.
    EXPECT_EQ(bar->GetPosition().y, 20 - 2);
    EXPECT_EQ(bar->GetHeight(), rows->GetSpacing() + 4);
    EXPECT_EQ(bar->GetAttribute("between_rows"), u"true");

    // A drag of this list's rows over the last gap scrolls down after the hover delay.
    VectorBase::RowDraggingInsideFormat payload(list->GetDragFormatId(), 3);
    const std::uint32_t token = UIA::RegisterDragPayload(&payload);
    UIA::InternalClipBoardFormat format(&payload, payload.type);
    UIA::BlockDataSource source;
    ASSERT_TRUE(source.AddFormat(format));
    UIA::DragDropRequestEventData request;
    request.data = UIA::DataObjectRef(&source);
    request.allowedEffects = UIA::DropEffect::Move;
    request.point = {10, 108};
    EXPECT_TRUE(list->HandleEvent(UIA::Event::DragOver, &request));
    EXPECT_TRUE(bar->IsVisible());
    // y = 108 is in the upper half of row 5, which gives gap 5, the last one in view, so the
    // scrolling goes down.
    EXPECT_EQ(list->GetDragScroll(), 1);
    Tick(5);
    EXPECT_EQ(list->GetScrollPosition(), 1);
    Tick();
    EXPECT_EQ(list->GetScrollPosition(), 2);
    request.point = {10, 2}; // the first gap of a scrolled list scrolls up
    list->HandleEvent(UIA::Event::DragOver, &request);
    EXPECT_EQ(list->GetDragScroll(), -1);
    EXPECT_TRUE(list->HandleEvent(UIA::Event::Drop, &request));
    list->HandleEvent(UIA::Event::DragLeave, &request);
    // The callback gets the row number from the payload, 3, not the gap under the pointer, and the
    // DragLeave after the drop adds no second entry.
    EXPECT_EQ(dropped, std::vector<std::int32_t>{3});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(pane.GetTimerInterval(list), 0);

    // Another list's rows are not taken.
    VectorBase::RowDraggingInsideFormat foreign(UIA::GetInternalFormatId("VectorBase.RowDraggingInsideFormat.0"), 1);
    UIA::InternalClipBoardFormat foreignFormat(&foreign, foreign.type);
    const std::uint32_t foreignToken = UIA::RegisterDragPayload(&foreign);
    UIA::BlockDataSource foreignSource;
    ASSERT_TRUE(foreignSource.AddFormat(foreignFormat));
    request.data = UIA::DataObjectRef(&foreignSource);
    EXPECT_FALSE(list->HandleEvent(UIA::Event::DragOver, &request));
    // Both payloads are locals registered by pointer, so they are unregistered before the test
    // body ends.
    UIA::UnregisterDragPayload(foreignToken);
    UIA::UnregisterDragPayload(token);
}

} // namespace
} // namespace MV::MWL
