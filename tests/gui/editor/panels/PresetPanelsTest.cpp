// The sound library page's info and save panels in the editor: the info panel shows the selected sound and passes
// the user's edits to the library, the save panel saves the rack as a new sound with the tags selected; a name that
// is taken comes back as an unused proposal, and nothing the user typed besides it is lost.

#include "tests/gui/editor/panels/SoundLibraryFixture.h"

#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"
#include "browser/tagbrowser/TV4BrowserResultsPanel.h"
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Lists/ListControl2.h"
#include "uia/keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace MV::TAV::GUI::TEST {
namespace {

struct PresetPanelsTest : SoundLibraryFixture {
    TV4BrowserPresetInfoForm& Info() { return *Page().GetPresetInfoPanel(); }
    TV4BrowserSaveDialogForm& Save() { return *Page().GetSavePanel(); }
    template <class T>
    T& In(MGL::SubFormControl& panel, std::int32_t id) {
        auto* c = dynamic_cast<T*>(panel.GetEmbeddedForm()->GetControl(id));
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    MGL::TextEditControl& Field(MGL::SubFormControl& panel, std::int32_t id) {
        return In<MGL::TextEditControl>(panel, id);
    }
    // The user types into a field and leaves it.
    static void Enter(MGL::TextEditControl& field, const std::u16string& text) {
        const GP::Rect r = field.GetBounds();
        ASSERT_TRUE(field.BeginEditAt({r.left, r.top}));
        field.SetText(text);
        field.EndEditNow();
    }
    // A press and a release of the left button at x across the rating control.
    static void ClickStars(MGL::SelectorControl& stars, std::int32_t x) {
        UIA::MouseButtonEventData mouse;
        mouse.x = stars.GetBounds().left + x;
        mouse.y = stars.GetBounds().top + stars.GetBounds().Height() / 2;
        mouse.button = UIA::MouseButtonBit::Left;
        for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            mouse.action = action;
            (void)stars.HandleEvent(UIA::Event::MouseButton, &mouse);
        }
    }
    static MV::DB::TagPath Path(std::u16string_view first, std::u16string_view second = {}) {
        MV::DB::TagPath path;
        path.SetRoot(MV::DB::kRackPresetRoot);
        path.SetFirstLevel(first);
        if (!second.empty()) path.SetSecondLevel(second);
        return path;
    }
    void SelectRow(MV::DB::Item item) {
        List().DeselectAll(false);
        List().SetRowSelected(List().FindRowOfItem(item), true);
    }
};

TEST_F(PresetPanelsTest, BothPanelsStartHiddenAndTheInfoPanelShowsTheFirstSelectedSound) {
    OpenWithLibrary();
    EXPECT_FALSE(Page().IsPresetInfoShown());
    EXPECT_FALSE(Page().IsSavePanelShown());
    // Without a selected row the info button does nothing.
    Page().TogglePresetInfo();
    EXPECT_FALSE(Page().IsPresetInfoShown());

    library.SetItemAttribute(crunch, u"Comment", u"Edge of breakup", false, false);
    library.SetModificationDate(crunch, u"Tue Dec 29 17:05:09 2026");
    library.AssignTag(crunch, Path(u"Amps", u"Clean"), false, false, false, -1);
    SelectRow(crunch);
    Page().TogglePresetInfo();
    ASSERT_TRUE(Page().IsPresetInfoShown());
    EXPECT_EQ(Info().GetShownItem(), crunch);
    EXPECT_EQ(Info().GetName(), u"Crunch");
    EXPECT_EQ(Info().GetAuthor(), u"Bob");
    EXPECT_EQ(Info().GetComment(), u"Edge of breakup");
    EXPECT_EQ(Info().GetDateText(), u"Tue Dec 29 17:05:09 2026");
    EXPECT_FLOAT_EQ(Info().GetRatingValue(), 3.0f);
    MGL::ListControl2& tags = *Info().GetTagList();
    ASSERT_EQ(tags.GetRowCount(), 2);
    EXPECT_EQ(tags.GetCellText(0, 0), u"Amps");
    EXPECT_EQ(tags.GetCellText(1, 0), u"Amps  >   Clean");

    // A sound with nothing but a name shows empty texts and no stars; the placeholders never show.
    Info().ShowItem(lead);
    EXPECT_EQ(Info().GetComment(), u"");
    EXPECT_EQ(Info().GetDateText(), u"");
    EXPECT_EQ(tags.GetRowCount(), 0);
    Info().ShowItem(clean);
    EXPECT_FLOAT_EQ(Info().GetRatingValue(), 0.0f);

    // A row selected in the list is shown at once; the info button takes the panel away again.
    SelectRow(crunch);
    Page().TogglePresetInfo();
    EXPECT_FALSE(Page().IsPresetInfoShown());
}

TEST_F(PresetPanelsTest, TheTagRowsSelectTheActivePathAndAClickSelectsOrClearsATag) {
    OpenWithLibrary();
    library.AssignTag(crunch, Path(u"Amps", u"Clean"), false, false, false, -1);
    library.AssignTag(crunch, Path(u"Drive"), false, false, false, -1);
    Info().ShowItem(crunch);
    MGL::ListControl2& tags = *Info().GetTagList();
    ASSERT_EQ(tags.GetRowCount(), 3);
    EXPECT_FALSE(tags.IsRowSelected(0) || tags.IsRowSelected(1) || tags.IsRowSelected(2)) << "no tag path is active";

    std::vector<MV::DB::TagPath> clicked;
    const GP::ScopedConnection log =
        Info().TagClicked.Connect([&](const MV::DB::TagPath& path) { clicked.push_back(path); });
    MGL::DETAIL::ListNotification press;
    press.row = 1;
    EXPECT_TRUE(
        Info().OnControlEvent(TV4BrowserPresetInfoForm::kTagList, MGL::DETAIL::ListNotify::CellPressed, &press));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], Path(u"Amps", u"Clean"));
    // A press on a selected row: the list would edit it; the selection goes and the page is asked to clear it.
    tags.SetRowSelected(1, true);
    EXPECT_TRUE(
        Info().OnControlEvent(TV4BrowserPresetInfoForm::kTagList, MGL::DETAIL::ListNotify::CellPressed, &press));
    EXPECT_EQ(clicked.size(), 1u) << "a selected row is not clicked again";
    EXPECT_TRUE(
        Info().OnControlEvent(TV4BrowserPresetInfoForm::kTagList, MGL::DETAIL::ListNotify::EditRequested, &press));
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[1].GetDepth(), 0u);
    EXPECT_FALSE(tags.IsRowSelected(1));
}

