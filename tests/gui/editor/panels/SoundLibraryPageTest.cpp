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
#include "tests/gui/editor/window/PressingBrowserView.h"
#include "tests/uia/data/OfferedDrag.h"

#include "browser/controller/TV4BrowserDragDropData.h"
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"
#include "browser/tagbrowser/TV4ListHeaderControl.h"

#include "components/framework/ComponentUI.h"
#include "gp/text/Convert.h"
#include "gui/editor/menus/RealTimeControlMenus.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/UIDatabase.h"
#include "tests/support/QuietUserInterface.h"
#include "uia/keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

namespace MV::TAV::GUI::TEST {
namespace {

// The editor's popup menu, shown in the form manager's overlay as the editor shows it.
class PopupUserInterface final : public ::MV::TAV::TEST::QuietUserInterface {
public:
    // The editor's menu text styles: light text, dimmed where disabled.
    PopupUserInterface() {
        popup.SetFont('(');
        popup.SetSelectedFont('(');
        popup.SetDisabledFont('A');
    }
    MGL::PopupMenuControl* GetPopupMenuControl() override { return &popup; }
    void ShowPopupMenu(GP::Point position, MGL::ControlListener* owner) override {
        if (shownFor != nullptr) popup.RemoveListener(shownFor);
        shownFor = owner;
        popup.AddListener(owner);
        popup.SetId(COMP::ComponentUI::kContextMenuControlId);
        if (manager != nullptr) popup.Popup(position, *manager);
    }
    MGL::FormManager* manager = nullptr;
    ContextPopupMenu popup;
    MGL::ControlListener* shownFor = nullptr;
};

struct SoundLibraryPageTest : SoundLibraryFixture {
    TV4BrowserResultsPanel& Panel() { return *Page().GetResultsPanel(); }
    // The tag "Amps" selected in the tree when the editor opens, and the presets filed under it in this order.
    static MV::DB::TagPath Amps() {
        MV::DB::TagPath path;
        path.SetRoot(MV::DB::kRackPresetRoot);
        path.SetFirstLevel(u"Amps");
        return path;
    }
    void OpenOnAmps() {
        // The tag is in the tag tree, selected there as the instance kept it.
        library.AddTag(Amps(), false, false, true);
        sounds.activeTagPath = Amps();
        OpenWithLibrary();
        for (MV::DB::Item item : {clean, crunch, lead})
            library.AssignTag(item, Amps(), false, false, false, -1);
        Page().Requery();
    }
    // A press of the button on a row's name, in the coordinates of the form the results sit on.
    UIA::MouseButtonEventData PressOnRow(std::int32_t row, std::int32_t button) {
        TV4BrowserResultsSubForm& results = *Page().GetResults();
        const GP::Rect cell = List().GetCellRect(row, TV4CustomListControl::kNameColumn);
        UIA::MouseButtonEventData press;
        press.x = results.GetBounds().left + List().GetBounds().left + cell.left + 10;
        press.y = results.GetBounds().top + List().GetBounds().top + cell.top + 4;
        press.button = button;
        press.action = UIA::ButtonAction::Pressed;
        return press;
    }
    void SelectRows(std::initializer_list<std::int32_t> rows) {
        List().DeselectAll(false);
        for (std::int32_t row : rows)
            List().SetRowSelected(row, true);
    }
    std::vector<bool> MenuEnabled() {
        ContextMenu menu;
        Panel().BuildContextMenu(menu);
        std::vector<bool> enabled;
        for (const ContextMenu::Entry& entry : menu.GetEntries())
            if (entry.command >= 0) enabled.push_back(entry.enabled);
        return enabled;
    }
};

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
    // Save over the current sound waits for a sound to be current.
    EXPECT_FALSE(Panel().GetEmbeddedForm()->GetControl(TV4BrowserResultsPanel::kSaveButton)->IsEnabled());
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

TEST_F(SoundLibraryPageTest, TheBarSharesThePagesHeightAndStopsAtEachAreasLeastHeight) {
    OpenWithLibrary();
    TV4BrowserForm& page = Page();
    const std::int32_t height = page.GetSize().height;
    const std::int32_t bar = page.GetResizeBar()->GetBounds().Height();
    const auto barTop = [&] { return page.GetResizeBar()->GetBounds().top; };
    const auto expectedTop = [&](std::int32_t h) {
        return static_cast<std::int32_t>(std::trunc(static_cast<double>(h) * page.GetSplitRatio() - bar / 2));
    };
    EXPECT_EQ(barTop(), expectedTop(height));
    const std::int32_t bottomLeast = Panel().GetMinimumHeight() + TV4BrowserForm::kBottomMargin;
    // Each drag position, and where it holds the split.
    const struct {
        std::int32_t y;
        std::int32_t split;
    } drags[] = {
        {200, 200},
        {5, Page().GetTaggingPanel()->GetMinimumHeight()},
        {height, height - bottomLeast},
    };
    for (const auto& drag : drags) {
        page.LayoutPanels(drag.y);
        EXPECT_FLOAT_EQ(page.GetSplitRatio(), static_cast<float>(drag.split) / static_cast<float>(height)) << drag.y;
        EXPECT_EQ(barTop(), expectedTop(height)) << drag.y;
        EXPECT_EQ(Panel().GetBounds().top, barTop() + bar) << drag.y;
        EXPECT_EQ(Panel().GetBounds().bottom, height - TV4BrowserForm::kBottomMargin) << drag.y;
    }
    // While the library works on a long operation nothing takes input; afterwards what is shown does again.
    view->SetPanelsEnabled(false);
    EXPECT_FALSE(Panel().IsEnabled());
    EXPECT_FALSE(page.GetResizeBar()->IsEnabled());
    view->SetPanelsEnabled(true);
    EXPECT_TRUE(Panel().IsEnabled());
    EXPECT_TRUE(page.GetResizeBar()->IsEnabled());
    // The bar is taken with the left button only.
    UIA::MouseButtonEventData press;
    press.x = page.GetResizeBar()->GetBounds().left + 10;
    press.y = barTop() + 2;
    press.button = UIA::MouseButtonBit::Right;
    press.action = UIA::ButtonAction::Pressed;
    EXPECT_FALSE(page.GetResizeBar()->HandleEvent(UIA::Event::MouseButton, &press));
    press.button = UIA::MouseButtonBit::Left;
    EXPECT_TRUE(page.GetResizeBar()->HandleEvent(UIA::Event::MouseButton, &press));
    press.action = UIA::ButtonAction::Released;
    EXPECT_TRUE(page.GetResizeBar()->HandleEvent(UIA::Event::MouseButton, &press));
    // Dragged, the bar's top follows the pointer; a pointer above where the bar was taken moves nothing.
    page.SetSplit(220);
    EXPECT_EQ(barTop(), 220);
    page.SetSplit(0);
    EXPECT_EQ(barTop(), 220);
    // A taller page keeps the bar at the same fraction.
    page.LayoutPanels(200);
    page.SetSize({page.GetSize().width, height + 100});
    EXPECT_EQ(barTop(), expectedTop(height + 100));
    EXPECT_EQ(Panel().GetBounds().bottom, height + 100 - TV4BrowserForm::kBottomMargin);
}

TEST_F(SoundLibraryPageTest, TheContextMenuOffersWhatTheSelectionAndTheTagAllow) {
    // Rename, remove from this list, remove from disk.
    OpenWithLibrary();
    SelectRows({0});
    EXPECT_EQ(MenuEnabled(), (std::vector<bool>{true, false, true})) << "no tag is selected";
    SelectRows({0, 2});
    EXPECT_EQ(MenuEnabled(), (std::vector<bool>{false, false, true}));
    SelectRows({});
    EXPECT_EQ(MenuEnabled(), (std::vector<bool>{false, false, false}));
    library.At(lead).texts[u"URL"] = u"TV3://RackPreset/Bank/Lead";
    SelectRows({2});
    EXPECT_EQ(MenuEnabled(), (std::vector<bool>{false, false, true})) << "a preset of the previous version";
    // Ctrl+C copies the selected presets' own files; the previous version's preset has none.
    SelectRows({0, 2});
    EXPECT_TRUE(Page().HandleResultsKey('C', UIA::Modifier::Ctrl));
    const std::vector<GP::FilePath> copied = Page().GetResults()->CollectSelectedFiles();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].GetFullPath(), library.MakePresetFilePath(u"Clean Chorus"));

