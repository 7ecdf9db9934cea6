// The sound library page in the editor: it is the left column's first panel, its list is the browser's result set
// (so previous and next walk the rows shown), it filters as the search field changes, a double click or Return
// loads a row's preset, a click on its stars rates it, and the toolbar's preset row names the current preset and steps
// through the list. The editor with the page open is written to library.png in the build folder for a person to look
// at.

#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/gui/editor/panels/SoundLibraryFixture.h"
#include "tests/gui/editor/panels/Typing.h"

#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4BrowserQuickSearchTextEdit.h"
#include "browser/tagbrowser/TV4BrowserResultsPanel.h"
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "browser/tagbrowser/TavResizeBar.h"
#include "gui/editor/panels/LeftFrameMenu.h"
#include "gui/editor/panels/ToolBar.h"
#include "gui/editor/window/EditorBrowserView.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "uia/keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace MV::TAV::GUI::TEST {
namespace {

using SoundLibraryPageTest = SoundLibraryFixture;

TEST_F(SoundLibraryPageTest, ThePageIsTheLeftColumnsFirstPanelAndTheComponentBoxIsOneClickAway) {
    TolvarFormManagerTV& m = OpenWithLibrary();
    EXPECT_TRUE(m.IsPresetManagerShown());
    EXPECT_FALSE(m.IsComponentBoxShown());
    auto* menu = m.GetLeftFrameMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Click(*menu, LeftFrameMenu::kComponentBoxTab, 1));
    EXPECT_TRUE(m.IsComponentBoxShown());
    EXPECT_FALSE(m.IsPresetManagerShown());
    EXPECT_TRUE(Click(*menu, LeftFrameMenu::kPresetManagerTab, 1));
    EXPECT_TRUE(m.IsPresetManagerShown());
    // The results panel takes the bottom area down to the page's margin, its list the room above its buttons.
    const GP::Rect panel = Page().GetResultsPanel()->GetBounds();
    EXPECT_EQ(panel.bottom, Page().GetSize().height - TV4BrowserForm::kBottomMargin);
    EXPECT_EQ(panel.top, Page().GetResizeBar()->GetBounds().bottom);
    EXPECT_GT(List().GetBounds().Height(), 150);
}

TEST_F(SoundLibraryPageTest, TheListIsTheBrowsersResultSetAndFollowsTheSearchField) {
    OpenWithLibrary();
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Crunch", u"Lead"}));
    EXPECT_EQ(List().NumberText(0), u"001");
    EXPECT_EQ(List().GetRow(1).rating, 3);
    EXPECT_EQ(controller->GetResultOrdering().Size(), 3u);

    // The quick search filters as it is typed, over names and authors.
    TV4BrowserQuickSearchTextEdit* field = Page().GetTaggingPanel()->GetQuickSearchField();
    ASSERT_NE(field, nullptr);
    TypeInto(*field, u"cr");
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Crunch"}));
    field->SetText(u"");
    TypeInto(*field, u"Ann");
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Lead"}));
    // Next and previous walk what is shown.
    const TV4BrowserQueryResults shown = controller->GetResultOrdering();
    ASSERT_EQ(shown.Size(), 2u);
    EXPECT_EQ(shown[1].item, lead);

    // A preset the library gains while the page is open is listed on the next tick.
    field->SetText(u"");
    Page().Requery();
    (void)library.AddPreset(u"Ambient Pad", u"Cy");
    library.ItemsChanged().Emit();
    Tick();
    EXPECT_EQ(List().GetRowCount(), 4);
}

TEST_F(SoundLibraryPageTest, ADoubleClickOrReturnLoadsTheRowAndTheToolbarNamesIt) {
    OpenWithLibrary();
    TV4CustomListControl& list = List();
    // A double click on the second row's name.
    const GP::Rect cell = list.GetCellRect(1, TV4CustomListControl::kNameColumn);
    UIA::MouseButtonEventData mouse;
    mouse.x = list.GetBounds().left + cell.left + 4;
    mouse.y = list.GetBounds().top + cell.top + 4;
    mouse.button = UIA::MouseButtonBit::Left;
    mouse.action = UIA::ButtonAction::DoubleClick;
    (void)list.HandleEvent(UIA::Event::MouseButton, &mouse);
    EXPECT_EQ(controller->GetCurrentItem(), crunch);
    EXPECT_EQ(sounds.Rack(), u"Crunch");
    Tick();
    EXPECT_EQ(ShownName(), u"Crunch");

    // Return on a single selected row loads it too.
    list.DeselectAll(false);
    list.SetRowSelected(2, true);
    UIA::KeyEventData enter{UIA::Key::Enter, -1, 1};
    EXPECT_TRUE(list.HandleEvent(UIA::Event::KeyDown, &enter));
    EXPECT_EQ(controller->GetCurrentItem(), lead);
    Tick();
    EXPECT_EQ(ShownName(), u"Lead");
    // The page shows the current preset's row alone.
    EXPECT_EQ(list.GetSelectedItem(0), lead);
    EXPECT_FALSE(list.GetSelectedItem(1).IsValid());
}

