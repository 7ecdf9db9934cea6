// The live page in the editor's form manager over a real rack and a browser controller on an in-memory library:
// entering and leaving live mode, the current sound and the list following loads, the tool pages and their
// layouts, and the page drawn at the editor's heights for a person to look at.

#include "gui/editor/live/LiveModeForm.h"

#include "tests/browser/controller/FakePresetLibrary.h"
#include "tests/gui/editor/EditorTestSupport.h"
#include "tests/support/QuietUserInterface.h"

#include "browser/controller/TV4BrowserController.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/editor/app/ClassRegistration.h"
#include "gui/editor/live/UsableSubFormControl.h"
#include "gui/editor/preferences/GlobalPreferences.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Lists/ListControl2.h"
#include "rack/databases/UIDatabase.h"
#include "rack/model/Rack.h"
#include "resources/Resources.h"
#include "uia/events/Events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace MV::TAV::GUI::TEST {
namespace {

// GoogleTest calls SetUp once before the first test of the program and TearDown once after the
// last, so every test here builds its rack on libraries that are already running. A fatal failure
// in SetUp keeps the tests from running at all.
class Libraries : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(HOST::StartLibraries()); }
    void TearDown() override { HOST::StopLibraries(); }
};
// Registration happens while statics are initialised, before the tests start. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may delete it; the constant exists
// to make the call happen.
const auto* const kLibraries = ::testing::AddGlobalTestEnvironment(new Libraries);

// Milliseconds, and an upper limit rather than a delay: both WaitUntilIdle and PumpUntil return as
// soon as their condition holds.
constexpr int kWait = 2000;
constexpr int kLoopMachineType = LiveModeForm::kLoopMachineType;

// Until the condition holds, for at most the wait: the controller's worker takes posted steps on its own beat.
template <class Condition>
bool PumpUntil(Condition done) {
    // The steady clock keeps the deadline right when the system time is changed during a run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked once more after the loop, so a condition that came true during the last sleep still
    // counts. The condition may therefore run again after it has held and must bear repeating.
    return done();
}

// Each test gets its own rack, library, controller and form manager. Tests act on the controller
// or the page, then call Tick, because the page takes over the current sound and the list on a
// timer event.
struct LivePage : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        RegisterCustomControls();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        // Joins the two fakes: a preset loaded from the library reaches the instrument by its
        // name, so a load has a sound to arrive at.
        library.onLoad = [this](const std::u16string& name) { instrument.LoadSound(name); };
        clean = library.AddPreset(u"Clean");
        // The name holds the separator character 0x1F, which the page has to show as a space:
        // "Crunch Glass".
        crunch = library.AddPreset(u"Crunch\x1fGlass");
        lead = library.AddPreset(u"Lead");
        library.SetItemAttribute(crunch, u"Comment", u"Neck pickup, tone at 7", false, false);
        controller = std::make_unique<TV4BrowserController>(library, instrument);
        // The number beside each item is its order number, shown with leading zeros: 2 becomes
        // "002". The tab in the tag text separates the two parts that the caption joins with ">".
        controller->SetResults(Results(u"RP://Gig\tSet one", {{clean, 1}, {crunch, 2}, {lead, 3}}));

        model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        // The fixture keeps a plain pointer and does not delete the manager itself; the frame
        // receives it on the next line.
        manager = new TolvarFormManagerTV();
        frame = std::make_unique<BareFrame>(manager);
        frame->SetResourceManager(&resources);
        manager->SetBrowserController(controller.get());
        manager->ShowPanels();
        manager->SetWindowSize(1003, 600);
        manager->SetDatabase(&model->GetDatabase());
        page = dynamic_cast<LiveModeForm*>(manager->GetLiveModeForm());
        ASSERT_NE(page, nullptr);
    }
    // The manager and frame were given plain pointers to the resources, the controller and the
    // rack's database, so the frame goes first and those follow. GoogleTest also calls this after
    // a failed assertion in SetUp, when some pointers may still be empty; resetting those does
    // nothing.
    void TearDown() override {
        frame.reset();
        model.reset();
        controller.reset();
        resources.Release();
        MGL::ExitMGL();
    }
    // Stands in for the editor's timer by sending the page one timer event directly, which lets a
    // test decide exactly when the page catches up.
    void Tick() {
        std::uint32_t none = 0;
        (void)page->HandleEvent(UIA::Event::Timer, &none);
    }
    // The load has to be finished before the tick, or the page could still take over the previous
    // sound. A failed assertion here leaves this helper but not the calling test.
    void Load(MV::DB::Item item) {
        controller->LoadPreset(item);
        ASSERT_TRUE(controller->WaitUntilIdle(kWait));
        Tick();
    }
    // Reads labels and edits alike. A control of another kind, or none at all, gives "?", so a
    // wrong id shows up as a failed comparison.
    std::u16string Text(std::int32_t id) const {
        if (auto* label = dynamic_cast<MGL::LabelControl*>(page->GetControl(id))) return label->GetText();
        if (auto* edit = dynamic_cast<MGL::TextEditControl*>(page->GetControl(id))) return edit->GetText();
        return u"?";
    }
    MGL::ListControl2& List() const { return *dynamic_cast<MGL::ListControl2*>(page->GetControl(LiveModeForm::kList)); }
    bool Shown(std::int32_t id) const { return page->GetControl(id)->IsVisible(); }
    std::uint32_t Switch(std::int32_t id) const {
        return dynamic_cast<MGL::SwitchControl*>(page->GetControl(id))->GetValue();
    }
    // Notifies the page as a control would, without a mouse and without touching the control's own
    // value. A switch that reads 1 afterwards was therefore set in answer to the notification.
    void Click(std::int32_t id) { (void)page->OnControlEvent(id, MGL::Notify::Action, nullptr); }
    // ToggleLiveMode would leave live mode if it were already on, hence the check. The tick then
    // fills the page with the current list and sound.
    void EnterLiveMode() {
        if (!manager->IsLiveMode()) manager->ToggleLiveMode();
        Tick();
    }
    // Resizes the page itself and keeps its width, so a test can pick the layout by height without
    // going through the window's size.
    void SetPageHeight(std::int32_t height) { page->SetSize({page->GetSize().width, height}); }

    PanelResources resources{true};
    FakePresetLibrary library;
    FakeInstrument instrument;
    std::unique_ptr<TV4BrowserController> controller;
    std::unique_ptr<AUDIO::DatabaseRackModel> model;
    std::unique_ptr<BareFrame> frame;
    TolvarFormManagerTV* manager = nullptr;
    LiveModeForm* page = nullptr;
    MV::DB::Item clean, crunch, lead;
};

