/*
 * Drives a real browser controller against an in-memory library and instrument and checks what its
 * editing calls leave behind: tags, order numbers, names, undo steps, questions and imports. A
 * shared fixture wires the three together and seeds three presets; tests change the library's
 * entries directly to set a scene, then act through the controller. Where a form matters, a
 * recording view is attached for the length of a scope, and its answer steers the controller's
 * branch. Work that the controller hands to the GUI thread runs when a test calls
 * RunPendingGuiTasks, so the test thread plays the editor's tick and polls with a limit.
 */
#include "browser/controller/PresetNames.h"
#include "browser/controller/PreviousVersionContent.h"
#include "browser/controller/TV4BrowserController.h"
#include "gp/settings/Registry.h"
#include "tests/browser/controller/FakePresetLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace MV::TAV::GUI {
namespace {

using TEST::FakeInstrument;
using TEST::FakePresetLibrary;

// Stands in for the open form: it logs the questions, status texts, tag selections and root clears
// it receives, and gives back one preset answer. The logs keep growing across calls, so a test
// that checks a later question clears them first or compares sizes.
class AnsweringView final : public BrowserView {
public:
    // Empty texts are logged too; the synchronising test counts them to know how far the rescan
    // has come.
    void ShowStatus(const std::u16string& text) override { statuses.push_back(text); }
    std::vector<std::u16string> statuses;
    std::vector<std::u16string> texts;
    MV::DB::TagPath GetActiveTagPath() const override { return {}; }
    void SelectResult(MV::DB::Item, bool, bool) override {}
    std::int32_t Ask(const BrowserQuestion& question) override {
        asked.push_back(question.name);
        texts.push_back(question.text);
        // The same answer goes to each question until the test assigns another, so one call that
        // asks several things gets it several times.
        return answer;
    }
    void SetActiveTagPath(const MV::DB::TagPath& path) override { selected.push_back(path.ToText()); }
    void ClearRootTagSelection() override { ++rootClears; }
    std::vector<std::string> asked;
    // Yes is the default, so a test that doesn't care about the questions lets the controller go
    // ahead.
    std::int32_t answer = BrowserQuestion::kYes;
    std::vector<std::u16string> selected;
    int rootClears = 0;
};

// Builds a path below the rack preset root. An empty second name leaves that level unset, while
// the first is set even when empty, which the tests of unusable names rely on.
MV::DB::TagPath Path(std::u16string_view first, std::u16string_view second = {}) {
    MV::DB::TagPath path;
    path.SetRoot(MV::DB::kRackPresetRoot);
    path.SetFirstLevel(first);
    if (!second.empty()) path.SetSecondLevel(second);
    return path;
}

// Gives each test its own library, instrument and controller, with three presets chosen so that a
// search for "ab" meets one by name, one by author and one not at all.
class BrowserEditsTest : public ::testing::Test {
protected:
    // The members exist before this body runs, so the presets arrive in a library the controller
    // already knows. The hook makes a load in the library show up as the instrument's rack, which
    // the tests read back.
    BrowserEditsTest() {
        library.onLoad = [this](const std::u16string& name) { instrument.LoadSound(name); };
        abba = library.AddPreset(u"Abba Lead", u"Kim");
        clean = library.AddPreset(u"Clean", u"Rob Ab");
        crunch = library.AddPreset(u"Crunch", u"Ann");
        // The tags go straight into the entries, past the controller, so no undo step exists when
        // a test begins and step counts start at zero.
        for (auto [item, tag] : {std::pair{abba, u"RP://Lead"}, {clean, u"RP://Clean"}, {crunch, u"RP://Lead"}})
            library.At(item).tags.insert(tag);
    }

    // Runs the controller's current query and returns the items in result order. The callback
    // fills a local vector by reference, so it must have been called by the time RunQuery returns.
    std::vector<MV::DB::Item> Found() {
        TV4BrowserQueryResults results;
        std::vector<MV::DB::Item> found;
        controller.RunQuery(
            results,
            [&](TV4BrowserQueryResults* r) {
                for (const auto& entry : r->Entries())
                    found.push_back(entry.item);
            },
            1, u"RP://Lead");
        return found;
    }

