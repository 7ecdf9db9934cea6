// The sound library page's tag tree and quick search in the editor, over an in-memory library: the three levels
// follow the selection and the query joins them with the search text, a new tag is named in place and checked,
// presets dropped on a tag are tagged (or moved from the tag they came from), tags are deleted from the context menu,
// and every change of the library is one undo step. The page with tags chosen is written to tags.png.

#include "tests/browser/controller/FakePresetLibrary.h"
#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/gui/editor/panels/SoundLibraryFixture.h"
#include "tests/gui/editor/panels/Typing.h"

#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4BrowserQuickSearchTextEdit.h"
#include "browser/tagbrowser/TV4BrowserTagList.h"
#include "browser/tagbrowser/TV4BrowserTagSubForm.h"
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "browser/tagbrowser/TV4TagListControl.h"
#include "gui/editor/window/EditorBrowserView.h"

#include "gp/text/Convert.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace MV::TAV::GUI::TEST {
namespace {

MV::DB::TagPath Path(std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {}) {
    MV::DB::TagPath path;
    path.SetRoot(MV::DB::kRackPresetRoot);
    path.SetFirstLevel(a);
    if (!b.empty()) path.SetSecondLevel(b);
    if (!c.empty()) path.SetThirdLevel(c);
    return path;
}

// The editor's view with the questions answered OK and written down.
class AnsweringView final : public EditorBrowserView {
public:
    using EditorBrowserView::EditorBrowserView;
    std::int32_t Ask(const BrowserQuestion& question) override {
        asked.push_back(question.name);
        return BrowserQuestion::kOk;
    }
    std::vector<std::string> asked;
};

struct TagBrowserTest : LibraryPageFixture<AnsweringView> {
    MV::DB::Item ag, ad, bgd, b;

    // Alpha holds Gamma and Delta, Beta holds Gamma, which holds Deep; one preset on each branch.
    void OpenWithTags() {
        for (const MV::DB::TagPath& path :
             {Path(u"Alpha", u"Gamma"), Path(u"Alpha", u"Delta"), Path(u"Beta", u"Gamma", u"Deep")})
            library.AddTag(path, false, false, true);
        ag = library.AddPreset(u"Alpha Gamma", u"Ann");
        ad = library.AddPreset(u"Alpha Delta", u"Bob");
        bgd = library.AddPreset(u"Beta Gamma Deep", u"Ann");
        b = library.AddPreset(u"Beta", u"Cy");
        library.AssignTag(ag, Path(u"Alpha", u"Gamma"), false, false, false, -1);
        library.AssignTag(ad, Path(u"Alpha", u"Delta"), false, false, false, -1);
        library.AssignTag(bgd, Path(u"Beta", u"Gamma", u"Deep"), false, false, false, -1);
        library.AssignTag(b, Path(u"Beta"), false, false, false, -1);
        (void)OpenAttached();
    }
    TV4BrowserTaggingPanel& Panel() { return *Page().GetTaggingPanel(); }
    TV4BrowserTagSubForm& Tags() { return *Panel().GetTagSubForm(); }
    TV4BrowserTagList& Level(int level) { return *Tags().GetList(level); }
    std::vector<std::u16string> Names(int level) {
        std::vector<std::u16string> names;
        for (std::int32_t row = 0; row < Level(level).GetTagCount(); ++row)
            names.push_back(Level(level).GetTagName(row));
        return names;
    }
    std::vector<std::u16string> Shown() {
        std::vector<std::u16string> names;
        for (const ResultRow& row : Page().GetResultList()->GetRows())
            names.push_back(row.name);
        std::ranges::sort(names);
        return names;
    }
    std::u16string ActivePath() {
        MV::DB::TagPath path;
        Page().GetActiveTagPath(path);
        return path.GetDepth() > 0 ? path.ToText() : std::u16string{};
    }
    // A left click on a tag row, with Ctrl or without, as the tag list gets it.
    void ClickRow(int level, std::int32_t row, bool ctrl = false) {
        TV4TagListControl& tags = *Level(level).GetTagList();
        const GP::Rect cell = tags.GetCellRect(row, 0);
        UIA::MouseButtonEventData mouse;
        mouse.x = tags.GetBounds().left + cell.left + 4;
        mouse.y = tags.GetBounds().top + cell.top + 4;
        mouse.modifiers = ctrl ? UIA::Modifier::Ctrl : 0;
        mouse.button = UIA::MouseButtonBit::Left;
        for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            mouse.action = action;
            (void)tags.HandleEvent(UIA::Event::MouseButton, &mouse);
        }
    }
    // Drags one preset over a tag row and drops it there, Ctrl held for a move, as the window delivers the drag: over
    // the editor, then to whoever accepted it. The effect the drop took; 0 when refused.
    std::uint32_t DropOnRow(int level, std::int32_t row, MV::DB::Item item, bool ctrl) {
        const TV4TagListControl& tags = *Level(level).GetTagList();
        const GP::Rect cell = tags.GetCellRect(row, 0);
        GP::Point at{tags.GetBounds().left + cell.left + 4, tags.GetBounds().top + tags.GetScrollY() + cell.top + 4};
        static_cast<const MGL::Control&>(tags).PointToWindow(at);
        return DropRows(TV4BrowserDragDropData(0, u"", item), at, ctrl ? UIA::Modifier::Ctrl : 0);
    }
    // Names the new tag of a level as the user would end the edit: the field's text, then Return.
    void NameNewTag(int level, std::u16string_view name) {
        MGL::TextEditControl& editor = *Level(level).GetNameEditor();
        editor.SetText(name);
        editor.EndEditNow();
    }
};

