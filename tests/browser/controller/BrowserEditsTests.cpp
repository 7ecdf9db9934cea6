#include "browser/controller/PresetNames.h"
#include "browser/controller/TV4BrowserController.h"
#include "tests/browser/controller/FakePresetLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace MV::TAV::GUI {
namespace {

using TEST::FakeInstrument;
using TEST::FakePresetLibrary;

class AnsweringView final : public BrowserView {
public:
    void ShowStatus(const std::u16string& text) override { statuses.push_back(text); }
    std::vector<std::u16string> statuses;
    std::vector<std::u16string> texts;
    MV::DB::TagPath GetActiveTagPath() const override { return {}; }
    void SelectResult(MV::DB::Item, bool, bool) override {}
    std::int32_t Ask(const BrowserQuestion& question) override {
        asked.push_back(question.name);
        texts.push_back(question.text);
        return answer;
    }
    std::vector<std::string> asked;
    std::int32_t answer = BrowserQuestion::kYes;
};

MV::DB::TagPath Path(std::u16string_view first, std::u16string_view second = {}) {
    MV::DB::TagPath path;
    path.SetRoot(MV::DB::kRackPresetRoot);
    path.SetFirstLevel(first);
    if (!second.empty()) path.SetSecondLevel(second);
    return path;
}

class BrowserEditsTest : public ::testing::Test {
protected:
    BrowserEditsTest() {
        library.onLoad = [this](const std::u16string& name) { instrument.LoadSound(name); };
        abba = library.AddPreset(u"Abba Lead", u"Kim");
        clean = library.AddPreset(u"Clean", u"Rob Ab");
        crunch = library.AddPreset(u"Crunch", u"Ann");
        for (auto [item, tag] : {std::pair{abba, u"RP://Lead"}, {clean, u"RP://Clean"}, {crunch, u"RP://Lead"}})
            library.At(item).tags.insert(tag);
    }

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
        std::vector<int> expected; // 0 abba, 1 clean, 2 crunch
    };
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
        controller.ClearQuery();
        if (!c.text.empty()) controller.AddTextSearch(c.text);
        if (!c.tags.empty()) controller.AddTagSetCondition(c.tags, 1, 1, 0);
        std::vector<MV::DB::Item> expected;
        for (int i : c.expected)
            expected.push_back(items[i]);
        EXPECT_EQ(Found(), expected);
    }
    // The expression's shape: (name or author) and (tag or tag), restricted to rack presets.
    controller.ClearQuery();
    controller.AddTextSearch(u"ab");
    controller.AddTagSetCondition({u"Lead", u"Clean"}, 1, 1, 0);
    const BrowserQuery& q = controller.GetQuery();
    ASSERT_EQ(q.kind, QueryNodeKind::All);
    EXPECT_EQ(q.children[0].kind, QueryNodeKind::Any);
    EXPECT_EQ(q.children[0].children[1], BrowserQuery::Containing(u"Author", u"ab"));
    EXPECT_EQ(q.children[1].children[0], BrowserQuery::Tagged(u"RP://Lead"));
    (void)Found();
    EXPECT_EQ(library.lastQuery.children.back(), BrowserQuery::Equal(u"__ITEM_TYPE", u"RP://"));
    controller.ClearQuery();
    controller.AddTagCondition(u"Lead", 3, 0);
    EXPECT_TRUE(controller.GetQuery().IsEmpty()) << "kind 3 is no root";
}

// Tagging several presets is one step; undo gives back exactly the tags and order numbers that were there, also
// for a preset that had the tag already and sub-tags that an unassignment took.
TEST_F(BrowserEditsTest, TaggingSeveralPresetsIsOneStepThatUndoesExactly) {
    library.At(crunch).tags.insert(u"RP://Lead\tHigh");
    library.At(crunch).order[u"RP://Lead"] = 4;
    const auto before = [&] {
        return std::vector{library.At(abba).tags, library.At(clean).tags, library.At(crunch).tags};
    };
    const auto tagsBefore = before();
    const auto orderBefore = library.At(crunch).order;

    controller.AssignTagToItems({{abba, 0}, {clean, 1}, {crunch, 2}}, Path(u"Lead"), true, true);
    EXPECT_EQ(instrument.undo.UndoStepCount(), 1);
    EXPECT_EQ(instrument.undo.UndoName(), u"Assign Tag: Lead");
    EXPECT_TRUE(library.At(clean).tags.contains(u"RP://Lead"));
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(before(), tagsBefore) << "the tag crunch and abba had stays";
    EXPECT_EQ(library.At(crunch).order, orderBefore);
    EXPECT_FALSE(library.At(clean).order.contains(u"RP://Lead"));

    controller.UnassignTagFromItems({{crunch, 0}}, Path(u"Lead"), true, true);
    EXPECT_TRUE(library.At(crunch).tags.empty());
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(library.At(crunch).tags, tagsBefore[2]) << "sub-tags come back";

    controller.AssignTagToItems({}, Path(u"Lead"), true, true);
    EXPECT_EQ(before(), tagsBefore);
}