TEST_F(LivePage, LiveModeReplacesTheRackAndLeavingItBringsTheRackBack) {
    ASSERT_FALSE(manager->IsLiveMode());
    EXPECT_FALSE(page->IsShown());
    // No tick follows the toggle: the page and the rack's frame have to change places at once.
    manager->ToggleLiveMode();
    EXPECT_TRUE(page->IsShown());
    EXPECT_FALSE(manager->GetRightFrame()->IsShown());
    EXPECT_EQ(ShownRect(*manager, page).left, 0);
    manager->ToggleLiveMode();
    EXPECT_FALSE(page->IsShown());
    EXPECT_TRUE(manager->GetRightFrame()->IsShown());
}

TEST_F(LivePage, TheCurrentSoundFollowsLoadsStepsAndTheButtons) {
    EnterLiveMode();
    // Nothing loaded yet: no number, no name.
    EXPECT_EQ(Text(LiveModeForm::kNumber), u"---");
    EXPECT_EQ(List().GetRowCount(), 3);
    // Number and name share one cell, three spaces apart. Rows count from 0, so the preset with
    // number 2 is in row 1.
    EXPECT_EQ(List().GetCellText(1, 0), u"002   Crunch Glass");
    EXPECT_EQ(Text(LiveModeForm::kCaption), u"Gig  >  Set one");

    Load(crunch);
    EXPECT_EQ(Text(LiveModeForm::kNumber), u"002");
    EXPECT_EQ(Text(LiveModeForm::kName), u"Crunch Glass");
    EXPECT_EQ(Text(LiveModeForm::kComment), u"Neck pickup, tone at 7");
    EXPECT_TRUE(List().IsRowSelected(1));

    // The next button, a foot switch a step back, and a program change: each lands on the page at the next tick.
    Click(LiveModeForm::kNext);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    Tick();
    EXPECT_EQ(Text(LiveModeForm::kName), u"Lead");
    // Lead has no comment, so the text of the preset before it must be cleared and not left
    // standing.
    EXPECT_EQ(Text(LiveModeForm::kComment), u"");
    EXPECT_TRUE(List().IsRowSelected(2));
    EXPECT_FALSE(List().IsRowSelected(1));

    Click(LiveModeForm::kPrevious);
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    Tick();
    EXPECT_EQ(Text(LiveModeForm::kNumber), u"002");

    controller->PostPresetStep(-1);
    // The condition ticks before it compares, as the step is taken at a moment the test can't know
    // and the page shows it at the tick after. From number 002 a step of -1 lands on Clean.
    EXPECT_TRUE(PumpUntil([&] { return Tick(), Text(LiveModeForm::kName) == u"Clean"; }));

    // A program change picks the row showing its number.
    controller->PostProgramChange(3);
    EXPECT_TRUE(PumpUntil([&] { return Tick(), Text(LiveModeForm::kName) == u"Lead"; }));

    // A row picked in the list loads that preset.
    MGL::DETAIL::ListNotification row;
    // Row 0 is Clean while Lead is loaded, so the name must change for the check to pass.
    row.row = 0;
    EXPECT_TRUE(page->OnControlEvent(LiveModeForm::kList, MGL::DETAIL::ListNotify::RowSelected, &row));
    ASSERT_TRUE(controller->WaitUntilIdle(kWait));
    Tick();
    EXPECT_EQ(Text(LiveModeForm::kName), u"Clean");
}

