/*
 * Drives the preset browser's controller against a fake library and a fake instrument, so that
 * each load shows up as the name of the rack the instrument holds. The fixture fills the list with
 * three presets, and the tests then load by program change, step, number or item. Posted work runs
 * on a worker, so a test waits for the controller to be idle before it checks; direct loads can be
 * checked at once. With a view attached, GUI work instead waits until the controller is
 * synchronised and the pending tasks are run. Undo steps, metadata and the questions put to the
 * view are the other results observed.
 */
#include "browser/controller/TV4BrowserController.h"
#include "tests/browser/controller/FakePresetLibrary.h"

#include <gtest/gtest.h>

#include <thread>

namespace MV::TAV::GUI {
namespace {

using TEST::FakeInstrument;
using TEST::FakePresetLibrary;

// The upper bound for each wait. The tests assert the result of the wait, so a worker that does
// not finish fails there and not in a later comparison.
constexpr int kWait = 5000;

// A form without a window: it keeps the last selected item and the name of each question, and
// answers at once with a preset answer, yes unless a test changes it, so no test blocks on a
// dialog.
class FakeView final : public BrowserView {
public:
    MV::DB::TagPath GetActiveTagPath() const override { return activePath; }
    void SelectResult(MV::DB::Item item, bool, bool) override { selected = item; }
    std::int32_t Ask(const BrowserQuestion& question) override {
        asked.push_back(question.name);
        return answer;
    }