TEST_F(PresetPanelsTest, TheInfoPanelsEditsReachTheLibrary) {
    OpenWithLibrary();
    SelectRow(crunch);
    Page().TogglePresetInfo();
    Enter(Field(Info(), TV4BrowserPresetInfoForm::kAuthorField), u"Cy");
    Enter(Field(Info(), TV4BrowserPresetInfoForm::kNotesField), u"Bridge pickup");
    std::u16string text;
    ASSERT_TRUE(library.GetItemString(crunch, u"Author", text));
    EXPECT_EQ(text, u"Cy");
    ASSERT_TRUE(library.GetItemString(crunch, u"Comment", text));
    EXPECT_EQ(text, u"Bridge pickup");

    // The stars: a click on the fourth star, let go there, rates four.
    MGL::SelectorControl& stars = In<MGL::SelectorControl>(Info(), TV4BrowserPresetInfoForm::kRating);
    EXPECT_EQ(stars.GetBounds().Width(), 73) << "the control is as wide as its picture";
    ClickStars(stars, 8 + 56 * 4 / 5);
    EXPECT_EQ(library.GetPresetRating(crunch), 4);
    Tick();
    EXPECT_EQ(List().GetRow(List().FindRowOfItem(crunch)).rating, 4) << "the list follows";
}

TEST_F(PresetPanelsTest, ARenameToATakenNameProposesAnUnusedOneAndTheOwnNameRenamesNothing) {
    OpenWithLibrary();
    SelectRow(crunch);
    Page().TogglePresetInfo();
    MGL::TextEditControl& name = Field(Info(), TV4BrowserPresetInfoForm::kNameField);
    EXPECT_TRUE(name.IsReadOnly());
    // Leaving the name as it was: no proposal, no rename.
    Page().RenameItem(crunch, u"Crunch");
    EXPECT_TRUE(name.IsReadOnly());
    EXPECT_EQ(name.GetText(), u"Crunch");

    Page().RenameItem(crunch, u"Lead");
    EXPECT_EQ(name.GetText(), u"Lead1");
    EXPECT_FALSE(name.IsReadOnly()) << "the user edits the proposal";
    std::u16string text;
    ASSERT_TRUE(library.GetItemString(crunch, u"Name", text));
    EXPECT_EQ(text, u"Crunch") << "nothing renamed yet";
    // Confirming the proposal renames, and the list and the panel show the new name.
    name.EndEditNow();
    EXPECT_TRUE(name.IsReadOnly());
    ASSERT_TRUE(library.GetItemString(crunch, u"Name", text));
    EXPECT_EQ(text, u"Lead1");
    EXPECT_EQ(Info().GetName(), u"Lead1");
    EXPECT_EQ(List().GetSelectedItem(0), crunch);
    EXPECT_EQ(List().GetRow(List().FindRowOfItem(crunch)).name, u"Lead1");
}

