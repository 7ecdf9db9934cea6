#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Menus/MenuControl.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "uia/keys/KeyCodes.h"

#include <stdexcept>

namespace MV::MGL::TEST {
namespace {

using DETAIL::CommonMenuEntry;
using DETAIL::MenuEntryKind;
using DETAIL::MenuPath;
using DETAIL::SeparatorMenuEntry;
using DETAIL::StandardMenuControl;

struct PopupLog : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        const auto* record = static_cast<PopupMenuEventData*>(data);
        events.push_back({code, record->path != nullptr ? *record->path : MenuPath{}});
        return false;
    }
    std::vector<std::pair<std::uint32_t, MenuPath>> events;
    [[nodiscard]] bool Heard(std::uint32_t code, const MenuPath& path) const {
        for (const auto& e : events)
            if (e.first == code && e.second == path) return true;
        return false;
    }
};

// "Open", a separator, "More" with two entries below it, a check entry "Loop".
struct PopupTest : WidgetFixture {
    PopupTest() {
        Load(Bytes{}, 0);
        manager.GetOverlayForm().SetResourceManager(&resources);
        menu.SetFont(kTestFont);
        auto& open = menu.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"Open"));
        open.action = [this] { ++opened; };
        menu.AppendEntry({}, std::make_unique<SeparatorMenuEntry>());
        menu.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"More", MenuEntryKind::Submenu));
        menu.AppendEntry({2}, std::make_unique<CommonMenuEntry>(u"First"));
        menu.AppendEntry({2}, std::make_unique<CommonMenuEntry>(u"Second"));
        menu.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"Loop", MenuEntryKind::Check));
        menu.AddListener(&log);
    }
    ~PopupTest() override {
        menu.Close();
        menu.RemoveListener(&log);
    }
    [[nodiscard]] StandardMenuControl* Level(std::uint32_t n) const {
        return dynamic_cast<StandardMenuControl*>(menu.GetLevel(n));
    }
    // The centre of a row of a level, in the overlay's coordinates.
    [[nodiscard]] GP::Point RowCentre(std::uint32_t n, std::int32_t row) const {
        const StandardMenuControl* level = Level(n);
        GP::Rect cell = level->GetCellRect(row, 0);
        cell.Offset(level->GetBounds().left + menu.GetBounds().left, level->GetBounds().top + menu.GetBounds().top);
        return {cell.left + cell.Width() / 2, cell.top + cell.Height() / 2};
    }
    // Moves there after a first move beside it on the same row, so that tracking is on.
    void Hover(GP::Point p) {
        Move(p.x - 8, p.y);
        Move(p.x, p.y);
    }

    PopupMenuControl menu;
    PopupLog log;
    int opened = 0;
};