    // Without a tag, Backspace asks before anything leaves the disk, and dragging reorders nothing.
    view->button = kNoButton;
    EXPECT_TRUE(Page().HandleResultsKey(UIA::Key::Backspace, 0));
    EXPECT_EQ(view->shown.size(), 1u);
    EXPECT_EQ(library.deletions, 0);
    EXPECT_EQ(DropRows(TV4BrowserDragDropData(0, {}, clean), RowPoint(2)), 0u);
}

TEST_F(SoundLibraryPageTest, RemovingFromDiskIsAskedFirstAndItsUndoBringsThePresetBackWithItsTagAndPlace) {
    OpenOnAmps();
    ASSERT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Crunch", u"Lead"}));
    EXPECT_EQ(MenuEnabled(), (std::vector<bool>{false, false, false}));
    SelectRows({1});
    EXPECT_EQ(MenuEnabled(), (std::vector<bool>{true, true, true}));

    view->button = kNoButton;
    EXPECT_TRUE(Panel().OnResultsMenuCommand(TV4BrowserResultsPanel::kRemoveFromDisk));
    EXPECT_EQ(view->shown.size(), 1u);
    EXPECT_EQ(library.deletions, 0) << "no deletes nothing";

    const int stepsBefore = sounds.undo.UndoStepCount();
    view->button = kYesButton;
    // The question as the user sees it, in the build folder.
    view->onShown = [](PM::GUI::InfoDialog& box) {
        MGL::FormManager* drawn = box.GetFormManager();
        ASSERT_NE(drawn, nullptr);
        ASSERT_TRUE(drawn->Paint(false));
        const auto path = std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / "library-delete-question.png";
        EXPECT_TRUE(SkinFormFixture::WritePng(drawn->GetBackBuffer(), path.string().c_str()));
    };
    EXPECT_TRUE(Panel().OnResultsMenuCommand(TV4BrowserResultsPanel::kRemoveFromDisk));
    EXPECT_FALSE(library.ItemExists(crunch));
    EXPECT_FALSE(library.files.contains(library.MakePresetFilePath(u"Crunch")));
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Lead"}));
    // One step, and it names a preset that undo brings back rather than one that is gone.
    EXPECT_EQ(sounds.undo.UndoStepCount(), stepsBefore + 1);
    EXPECT_EQ(sounds.undo.UndoName(), u"Delete Preset");
    view->onShown = {};
    ASSERT_TRUE(sounds.undo.Undo());
    EXPECT_TRUE(library.ItemExists(crunch));
    EXPECT_TRUE(library.files.contains(library.MakePresetFilePath(u"Crunch")));
    EXPECT_EQ(library.GetItemTags(crunch), std::vector<std::u16string>{Amps().ToText()});
    EXPECT_EQ(library.GetOrderNumber(crunch, Amps().ToText()), 1u);
    Tick();
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Crunch", u"Lead"}));
    ASSERT_TRUE(sounds.undo.Redo());
    EXPECT_FALSE(library.ItemExists(crunch));

    // Several presets at once are one step, undone together.
    ASSERT_TRUE(sounds.undo.Undo());
    Page().Requery();
    SelectRows({0, 1});
    EXPECT_TRUE(Panel().OnResultsMenuCommand(TV4BrowserResultsPanel::kRemoveFromDisk));
    EXPECT_EQ(library.deletions, 4) << "one, its redo, and two";
    EXPECT_EQ(sounds.undo.UndoName(), u"Delete Presets");
    ASSERT_TRUE(sounds.undo.Undo());
    EXPECT_TRUE(library.ItemExists(clean));
    EXPECT_TRUE(library.ItemExists(crunch));
}