TEST_F(SoundLibraryPageTest, AClickOnARowsStarsRatesItsPresetInTheLibrary) {
    OpenWithLibrary();
    TV4CustomListControl& list = List();
    const GP::Rect cell = list.GetCellRect(0, TV4CustomListControl::kRatingColumn);
    UIA::MouseButtonEventData mouse;
    mouse.x = list.GetBounds().left + cell.left + 4 + 2 * 12 + 3; // on the third star
    mouse.y = list.GetBounds().top + cell.top + 4;
    mouse.button = UIA::MouseButtonBit::Left;
    mouse.action = UIA::ButtonAction::Pressed;
    EXPECT_TRUE(list.HandleEvent(UIA::Event::MouseButton, &mouse));
    EXPECT_EQ(library.GetPresetRating(clean), 3);
    EXPECT_EQ(list.GetRow(0).rating, 3);
    EXPECT_FALSE(controller->GetCurrentItem().IsValid()) << "rating loads nothing";
}

TEST_F(SoundLibraryPageTest, TheToolbarsPresetRowStepsThroughTheListAndRevealsTheCurrentPreset) {
    TolvarFormManagerTV& m = OpenWithLibrary();
    ToolBar& bar = Bar();
    controller->LoadPreset(clean);
    Tick();
    EXPECT_EQ(ShownName(), u"Clean Chorus");
    EXPECT_TRUE(Click(bar, ToolBar::kNextPreset, 1));
    EXPECT_EQ(controller->GetCurrentItem(), crunch);
    EXPECT_TRUE(Click(bar, ToolBar::kPreviousPreset, 1));
    EXPECT_TRUE(Click(bar, ToolBar::kPreviousPreset, 1));
    EXPECT_EQ(controller->GetCurrentItem(), lead) << "previous wraps round";
    Tick();
    EXPECT_EQ(ShownName(), u"Lead");
    // Each load is one step of the history.
    ASSERT_TRUE(sounds.undo.Undo());
    EXPECT_EQ(sounds.Rack(), u"Clean Chorus");

    // Clicking the name field, with the component box shown, brings the library back with the preset selected.
    m.SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::ComponentBox));
    List().DeselectAll(false);
    MGL::FocusNotification focus{0, 0, true};
    EXPECT_TRUE(bar.OnControlEvent(ToolBar::kPresetName, MGL::Notify::FocusChanged, &focus));
    EXPECT_TRUE(m.IsPresetManagerShown());
    EXPECT_EQ(List().GetSelectedItem(0), controller->GetCurrentItem());

    // A cleared rack is a new sound: the field keeps its text until a preset is current again.
    EXPECT_TRUE(Click(bar, ToolBar::kClearRack, 1));
    EXPECT_FALSE(controller->GetCurrentItem().IsValid());
    Tick();
    EXPECT_FALSE(ShownName().empty());
}

TEST_F(SoundLibraryPageTest, TheEditorWithTheLibraryOpenIsDrawn) {
    for (int i = 0; i < 40; ++i) {
        const std::u16string n = std::u16string(u"Sound ") + static_cast<char16_t>(u'A' + i % 26);
        library.SetPresetRating(library.AddPreset(n, u"Tolvar"), i % 6, false);
    }
    TolvarFormManagerTV& m = OpenWithLibrary();
    controller->LoadPreset(crunch);
    Tick(2);
    ASSERT_TRUE(m.Paint(false));
    const auto path = std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / "library.png";
    EXPECT_TRUE(SkinFormFixture::WritePng(m.GetBackBuffer(), path.string().c_str()));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