TEST_F(TagBrowserTest, TheLevelsShowTheChildrenOfEverySelectedRowAndTheQueryJoinsThem) {
    OpenWithTags();
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_TRUE(Names(1).empty());
    EXPECT_EQ(Shown().size(), 4u) << "no tag chosen: every sound";

    ClickRow(0, 0);
    EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Delta", u"Gamma"}));
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha Delta", u"Alpha Gamma"}));
    EXPECT_EQ(ActivePath(), u"RP://Alpha");

    // A second root with Ctrl: both parents' children, Gamma twice and kept apart by its parent.
    ClickRow(0, 1, true);
    EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Delta", u"Gamma", u"Gamma"}));
    EXPECT_EQ(Level(1).GetParentRow(1), 0);
    EXPECT_EQ(Level(1).GetParentRow(2), 1);
    EXPECT_EQ(Shown().size(), 4u);
    EXPECT_EQ(ActivePath(), u"") << "two roots chosen: no single path";

    // Both Gammas: (Alpha or Beta) and (Alpha Gamma or Beta Gamma).
    ClickRow(1, 1);
    ClickRow(1, 2, true);
    EXPECT_EQ(Names(2), (std::vector<std::u16string>{u"Deep"}));
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha Gamma", u"Beta Gamma Deep"}));

    // A click on a chosen row lets it go, and only it.
    ClickRow(1, 1);
    EXPECT_FALSE(Level(1).IsTagRowSelected(1));
    EXPECT_TRUE(Level(1).IsTagRowSelected(2));
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Beta Gamma Deep"}));

    // The controller's list is the one shown, and the path the editor keeps is the tree's.
    EXPECT_EQ(controller->GetResultOrdering().Size(), 1u);
    ClickRow(0, 0); // lets Alpha go: Beta alone
    ClickRow(1, 0);
    EXPECT_EQ(controller->GetActiveTagPath(), Path(u"Beta", u"Gamma"));
    EXPECT_EQ(sounds.activeTagPath, Path(u"Beta", u"Gamma")) << "the instance's state keeps the tree's path";
    ClickRow(0, 1); // lets Beta go: nothing chosen
    EXPECT_EQ(sounds.activeTagPath, std::nullopt);
}

// The host restoring a state selects the path it kept in the tree, on the editor's tick, and the list follows; a
// rescan of the library lets the tree's root selection go.
TEST_F(TagBrowserTest, ARestoredStatesPathIsSelectedAndARescanLetsTheRootGo) {
    OpenWithTags();
    ASSERT_TRUE(controller->IsSynchronised());
    sounds.activeTagPath = Path(u"Beta", u"Gamma");
    controller->OnStateRestored();
    for (int tick = 0; tick < 500 && ActivePath().empty(); ++tick) {
        (void)controller->RunPendingGuiTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ActivePath(), Path(u"Beta", u"Gamma").ToText());
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Beta Gamma Deep"}));

    controller->RescanDatabase();
    EXPECT_EQ(ActivePath(), u"");
    EXPECT_FALSE(Level(0).IsTagRowSelected(1));
}