TEST_F(SoundLibraryPageTest, DeleteTakesPresetsOutOfTheSelectedTagOrAsksToRemoveThemFromDisk) {
    OpenOnAmps();
    SelectRows({0, 2});
    EXPECT_TRUE(Page().HandleResultsKey(UIA::Key::Delete, 0));
    EXPECT_TRUE(view->shown.empty()) << "with a tag selected nothing leaves the disk";
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Crunch"}));
    EXPECT_TRUE(library.ItemExists(clean));
    EXPECT_TRUE(library.GetItemTags(clean).empty());
    // One press, one step: both come back with one undo.
    ASSERT_TRUE(sounds.undo.Undo());
    EXPECT_EQ(library.GetItemTags(clean), std::vector<std::u16string>{Amps().ToText()});
    EXPECT_EQ(library.GetItemTags(lead), std::vector<std::u16string>{Amps().ToText()});
}

TEST_F(SoundLibraryPageTest, RenamingInTheListGoesThroughTheBrowsersNameRules) {
    OpenWithLibrary();
    TV4CustomListControl& list = List();
    SelectRows({2});
    EXPECT_TRUE(Panel().OnResultsMenuCommand(TV4BrowserResultsPanel::kRename));
    MGL::TextEditControl* editor = list.GetNameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(list.GetRenamingRow(), 2);
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(editor->GetText(), u"Lead");
    // The editor lies over the row's name cell.
    const GP::Rect cell = list.GetCellRect(2, TV4CustomListControl::kNameColumn);
    EXPECT_EQ(editor->GetBounds().left, list.GetBounds().left + cell.left + list.GetScrollX());
    // The keys the name field leaves are not the list's: Ctrl+A or Ctrl+I typed into the name selects no other
    // sound, which a removal from disk would then take along.
    const auto selectedRows = [&] {
        std::vector<std::int32_t> rows;
        for (std::int32_t row = 0; row < list.GetRowCount(); ++row)
            if (list.IsRowSelected(row)) rows.push_back(row);
        return rows;
    };
    for (std::uint32_t letter : {'A', 'I'}) {
        UIA::KeyEventData key{letter | UIA::Modifier::Ctrl, -1, 1};
        (void)manager->ProcessEvent(UIA::Event::KeyDown, &key);
        EXPECT_EQ(selectedRows(), std::vector<std::int32_t>{2}) << static_cast<char>(letter);
        EXPECT_EQ(list.GetRenamingRow(), 2);
    }
    editor->SetText(u"Lead Solo");
    editor->EndEditNow();
    EXPECT_FALSE(editor->IsVisible());
    UIA::KeyEventData selectAll{'A' | UIA::Modifier::Ctrl, -1, 1};
    EXPECT_TRUE(list.HandleEvent(UIA::Event::KeyDown, &selectAll)) << "once the name is kept, the keys are the list's";
    EXPECT_EQ(selectedRows(), (std::vector<std::int32_t>{0, 1, 2}));
    std::u16string name;
    ASSERT_TRUE(library.GetItemString(lead, u"Name", name));
    EXPECT_EQ(name, u"Lead Solo");

    // A name the library cannot keep is refused, and the user is told why.
    Page().Requery();
    SelectRows({static_cast<std::int32_t>(list.FindRowOfItem(lead))});
    EXPECT_TRUE(Panel().OnResultsMenuCommand(TV4BrowserResultsPanel::kRename));
    editor->SetText(u"Lead/Solo");
    editor->EndEditNow();
    ASSERT_TRUE(library.GetItemString(lead, u"Name", name));
    EXPECT_EQ(name, u"Lead Solo");
    EXPECT_EQ(view->shown.size(), 1u);
}