TEST_F(LivePage, TheListFollowsTheSelectionWithNumbersAsWideAsItsCount) {
    EnterLiveMode();
    struct Case {
        const char* what;
        std::size_t count;
        bool numbered;
        std::size_t row;
        std::u16string expected;
    };
    // Numbers have at least three digits and grow with the count: five rows end in "005", while
    // 1200 rows need four digits, so the first reads "0001". Without order numbers the row index
    // plus one is shown, so row 3 reads "004".
    const Case cases[] = {
        {"five", 5, true, 4, u"005   Clean"},
        {"twelve hundred", 1200, true, 0, u"0001   Clean"},
        {"twelve hundred, last", 1200, true, 1199, u"1200   Clean"},
        {"without order numbers the row counts", 4, false, 3, u"004   Clean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PM::MGR::TV4BrowserQueryResults list;
        list.SetTagText(u"RP://Gig");
        for (std::size_t i = 0; i < c.count; ++i) {
            // The same preset fills every row, so the number alone tells the rows apart. Order
            // numbers start at 1, the index at 0.
            if (c.numbered)
                list.Append(clean, static_cast<std::int32_t>(i + 1));
            else
                list.Append(clean);
        }
        controller->SetResults(list);
        Tick();
        // Fatal on purpose: with a wrong count, the cell read next might not exist.
        ASSERT_EQ(List().GetRowCount(), static_cast<std::int32_t>(c.count));
        EXPECT_EQ(List().GetCellText(static_cast<std::int32_t>(c.row), 0), c.expected);
    }
    // With no rows the caption falls back to "-", although the tag text still names a folder.
    controller->SetResults(Results(u"RP://Gig", {}));
    Tick();
    EXPECT_EQ(Text(LiveModeForm::kCaption), u"-");
}

TEST_F(LivePage, ANameOfNoneShowsEmpty) {
    const MV::DB::Item none = library.AddPreset(u"<none>");
    // An order number of -1 means there is none, so the number stays "---" even once the preset is
    // loaded.
    controller->SetResults(Results(u"RP://", {{none, -1}}));
    EnterLiveMode();
    Load(none);
    EXPECT_EQ(Text(LiveModeForm::kName), u"");
    EXPECT_EQ(Text(LiveModeForm::kNumber), u"---");
}

TEST_F(LivePage, ToolPagesShowTheirLiveFacesAndTheLayoutFollowsTheHeight) {
    EnterLiveMode();
    SetPageHeight(249);
    EXPECT_FALSE(page->IsLarge());
    EXPECT_EQ(page->GetPage(), LiveModeForm::Page::None);

    // A page button opens the large layout when there is room, with that tool's face.
    SetPageHeight(400);
    Click(LiveModeForm::kMetronomeSwitch);
    EXPECT_TRUE(page->IsLarge());
    EXPECT_EQ(page->GetPage(), LiveModeForm::Page::Metronome);
    EXPECT_TRUE(Shown(LiveModeForm::kMetronomeHost));
    EXPECT_FALSE(Shown(LiveModeForm::kTunerHost));
    EXPECT_EQ(Switch(LiveModeForm::kMetronomeSwitch), 1u);
    auto* metronomeHost = dynamic_cast<UsableSubFormControl*>(page->GetControl(LiveModeForm::kMetronomeHost));
    ASSERT_NE(metronomeHost, nullptr);
    // The page hosts the live view of the rack's own metronome, the same object and not a second
    // one made for the page.
    EXPECT_EQ(metronomeHost->GetHosted(), model->GetRack().GetMetronome()->GetLiveView());
    // The tools stand under the comment, above the page buttons.
    EXPECT_LT(page->GetControl(LiveModeForm::kComment)->GetBounds().bottom,
              page->GetControl(LiveModeForm::kMetronomeHost)->GetBounds().top);

    Click(LiveModeForm::kTunerSwitch);
    EXPECT_EQ(page->GetPage(), LiveModeForm::Page::Tuner);
    EXPECT_TRUE(Shown(LiveModeForm::kTunerHost));
    EXPECT_FALSE(Shown(LiveModeForm::kMetronomeHost));
    EXPECT_TRUE(model->GetRack().GetTuner()->IsVisible()) << "the tuner page shows the rack's tuner";

    // The active page's button closes it and keeps the layout compact at any height.
    Click(LiveModeForm::kTunerSwitch);
    EXPECT_EQ(page->GetPage(), LiveModeForm::Page::None);
    EXPECT_FALSE(page->IsLarge());
    EXPECT_FALSE(Shown(LiveModeForm::kTunerHost));
    EXPECT_TRUE(Shown(LiveModeForm::kComment));
    SetPageHeight(500);
    EXPECT_FALSE(page->IsLarge());

    // The tuner switched on elsewhere while live reopens the page.
    struct EditorInterface final : TAV::TEST::QuietUserInterface {
        TolvarFormManagerBase* manager = nullptr;
        TolvarFormManagerBase* GetFormManager() const override { return manager; }
    } editor;
    editor.manager = manager;
    model->GetDatabase().GetUIDatabase()->SetUserInterface(&editor);
    COMP::Component* tuner = model->GetRack().GetTuner();
    ASSERT_TRUE(tuner->IsActivated());
    COMP::ParameterBase* silent = tuner->GetAudio()->FindParameterById(u"sM");
    ASSERT_NE(silent, nullptr);
    // Switched off first so that switching it on is a real change, whatever the value was before.
    silent->SetValueBool(false);
    silent->SetValueBool(true);
    // The interface is a local object, so the database must let go of it before the test ends.
    model->GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
    EXPECT_TRUE(page->IsLarge());
    EXPECT_EQ(page->GetPage(), LiveModeForm::Page::Tuner);
}

TEST_F(LivePage, TheLoopRecorderPageNeedsALoopMachineAndFallsBackWhenItGoes) {
    EnterLiveMode();
    EXPECT_FALSE(page->GetControl(LiveModeForm::kLoopSwitch)->IsEnabled());

    COMP::Component* loop = model->GetRack().InsertNewComponent(kLoopMachineType, u"", false);
    ASSERT_NE(loop, nullptr);
    Tick();
    EXPECT_TRUE(page->GetControl(LiveModeForm::kLoopSwitch)->IsEnabled());

    // The first pass uses the loop machine inserted above; the second finds the pointer null and
    // inserts a new one. Height 400 gives the large layout and 212 the compact one.
    for (const bool large : {true, false}) {
        SCOPED_TRACE(large ? "large" : "compact");
        if (loop == nullptr) loop = model->GetRack().InsertNewComponent(kLoopMachineType, u"", false);
        ASSERT_NE(loop, nullptr);
        SetPageHeight(large ? 400 : 212);
        Click(LiveModeForm::kLoopSwitch);
        Tick();
        EXPECT_EQ(page->GetPage(), LiveModeForm::Page::LoopRecorder);
        EXPECT_TRUE(Shown(LiveModeForm::kLoopHost));
        auto* host = dynamic_cast<UsableSubFormControl*>(page->GetControl(LiveModeForm::kLoopHost));
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->GetHosted(), loop->GetLiveView());

        (void)model->GetRack().RemoveComponent(*loop);
        // The removed component must not be used again, and the null tells the next pass to insert
        // another.
        loop = nullptr;
        Tick();
        page->InvalidateAll();
        EXPECT_EQ(host->GetHosted(), nullptr);
        // Losing the machine leads to the tuner page in the large layout and to no page in the
        // compact one.
        EXPECT_EQ(page->GetPage(), large ? LiveModeForm::Page::Tuner : LiveModeForm::Page::None);
        EXPECT_FALSE(page->GetControl(LiveModeForm::kLoopSwitch)->IsEnabled());
        // Clicking the open page's own button closes it, so the compact pass starts without a
        // page.
        if (page->GetPage() != LiveModeForm::Page::None) Click(LiveModeForm::kTunerSwitch);
    }
}

// For a person to look at: the page at the editor's smallest, default and largest heights, compact and with the
// tuner open.
TEST_F(LivePage, ThePageIsDrawnAtEveryWindowHeight) {
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    EnterLiveMode();
    Load(crunch);
    const auto heights = GlobalPreferences::WindowHeights(manager->GetMaxHeight());
    const char* const names[] = {"live-small", "live-medium", "live-large"};
    // Stops at the shorter of the two lists, so an editor offering fewer heights writes fewer
    // pictures and a fourth height is left out.
    for (std::size_t i = 0; i < heights.size() && i < 3; ++i) {
        manager->SetWindowSize(1003, heights[i]);
        Tick();
        if (i == 2) Click(LiveModeForm::kTunerSwitch);
        ASSERT_TRUE(manager->Paint(false));
        EXPECT_TRUE(WritePng(manager->GetBackBuffer(),
                             (std::string(TOLVAR_CONTACT_SHEET_DIR) + "/" + names[i] + ".png").c_str()));
    }
}

} // namespace
} // namespace MV::TAV::GUI::TEST