    MV::DB::TagPath activePath;
    MV::DB::Item selected;
    std::vector<std::string> asked;
    std::int32_t answer = BrowserQuestion::kYes;
};

class BrowserControllerTest : public ::testing::Test {
protected:
    // The hook passes the name of a loaded preset on to the instrument, which is how Rack() tells
    // the tests what was loaded. The presets are added before the refresh, which leaves Clean in
    // row 0, Crunch in row 1 and Lead in row 2.
    BrowserControllerTest() {
        library.onLoad = [this](const std::u16string& name) { instrument.LoadSound(name); };
        p1 = library.AddPreset(u"Clean", u"Ann");
        p2 = library.AddPreset(u"Crunch");
        p3 = library.AddPreset(u"Lead", u"Bob");
        controller = std::make_unique<TV4BrowserController>(library, instrument);
        controller->RefreshResults();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // controller and its worker are gone before the instrument and the library they work on.
    FakePresetLibrary library;
    FakeInstrument instrument;
    MV::DB::Item p1, p2, p3;
    std::unique_ptr<TV4BrowserController> controller;
};

// With no editor at all: program changes, next and previous load on the worker, wrap at the ends, and each load is
// one undo step that gives back the rack and the current preset.
TEST_F(BrowserControllerTest, WithoutAnEditorProgramChangesAndStepsLoadPresets) {
    // Program numbers count from 0, so 1 is the second row, Crunch.
    controller->PostProgramChange(1);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(instrument.Rack(), u"Crunch");
    EXPECT_EQ(controller->CurrentPresetNumber(), 1);
    EXPECT_FALSE(instrument.modified);

    // The rows visited are 1, 2, then 0 by wrapping forwards, then 2 by wrapping backwards. With
    // the program change that makes four loads, and so the four undo steps counted below.
    controller->PostNextPreset(PostMode::GuiThread);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(instrument.Rack(), u"Lead");
    controller->PostNextPreset(PostMode::GuiThread);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(instrument.Rack(), u"Clean") << "after the last comes the first";
    controller->PostPreviousPreset(PostMode::Worker);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(instrument.Rack(), u"Lead") << "before the first comes the last";
    EXPECT_EQ(controller->CurrentPresetNumber(), 2);
    EXPECT_EQ(instrument.undo.UndoStepCount(), 4);
    EXPECT_EQ(instrument.undo.UndoName(), u"Load Preset");

    ASSERT_TRUE(instrument.undo.Undo());
    EXPECT_EQ(instrument.Rack(), u"Clean");
    EXPECT_EQ(controller->GetCurrentItem(), p1);
    EXPECT_EQ(controller->CurrentPresetNumber(), 0);
    ASSERT_TRUE(instrument.undo.Redo());
    EXPECT_EQ(instrument.Rack(), u"Lead");
    EXPECT_EQ(instrument.metadata.name, u"Lead");
    EXPECT_EQ(instrument.metadata.author, u"Bob");
}

// A foot switch's presses arrive from the audio thread as steps; two presses before the worker looks move two rows
// on, as one load.
TEST_F(BrowserControllerTest, FootSwitchStepsMoveThroughTheListWithoutAnEditor) {
    // The start is row 1 of three. Two steps forward give 3, which wraps to row 0, Clean, and one
    // step back from there wraps to row 2, Lead.
    controller->LoadPreset(p2);
    controller->PostPresetStep(1);
    controller->PostPresetStep(1);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(instrument.Rack(), u"Clean");
    controller->PostPresetStep(-1);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(instrument.Rack(), u"Lead");
    EXPECT_EQ(controller->CurrentPresetNumber(), 2);
}

TEST_F(BrowserControllerTest, NextAndPreviousFollowTheListAsItIs) {
    struct Case {
        const char* what;
        std::vector<int> rows; // preset index per row, -1 an item that is not the current one
        int current;           // preset index, -1 none
        bool next;
        std::u16string expected; // empty: nothing loaded
    };
    // When the current preset is not listed, next takes the first row and previous the last, so
    // {0, 1} with previous gives Crunch. When it is listed twice, its upper row counts: in {0, 2,
    // 0, 1} the step goes from row 0 to row 1, Lead, while counting from the lower one would give
    // Crunch.
    const Case cases[] = {
        {"current last, next", {0, 1, 2}, 2, true, u"Clean"},
        {"current first, previous", {0, 1, 2}, 0, false, u"Lead"},
        {"current not listed, next", {1, 2}, 0, true, u"Crunch"},
        {"current not listed, previous", {0, 1}, 2, false, u"Crunch"},
        {"no current, next", {2, 0}, -1, true, u"Lead"},
        {"listed twice, next after the first row", {0, 2, 0, 1}, 0, true, u"Lead"},
        {"empty list", {}, 0, true, u""},
    };
    const MV::DB::Item items[] = {p1, p2, p3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TV4BrowserQueryResults list;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            list.Append(items[c.rows[i]], static_cast<std::int32_t>(i));
        controller->SetResults(list);
        if (c.current >= 0) controller->LoadPreset(items[c.current]);
        // The rack's name is cleared after the current preset is loaded, so the name checked below
        // can only come from the step itself. For the empty list it has to stay empty.
        instrument.SetRack(u"");
        if (c.next)
            controller->LoadNextPreset();
        else
            controller->LoadPreviousPreset();
        EXPECT_EQ(instrument.Rack(), c.expected);
        instrument.undo.Reset();
    }
}

TEST_F(BrowserControllerTest, ANumberShownTwiceLoadsTheUpperRow) {
    // The second value of each entry is the number the row shows, not its position. Both row 1 and
    // row 2 show 7, and the upper one is Clean.
    controller->SetResults(TEST::Results(u"", {{p3, 4}, {p1, 7}, {p2, 7}}));
    controller->LoadPresetByNumber(7, PostMode::Now);
    EXPECT_EQ(instrument.Rack(), u"Clean");
    controller->LoadPresetByNumber(9, PostMode::Now);
    EXPECT_EQ(instrument.Rack(), u"Clean") << "no row shows 9";
}

TEST_F(BrowserControllerTest, APresetWhoseFileIsGoneIsReportedAndChangesNothing) {
    FakeView view;
    auto connection = controller->AttachView(view);
    controller->LoadPreset(p1);
    // Only the file goes; the item p3 stays valid. The load therefore gets as far as looking for
    // the file, and has to fail before it touches the rack, the current preset or the undo buffer.
    library.files.erase(library.MakePresetFilePath(u"Lead"));
    const int steps = instrument.undo.UndoStepCount();
    controller->LoadPreset(p3);
    EXPECT_EQ(view.asked, std::vector<std::string>{"PresetNotFoundDialog"});
    EXPECT_EQ(controller->GetCurrentItem(), p1);
    EXPECT_EQ(instrument.Rack(), u"Clean");
    EXPECT_EQ(instrument.undo.UndoStepCount(), steps);
}

// The form goes with the editor; the current preset and the list stay, and nothing reaches the old form.
TEST_F(BrowserControllerTest, ClosingTheEditorKeepsTheCurrentPresetAndTheList) {
    auto view = std::make_unique<FakeView>();
    {
        // The connection is what ties the view to the controller. It ends with this block, before
        // the view is destroyed.
        auto connection = controller->AttachView(*view);
        controller->SetSynchronised();
        controller->SetResults(TEST::Results(u"", {{p2, 0}, {p3, 1}}));
        controller->LoadPreset(p2);
        EXPECT_TRUE(controller->HasView());
    }
    view.reset();
    EXPECT_FALSE(controller->HasView());
    EXPECT_EQ(controller->GetCurrentItem(), p2);
    controller->PostNextPreset(PostMode::GuiThread);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(instrument.Rack(), u"Lead");
    // The current preset is Lead, the last of the two rows, so the next step wraps to Crunch,
    // whose file is now missing. Lead has to stay current.
    library.files.clear();
    controller->PostNextPreset(PostMode::GuiThread); // fails, and has no form to tell
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    EXPECT_EQ(controller->GetCurrentItem(), p3);
}

// While a form is attached GUI work waits for the GUI thread's timer, and none of it is dropped.
TEST_F(BrowserControllerTest, GuiWorkRunsOnTheTimerInOrderWithoutDrops) {
    FakeView view;
    auto connection = controller->AttachView(view);
    std::vector<int> ran;
    // With false the call does not wait for the task. This thread is also the one that runs the
    // tasks further down, so waiting here would block it.
    controller->PostToGuiThread([&] { ran.push_back(1); }, false);
    controller->PostToGuiThread([&] { ran.push_back(2); }, false);
    EXPECT_FALSE(controller->RunPendingGuiTasks()) << "nothing runs before the first synchronisation";
    controller->SetSynchronised();
    EXPECT_TRUE(controller->RunPendingGuiTasks());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(BrowserControllerTest, StoppingEndsEveryWaitAndRunsNothingQueued) {
    FakeView view;
    auto connection = controller->AttachView(view);
    controller->SetSynchronised();
    // These flags are shared between the worker and the test's thread, so they have to be atomic.
    std::atomic<bool> started{false}, release{false}, lateRan{false};
    // The task uses a plain pointer because reset() clears the unique_ptr before it destroys the
    // controller, and the task may still be running then.
    TV4BrowserController* c = controller.get();
    controller->QueueTask([&, c] {
        started = true;
        while (!release)
            std::this_thread::yield();
        // Waits for a GUI tick that never comes; the stop ends the wait.
        c->PostToGuiThread([&] { lateRan = true; }, true);
    });
    controller->QueueTask([&] { lateRan = true; });
    // Once the first task has started, the worker is held inside it and the second is still
    // queued. The first is released before the controller is destroyed, since otherwise it would
    // spin for ever and the worker could not end.
    while (!started)
        std::this_thread::yield();
    release = true;
    controller.reset();
    EXPECT_FALSE(lateRan);
}

// Three kinds of miss are covered: an item that is in the library but not in the list, a row
// beyond the two there are, and a current preset number when nothing has been loaded yet.
TEST_F(BrowserControllerTest, ResultQueriesAnswerMinusOneWhileBusyOrUnlisted) {
    controller->SetResults(TEST::Results(u"", {{p1, 0}, {p2, 1}}));
    EXPECT_EQ(controller->GetResultIndexOf(p2), 1);
    EXPECT_EQ(controller->GetResultIndexOf(p3), -1);
    EXPECT_EQ(controller->GetResultNumber(5), -1);
    EXPECT_EQ(controller->CurrentPresetNumber(), TV4BrowserController::kNoPreset);
}

TEST_F(BrowserControllerTest, TheStateKeepsOnlyTheTextsThePresetHas) {
    controller->LoadPreset(p1);
    EXPECT_EQ(instrument.metadata, (PresetMetadata{u"Clean", u"Ann", u"", u""}));
    // A new preset replaces all the texts, so the author Ann from the preset loaded before must
    // not linger.
    controller->NewPreset();
    EXPECT_EQ(instrument.metadata, (PresetMetadata{u"New Preset", u"", u"", u""}));
}

} // namespace
} // namespace MV::TAV::GUI