TEST_F(SoundLibraryPageTest, DraggingRowsReordersTheTagAsTheListShowsIt) {
    OpenOnAmps();
    TV4BrowserResultsSubForm& results = *Page().GetResults();
    // Dragged over the row and dropped there, through the editor.
    const auto drop = [&](TV4BrowserDragDropData payload, std::int32_t row) {
        return DropRows(payload, RowPoint(row));
    };
    // The first row onto the last: it lands below it, and undo puts it back.
    EXPECT_EQ(drop(TV4BrowserDragDropData(0, {}, clean), 2), UIA::DropEffect::Link);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Crunch", u"Lead", u"Clean Chorus"}));
    EXPECT_EQ(sounds.undo.UndoName(), u"Set Preset Order");
    ASSERT_TRUE(sounds.undo.Undo());
    Tick();
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Crunch", u"Lead"}));

    // Two rows dragged above the first keep their order there.
    EXPECT_EQ(drop(TV4BrowserDragDropData({{crunch, 1u}, {lead, 2u}}), 0), UIA::DropEffect::Link);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Crunch", u"Lead", u"Clean Chorus"}));

    // Running downwards by number, the tag keeps what the list shows after the drop.
    results.SortBy(ListHeaderItem::Number, TV4ListHeaderControl::kDescending);
    ASSERT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Lead", u"Crunch"}));
    EXPECT_EQ(drop(TV4BrowserDragDropData(2, {}, crunch), 0), UIA::DropEffect::Link);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Crunch", u"Clean Chorus", u"Lead"}));
    results.SortBy(ListHeaderItem::Number, TV4ListHeaderControl::kAscending);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Lead", u"Clean Chorus", u"Crunch"}));

    // While the search hides some of the tag's presets, they keep their places and numbers of their own.
    results.SortBy(ListHeaderItem::Number, TV4ListHeaderControl::kAscending);
    // Both drops undone: the first order again.
    ASSERT_TRUE(sounds.undo.Undo());
    ASSERT_TRUE(sounds.undo.Undo());
    const MV::DB::Item pad = library.AddPreset(u"Ambient Pad", u"Zed");
    library.AssignTag(pad, Amps(), false, false, false, -1);
    library.At(lead).texts[u"Author"] = u"Zed";
    TV4BrowserQuickSearchTextEdit* field = Page().GetTaggingPanel()->GetQuickSearchField();
    ASSERT_NE(field, nullptr);
    TypeInto(*field, u"Zed");
    ASSERT_EQ(RowNames(), (std::vector<std::u16string>{u"Lead", u"Ambient Pad"}));
    EXPECT_EQ(drop(TV4BrowserDragDropData(1, {}, pad), 0), UIA::DropEffect::Link);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Ambient Pad", u"Lead"}));
    field->SetText(u"");
    UIA::KeyEventData escape{UIA::Key::Escape, static_cast<std::int32_t>(UIA::Key::Escape), 1};
    (void)field->HandleEvent(UIA::Event::KeyUp, &escape);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Crunch", u"Ambient Pad", u"Lead"}));
    std::set<std::uint32_t> numbers;
    for (MV::DB::Item item : {clean, crunch, lead, pad})
        numbers.insert(library.GetOrderNumber(item, Amps().ToText()).value_or(99));
    EXPECT_EQ(numbers, (std::set<std::uint32_t>{0, 1, 2, 3}));

    // Refused: inside the dragged block, or sorted by another column.
    const int steps = sounds.undo.UndoStepCount();
    EXPECT_EQ(drop(TV4BrowserDragDropData({{lead, 0u}, {crunch, 2u}}), 1), UIA::DropEffect::None);
    results.SortBy(ListHeaderItem::Name, TV4ListHeaderControl::kAscending);
    EXPECT_EQ(drop(TV4BrowserDragDropData(0, {}, clean), 2), UIA::DropEffect::None);
    EXPECT_EQ(sounds.undo.UndoStepCount(), steps);
}