    // The order of these members matters: the controller is built from the library and the
    // instrument, so it has to come after them, and it is then destroyed before them.
    FakePresetLibrary library;
    FakeInstrument instrument;
    TV4BrowserController controller{library, instrument};
    MV::DB::Item abba, clean, crunch;
};

// The tagging panel's search: the text in the name or the author, and on each level one of the selected tags.
TEST_F(BrowserEditsTest, ASearchByTextAndTagsFillsTheResults) {
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<std::u16string> tags;
        // Positions in the items array below, because the items are created at run time and can't
        // stand in the table as readable values.
        std::vector<int> expected; // 0 abba, 1 clean, 2 crunch
    };
    // In the third case abba matches by its name "Abba Lead" and clean by its author "Rob Ab";
    // crunch carries the Lead tag but has "ab" in neither "Crunch" nor "Ann", so the text
    // condition drops it.
    const Case cases[] = {
        {"text in a name or an author", u"ab", {}, {0, 1}},
        {"case is ignored", u"AB", {}, {0, 1}},
        {"text and either of two tags", u"ab", {u"Lead", u"Clean"}, {0, 1}},
        {"one tag alone", u"", {u"Lead"}, {0, 2}},
        {"neither: every rack preset", u"", {}, {0, 1, 2}},
        {"no match", u"zz", {u"Lead"}, {}},
    };
    const MV::DB::Item items[] = {abba, clean, crunch};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Conditions add up in the controller, so without this each case would also be narrowed by
        // the ones before it.
        controller.ClearQuery();
        if (!c.text.empty()) controller.AddTextSearch(c.text);
        // An empty text or tag list adds no condition at all, which is how the "neither" case
        // comes to find all three presets.
        if (!c.tags.empty()) controller.AddTagSetCondition(c.tags, 1, 1, 0);
        std::vector<MV::DB::Item> expected;
        for (int i : c.expected)
            expected.push_back(items[i]);
        // Compares the order as well as the items: the results come in the order the presets were
        // added.
        EXPECT_EQ(Found(), expected);
    }
    // The expression's shape: (name or author) and (tag or tag), restricted to rack presets.
    controller.ClearQuery();
    controller.AddTextSearch(u"ab");
    controller.AddTagSetCondition({u"Lead", u"Clean"}, 1, 1, 0);
    const BrowserQuery& q = controller.GetQuery();
    // Stops the test on another shape before the children are indexed below.
    ASSERT_EQ(q.kind, QueryNodeKind::All);
    EXPECT_EQ(q.children[0].kind, QueryNodeKind::Any);
    EXPECT_EQ(q.children[0].children[1], BrowserQuery::Containing(u"Author", u"ab"));
    EXPECT_EQ(q.children[1].children[0], BrowserQuery::Tagged(u"RP://Lead"));
    (void)Found();
    // The restriction to rack presets is looked for in the query the library received, not in the
    // controller's own, so a search has to run first.
    EXPECT_EQ(library.lastQuery.children.back(), BrowserQuery::Equal(u"__ITEM_TYPE", u"RP://"));
    controller.ClearQuery();
    controller.AddTagCondition(u"Lead", 3, 0);
    EXPECT_TRUE(controller.GetQuery().IsEmpty()) << "kind 3 is no root";
}