TEST_F(PresetPanelsTest, TheSavePanelSavesTheRackAsANewSoundWithItsDetails) {
    OpenWithLibrary();
    ASSERT_TRUE(GP::WriteRegistryString(TV4BrowserSaveDialogForm::kAuthorSetting, u"Ann"));
    controller->LoadPreset(crunch);
    // The info panel gives the top area back to the tagging panel when the save panel opens.
    SelectRow(crunch);
    Page().TogglePresetInfo();
    Page().ToggleSavePanel();
    ASSERT_TRUE(Page().IsSavePanelShown());
    EXPECT_FALSE(Page().IsPresetInfoShown());
    EXPECT_FALSE(Page().GetResultsPanel()->IsVisible()) << "the save panel takes the results' place";
    EXPECT_EQ(Save().GetName(), u"Crunch1") << "an unused name for the current sound";
    EXPECT_EQ(Save().GetAuthor(), u"Ann");
    EXPECT_EQ(Save().GetComment(), u"");
    const std::u16string date = Save().GetDateText();
    const std::string narrow(date.begin(), date.end());
    // "Tue Dec 29 17:05:09 2026", in English whatever the locale.
    std::tm parsed{};
    std::istringstream in(narrow);
    in.imbue(std::locale::classic());
    in >> std::get_time(&parsed, "%a %b %d %H:%M:%S %Y");
    EXPECT_TRUE(!in.fail() && in.peek() == std::char_traits<char>::eof() && narrow.size() == 24u) << narrow;

    // A name that is taken: the proposal replaces it and the notes, author and stars entered stay.
    Enter(Field(Save(), TV4BrowserSaveDialogForm::kNameField), u"Lead");
    Enter(Field(Save(), TV4BrowserSaveDialogForm::kAuthorField), u"Dee");
    Enter(Field(Save(), TV4BrowserSaveDialogForm::kNotesField), u"Neck pickup, tone at 7");
    In<MGL::SelectorControl>(Save(), TV4BrowserSaveDialogForm::kRating).SetValue(2.5f);
    EXPECT_EQ(Save().GetRating(), 3) << "a half goes up";
    Page().ToggleSavePanel();
    ASSERT_TRUE(Page().IsSavePanelShown());
    EXPECT_EQ(Save().GetName(), u"Lead1");
    EXPECT_EQ(Save().GetComment(), u"Neck pickup, tone at 7");
    EXPECT_EQ(Save().GetRating(), 3);
    EXPECT_FALSE(library.FindRackPreset(u"Lead1").IsValid());

    // Confirmed: saved with everything entered; the author is remembered for the next save.
    Enter(Field(Save(), TV4BrowserSaveDialogForm::kNameField), u"Neck/Lead.v2");
    Page().ToggleSavePanel();
    EXPECT_FALSE(Page().IsSavePanelShown());
    EXPECT_TRUE(Page().GetResultsPanel()->IsVisible());
    const MV::DB::Item saved = library.FindRackPreset(u"Neck_Lead_v2");
    ASSERT_TRUE(saved.IsValid()) << "folder separators and dots cannot be part of a file's name";
    std::u16string text;
    ASSERT_TRUE(library.GetItemString(saved, u"Author", text));
    EXPECT_EQ(text, u"Dee");
    ASSERT_TRUE(library.GetItemString(saved, u"Comment", text));
    EXPECT_EQ(text, u"Neck pickup, tone at 7");
    EXPECT_EQ(library.GetPresetRating(saved), 3);
    EXPECT_EQ(controller->GetCurrentItem(), saved);
    std::u16string author;
    ASSERT_TRUE(GP::ReadRegistryString(TV4BrowserSaveDialogForm::kAuthorSetting, u"", author));
    EXPECT_EQ(author, u"Dee");
    Tick();
    EXPECT_GE(List().FindRowOfItem(saved), 0) << "the new sound is listed";
}