// The drags as the window delivers them: the editor hears the drag pass over a row, and the drop goes to whoever
// accepted it there. Rows dragged onto another row reorder the tag; sounds and banks of the previous version dropped
// from another program are imported, the sounds under the chosen tag; other files are refused.
TEST_F(SoundLibraryPageTest, RowsAndFilesDroppedInTheEditorReachTheList) {
    OpenOnAmps();
    EXPECT_EQ(DropRows(TV4BrowserDragDropData(0, {}, clean), RowPoint(2)), UIA::DropEffect::Link);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Crunch", u"Lead", u"Clean Chorus"}));
    EXPECT_EQ(sounds.undo.UndoName(), u"Set Preset Order");
    EXPECT_EQ(DropRows(TV4BrowserDragDropData({{lead, 1u}, {clean, 2u}}), RowPoint(0)), UIA::DropEffect::Link);
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Lead", u"Clean Chorus", u"Crunch"}));
    EXPECT_FALSE(Page().GetResults()->IsDropMarkerShown());

    const std::filesystem::path outside = settings / "outside";
    std::filesystem::create_directories(outside);
    for (const char* name : {"Gig.bnk", "Warm.VSD", "notes.txt"})
        std::ofstream(outside / name) << "content";
    const auto path = [&](const char* name) { return GP::Utf8ToWString((outside / name).string()); };
    const int steps = sounds.undo.UndoStepCount();
    EXPECT_EQ(DropFiles({path("notes.txt")}, RowPoint(1)), 0u);
    // Below the last row, where the list is empty, as well as on a row.
    EXPECT_EQ(DropFiles({path("notes.txt"), path("Warm.VSD"), path("Gig.bnk")}, RowPoint(List().GetRowCount() + 2)),
              UIA::DropEffect::Link);
    const MV::DB::Item imported(3);
    EXPECT_EQ(library.At(imported).texts[u"Name"], path("Warm.VSD"));
    EXPECT_TRUE(library.At(imported).tags.contains(Amps().ToText()));
    // The bank is read on the browser's worker.
    for (int i = 0; i < 500 && !controller->WaitUntilIdle(10); ++i)
        (void)controller->RunPendingGuiTasks();
    EXPECT_EQ(library.Imports(), (std::vector<std::u16string>{u"bank " + path("Gig.bnk")}));
    EXPECT_EQ(sounds.undo.UndoStepCount(), steps) << "no order is stored for files";
}