// Tagging several presets is one step; undo gives back exactly the tags and order numbers that were there, also
// for a preset that had the tag already and sub-tags that an unassignment took.
TEST_F(BrowserEditsTest, TaggingSeveralPresetsIsOneStepThatUndoesExactly) {
    // A tab separates the levels in a stored path, so this is the sub-tag High below Lead. The
    // order number 4 is there to show whether undo restores it or makes up a new one.
    library.At(crunch).tags.insert(u"RP://Lead\tHigh");
    library.At(crunch).order[u"RP://Lead"] = 4;
    // The vector holds copies of the three tag sets, so the snapshot doesn't follow later changes
    // in the library.
    const auto before = [&] {
        return std::vector{library.At(abba).tags, library.At(clean).tags, library.At(crunch).tags};
    };
    const auto tagsBefore = before();
    const auto orderBefore = library.At(crunch).order;

    controller.AssignTagToItems({{abba, 0}, {clean, 1}, {crunch, 2}}, Path(u"Lead"), true, true);
    // Three presets, one step: a single undo has to be enough for the whole selection.
    EXPECT_EQ(instrument.undo.UndoStepCount(), 1);
    EXPECT_EQ(instrument.undo.UndoName(), u"Assign Tag: Lead");
    EXPECT_TRUE(library.At(clean).tags.contains(u"RP://Lead"));
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(before(), tagsBefore) << "the tag crunch and abba had stays";
    EXPECT_EQ(library.At(crunch).order, orderBefore);
    EXPECT_FALSE(library.At(clean).order.contains(u"RP://Lead"));

    // Taking Lead from crunch also takes Lead\tHigh, which leaves it without tags; the undo has to
    // bring back both.
    controller.UnassignTagFromItems({{crunch, 0}}, Path(u"Lead"), true, true);
    EXPECT_TRUE(library.At(crunch).tags.empty());
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(library.At(crunch).tags, tagsBefore[2]) << "sub-tags come back";

    // An empty selection is accepted and changes no preset's tags.
    controller.AssignTagToItems({}, Path(u"Lead"), true, true);
    EXPECT_EQ(before(), tagsBefore);
}

// Removing a tag takes its sub-tags along; one undo brings the hierarchy back and gives every preset exactly its tags
// and order numbers, one redo takes them again.
TEST_F(BrowserEditsTest, RemovingATagUndoesToExactlyWhatWasThere) {
    // The tag tree is kept apart from the tags on the presets, so removing and undoing must treat
    // both, and the test checks both.
    library.hierarchy = {u"RP://Lead", u"RP://Lead\tHigh", u"RP://Lead\tLow", u"RP://Clean"};
    library.At(abba).tags = {u"RP://Lead", u"RP://Lead\tHigh"};
    // The numbers differ from tag to tag and preset to preset (1 and 7 here, 0, 3 and 2 for
    // crunch), so a restore that mixed them up or renumbered would be noticed.
    library.At(abba).order = {{u"RP://Lead", 1}, {u"RP://Lead\tHigh", 7}};
    library.At(crunch).tags = {u"RP://Lead", u"RP://Lead\tLow", u"RP://Clean"};
    library.At(crunch).order = {{u"RP://Lead", 0}, {u"RP://Lead\tLow", 3}, {u"RP://Clean", 2}};
    // Whole entries are copied before the removal, since the live ones are about to change.
    const FakePresetLibrary::Entry abbaBefore = library.At(abba), crunchBefore = library.At(crunch);
    const std::set<std::u16string> hierarchyBefore = library.hierarchy;

    controller.RemoveTag(Path(u"Lead"), true, true, true);
    EXPECT_EQ(instrument.undo.UndoStepCount(), 1);
    EXPECT_EQ(instrument.undo.UndoName(), u"Remove Tag: Lead");
    EXPECT_EQ(library.hierarchy, std::set<std::u16string>{u"RP://Clean"});
    EXPECT_TRUE(library.At(abba).tags.empty());
    EXPECT_EQ(library.At(crunch).tags, std::set<std::u16string>{u"RP://Clean"});

    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(library.hierarchy, hierarchyBefore);
    EXPECT_EQ(library.At(abba).tags, abbaBefore.tags);
    EXPECT_EQ(library.At(abba).order, abbaBefore.order);
    EXPECT_EQ(library.At(crunch).tags, crunchBefore.tags);
    EXPECT_EQ(library.At(crunch).order, crunchBefore.order);

    ASSERT_TRUE(instrument.undo.Redo());
    EXPECT_EQ(library.hierarchy, std::set<std::u16string>{u"RP://Clean"});
    EXPECT_TRUE(library.At(abba).tags.empty());
}