TEST_F(BrowserEditsTest, ReorderingUndoesToTheOrderOfTheLastExecution) {
    controller.SetPresetOrder(TEST::Results(u"RP://Lead", {{abba, 0}, {crunch, 1}}));
    controller.SetPresetOrder(TEST::Results(u"RP://Lead", {{crunch, 0}, {abba, 1}}));
    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(library.GetOrderNumber(abba, u"RP://Lead"), 0u);
    EXPECT_EQ(library.GetOrderNumber(crunch, u"RP://Lead"), 1u);
    EXPECT_EQ(instrument.undo.UndoName(), u"Set Preset Order");
}

// Saving, overwriting, renaming and starting a new preset, with the questions answered both ways.
TEST_F(BrowserEditsTest, SavingAsksBeforeOverwritingAndOnlyYesOverwrites) {
    AnsweringView view;
    auto connection = controller.AttachView(view);

    const MV::DB::Item saved = controller.SavePreset(u"Solo", u"Me", u"bright", 3, u"2026-12-29");
    ASSERT_TRUE(saved.IsValid());
    EXPECT_TRUE(view.asked.empty());
    EXPECT_EQ(controller.GetCurrentItem(), saved);
    EXPECT_FALSE(instrument.modified);
    EXPECT_EQ(library.GetPresetRating(saved), 3);

    for (std::int32_t answer : {BrowserQuestion::kNo, BrowserQuestion::kNotShown}) {
        view.answer = answer;
        view.asked.clear();
        EXPECT_FALSE(controller.SavePreset(u"Clean", u"Me", u"", 0, u"").IsValid());
        EXPECT_EQ(view.asked, std::vector<std::string>{"AskIfRackPresetOverwrite"});
        EXPECT_EQ(controller.GetCurrentItem(), saved);
    }
    view.answer = BrowserQuestion::kYes | BrowserQuestion::kNeverAgainBit;
    instrument.modified = true;
    EXPECT_EQ(controller.SavePreset(u"Clean", u"Me", u"new", 5, u"today"), clean);
    std::u16string author;
    EXPECT_TRUE(library.GetItemString(clean, u"Author", author));
    EXPECT_EQ(author, u"Me") << "the overwritten preset's item follows its file";
    EXPECT_EQ(controller.GetCurrentItem(), clean);
    EXPECT_FALSE(instrument.modified);

    library.writeFails = true;
    view.asked.clear();
    EXPECT_FALSE(controller.SavePreset(u"Other", u"", u"", 0, u"").IsValid());
    EXPECT_EQ(view.asked, std::vector<std::string>{"PresetNotSavedDialog"});
    EXPECT_EQ(controller.GetCurrentItem(), clean);
}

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
    EXPECT_EQ(controller.RenamePreset(clean, u"Sparkle", true), clean);
}

TEST_F(BrowserEditsTest, AFreeNameIsFoundByNumbering) {
    for (const char16_t* taken : {u"New Preset", u"New Preset1", u"Take 9", u"2024", u"Lead-2", u"Clean 3"})
        library.AddPreset(taken);
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Free", u"Free"}, {u"New Preset", u"New Preset2"}, {u"Take 9", u"Take10"},
        {u"2024", u"2025"}, {u"Lead-2", u"Lead-1"},          {u"Clean 3", u"Clean4"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(controller.MakeUnusedPresetName(name), expected) << std::string(name.begin(), name.end());

    bool started = false;
    auto connection = controller.NewPresetStarted.Connect([&] { started = true; });
    controller.LoadPreset(clean);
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
    library.files.erase(library.MakePresetFilePath(u"Clean"));
    library.files.erase(library.MakePresetFilePath(u"Crunch"));
    AnsweringView view;
    auto connection = controller.AttachView(view);
    controller.SynchronizeDatabase();
    EXPECT_EQ(view.asked, std::vector<std::string>{"SyncDatabaseDialog"});
    EXPECT_EQ(view.texts.front(), u"2 Presets have been removed from Database, because they are missing on Disk!");
    EXPECT_TRUE(controller.IsSynchronised());
    EXPECT_FALSE(library.RackPresetNameExists(u"Clean"));
    // The rescan's progress and its end wait for the editor's ticks.
    for (int tick = 0; tick < 500 && (library.rescans == 0 || view.statuses.size() < 2); ++tick) {
        controller.RunPendingGuiTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(view.statuses, (std::vector<std::u16string>{u"Importing ... Clean.vsd", u""}));
    controller.SynchronizeDatabase();
    EXPECT_EQ(view.asked.size(), 1u);

    EXPECT_TRUE(controller.ImportDroppedSound(u"Dropped"));
    EXPECT_TRUE(library.At(library.FindRackPreset(u"Dropped")).tags.contains(u"RP://Import"));
}

} // namespace
} // namespace MV::TAV::GUI