TEST_F(TagBrowserTest, TheQuickSearchFiltersOnEveryKeyAndTheClearButtonAndEscapeBringAllBack) {
    OpenWithTags();
    ClickRow(0, 0);
    TV4BrowserQuickSearchTextEdit& field = *Panel().GetQuickSearchField();
    int reports = 0;
    const GP::ScopedConnection counted = field.searchTextChanged.Connect([&] { ++reports; });
    TypeInto(field, u"gam");
    EXPECT_EQ(reports, 3) << "one query per key";
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha Gamma"})) << "the text and the tag both hold";
    field.SetText(u"");
    TypeInto(field, u"bob");
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha Delta"})) << "authors match too";

    // The clear button empties the field and asks again, also when it is empty already.
    auto* clear =
        dynamic_cast<MGL::SwitchControl*>(Panel().GetEmbeddedForm()->GetControl(TV4BrowserTaggingPanel::kClearButton));
    ASSERT_NE(clear, nullptr);
    const auto press = [&] {
        UIA::MouseButtonEventData mouse;
        mouse.x = clear->GetBounds().left + 5;
        mouse.y = clear->GetBounds().top + 5;
        mouse.button = UIA::MouseButtonBit::Left;
        for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            mouse.action = action;
            (void)clear->HandleEvent(UIA::Event::MouseButton, &mouse);
        }
    };
    field.EndEditNow();
    press();
    EXPECT_EQ(field.GetText(), u"");
    EXPECT_EQ(Shown().size(), 2u);
    library.At(ad).texts[u"Name"] = u"Renamed";
    press();
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha Gamma", u"Renamed"}));

    // Escape reports even while the field is not being edited.
    reports = 0;
    UIA::KeyEventData escape{UIA::Key::Escape, static_cast<std::int32_t>(UIA::Key::Escape), 1};
    EXPECT_TRUE(field.HandleEvent(UIA::Event::KeyUp, &escape));
    EXPECT_EQ(reports, 1);
}

TEST_F(TagBrowserTest, ANewTagIsNamedInPlaceCheckedAndOneUndoStep) {
    OpenWithTags();
    TV4BrowserTagList& roots = Level(0);
    // A double click below the last row arms the list; the release starts the name.
    UIA::MouseButtonEventData mouse;
    mouse.x = roots.GetBounds().left + 10;
    mouse.y = roots.GetBounds().top + roots.GetBounds().Height() - 10;
    mouse.button = UIA::MouseButtonBit::Left;
    mouse.action = UIA::ButtonAction::DoubleClick;
    EXPECT_TRUE(roots.HandleEvent(UIA::Event::MouseButton, &mouse));
    mouse.action = UIA::ButtonAction::Released;
    EXPECT_TRUE(roots.HandleEvent(UIA::Event::MouseButton, &mouse));
    MGL::TextEditControl& editor = *roots.GetNameEditor();
    ASSERT_TRUE(editor.IsVisible());
    EXPECT_EQ(editor.GetText(), u"<new tag>");
    EXPECT_NE(editor.GetEditState(), MGL::TextEditControl::EditState::Idle);
    EXPECT_EQ(roots.GetTagCount(), 3);
    // While the name is typed, clicks on the list change nothing.
    ClickRow(0, 0);
    EXPECT_FALSE(roots.IsTagRowSelected(0));

    TypeInto(editor, u"Chill");
    UIA::KeyEventData enter{UIA::Key::Enter, -1, 1};
    (void)editor.HandleEvent(UIA::Event::KeyDown, &enter);
    EXPECT_FALSE(editor.IsVisible());
    EXPECT_TRUE(library.TagExists(Path(u"Chill")));
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Chill"}));
    ASSERT_TRUE(sounds.undo.Undo());
    EXPECT_FALSE(library.TagExists(Path(u"Chill")));
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Alpha", u"Beta"}));

    // Refused names: a message, the new row goes, nothing is added. A tab would split the stored path.
    struct Case {
        const char16_t* name;
        const char* message;
    };
    const Case refused[] = {
        {u"Effect", "InvalidTagNameDialog"}, {u"<new tag>", "InvalidTagNameDialog"},  {u"", "TagNameExistsDialog"},
        {u"Beta", "TagNameExistsDialog"},    {u"Slow\tJams", "InvalidTagNameDialog"}, {u"   ", "InvalidTagNameDialog"}};
    for (const Case& c : refused) {
        view->asked.clear();
        roots.NewTag();
        NameNewTag(0, c.name);
        EXPECT_EQ(view->asked, (std::vector<std::string>{c.message})) << GP::WStringToUtf8(c.name);
        EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    }
    // Another letter case is another tag; a first-level tag needs one root chosen.
    roots.NewTag();
    NameNewTag(0, u"beta");
    EXPECT_TRUE(library.TagExists(Path(u"beta")));
    ClickRow(0, 0);
    ClickRow(0, 1, true);
    EXPECT_FALSE(Tags().CreateTagAtLevel(1, u"Solo"));
    ClickRow(0, 0); // lets Alpha go: Beta alone
    Level(1).NewTag();
    NameNewTag(1, u"Solo");
    EXPECT_TRUE(library.TagExists(Path(u"Beta", u"Solo")));
    EXPECT_TRUE(Level(0).IsTagRowSelected(1)) << "the tree keeps its selection as it reloads";
}