// Undoing an added tag takes it away with the presets tagged meanwhile, and redo brings them back; adding a tag that
// is there already records a step that takes nothing away. Without undo the missing parents come too.
TEST_F(BrowserEditsTest, AddingATagUndoesWhatWasPutBelowIt) {
    library.hierarchy = {u"RP://Lead"};
    controller.AddTag(Path(u"Lead", u"Fresh"), true);
    EXPECT_EQ(instrument.undo.UndoName(), u"Add Tag: Fresh");
    EXPECT_TRUE(library.hierarchy.contains(u"RP://Lead\tFresh"));
    controller.AssignTagToItems({{abba, 0}, {clean, 1}}, Path(u"Lead", u"Fresh"), true, true);
    ASSERT_TRUE(instrument.undo.Undo()); // the assignment
    // This step stands on top of the added tag's step. The next undo takes back the assignment,
    // the one after it the tag.
    controller.AssignTag(clean, Path(u"Lead", u"Fresh"), true, true);
    ASSERT_TRUE(instrument.undo.Undo());
    ASSERT_TRUE(instrument.undo.Undo()); // the tag
    EXPECT_EQ(library.hierarchy, std::set<std::u16string>{u"RP://Lead"});
    EXPECT_EQ(library.At(clean).tags, std::set<std::u16string>{u"RP://Clean"});
    // Redo starts with the step undone last, which is the adding of the tag.
    ASSERT_TRUE(instrument.undo.Redo());
    EXPECT_TRUE(library.hierarchy.contains(u"RP://Lead\tFresh"));

    // The tag exists already, yet a step is recorded: the undo on the next line must succeed and
    // still leave the tag in place.
    controller.AddTag(Path(u"Lead"), true);
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_TRUE(library.hierarchy.contains(u"RP://Lead")) << "a tag that was there stays";
    EXPECT_TRUE(library.At(abba).tags.contains(u"RP://Lead"));

    // Remembered because nothing below may add a step: neither an add with undo switched off nor a
    // refused name.
    const int steps = instrument.undo.UndoStepCount();
    // Mood isn't in the hierarchy yet, so adding Mood\tDark has to create two entries.
    controller.AddTag(Path(u"Mood", u"Dark"), false);
    EXPECT_TRUE(library.hierarchy.contains(u"RP://Mood"));
    EXPECT_TRUE(library.hierarchy.contains(u"RP://Mood\tDark"));
    EXPECT_EQ(instrument.undo.UndoStepCount(), steps);

    // A level that is no usable name would corrupt the stored path text: a tab splits it, an empty one leaves a hole.
    const std::set<std::u16string> before = library.hierarchy;
    // Undo is requested here, so the unchanged step count at the end shows that a refused name
    // records nothing either.
    for (std::u16string_view name : {u"Slow\tJams", u"  ", u"a/b"})
        controller.AddTag(Path(u"Lead", name), true);
    // Here the last level is fine and the parent is not, so a check of the last level alone would
    // let the path through.
    for (std::u16string_view name : {u"Slow\tJams", u""})
        controller.AddTag(Path(name, u"Fine"), false);
    EXPECT_EQ(library.hierarchy, before);
    EXPECT_EQ(instrument.undo.UndoStepCount(), steps);
}