TEST_F(SoundLibraryPageTest, TheHeaderSortsAndTurnsTheDirectionOfTheActiveColumnOnly) {
    OpenWithLibrary();
    TV4ListHeaderControl& header = *Page().GetResults()->GetHeader();
    const auto click = [&](std::int32_t id) {
        EXPECT_TRUE(header.OnControlEvent(id, MGL::Notify::Action, nullptr));
        return std::pair{header.GetActiveItem(), header.GetDirection(header.GetActiveItem())};
    };
    using Sort = std::pair<ListHeaderItem, std::uint32_t>;
    EXPECT_EQ(click(TV4ListHeaderControl::kNameButton), (Sort{ListHeaderItem::Name, 0u}));
    EXPECT_EQ(click(TV4ListHeaderControl::kNameButton), (Sort{ListHeaderItem::Name, 1u}));
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Lead", u"Crunch", u"Clean Chorus"}));
    EXPECT_EQ(click(TV4ListHeaderControl::kRatingButton), (Sort{ListHeaderItem::Rating, 0u}));
    EXPECT_EQ(click(TV4ListHeaderControl::kNameButton), (Sort{ListHeaderItem::Name, 1u})) << "keeps its direction";
    // Previous and next walk the rows as sorted.
    EXPECT_EQ(controller->GetResultOrdering()[0].item, lead);
    EXPECT_EQ(click(TV4ListHeaderControl::kNumberButton), (Sort{ListHeaderItem::Number, 0u}));
    EXPECT_EQ(RowNames(), (std::vector<std::u16string>{u"Clean Chorus", u"Crunch", u"Lead"}));
}

TEST_F(SoundLibraryPageTest, APressThatMovesThreePixelsDragsTheSelectedRowsInListOrder) {
    OpenWithLibrary();
    TV4BrowserResultsSubForm& results = *Page().GetResults();
    TV4CustomListControl& list = List();
    std::vector<std::vector<std::uint32_t>> drags;
    GP::ScopedConnection one = results.singleItemDragged.Connect(
        [&](std::int32_t row, MV::DB::Item) { drags.push_back({static_cast<std::uint32_t>(row)}); });
    GP::ScopedConnection several = results.itemsDragged.Connect([&](const TV4BrowserResultsSubForm::DraggedRows& rows) {
        drags.emplace_back();
        for (const auto& [item, row] : rows)
            drags.back().push_back(row);
    });
    // A press on a row's name and a move of the given distance.
    const auto pressAndMove = [&](std::int32_t row, std::int32_t distance) {
        UIA::MouseButtonEventData press = PressOnRow(row, UIA::MouseButtonBit::Left);
        (void)results.HandleEvent(UIA::Event::MouseButton, &press);
        UIA::MouseEventData move;
        move.x = press.x;
        move.y = press.y + distance;
        (void)results.HandleEvent(UIA::Event::MouseMove, &move);
    };
    SelectRows({1});
    pressAndMove(1, 2);
    EXPECT_TRUE(drags.empty()) << "two pixels start no drag";
    pressAndMove(1, 3);
    EXPECT_EQ(drags, (std::vector<std::vector<std::uint32_t>>{{1u}}));
    // A press on one of several selected rows keeps them all for the drag.
    drags.clear();
    SelectRows({2, 0, 1});
    pressAndMove(2, 3);
    EXPECT_EQ(drags, (std::vector<std::vector<std::uint32_t>>{{0u, 1u, 2u}}));
    EXPECT_EQ(list.CountSelected(), 3);
}