TEST_F(PopupTest, AMenuOpensAtThePointAndHighlightsOnlyAfterThePointerMoved) {
    menu.Popup({20, 10}, manager);
    ASSERT_EQ(menu.GetLevelCount(), 1u);
    StandardMenuControl* top = Level(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(menu.GetBounds().left, 20);
    EXPECT_EQ(menu.GetBounds().top, 10);
    EXPECT_EQ(top->GetRowCount(), 4);
    EXPECT_TRUE(top->HasSubmenus());
    EXPECT_TRUE(top->HasCheckEntries());
    EXPECT_EQ(top->GetRowHeight(1), 1) << "a separator without a picture is one pixel high";
    EXPECT_TRUE(log.Heard(PopupMenuNotify::LevelCreated, {}));
    // The first move only records where the pointer is; 4 pixels further is still not a move.
    const GP::Point open = RowCentre(0, 0);
    Move(open.x, open.y);
    Move(open.x + 4, open.y);
    EXPECT_EQ(top->GetHighlightedRow(), -1);
    Move(open.x, open.y + 1);
    Move(open.x + 6, open.y);
    EXPECT_EQ(top->GetHighlightedRow(), 0);
    EXPECT_TRUE(log.Heard(PopupMenuNotify::HighlightChanged, {0}));
    // A separator is never highlighted.
    const GP::Point separator = RowCentre(0, 1);
    Move(separator.x, separator.y);
    EXPECT_EQ(top->GetHighlightedRow(), 0);
}

TEST_F(PopupTest, APlainEntryRunsItsActionAndClosesTheMenu) {
    menu.Popup({20, 10}, manager);
    const GP::Point open = RowCentre(0, 0);
    Hover(open);
    EXPECT_TRUE(Release(open.x, open.y));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(log.Heard(PopupMenuNotify::Activated, {0}));
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_FALSE(manager.GetOverlayForm().IsShown());
    EXPECT_TRUE(log.Heard(PopupMenuNotify::LevelDestroyed, {})) << "the level went with the overlay";
}

TEST_F(PopupTest, ASubmenuOpensAfterTheDelayOrOnTheNextTickWhenClicked) {
    menu.Popup({20, 10}, manager);
    Hover(RowCentre(0, 2));
    ASSERT_EQ(menu.GetHighlightedPath(), (MenuPath{2}));
    Tick(PopupMenuControlBase::kSubmenuDelay - 1);
    EXPECT_EQ(menu.GetLevelCount(), 1u);
    Tick(1);
    ASSERT_EQ(menu.GetLevelCount(), 2u);
    EXPECT_EQ(Level(1)->GetPath(), (MenuPath{2}));
    EXPECT_EQ(Level(1)->GetRowCount(), 2);
    // Another entry of the top level closes the submenu when its own countdown ends.
    Hover(RowCentre(0, 0));
    Tick(PopupMenuControlBase::kSubmenuDelay);
    EXPECT_EQ(menu.GetLevelCount(), 1u);
    // Clicking the submenu entry opens it on the very next tick.
    const GP::Point more = RowCentre(0, 2);
    Hover(more);
    Release(more.x, more.y);
    EXPECT_TRUE(menu.IsOpen());
    Tick(1);
    EXPECT_EQ(menu.GetLevelCount(), 2u);
    // The way to the open level stays lit while the pointer goes into it.
    Hover(RowCentre(1, 1));
    EXPECT_EQ(Level(0)->GetHighlightedRow(), 2);
    EXPECT_EQ(Level(1)->GetHighlightedRow(), 1);
}

TEST_F(PopupTest, ClicksOnASeparatorStayAndClicksOutsideCloseWithoutBeingTaken) {
    menu.Popup({20, 10}, manager);
    const GP::Point separator = RowCentre(0, 1);
    Hover(separator);
    EXPECT_TRUE(Press(separator.x, separator.y));
    EXPECT_EQ(Level(0)->GetHighlightedRow(), -1) << "a separator is never lit";
    EXPECT_TRUE(Release(separator.x, separator.y));
    EXPECT_TRUE(menu.IsOpen());
    const GP::Rect b = menu.GetBounds();
    EXPECT_FALSE(Press(b.right + 20, b.bottom + 5)) << "the click outside goes on to what lies under it";
    EXPECT_FALSE(menu.IsOpen());
}

TEST_F(PopupTest, EscapeClosesEveryLevelAndGoesNoFurther) {
    menu.Popup({20, 10}, manager);
    const GP::Point more = RowCentre(0, 2);
    Hover(more);
    EXPECT_TRUE(Press(more.x, more.y));
    EXPECT_TRUE(Release(more.x, more.y));
    manager.BroadcastTimer(nullptr);
    ASSERT_EQ(menu.GetLevelCount(), 2u);
    UIA::KeyEventData escape;
    escape.key = UIA::Key::Escape;
    EXPECT_TRUE(manager.ProcessEvent(UIA::Event::KeyDown, &escape));
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_EQ(opened, 0);
}

TEST_F(PopupTest, LevelsStayInsideTheOverlayAndCascadeLeftAtTheRightEdge) {
    // Opened near the bottom right corner: the top level is pushed in, and its submenu opens to its left.
    menu.Popup({kFormWidth - 5, kFormHeight - 5}, manager);
    const GP::Rect b = menu.GetBounds();
    EXPECT_LE(b.right, kFormWidth);
    EXPECT_LE(b.bottom, kFormHeight);
    const GP::Point more = RowCentre(0, 2);
    Hover(more);
    Release(more.x, more.y);
    Tick(1);
    ASSERT_EQ(menu.GetLevelCount(), 2u);
    const GP::Rect top = Level(0)->GetBounds(), sub = Level(1)->GetBounds();
    EXPECT_LT(sub.left, top.left);
    EXPECT_LE(menu.GetBounds().right, kFormWidth);
    EXPECT_GE(menu.GetBounds().left, 0);
}

TEST_F(PopupTest, PathsBeyondTheEntriesAreRefused) {
    EXPECT_THROW((void)menu.GetEntryCount({7}), std::out_of_range);
    EXPECT_THROW(menu.AppendEntry({0, 3}, std::make_unique<CommonMenuEntry>(u"x")), std::out_of_range);
    EXPECT_EQ(menu.GetEntryKind({3}), static_cast<std::int32_t>(MenuEntryKind::Check));
}

TEST_F(PopupTest, MarksWithoutPicturesAreDrawnByInvertingPixels) {
    menu.Popup({20, 10}, manager);
    StandardMenuControl* top = Level(0);
    // Room for the check box on the left and the arrow on the right.
    EXPECT_EQ(top->GetCellItem().GetTextInsetLeft(), 1 + StandardMenuControl::kMarkRoom);
    EXPECT_EQ(top->GetCellItem().GetTextInsetRight(), 1 + StandardMenuControl::kMarkRoom);
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(kFormWidth, kFormHeight));
    picture.Clear(0);
    manager.GetOverlayForm().InvalidateAll();
    ASSERT_TRUE(manager.PaintTo(picture, true));
    // On the white menu the inverted marks are black: the arrow of "More" in its right inset.
    const GP::Point more = RowCentre(0, 2);
    const GP::Rect cell{more.x - 200, more.y - 3, menu.GetBounds().right - 2, more.y + 3};
    GP::Rect arrow = cell;
    arrow.left = menu.GetBounds().right - 1 - StandardMenuControl::kMarkRoom;
    EXPECT_TRUE(Shows(picture, arrow, 0xFF000000));
}

} // namespace
} // namespace MV::MGL::TEST