// A bank is renamed only from a bank to a bank, and to a name that can be a tag level and stand in a file.
TEST_F(BrowserEditsTest, ABankTakesOnlyAUsableName) {
    // A bank is the level after the two component levels, so the full path has a root and three
    // names.
    const auto bank = [](std::u16string_view name) {
        MV::DB::TagPath path;
        path.SetLevels(MV::DB::kComponentPresetRoot, u"Drive", u"Demon", name);
        return path;
    };
    // The same path without its bank level: a valid place in the tree, but no target for renaming
    // a bank.
    MV::DB::TagPath noBank;
    noBank.SetRoot(MV::DB::kComponentPresetRoot);
    noBank.SetFirstLevel(u"Drive");
    noBank.SetSecondLevel(u"Demon");
    // The call answers -1 for a refusal and 0 for a rename that went through.
    EXPECT_EQ(controller.RenameBank(bank(u"Mine"), noBank), -1);
    for (std::u16string_view name : {u"a\tb", u" ", u"", u"a/b"})
        EXPECT_EQ(controller.RenameBank(bank(u"Mine"), bank(name)), -1);
    // The refusals happened in the controller: the library was not asked to rename anything.
    EXPECT_TRUE(library.renamedBanks.empty());
    EXPECT_EQ(controller.RenameBank(bank(u"Mine"), bank(u"Stage")), 0);
    ASSERT_EQ(library.renamedBanks.size(), 1u);
    EXPECT_EQ(library.renamedBanks[0].second, bank(u"Stage").ToText());
}

// Two orders of the same tag are set in turn, first abba 0 and crunch 1, then the reverse. One
// undo must lead back to the first order, not to the unnumbered state before both.
TEST_F(BrowserEditsTest, ReorderingUndoesToTheOrderOfTheLastExecution) {
    controller.SetPresetOrder(TEST::Results(u"RP://Lead", {{abba, 0}, {crunch, 1}}));
    controller.SetPresetOrder(TEST::Results(u"RP://Lead", {{crunch, 0}, {abba, 1}}));
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(library.GetOrderNumber(abba, u"RP://Lead"), 0u);
    EXPECT_EQ(library.GetOrderNumber(crunch, u"RP://Lead"), 1u);
    // The first order's step is still on the stack, so its name is offered next.
    EXPECT_EQ(instrument.undo.UndoName(), u"Set Preset Order");

    // The first order of a tag is taken back whole: its presets are unnumbered again, as they were.
    ASSERT_EQ(library.GetOrderNumber(clean, u"RP://Clean"), std::nullopt);
    controller.SetPresetOrder(TEST::Results(u"RP://Clean", {{clean, 0}}));
    EXPECT_EQ(library.GetOrderNumber(clean, u"RP://Clean"), 0u);
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(library.GetOrderNumber(clean, u"RP://Clean"), std::nullopt);
    ASSERT_TRUE(instrument.undo.Redo());
    EXPECT_EQ(library.GetOrderNumber(clean, u"RP://Clean"), 0u);
}

// Saving, overwriting, renaming and starting a new preset, with the questions answered both ways.
TEST_F(BrowserEditsTest, SavingAsksBeforeOverwritingAndOnlyYesOverwrites) {
    AnsweringView view;
    // The view counts as attached while this connection lives. Being declared after the view, it
    // is released first, so the controller is not left with a view that is gone.
    auto connection = controller.AttachView(view);

    // The name is free, so saving asks nothing. The fourth argument is the rating, read back below
    // as 3.
    const MV::DB::Item saved = controller.SavePreset(u"Solo", u"Me", u"bright", 3, u"2026-12-29");
    ASSERT_TRUE(saved.IsValid());
    EXPECT_TRUE(view.asked.empty());
    EXPECT_EQ(controller.GetCurrentItem(), saved);
    EXPECT_FALSE(instrument.modified);
    EXPECT_EQ(library.GetPresetRating(saved), 3);

    // A question that could not be shown counts like a no: nothing is saved, and the current
    // preset stays the one saved above.
    for (std::int32_t answer : {BrowserQuestion::kNo, BrowserQuestion::kNotShown}) {
        view.answer = answer;
        view.asked.clear();
        EXPECT_FALSE(controller.SavePreset(u"Clean", u"Me", u"", 0, u"").IsValid());
        EXPECT_EQ(view.asked, std::vector<std::string>{"AskIfRackPresetOverwrite"});
        EXPECT_EQ(controller.GetCurrentItem(), saved);
    }
    // The answer can carry the never-again bit beside the yes, so comparing it with kYes alone
    // would miss this one.
    view.answer = BrowserQuestion::kYes | BrowserQuestion::kNeverAgainBit;
    // Set by hand, so that the cleared flag further down must come from the save.
    instrument.modified = true;
    // Overwriting returns the existing item instead of creating a second preset of that name.
    EXPECT_EQ(controller.SavePreset(u"Clean", u"Me", u"new", 5, u"today"), clean);
    std::u16string author;
    EXPECT_TRUE(library.GetItemString(clean, u"Author", author));
    EXPECT_EQ(author, u"Me") << "the overwritten preset's item follows its file";
    EXPECT_EQ(controller.GetCurrentItem(), clean);
    EXPECT_FALSE(instrument.modified);

    // "Other" is a free name, so no overwrite question comes and the failure message is the single
    // one asked. The current preset must not move to something that was never written.
    library.writeFails = true;
    view.asked.clear();
    EXPECT_FALSE(controller.SavePreset(u"Other", u"", u"", 0, u"").IsValid());
    EXPECT_EQ(view.asked, std::vector<std::string>{"PresetNotSavedDialog"});
    EXPECT_EQ(controller.GetCurrentItem(), clean);
}