TEST_F(PresetPanelsTest, ReturnSavesOnlyAfterTheNameOrAuthorWasLeftAndCancelKeepsEverything) {
    OpenWithLibrary();
    // Save As clicked as the user clicks it.
    MGL::Control& saveAs = In<MGL::Control>(*Page().GetResultsPanel(), TV4BrowserResultsPanel::kSaveAsButton);
    GP::Point at{(saveAs.GetBounds().left + saveAs.GetBounds().right) / 2,
                 (saveAs.GetBounds().top + saveAs.GetBounds().bottom) / 2};
    saveAs.PointToWindow(at);
    UIA::MouseButtonEventData click;
    click.x = at.x;
    click.y = at.y;
    click.button = UIA::MouseButtonBit::Left;
    for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
        click.action = action;
        (void)manager->ProcessEvent(UIA::Event::MouseButton, &click);
    }
    ASSERT_TRUE(Page().IsSavePanelShown());
    // The name is the keyboard's at once: what the user types replaces the proposal.
    EXPECT_EQ(manager->GetFocusedControl(), &Field(Save(), TV4BrowserSaveDialogForm::kNameField));
    UIA::KeyEventData selectAll{'A' | UIA::Modifier::Ctrl, -1, 1};
    (void)manager->ProcessEvent(UIA::Event::KeyDown, &selectAll);
    std::u16string typed = u"Q";
    (void)manager->ProcessEvent(UIA::Event::Character, &typed);
    EXPECT_EQ(Save().GetName(), u"Q");
    int confirmed = 0;
    const GP::ScopedConnection log = Save().SaveConfirmed.Connect([&](const std::u16string&) { ++confirmed; });
    UIA::KeyEventData enter{UIA::Key::Enter, -1, 1};
    EXPECT_FALSE(Save().IsReturnCommitting()) << "the name is being edited";
    Field(Save(), TV4BrowserSaveDialogForm::kNameField).EndEditNow();
    EXPECT_TRUE(Save().IsReturnCommitting());
    // In the notes Return is a new line.
    MGL::TextEditControl& notes = Field(Save(), TV4BrowserSaveDialogForm::kNotesField);
    ASSERT_TRUE(notes.BeginEditAt({notes.GetBounds().left, notes.GetBounds().top}));
    EXPECT_FALSE(Save().IsReturnCommitting());
    (void)Save().HandleEvent(UIA::Event::KeyDown, &enter);
    EXPECT_EQ(confirmed, 0);
    notes.EndEditNow();
    EXPECT_FALSE(Save().IsReturnCommitting());
    Enter(Field(Save(), TV4BrowserSaveDialogForm::kAuthorField), u"Eve");
    ASSERT_TRUE(Save().IsReturnCommitting());
    // An empty name saves nothing, Return or button.
    Field(Save(), TV4BrowserSaveDialogForm::kNameField).SetText(u"");
    (void)Save().HandleEvent(UIA::Event::KeyDown, &enter);
    EXPECT_EQ(confirmed, 0);
    Field(Save(), TV4BrowserSaveDialogForm::kNameField).SetText(u"Eve's Clean");
    Enter(Field(Save(), TV4BrowserSaveDialogForm::kAuthorField), u"Eve");
    (void)Save().HandleEvent(UIA::Event::KeyDown, &enter);
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(library.FindRackPreset(u"Eve's Clean").IsValid());

    // Cancel: the panel goes, nothing is saved, the results come back.
    Page().ToggleSavePanel();
    Page().CancelSavePanel();
    EXPECT_FALSE(Page().IsSavePanelShown());
    EXPECT_TRUE(Page().GetResultsPanel()->IsVisible());
    EXPECT_FALSE(library.FindRackPreset(u"Eve's Clean1").IsValid());
}

