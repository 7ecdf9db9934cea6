// The drop-down list and the multi-line text in a Pane: the list opens its menu below itself, a chosen row selects
// and reports, code selects silently, and the menu's going is noticed; the text splits lines, lines up tabs and
// scrolls by wheel only as far as its lines go.
#include "ControlTest.h"

#include "driver/mwl/controls/DropDownList.h"
#include "driver/mwl/controls/MultiLineText.h"
#include "driver/mwl/controls/PopupMenu.h"

namespace MV::MWL {
namespace {

class DropDownListTest : public Support::ControlTest {
protected:
    // The list covers x 10 to 130 and y 10 to 30, and the coordinates in the tests rest on that.
    // The callback is attached after SetItems, so the starting selection of 1 cannot land in
    // chosen.
    DropDownListTest() {
        list = Place(&(new DropDownList())->Init(nullptr), 10, 10, 120, 20);
        list->SetItems({u"1 ms", u"2 ms", u"4 ms"}, 1);
        list->onSelectionChanged = [this](std::int32_t index) { chosen.push_back(index); };
        Support::Settle(pane);
    }
    // Needs an open, settled menu, because the row's place is read from its current layout.
    // Settling again afterwards lets the checks that follow see the list's state once the menu has
    // gone.
    void ClickRow(std::int32_t row) {
        const Widget* w = list->GetMenu()->GetItemList()->GetRows()->GetChild(row);
        const GP::Point at = w->GetAbsolutePosition();
        MoveTo(at.x + 5, at.y + w->GetHeight() / 2);
        Click(at.x + 5, at.y + w->GetHeight() / 2);
        Support::Settle(pane);
    }

    DropDownList* list = nullptr;
    std::vector<std::int32_t> chosen;
};

TEST_F(DropDownListTest, APressOpensTheItemsBelowAndAChosenRowSelectsAndReports) {
    EXPECT_EQ(list->GetText(), u"2 ms");
    Click(20, 20);
    Support::Settle(pane);
    ASSERT_TRUE(list->IsMenuOpen());
    const PopupMenu* menu = list->GetMenu();
    // The list starts at y 10 and is 20 high, so its lower edge is at 10 + 20 = 30.
    EXPECT_EQ(menu->GetPosition().y, 30) << "below the list";
    EXPECT_GE(menu->GetWidth(), 120) << "at least as wide as the list";
    EXPECT_EQ(menu->GetItemList()->GetRows()->GetChildCount(), 3);
    ClickRow(2);
    EXPECT_FALSE(list->IsMenuOpen());
    EXPECT_EQ(list->GetSelected(), 2);
    EXPECT_EQ(list->GetText(), u"4 ms");
    EXPECT_EQ(chosen, std::vector<std::int32_t>{2});

    Click(20, 20);
    Support::Settle(pane);
    ASSERT_TRUE(list->IsMenuOpen());
    Click(190, 110); // elsewhere: the menu goes, nothing is chosen
    Support::Settle(pane);
    EXPECT_FALSE(list->IsMenuOpen());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(DropDownListTest, CodeSelectsSilentlyAndADisabledListDoesNotOpen) {
    list->Select(0);
    // An index past the three items clears the selection; it neither keeps 0 nor stops at the last
    // item.
    list->Select(7);
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_EQ(list->GetText(), u"");
    list->SetItems({u"a"}, 0);
    EXPECT_EQ(list->GetText(), u"a");
    EXPECT_TRUE(chosen.empty());

    GiveKeys(list);
    list->SetItems({u"a", u"b"}, 0);
    // From item 0 of two, the first Down moves to 1 and reports it. The second has nowhere to go,
    // so it comes back as unhandled and adds no entry to chosen.
    EXPECT_TRUE(Key(UIA::Key::Down));
    EXPECT_FALSE(Key(UIA::Key::Down)) << "at the last item";
    EXPECT_EQ(chosen, std::vector<std::int32_t>{1});

    list->SetEnabled(false);
    Support::Settle(pane);
    list->OpenMenu();
    EXPECT_FALSE(list->IsMenuOpen());
    // Enabled again first, so that the empty item list is the one reason left for the menu to stay
    // closed.
    list->SetEnabled(true);
    list->SetItems({});
    list->OpenMenu();
    EXPECT_FALSE(list->IsMenuOpen()) << "nothing to show";
}

class MultiLineTextTest : public Support::ControlTest {};

TEST_F(MultiLineTextTest, SplitsLinesLinesUpTabsAndScrollsWithinItsLines) {
    // Each "\r\n" is one break, and two in a row leave an empty third line, which makes four
    // lines.
    auto* text = Place(&(new MultiLineText())->Init(u"A\t:1\r\nLonger label\t:2\r\n\r\nlast", nullptr), 0, 0, 200, 40);
    Support::Settle(pane);
    EXPECT_EQ(text->GetLines(), (std::vector<std::u16string>{u"A\t:1", u"Longer label\t:2", u"", u"last"}));
    EXPECT_EQ(text->GetTabStop(), MultiLineText::kDefaultTabStop);
    EXPECT_EQ(text->NextTabStop(0), 100);
    EXPECT_EQ(text->NextTabStop(99), 100);
    EXPECT_EQ(text->NextTabStop(100), 200) << "a text that reaches the stop goes on to the next one";

    const std::int32_t lineHeight = text->GetFont()->GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    // Whole lines that fit into the height of 40. With a line height of 16 that is 40 / 16 = 2, so
    // the first line stops at 4 - 2 = 2; the max covers a font so small that all four lines fit.
    const std::int32_t shown = 40 / lineHeight;
    Wheel(10, 10, -10); // toward the user: later lines
    EXPECT_EQ(text->GetFirstLine(), std::max(0, 4 - shown));
    Wheel(10, 10, 10);
    EXPECT_EQ(text->GetFirstLine(), 0);
    text->SetText(u"one line");
    EXPECT_EQ(text->GetLines().size(), 1u);
}

} // namespace
} // namespace MV::MWL