// Saving and renaming must refuse the same names as CheckPresetName: empty or blank ones, path
// separators, a leading dot and excessive length.
TEST_F(BrowserEditsTest, NamesThatAreNoFileNamesAreRefused) {
    AnsweringView view;
    auto connection = controller.AttachView(view);
    const std::u16string names[] = {u"", u"   ", u"a/b", u"a\\b", u"..", u".hidden", std::u16string(200, u'x')};
    for (const std::u16string& name : names) {
        EXPECT_NE(CheckPresetName(name), PresetNameProblem::None);
        EXPECT_FALSE(controller.SavePreset(name, u"", u"", 0, u"").IsValid());
        EXPECT_FALSE(controller.RenamePreset(clean, name, true).IsValid());
    }
    EXPECT_EQ(CheckPresetName(u"Lead 2"), PresetNameProblem::None);
    EXPECT_FALSE(controller.RenamePreset(clean, u"Crunch", true).IsValid()) << "another preset's name";
    std::u16string name;
    EXPECT_TRUE(library.GetItemString(clean, u"Name", name));
    EXPECT_EQ(name, u"Clean");
    // After all the refusals a usable name still goes through, and the preset keeps its item.
    EXPECT_EQ(controller.RenamePreset(clean, u"Sparkle", true), clean);
}