TEST_F(TagBrowserTest, APresetDroppedOnATagIsTaggedAndAMoveLeavesTheTagItCameFrom) {
    OpenWithTags();
    ClickRow(0, 0); // Alpha
    const std::u16string alpha = Path(u"Alpha").ToText(), beta = Path(u"Beta").ToText();
    const std::u16string alphaDelta = Path(u"Alpha", u"Delta").ToText();

    // Without Ctrl a link: the preset keeps its tags and gains Beta.
    Tags().RememberTagSelection();
    EXPECT_EQ(DropOnRow(0, 1, ad, false), UIA::DropEffect::Link);
    Tags().RestoreTagSelection();
    EXPECT_TRUE(library.At(ad).tags.contains(beta));
    EXPECT_TRUE(library.At(ad).tags.contains(alphaDelta));
    ASSERT_TRUE(sounds.undo.Undo());
    EXPECT_FALSE(library.At(ad).tags.contains(beta));

    // With Ctrl, from the chosen Alpha onto Beta: a move.
    Tags().RememberTagSelection();
    EXPECT_EQ(DropOnRow(0, 1, ad, true), UIA::DropEffect::Move);
    Tags().RestoreTagSelection();
    EXPECT_TRUE(library.At(ad).tags.contains(beta));
    EXPECT_FALSE(library.At(ad).tags.contains(alpha));
    EXPECT_FALSE(library.At(ad).tags.contains(alphaDelta));
    EXPECT_TRUE(Level(0).IsTagRowSelected(0)) << "the drag's hovering is undone";
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha Gamma"}));

    // Onto a tag below the one it came from: taking Alpha away would take the new tag too; it stays.
    Tags().RememberTagSelection();
    EXPECT_EQ(DropOnRow(1, 0, ag, true), UIA::DropEffect::Move); // Delta under Alpha
    Tags().RestoreTagSelection();
    EXPECT_TRUE(library.At(ag).tags.contains(alphaDelta));
    EXPECT_TRUE(library.At(ag).tags.contains(alpha));

    // A move is offered only from a single chosen tag.
    ClickRow(0, 1, true);
    Tags().RememberTagSelection();
    EXPECT_EQ(DropOnRow(0, 1, bgd, true), UIA::DropEffect::None);
    Tags().RestoreTagSelection();
}

TEST_F(TagBrowserTest, TheContextMenuDeletesTheChosenTagsEachOneUndoStep) {
    OpenWithTags();
    MGL::PopupMenuControl menu;
    ASSERT_TRUE(Level(1).FillContextMenu(menu));
    ASSERT_EQ(menu.GetEntryCount({}), 3);
    EXPECT_FALSE(menu.GetEntry({0})->enabled) << "a first-level tag needs one root chosen";
    EXPECT_FALSE(menu.GetEntry({2})->enabled) << "nothing chosen to delete";

    ClickRow(0, 0);
    ClickRow(0, 1, true);
    menu.Clear();
    ASSERT_TRUE(Level(0).FillContextMenu(menu));
    EXPECT_TRUE(menu.GetEntry({2})->enabled);
    menu.GetEntry({2})->action();
    EXPECT_EQ(Names(0).size(), 2u) << "the command waits for the menu to close";
    Tick();
    EXPECT_TRUE(Names(0).empty());
    EXPECT_FALSE(library.TagExists(Path(u"Beta", u"Gamma", u"Deep")));
    EXPECT_TRUE(library.At(bgd).tags.empty());
    ASSERT_TRUE(sounds.undo.Undo());
    ASSERT_TRUE(sounds.undo.Undo());
    Page().ReloadTags(true);
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_TRUE(library.At(bgd).tags.contains(Path(u"Beta", u"Gamma", u"Deep").ToText()));
}

// An import on the controller's worker adds tags: the page takes them on its next tick, keeping what is chosen.
TEST_F(TagBrowserTest, TagsAddedOnAnotherThreadShowOnTheNextTickThreads) {
    OpenWithTags();
    ClickRow(0, 1); // Beta
    std::thread worker([&] { library.AddTag(Path(u"Imported", u"Bank"), false, true, true); });
    worker.join();
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Alpha", u"Beta"})) << "not from the other thread";
    Tick();
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Imported"}));
    EXPECT_TRUE(Level(0).IsTagRowSelected(1));
    EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Gamma"}));
}

TEST_F(TagBrowserTest, ThePageWithTagsChosenIsDrawn) {
    OpenWithTags();
    ClickRow(0, 0);
    ClickRow(1, 1);
    TypeInto(*Panel().GetQuickSearchField(), u"a");
    Tick(2);
    ASSERT_TRUE(manager->Paint(false));
    const auto path = std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / "tags.png";
    EXPECT_TRUE(SkinFormFixture::WritePng(manager->GetBackBuffer(), path.string().c_str()));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
