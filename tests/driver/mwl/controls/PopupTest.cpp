#include "ControlTest.h"

#include "driver/mwl/controls/PopupMenu.h"

#include <string>

namespace MV::MWL {
namespace {

TEST(PlacePopupTest, KeepsThePopupInsideThePane) {
    struct Case {
        GP::Rect anchor;
        WidgetSize size;
        WidgetSize pane;
        PopupPlacement placement;
        GP::Point expected;
    };
    using enum PopupPlacement;
    const Case cases[] = {
        {{950, 700, 950, 700}, {100, 50}, {1000, 720}, PlaceAtPoint, {900, 650}},
        {{950, 30, 950, 30}, {100, 50}, {1000, 60}, PlaceAtPoint, {900, 10}},
        {{20, 30, 20, 30}, {100, 50}, {1000, 720}, PlaceAtPoint, {20, 30}},
        {{10, 100, 60, 120}, {100, 50}, {300, 160}, PlaceBelow, {10, 50}}, // flipped above
        {{10, 40, 60, 60}, {100, 50}, {300, 160}, PlaceBelow, {10, 60}},
        {{200, 50, 300, 70}, {120, 40}, {400, 300}, PlaceBeside, {80, 50}}, // no room on the right
        {{200, 50, 300, 70}, {120, 40}, {500, 300}, PlaceBeside, {300, 50}},
        {{200, 280, 300, 300}, {120, 40}, {500, 300}, PlaceBeside, {300, 260}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacePopup(c.anchor, c.size, c.pane, c.placement), c.expected)
            << c.anchor.left << "," << c.anchor.top << " in " << c.pane.width << "x" << c.pane.height;
}

// A widget that ends itself from its own press handler and then still writes to itself.
class SelfEnding : public WidgetTemplate<SelfEnding> {
public:
    explicit SelfEnding(bool& gone)
        : gone_(gone) {
        SetFlags(WidgetFlag::TakesButton1 | WidgetFlag::SkippedByBar);
    }
    ~SelfEnding() override { gone_ = true; }
    [[nodiscard]] std::u16string_view StyleName() const override { return u"SelfEnding"; }
    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData*) override {
        if (code != WidgetEvent::Press + UIA::MouseButtonBit::Left) return;
        GetParent()->RemoveChild(this);
        GetPane()->DeleteLater(this);
        ++presses; // a write after the end: an immediate delete would make this a use after free
    }
    int presses = 0;

private:
    bool& gone_;
};

using DeleteLaterTest = Support::ControlTest;

TEST_F(DeleteLaterTest, AWidgetEndedByItsHandlerGoesOnceTheEventWasHandled) {
    bool gone = false;
    Place(new SelfEnding(gone), 10, 10, 20, 20);
    Press(15, 15);
    EXPECT_TRUE(gone);
    // Nothing reached the widget after it went: the Pane forgot it.
    EXPECT_EQ(pane.GetDownWidget(), nullptr);
    Release(15, 15);

    bool gone2 = false;
    auto* outside = new SelfEnding(gone2);
    pane.DeleteLater(outside); // outside any event: at once
    EXPECT_TRUE(gone2);
}

// A menu of "Open", a submenu "Recent" (with "a" and "b"), a separator and "Quit", opened at (10, 10).
class PopupMenuTest : public Support::ControlTest {
protected:
    PopupMenuTest() {
        model = std::make_shared<MenuBar>();
        model->AddItem(u"Open", [this] { chosen += "Open "; });
        recent = model->AddSubMenu(u"Recent");
        recent->AddItem(u"a", [this] {
            chosen += "a ";
            // The chain is closed before the action runs.
            stillOpen = FindMenus();
        });
        recent->AddItem(u"b", nullptr);
        model->AddSeparator();
        model->AddItem(u"Quit", [this] { chosen += "Quit "; });
        menu = new PopupMenu(model);
        menu->Init(nullptr);
        menu->OpenAt(pane, {10, 10});
        Support::Settle(pane);
    }
    // The centre of a menu's row, in Pane coordinates.
    GP::Point RowCentre(const PopupMenu& m, std::int32_t row) const {
        const Widget* w = m.GetItemList()->GetRows()->GetChild(row);
        const GP::Point at = w->GetAbsolutePosition();
        return {at.x + w->GetWidth() / 2, at.y + w->GetHeight() / 2};
    }
    void ClickRow(const PopupMenu& m, std::int32_t row) {
        const GP::Point p = RowCentre(m, row);
        MoveTo(p.x, p.y);
        Click(p.x, p.y);
    }
    int FindMenus() const {
        int n = 0;
        for (Widget* w : root->GetChildren())
            n += dynamic_cast<PopupMenu*>(w) != nullptr ? 1 : 0;
        return n;
    }

