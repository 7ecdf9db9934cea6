// The preferences: each row of the global page writes its setting or its owner's state and shows it again when
// the page refreshes; stored values outside what a row offers show bounded; the page is kept.

#include "tests/browser/controller/FakePresetLibrary.h"
#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "gui/editor/preferences/GlobalPreferences.h"
#include "gui/editor/preferences/PreferencesForm.h"
#include "gui/editor/window/EditorBrowserView.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "components/modulators/footcontrollers/MVRemotePanel.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "gp/settings/Registry.h"
#include "gp/text/Convert.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "presets/browser/FactoryContent.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/CaptionLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace MV::TAV::GUI::TEST {
namespace {

struct PreferencesTest : PanelFixture {
    PreferencesForm& Form() {
        auto* form = dynamic_cast<PreferencesForm*>(manager->GetPreferencesForm());
        EXPECT_NE(form, nullptr);
        return *form;
    }
    GlobalPreferences& Page() {
        auto* page = dynamic_cast<GlobalPreferences*>(Form().GetGlobalPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    std::int32_t Selected(std::int32_t id) {
        auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(Page().GetControl(id));
        return menu != nullptr ? static_cast<std::int32_t>(menu->GetValue()) : -99;
    }
    static std::int32_t Setting(const char* name, std::int32_t fallback = -1) {
        std::int32_t v = fallback;
        (void)GP::ReadRegistryInt32(name, fallback, v);
        return v;
    }
    static bool Tooltips() {
        bool on = true;
        (void)GP::ReadRegistryBool("ShowTooltips", true, on);
        return on;
    }
};

TEST_F(PreferencesTest, TheHintsRowSetsWhatItsOwnChoiceSaysInsteadOfTogglingOnEveryChoice) {
    Open();
    GlobalPreferences& page = Page();
    // Choosing ON while tooltips are on keeps them on; OFF twice keeps them off.
    for (auto [choice, expected] : {std::pair{0u, true}, {0u, true}, {1u, false}, {1u, false}, {0u, true}}) {
        EXPECT_TRUE(Click(page, GlobalPreferences::kShowHints, choice));
        EXPECT_EQ(Tooltips(), expected) << choice;
        EXPECT_EQ(Selected(GlobalPreferences::kShowHints), expected ? 0 : 1);
    }
}

TEST_F(PreferencesTest, EachRowWritesItsSettingAndItsOwnersState) {
    Open();
    GlobalPreferences& page = Page();
    DB::Database& db = GetDatabase();

    EXPECT_TRUE(Click(page, GlobalPreferences::kMidiChannel, 3));
    EXPECT_EQ(Setting("MidiChannel"), 3);
    EXPECT_EQ(db.GetSoundDatabase()->GetMidiChannel(), 3);
    EXPECT_EQ(instrument.GetMidiChannel(), 4) << "index 3 is channel 4";
    EXPECT_TRUE(Click(page, GlobalPreferences::kMidiChannel, GlobalPreferences::kOmni));
    EXPECT_EQ(instrument.GetMidiChannel(), 0) << "omni takes every channel";

    // The learn notice's bit leaves the other bits of its setting alone.
    ASSERT_TRUE(GP::WriteRegistryInt32("ImplicitLearnedInfo", 0x5));
    EXPECT_TRUE(Click(page, GlobalPreferences::kLearnPopup, 1));
    EXPECT_EQ(Setting("ImplicitLearnedInfo"), 0x15);
    EXPECT_TRUE(Click(page, GlobalPreferences::kLearnPopup, 0));
    EXPECT_EQ(Setting("ImplicitLearnedInfo"), 0x5);

    // The foot controller's channel: the input source and the input stage's channels.
    COMP::Component* in = db.GetRack()->GetComponentOfType(DB::Rack::kAudioInType);
    ASSERT_NE(in, nullptr);
    COMP::ParameterBase* lc = in->GetAudio()->FindParameterById(u"LC");
    COMP::ParameterBase* rc = in->GetAudio()->FindParameterById(u"RC");
    COMP::Component* panel = db.GetRack()->GetRemotePanel();
    auto* remote = panel != nullptr ? dynamic_cast<COMP::MVRemoteAudio*>(panel->GetAudio()) : nullptr;
    ASSERT_NE(remote, nullptr);
    struct Channel {
        std::uint32_t choice;
        DB::InputSource source;
        float left, right;
    };
    for (const Channel& c : {Channel{0, DB::InputSource::SecondInput, 0, 1},
                             Channel{1, DB::InputSource::FirstInput, 1, 0}, Channel{2, DB::InputSource::Off, 1, 0}}) {
        EXPECT_TRUE(Click(page, GlobalPreferences::kStompel1, c.choice));
        EXPECT_EQ(db.GetInputSource(), c.source);
        EXPECT_EQ(Setting("Stompel1"), static_cast<std::int32_t>(c.choice));
        EXPECT_EQ(lc->GetNormalized(), c.left);
        EXPECT_EQ(rc->GetNormalized(), c.right);
        // The remote panel listens for the controller's tone at once, not only in the next instance.
        EXPECT_EQ(remote->IsDecoding(), c.source != DB::InputSource::Off);
    }

    EXPECT_TRUE(Click(page, GlobalPreferences::kVirtualStyle, 1));
    EXPECT_EQ(UIDatabaseBase::GetVirtualStompelStyle(), 1u);
    EXPECT_TRUE(Click(page, GlobalPreferences::kVirtualStyle, 0));
    EXPECT_EQ(UIDatabaseBase::GetVirtualStompelStyle(), 0u);

    COMP::StompelManagerAU* stompel = COMP::FindStompelManager(&db);
    ASSERT_NE(stompel, nullptr);
    EXPECT_TRUE(Click(page, GlobalPreferences::kPedalParameterMode, 1));
    EXPECT_EQ(stompel->GetPedalParameterMode(), 1);
    // Without a third-generation controller the external pedals' rows take no input, and a choice changes nothing.
    EXPECT_FALSE(page.GetControl(GlobalPreferences::kExtPedal2Mode)->IsEnabled());
    EXPECT_TRUE(Click(page, GlobalPreferences::kExtPedal2Mode, 3));
    EXPECT_EQ(stompel->GetStompel3().GetExtPedal2Mode(), 0u);
}

// A calibration starts once per click: on the release inside the button, not on the press and again on the
// release, and not at all when the pointer is let go outside it.
TEST_F(PreferencesTest, ACalibrateButtonActsOncePerClick) {
    struct Counter final : MGL::ControlListener {
        bool OnControlEvent(std::int32_t, std::uint32_t code, void*) override {
            actions += code == MGL::Notify::Action ? 1 : 0;
            return false;
        }
        int actions = 0;
    };
    Open();
    for (const std::int32_t id : {GlobalPreferences::kPedalCalibration, GlobalPreferences::kExtPedalCalibration}) {
        MGL::Control* button = Page().GetControl(id);
        ASSERT_NE(button, nullptr) << id;
        Counter counter;
        button->AddListener(&counter);
        const GP::Rect b = button->GetBounds();
        UIA::MouseButtonEventData m{};
        m.x = (b.left + b.right) / 2;
        m.y = (b.top + b.bottom) / 2;
        m.button = UIA::MouseButtonBit::Left;
        m.action = UIA::ButtonAction::Pressed;
        (void)button->HandleEvent(UIA::Event::MouseButton, &m);
        EXPECT_EQ(counter.actions, 0) << id;
        m.action = UIA::ButtonAction::Released;
        (void)button->HandleEvent(UIA::Event::MouseButton, &m);
        EXPECT_EQ(counter.actions, 1) << id;
        m.action = UIA::ButtonAction::Pressed;
        (void)button->HandleEvent(UIA::Event::MouseButton, &m);
        m.x = b.right + 40;
        m.action = UIA::ButtonAction::Released;
        (void)button->HandleEvent(UIA::Event::MouseButton, &m);
        EXPECT_EQ(counter.actions, 1) << id;
        button->RemoveListener(&counter);
    }
}

// The external pedals' rows work only with the third generation's hardware, which may come up after the page was
// opened: each refresh of the page follows it.
TEST_F(PreferencesTest, TheExternalPedalRowsFollowTheThirdGenerationsHardware) {
    Open();
    GlobalPreferences& page = Page();
    COMP::StompelManagerAU* manager = COMP::FindStompelManager(&GetDatabase());
    ASSERT_NE(manager, nullptr);
    const auto enabled = [&] {
        int on = 0;
        for (const std::int32_t id : {GlobalPreferences::kExtPedal1Label, GlobalPreferences::kExtPedal2Label,
                                      GlobalPreferences::kExtPedal1Mode, GlobalPreferences::kExtPedal2Mode})
            on += page.GetControl(id)->IsEnabled() ? 1 : 0;
        return on;
    };
    EXPECT_EQ(enabled(), 0);
    manager->GetStompel3().OnHardwareActive(true);
    page.InvalidateAll();
    EXPECT_EQ(enabled(), 4);
    manager->GetStompel3().OnHardwareActive(false);
    page.InvalidateAll();
    EXPECT_EQ(enabled(), 0);
}

TEST_F(PreferencesTest, TheWindowHeightRowOffersThreeHeightsAndAppliesAtLeastTheSmallest) {
    struct Case {
        std::int32_t workArea, small, medium, large;
    };
    for (const Case& c : {Case{1024, 635, 819, 1004}, Case{600, 635, 612, 588}}) {
        const auto h = GlobalPreferences::WindowHeights(c.workArea);
        EXPECT_EQ(h[0], c.small);
        EXPECT_EQ(h[1], c.medium);
        EXPECT_EQ(h[2], c.large);
        for (std::int32_t choice = 0; choice < 3; ++choice)
            EXPECT_GE(GlobalPreferences::AppliedHeight(choice, c.workArea, 700), 635);
    }
    EXPECT_EQ(GlobalPreferences::AppliedHeight(7, 1024, 700), 700) << "an unknown choice keeps the height";

    TolvarFormManagerTV& m = Open();
    m.SetMaxSize(1600, 1024);
    GlobalPreferences& page = Page();
    page.BuildWindowHeightMenu();
    auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(page.GetControl(GlobalPreferences::kWindowHeight));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenu().GetEntryCount(), 3);
    EXPECT_TRUE(Click(page, GlobalPreferences::kWindowHeight, 1));
    EXPECT_EQ(Setting("WindowHeight"), 819);
    EXPECT_EQ(m.GetWindowHeight(), 819);
    EXPECT_EQ(Selected(GlobalPreferences::kWindowHeight), 1);
}

TEST_F(PreferencesTest, StoredSettingsShowAgainAndValuesOutsideARowsChoicesAreBounded) {
    struct Case {
        const char* setting;
        std::int32_t stored;
        std::int32_t control;
        std::int32_t shown;
    };
    const Case cases[] = {
        {"MidiChannel", 5, GlobalPreferences::kMidiChannel, 5},
        {"MidiChannel", 99, GlobalPreferences::kMidiChannel, GlobalPreferences::kOmni},
        {"MidiChannel", -3, GlobalPreferences::kMidiChannel, 0},
        {"TimeStretchQuality", -5, GlobalPreferences::kTimeStretchQuality, 0},
        {"TimeStretchQuality", 7, GlobalPreferences::kTimeStretchQuality, 1},
        {"ImplicitLearnedInfo", 0x10, GlobalPreferences::kLearnPopup, 1},
        {"ImplicitLearnedInfo", 0x0F, GlobalPreferences::kLearnPopup, 0},
    };
    Open();
    GlobalPreferences& page = Page();
    for (const Case& c : cases) {
        ASSERT_TRUE(GP::WriteRegistryInt32(c.setting, c.stored));
        page.InvalidateAll();
        EXPECT_EQ(Selected(c.control), c.shown) << c.setting << " = " << c.stored;
    }
    // Without a stored channel the page shows omni.
    ASSERT_TRUE(GP::DeleteRegistryValue("MidiChannel", false));
    page.InvalidateAll();
    EXPECT_EQ(Selected(GlobalPreferences::kMidiChannel), GlobalPreferences::kOmni);
}

// The sound library's rows: a scan runs the browser's rescan, a restore asks first and only a yes leaves the request
// for the next start, and the import offers the previous version's content where its folder is.
TEST_F(PreferencesTest, TheLibraryRowsScanRestoreOnAYesAndImport) {
    FakePresetLibrary library;
    FakeInstrument sounds;
    auto controller = std::make_unique<TV4BrowserController>(library, sounds);
    TolvarFormManagerTV& m = Open();
    EditorBrowserView view(*controller, m.GetBrowserForm(), &m);
    m.SetBrowserController(controller.get());
    GlobalPreferences& page = Page();
    // The work runs on the browser's worker, its status over the editor on the GUI thread's ticks.
    const auto settle = [&] {
        for (int i = 0; i < 500; ++i) {
            (void)controller->RunPendingGuiTasks();
            if (controller->WaitUntilIdle(10)) return true;
        }
        return false;
    };

    // Whatever the editor's opening started is done first.
    ASSERT_TRUE(settle());
    const int before = library.rescans;
    EXPECT_TRUE(Click(page, GlobalPreferences::kScanForNewPresets, 0));
    ASSERT_TRUE(settle());
    EXPECT_EQ(library.rescans, before + 1);

    // The question's answer as the user gave it once and asked to keep.
    const std::string key = "RestoreFactoryContentDialogRestoreFactoryContentDialog";
    ASSERT_TRUE(GP::WriteRegistryBool(key, true));
    for (const auto& [answer, restore] : {std::pair{8, false}, std::pair{4, true}}) {
        ASSERT_TRUE(GP::WriteRegistryInt32(key + "_VALUE", answer));
        EXPECT_TRUE(Click(page, GlobalPreferences::kRestoreFactoryContent, 0));
        bool asked = false;
        (void)GP::ReadRegistryBool(PM::MGR::kRestoreFactoryContentSetting, false, asked);
        EXPECT_EQ(asked, restore) << answer;
    }
    (void)GP::DeleteRegistryValue(PM::MGR::kRestoreFactoryContentSetting, false);

    const std::filesystem::path old = std::filesystem::temp_directory_path() / "tolvar-prefs-previous";
    std::filesystem::create_directories(old);
    ASSERT_TRUE(GP::WriteRegistryString("TV3ContentFolder", GP::Utf8ToWString(old.string())));
    ASSERT_TRUE(GP::WriteRegistryBool("AskIfImportTV3Presets", true));
    ASSERT_TRUE(GP::WriteRegistryInt32("AskIfImportTV3Presets_VALUE", 4));
    const std::size_t imported = library.Imports().size();
    EXPECT_TRUE(Click(page, GlobalPreferences::kImportPreviousVersion, 0));
    ASSERT_TRUE(settle());
    EXPECT_GT(library.Imports().size(), imported);
    m.SetBrowserController(nullptr);
    CloseManager();
    std::filesystem::remove_all(old);
}

TEST_F(PreferencesTest, ThePageIsKeptAndAPageOutOfRangeFallsBackToTheGlobalOne) {
    ASSERT_TRUE(GP::WriteRegistryInt32("PreferencesPage", 7));
    Open();
    EXPECT_EQ(Form().GetPage(), PreferencesForm::kGlobalPage);
    Form().SelectPage(PreferencesForm::kControllerPage);
    EXPECT_EQ(Form().GetPage(), PreferencesForm::kControllerPage);
    EXPECT_FALSE(Form().GetControl(PreferencesForm::kGlobalPageControl)->IsVisible());
    EXPECT_TRUE(Form().GetControl(PreferencesForm::kControllerPageControl)->IsVisible());
    EXPECT_EQ(Form().GetControllerPage()->GetFrmId(), 45);
    Form().SelectPage(-1);
    EXPECT_EQ(Form().GetPage(), PreferencesForm::kGlobalPage);
    Form().SelectPage(PreferencesForm::kControllerPage);
    CloseManager();
    EXPECT_EQ(Setting("PreferencesPage"), PreferencesForm::kControllerPage);
}

// However tall the window makes the column, the plate frames all of it and every page, its list and its buttons lie
// on the plate.
TEST_F(PreferencesTest, ThePlateFramesTheColumnAndItsPagesAtEveryHeight) {
    Open();
    for (const std::int32_t height : {556, 700, 900}) {
        Form().SetSize({Form().GetSize().width, height});
        const GP::Rect plate = Form().GetControl(PreferencesForm::kPlate)->GetBounds();
        EXPECT_EQ(plate, (GP::Rect{0, 0, Form().GetSize().width, height})) << height;
        for (const std::int32_t page : {PreferencesForm::kGlobalPage, PreferencesForm::kControllerPage}) {
            Form().SelectPage(page);
            const std::int32_t id = page == PreferencesForm::kGlobalPage ? PreferencesForm::kGlobalPageControl
                                                                         : PreferencesForm::kControllerPageControl;
            const GP::Rect shown = Form().GetControl(id)->GetBounds();
            EXPECT_LT(shown.bottom, plate.bottom) << height;
            MGL::Form* form =
                page == PreferencesForm::kGlobalPage ? Form().GetGlobalPage() : Form().GetControllerPage();
            for (const MGL::Control* c : form->GetControls())
                EXPECT_LE(c->GetBounds().bottom, shown.Height()) << height << ": control " << c->GetId();
        }
    }
}

// Every row's name and every choice reads whole: no name runs into its choice and no entry under its arrow.
TEST_F(PreferencesTest, EveryRowReadsWholeBesideItsChoice) {
    Open();
    std::string report;
    for (const std::string& line : MV::TAV::TEST::CaptionFaults(Page(), "settings"))
        report += line + "\n";
    EXPECT_TRUE(report.empty()) << report;
}

} // namespace
} // namespace MV::TAV::GUI::TEST