TEST_F(SoundLibraryPageTest, TheNumberColumnWidensFromTheThousandthRow) {
    OpenWithLibrary();
    TV4BrowserResultsSubForm& results = *Page().GetResults();
    for (const auto& [rows, number, name] : {std::tuple{999, 30, 200}, std::tuple{1000, 35, 195}}) {
        results.SetResultCount(rows);
        for (int i = 0; i < rows; ++i)
            results.AppendResult(MV::DB::Item(i), u"Sound", 0);
        results.Refresh();
        EXPECT_EQ(results.GetHeader()->GetColumnWidth(ListHeaderItem::Number), number) << rows;
        EXPECT_EQ(results.GetHeader()->GetColumnWidth(ListHeaderItem::Name), name) << rows;
        EXPECT_EQ(results.GetNumberAt(rows - 1), rows);
    }
}

// Drawn for a person to look at, in the build folder: the list's context menu under a right click, a rename in
// place, and the marker of a reordering drag.
TEST_F(SoundLibraryPageTest, ARightClickOpensTheMenuOfItsRowAndTheChoiceIsCarriedOut) {
    PopupUserInterface ui;
    GetDatabase().GetUIDatabase()->SetUserInterface(&ui);
    OpenOnAmps();
    ui.manager = manager;
    Page().SetDatabase(&GetDatabase());
    const auto shoot = [&](const char* name) {
        ASSERT_TRUE(manager->Paint(false));
        const auto path = std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / name;
        EXPECT_TRUE(SkinFormFixture::WritePng(manager->GetBackBuffer(), path.string().c_str()));
    };
    TV4CustomListControl& list = List();
    TV4BrowserResultsSubForm& results = *Page().GetResults();
    // A right press and release on the second row.
    UIA::MouseButtonEventData mouse = PressOnRow(1, UIA::MouseButtonBit::Right);
    (void)results.HandleEvent(UIA::Event::MouseButton, &mouse);
    mouse.action = UIA::ButtonAction::Released;
    EXPECT_TRUE(results.HandleEvent(UIA::Event::MouseButton, &mouse));
    EXPECT_EQ(list.GetSelectedItem(0), crunch) << "the menu acts on the row under the pointer";
    ASSERT_TRUE(Page().GetContextMenuManager().IsMenuOpen());
    ASSERT_EQ(Page().GetContextMenuManager().GetShownMenu().GetEntries().size(), 5u);
    shoot("library-menu.png");

    // "Rename Preset": the editor opens over the name.
    ui.popup.ActivateEntry({0});
    EXPECT_FALSE(Page().GetContextMenuManager().IsMenuOpen());
    ASSERT_EQ(list.GetRenamingRow(), 1);
    list.GetNameEditor()->SetText(u"Crunch Rhythm");
    shoot("library-rename.png");
    list.GetNameEditor()->EndEditNow();
    std::u16string name;
    ASSERT_TRUE(library.GetItemString(crunch, u"Name", name));
    EXPECT_EQ(name, u"Crunch Rhythm");

    // A reordering drag shows where the row would land.
    TV4BrowserDragDropData payload(0, {}, clean);
    ::MV::TEST::OfferedDrag drag(payload);
    Page().OnResultsDragOver(drag.At(0, 0), {0, list.GetCellRect(1, 0).top}, 1);
    EXPECT_TRUE(results.IsDropMarkerShown());
    shoot("library-reorder.png");
    GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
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