TEST_F(PresetPanelsTest, TheSavePanelBorrowsTheTagListsAndATagOfTheInfoPanelSelectsItsPath) {
    library.AddTag(Path(u"Style", u"Rock"), false, false, true);
    library.AddTag(Path(u"Amps"), false, false, true);
    OpenWithLibrary();
    library.AssignTag(crunch, Path(u"Style", u"Rock"), false, false, false, -1);
    Page().ReloadTags(true);
    Page().SetActiveTagPath(Path(u"Amps"));
    // Saving: the tags chosen for the new sound are its tags; the selection from before comes back afterwards only
    // when the save is cancelled.
    Page().ToggleSavePanel();
    Page().SetActiveTagPath(Path(u"Style", u"Rock"));
    Page().CancelSavePanel();
    MV::DB::TagPath active;
    Page().GetActiveTagPath(active);
    EXPECT_EQ(active, Path(u"Amps")) << "cancelled: the tags as they were";
    Page().ToggleSavePanel();
    Page().SetActiveTagPath(Path(u"Style", u"Rock"));
    Field(Save(), TV4BrowserSaveDialogForm::kNameField).SetText(u"Riff");
    Page().ToggleSavePanel();
    const MV::DB::Item riff = library.FindRackPreset(u"Riff");
    ASSERT_TRUE(riff.IsValid());
    const std::vector<std::u16string> tags = library.GetItemTags(riff);
    EXPECT_NE(std::find(tags.begin(), tags.end(), Path(u"Style", u"Rock").ToText()), tags.end());
    EXPECT_EQ(std::find(tags.begin(), tags.end(), Path(u"Amps").ToText()), tags.end());
    // The state keeps the tags selected with the current preset.
    EXPECT_EQ(sounds.selectedTags.size(), 2u);

    // A tag clicked in the info panel selects its path; the sounds selected stay selected where they are listed.
    Page().SetActiveTagPath(MV::DB::TagPath{});
    SelectRow(crunch);
    Page().TogglePresetInfo();
    Info().TagClicked.Emit(Path(u"Style", u"Rock"));
    Page().GetActiveTagPath(active);
    EXPECT_EQ(active, Path(u"Style", u"Rock"));
    EXPECT_EQ(List().GetSelectedItem(0), crunch);
}

TEST_F(PresetPanelsTest, TheStateKeepsTheCurrentSoundsTextsWhateverTheInfoPanelShows) {
    OpenWithLibrary();
    library.SetItemAttribute(crunch, u"Comment", u"Edge of breakup", false, false);
    controller->LoadPreset(crunch);
    // The info panel shows another sound, its author half typed over.
    SelectRow(lead);
    Page().TogglePresetInfo();
    MGL::TextEditControl& author = Field(Info(), TV4BrowserPresetInfoForm::kAuthorField);
    ASSERT_TRUE(author.BeginEditAt({author.GetBounds().left, author.GetBounds().top}));
    author.SetText(u"Someone else");
    Tick();
    EXPECT_EQ(sounds.metadata.author, u"Bob");
    EXPECT_EQ(sounds.metadata.comment, u"Edge of breakup");
    author.EndEditNow();
    EXPECT_EQ(sounds.metadata.author, u"Bob") << "the other sound's author changed, not the current one's";
}

TEST_F(PresetPanelsTest, ThePanelsFitTheHeightTheyAreGiven) {
    OpenWithLibrary();
    Info().SetVerticalExtent(0, 300);
    EXPECT_EQ(Info().GetBounds().Height(), 300);
    const GP::Rect list = Info().GetTagList()->GetBounds();
    EXPECT_EQ(list.top, 206);
    EXPECT_EQ(list.Height(), 300 - 203 - 5) << "the tag list takes what is left below its caption";
    EXPECT_EQ(Info().GetMinimumHeight(), 203 + 3 * Info().GetTagList()->GetDefaultRowHeight() + 12);

    Save().SetVerticalExtent(283, 545);
    const std::int32_t h = 545 - 283;
    auto& save = In<MGL::Control>(Save(), TV4BrowserSaveDialogForm::kSaveButton);
    auto& cancel = In<MGL::Control>(Save(), TV4BrowserSaveDialogForm::kCancelButton);
    EXPECT_EQ(save.GetBounds().bottom, h) << "the buttons stand at the panel's foot";
    EXPECT_EQ(cancel.GetBounds().top, save.GetBounds().top);
    EXPECT_EQ(Field(Save(), TV4BrowserSaveDialogForm::kNotesField).GetBounds().bottom, save.GetBounds().top - 9);
    EXPECT_EQ(Save().GetMinimumHeight(), 83 + 50);
}

TEST(PresetPanelRules, RatingsAndRowTexts) {
    const std::pair<float, int> released[] = {{2.5f, 2}, {3.5f, 4}, {0.1f, 0}, {0.15f, 0}, {0.6f, 1}, {5.0f, 5}};
    for (const auto& [value, rating] : released)
        EXPECT_EQ(TV4BrowserPresetInfoForm::RatingOf(value), rating) << value;
    MV::DB::TagPath path;
    EXPECT_EQ(TV4BrowserPresetInfoForm::RowText(path), u"");
    path.SetRoot(MV::DB::kRackPresetRoot);
    path.SetLevels(MV::DB::kRackPresetRoot, u"Amps", u"Clean", u"Jazz");
    EXPECT_EQ(TV4BrowserPresetInfoForm::RowText(path), u"Amps  >   Clean  >   Jazz");
}

} // namespace
} // namespace MV::TAV::GUI::TEST