    std::shared_ptr<MenuBar> model;
    std::shared_ptr<MenuBar> recent;
    PopupMenu* menu = nullptr;
    std::string chosen;
    int stillOpen = -1;
};

TEST_F(PopupMenuTest, RowsShowTheModel) {
    ASSERT_EQ(menu->GetItemList()->GetRowsInUse(), 4);
    const Bar* rows = menu->GetItemList()->GetRows();
    EXPECT_EQ(static_cast<Button*>(rows->GetChild(2))->GetText(), u"--------");
    EXPECT_EQ(rows->GetChild(1)->GetAttribute("isSubMenu"), u"true");
    EXPECT_EQ(rows->GetChild(2)->GetAttribute("isSeparator"), u"true");
    EXPECT_EQ(menu->GetPosition(), (GP::Point{10, 10}));
    EXPECT_GT(menu->GetHeight(), 4 * 17);
    menu->OpenAt(pane, {50, 50}); // open already: nothing changes
    Support::Settle(pane);
    EXPECT_EQ(menu->GetPosition(), (GP::Point{10, 10}));
}

TEST_F(PopupMenuTest, ChoosingAnItemClosesTheMenuAndRunsTheAction) {
    ClickRow(*menu, 0);
    EXPECT_EQ(chosen, "Open ");
    EXPECT_EQ(FindMenus(), 0); // deleted once the click was handled
}

TEST_F(PopupMenuTest, SubmenusOpenOnHoverAndCloseTheChainWhenChosen) {
    const GP::Point recentRow = RowCentre(*menu, 1);
    MoveTo(recentRow.x, recentRow.y); // a delay of 0: open at once
    PopupMenu* sub = menu->GetOpenSubmenu();
    ASSERT_NE(sub, nullptr);
    Support::Settle(pane);
    EXPECT_TRUE(menu->GetItemList()->GetRows()->GetChild(1)->IsSelected());
    EXPECT_EQ(sub->GetPosition().x, menu->GetItemList()->GetRows()->GetChild(1)->GetAbsolutePosition().x +
                                        menu->GetItemList()->GetRows()->GetChild(1)->GetWidth());
    EXPECT_EQ(sub->GetPosition().y, menu->GetItemList()->GetRows()->GetChild(1)->GetAbsolutePosition().y);
    MoveTo(recentRow.x + 1, recentRow.y); // the same row again: the same submenu
    EXPECT_EQ(menu->GetOpenSubmenu(), sub);

    // A press inside the submenu leaves its parent open; choosing there closes both before the action.
    const GP::Point a = RowCentre(*sub, 0);
    MoveTo(a.x, a.y);
    Press(a.x, a.y);
    EXPECT_EQ(FindMenus(), 2);
    Release(a.x, a.y);
    EXPECT_EQ(chosen, "a ");
    EXPECT_EQ(stillOpen, 0);
    EXPECT_EQ(FindMenus(), 0);
}

TEST_F(PopupMenuTest, PlainRowsCloseTheSubmenuAndAPressOutsideClosesAll) {
    const GP::Point recentRow = RowCentre(*menu, 1);
    MoveTo(recentRow.x, recentRow.y);
    ASSERT_NE(menu->GetOpenSubmenu(), nullptr);
    const GP::Point quit = RowCentre(*menu, 3);
    MoveTo(quit.x, quit.y);
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
    EXPECT_EQ(FindMenus(), 1);
    MoveTo(recentRow.x, recentRow.y);
    Support::Settle(pane);
    EXPECT_EQ(FindMenus(), 2);
    Click(195, 115); // outside every menu
    EXPECT_EQ(FindMenus(), 0);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PopupMenuTest, KeysMoveOverTheSeparatorAndEscapeClosesTheInnermost) {
    ASSERT_TRUE(menu->GetItemList()->IsInFocusChain()); // an opened menu takes the keyboard
    const auto press = [&](std::uint32_t key) {
        EXPECT_TRUE(Key(key));
        Support::Settle(pane); // the list focuses its current row as it lays out
    };
    press(UIA::Key::Down);
    press(UIA::Key::Down);
    press(UIA::Key::Down); // Open, Recent, then over the separator to Quit
    EXPECT_EQ(menu->GetItemList()->GetCurrentIndex(), 3);
    press(UIA::Key::Up);
    EXPECT_EQ(menu->GetItemList()->GetCurrentIndex(), 1);
    EXPECT_TRUE(Key(UIA::Key::Enter)); // Return on a submenu row opens it
    PopupMenu* sub = menu->GetOpenSubmenu();
    ASSERT_NE(sub, nullptr);
    Support::Settle(pane);
    EXPECT_TRUE(sub->GetItemList()->IsInFocusChain());
    EXPECT_TRUE(Key(UIA::Key::Escape));
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);
    EXPECT_EQ(FindMenus(), 1);
    EXPECT_TRUE(menu->GetItemList()->IsInFocusChain());
    EXPECT_TRUE(Key(UIA::Key::Escape));
    EXPECT_EQ(FindMenus(), 0);
}

} // namespace
} // namespace MV::MWL