// A free name comes back as it is; a taken one is counted up until it is free.
TEST_F(BrowserEditsTest, AFreeNameIsFoundByNumbering) {
    for (const char16_t* taken : {u"New Preset", u"New Preset1", u"Take 9", u"2024", u"Lead-2", u"Clean 3"})
        library.AddPreset(taken);
    // "New Preset" is taken and so is "New Preset1", which gives "New Preset2". A number at the
    // end is raised by one, and a space before it is dropped: "Take 9" becomes "Take10". A minus
    // belongs to the number, so "Lead-2" gives -2 + 1 = -1 and "Lead-1".
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Free", u"Free"}, {u"New Preset", u"New Preset2"}, {u"Take 9", u"Take10"},
        {u"2024", u"2025"}, {u"Lead-2", u"Lead-1"},          {u"Clean 3", u"Clean4"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(controller.MakeUnusedPresetName(name), expected) << std::string(name.begin(), name.end());

    bool started = false;
    auto connection = controller.NewPresetStarted.Connect([&] { started = true; });
    // Loaded first, so that the invalid current item after NewPreset is a real change.
    controller.LoadPreset(clean);
    // A marker instead of the loaded sound: starting a new preset renames the metadata but must
    // leave the rack untouched.
    instrument.SetRack(u"as it was");
    controller.NewPreset();
    EXPECT_TRUE(started);
    EXPECT_FALSE(controller.GetCurrentItem().IsValid());
    EXPECT_EQ(instrument.metadata.name, u"New Preset2");
    EXPECT_EQ(instrument.Rack(), u"as it was");
}

// The first opening of an editor tells how many presets lost their files, rescans the sounds folder once with its
// progress over the editor, and then GUI work runs on the editor's ticks; a second opening asks nothing.
TEST_F(BrowserEditsTest, TheFirstEditorSynchronisesTheLibraryOnce) {
    // Only the files go; the library still lists both presets, which is what makes them count as
    // lost.
    library.files.erase(library.MakePresetFilePath(u"Clean"));
    library.files.erase(library.MakePresetFilePath(u"Crunch"));
    AnsweringView view;
    auto connection = controller.AttachView(view);
    controller.SynchronizeDatabase();
    EXPECT_EQ(view.rootClears, 1) << "the tag tree lets go of its selection before the rescan";
    EXPECT_EQ(view.asked, std::vector<std::string>{"SyncDatabaseDialog"});
    EXPECT_EQ(view.texts.front(), u"2 Presets have been removed from Database, because they are missing on Disk!");
    EXPECT_TRUE(controller.IsSynchronised());
    EXPECT_FALSE(library.RackPresetNameExists(u"Clean"));
    // The rescan's progress and its end wait for the editor's ticks.
    for (int tick = 0; tick < 500 && (library.rescans == 0 || view.statuses.size() < 2); ++tick) {
        // The test thread acts as the editor here. The count of ticks limits the wait, so a rescan
        // that never reports fails the checks below instead of hanging.
        controller.RunPendingGuiTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The third status is awaited separately, because the component presets are registered after
    // the rescan and are checked right below.
    for (int tick = 0; tick < 500 && view.statuses.size() < 3; ++tick) {
        controller.RunPendingGuiTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(view.statuses, (std::vector<std::u16string>{u"Importing ... Clean.vsd", u"", u""}));
    EXPECT_EQ(library.componentRegistrations, 1) << "the component presets come in after the sounds";
    controller.SynchronizeDatabase();
    EXPECT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.rootClears, 1);

    // A dropped sound becomes a rack preset that can be found by its name and carries the Import
    // tag.
    EXPECT_TRUE(controller.ImportDroppedSound(u"Dropped"));
    EXPECT_TRUE(library.At(library.FindRackPreset(u"Dropped")).tags.contains(u"RP://Import"));
}

// A state the host restores selects its tag path in the open form, on the editor's tick; with the editor closed the
// list follows the path instead. A state without a path leaves the selection alone.
TEST_F(BrowserEditsTest, ARestoredStateSelectsItsTagPath) {
    // With neither a form nor a kept path the call has to pass without effect.
    controller.OnStateRestored();
    {
        // The block ends the view's attachment, so the part after it runs with the editor closed.
        AnsweringView view;
        auto connection = controller.AttachView(view);
        controller.SetSynchronised();
        controller.OnStateRestored();
        EXPECT_FALSE(controller.RunPendingGuiTasks()) << "no path kept, nothing to select";

        instrument.activeTagPath = Path(u"Lead");
        controller.OnStateRestored();
        EXPECT_TRUE(view.selected.empty()) << "the form is reached only from the GUI thread's tick";
        for (int tick = 0; tick < 500 && view.selected.empty(); ++tick) {
            controller.RunPendingGuiTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(view.selected, std::vector<std::u16string>{u"RP://Lead"});
    }

    instrument.activeTagPath = Path(u"Clean");
    controller.OnStateRestored();
    // Without a form the list is brought up to date in the background, so it may be read once the
    // controller is idle.
    ASSERT_TRUE(controller.WaitUntilIdle(10000));
    const TV4BrowserQueryResults list = controller.GetResultOrdering();
    // Clean is the single preset with that tag, so one row shows that the list really follows the
    // path.
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Entries()[0].item, clean);
}

// The counts of the instance's start and of the opening are told together; the previous version's content is
// offered once, only where its folder is, and imported only on a yes.
TEST_F(BrowserEditsTest, TheFirstEditorTellsWhatCameAndWentAndOffersThePreviousVersionsContent) {
    const std::filesystem::path previous = std::filesystem::temp_directory_path() / "tolvar-previous-version";
    std::filesystem::create_directories(previous / "Component Templates");
    ASSERT_TRUE(GP::InitRegistry("Tolvar 4"));
    ASSERT_TRUE(GP::WriteRegistryString(kPreviousVersionFolderSetting, previous.u16string()));
    // The folder is stored without a trailing slash and read back with one, so file and folder
    // names can be appended directly.
    const std::u16string folder = GetPreviousVersionContentFolder();
    EXPECT_EQ(folder, previous.u16string() + u"/");

    struct Case {
        const char* what;
        std::int32_t answer;
        bool offered; // the setting is still set
        std::vector<std::u16string> imports;
    };
    // Only the yes to a standing offer leads to imports, first the banks and then the templates.
    const Case cases[] = {
        {"yes", BrowserQuestion::kYes, true, {u"banks " + folder, u"templates " + folder + u"Component Templates TV3"}},
        {"no", BrowserQuestion::kNo, true, {}},
        {"another box open", BrowserQuestion::kNotShown, true, {}},
        {"asked before", BrowserQuestion::kYes, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePresetLibrary fresh;
        // These counts are added to what the opening finds: 1 removed at the start and the missing
        // "Gone" make 2, and 2 added at the start and "Expansion A" make 3, the numbers in the
        // texts below.
        fresh.atStart = {1, 2};
        fresh.expansion = {u"Expansion A"};
        fresh.AddPreset(u"Gone");
        fresh.files.clear();
        TV4BrowserController opened(fresh, instrument);
        ASSERT_TRUE(GP::WriteRegistryBool("ImportTV3Banks", c.offered));
        ASSERT_TRUE(GP::WriteRegistryBool("RescanDatabase", false));
        AnsweringView view;
        view.answer = c.answer;
        auto connection = opened.AttachView(view);
        opened.SynchronizeDatabase();
        std::vector<std::string> asked{"SyncDatabaseDialog", "ImportTVEPDialog"};
        if (c.offered) asked.push_back("AskIfImportTV3Presets");
        EXPECT_EQ(view.asked, asked);
        ASSERT_GE(view.texts.size(), 2u);
        EXPECT_EQ(view.texts[0], u"2 Presets have been removed from Database, because they are missing on Disk!");
        EXPECT_EQ(view.texts[1], u"3 TVEP-Presets have been added to Database!");
        // Imports run in the background, so they are awaited by their number; where none is
        // expected the loop ends at once.
        for (int tick = 0; tick < 500 && fresh.Imports().size() < c.imports.size(); ++tick) {
            opened.RunPendingGuiTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(fresh.Imports(), c.imports);
        // Starts as true, so the false below must have been read from the setting. The offer is
        // used up after each case, also when the question could not be shown.
        bool again = true;
        EXPECT_TRUE(GP::ReadRegistryBool("ImportTV3Banks", true, again));
        EXPECT_FALSE(again);
    }

    // Nothing to offer without the folder, and a start that changed nothing tells nothing.
    std::filesystem::remove_all(previous);
    // The offer is switched on again, so the missing folder is the one thing left that can hold
    // the question back.
    ASSERT_TRUE(GP::WriteRegistryBool("ImportTV3Banks", true));
    FakePresetLibrary quiet;
    TV4BrowserController opened(quiet, instrument);
    AnsweringView view;
    auto connection = opened.AttachView(view);
    opened.SynchronizeDatabase();
    EXPECT_TRUE(view.asked.empty());
    // Called directly, both imports report false for a folder or bank file that doesn't exist.
    EXPECT_FALSE(opened.ImportTV3Banks(folder));
    EXPECT_FALSE(opened.ImportDroppedBank(folder + u"Missing.bnk"));
    (void)GP::ExitRegistry();
}

} // namespace
} // namespace MV::TAV::GUI
