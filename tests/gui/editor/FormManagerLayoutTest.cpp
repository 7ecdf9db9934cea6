// The editor's form manager laid out with every panel there, with none but the right frame, and in its compact and
// live arrangements; the left column's toggles; keys routed to the focused panel.

#include "tests/gui/editor/EditorTestSupport.h"

#include "gui/editor/app/ClassRegistration.h"
#include "gui/editor/rack/Rack.h"
#include "host/catalogue/Catalogue.h"

#include "mgl/src/Fonts/FontManager.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/Library.h"
#include "rack/database/Database.h"
#include "resources/Resources.h"

#include "gp/text/Convert.h"
#include "gp/xml/XmlDocument.h"
#include "uia/keys/KeyCodes.h"

#include <gtest/gtest.h>

namespace MV::TAV::GUI::TEST {
namespace {

// The libraries the forms and the state documents need, for the whole run.
class Libraries : public ::testing::Environment {
public:
    // A false from StartLibraries fails the set-up of the whole run, not of one test.
    void SetUp() override { ASSERT_TRUE(HOST::StartLibraries()); }
    void TearDown() override { HOST::StopLibraries(); }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here frees the pointer.
// The registration has to come before the tests are run, which is why it happens while this
// variable is initialised.
const auto* const kLibraries = ::testing::AddGlobalTestEnvironment(new Libraries);

// A test first says with ProvidePanels or AddForm which panels exist, then calls Open, then
// compares rectangles. They read left, top, right, bottom, so {0, 30, 200, 54} is 200 wide and 24
// high.
struct FormManagerFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        RegisterCustomControls();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
    }
    // Undoes SetUp in reverse: the frame goes while its resources are still loaded, then the
    // resources, then the library. Resetting an already empty frame does nothing, so a test may
    // drop the frame itself beforehand.
    void TearDown() override {
        frame.reset();
        resources.Release();
        MGL::ExitMGL();
    }
    // Opens the manager as the editor does: panels, window size, database.
    TolvarFormManagerTV& Open(const char* state = nullptr) {
        // The raw pointer goes to the frame and is never deleted here. After frame.reset() a test
        // must not use manager, At or RightFrameRect any more.
        manager = new TolvarFormManagerTV();
        frame = std::make_unique<BareFrame>(manager);
        frame->SetResourceManager(&resources);
        // The state is read before ShowPanels, so the panels are first shown with the given flags
        // in place. The window size comes after it, so the expected rectangles start from 1003 x
        // 600.
        if (state != nullptr) ReadXml(*manager, state);
        manager->ShowPanels();
        manager->SetWindowSize(1003, 600);
        manager->SetDatabase(&database);
        return *manager;
    }
    // Wraps the attributes in a small document of the shape the manager reads. A failed ASSERT
    // returns from this function only; Open carries on after it.
    static void ReadXml(TolvarFormManagerTV& m, const char* attributes) {
        GP::XmlDocument doc;
        ASSERT_TRUE(doc.Create("uidatabase"));
        GP::XmlNode root, node;
        ASSERT_TRUE(doc.GetRootElement(root));
        ASSERT_TRUE(root.AppendElement(u"tolvarformmanagertv", nullptr, &node));
        // name=value pairs separated by spaces
        std::string text = attributes;
        // Takes one pair per round. For "rack-visible=false live-mode=true" the first end is 18
        // and the next round starts at 19. The last pair has no space after it, so find gives npos
        // and min cuts that to the text's length; at then passes the end and the loop stops. Pairs
        // need exactly one space between them and values can't contain any.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string pair = text.substr(at, end - at);
            // Each pair must have its '='. Without one, eq is npos and eq + 1 wraps to 0, so the
            // whole pair would serve as both name and value.
            const std::size_t eq = pair.find('=');
            (void)node.SetAttributeA(pair.substr(0, eq), GP::Utf8ToWString(pair.substr(eq + 1)));
            at = end + 1;
        }
        // The root is passed, not the new node: the manager finds its own element below it.
        m.ReadState(root);
    }
    // The tests compare with an empty Rect{} to say that a panel is not on show, whether it is
    // hidden or was never provided.
    GP::Rect At(Panel p) const { return ShownRect(*manager, manager->GetPanel(p)); }
    GP::Rect RightFrameRect() const { return ShownRect(*manager, manager->GetRightFrame()); }

    // Members are destroyed in reverse order, so the frame would go before the database and the
    // resources it was given, even without TearDown.
    PanelResources resources;
    DB::Database database;
    std::unique_ptr<BareFrame> frame;
    TolvarFormManagerTV* manager = nullptr;
};

// The left column is added to the window's width: 1003 + 200 = 1203. From the top, the title bar
// takes 30 and the toolbar 60, so the right frame starts at 90. In the column the menu takes 24
// under the title bar, so the browser starts at 54. The total height stays at 600.
TEST_F(FormManagerFixture, EveryPanelThereStacksTitleToolbarAndRackBesideTheLeftColumn) {
    ProvidePanels(resources);
    TolvarFormManagerTV& m = Open();
    // The preset manager is the selected left panel by default.
    EXPECT_EQ(At(Panel::TitleBarWithLeftFrame), (GP::Rect{0, 0, 1203, 30}));
    // There are two title bars, one for each state of the left column, and just one of them is
    // shown here.
    EXPECT_EQ(At(Panel::TitleBarWithoutLeftFrame), GP::Rect{});
    EXPECT_EQ(At(Panel::LeftFrameMenu), (GP::Rect{0, 30, 200, 54}));
    EXPECT_EQ(At(Panel::Browser), (GP::Rect{0, 54, 200, 600}));
    EXPECT_EQ(At(Panel::ComponentBox), GP::Rect{});
    EXPECT_EQ(At(Panel::Preferences), GP::Rect{});
    EXPECT_EQ(At(Panel::ToolBar), (GP::Rect{200, 30, 1203, 90}));
    EXPECT_EQ(RightFrameRect(), (GP::Rect{200, 90, 1203, 600}));
    EXPECT_EQ(At(Panel::LiveMode), GP::Rect{});
    EXPECT_EQ(m.GetFormsExtent(), (MGL::Size{1203, 600}));
}

// ProvidePanels is not called, so the panels other than the component box are null. The component
// box now takes its 379 out of the window instead of widening it: the right frame keeps 1003 - 379
// = 624 and the extent stays 1003.
TEST_F(FormManagerFixture, WithOnlyTheComponentBoxItTakesTheLeftColumnBesideTheRightFrame) {
    TolvarFormManagerTV& m = Open();
    for (std::size_t i = 0; i < kPanelCount; ++i) {
        if (static_cast<Panel>(i) != Panel::ComponentBox) {
            EXPECT_EQ(m.GetPanel(static_cast<Panel>(i)), nullptr) << i;
        }
    }
    // Without a preset browser the component box stands in the left column, the right frame beside it.
    EXPECT_TRUE(m.IsComponentBoxShown());
    EXPECT_EQ(At(Panel::ComponentBox), (GP::Rect{0, 0, 379, 600}));
    EXPECT_EQ(RightFrameRect(), (GP::Rect{379, 0, 1003, 600}));
    EXPECT_EQ(m.GetFormsExtent(), (MGL::Size{1003, 600}));
    // The rack view is always there: it fills the frame.
    ASSERT_NE(m.GetRack(), nullptr);
    EXPECT_TRUE(m.GetRightFrame()->GetRackControl()->IsVisible());
    // Compact mode needs its toolbar.
    ReadXml(m, "rack-visible=false");
    // The flag asks for compact mode, but there is no toolbar to show in it, so the right frame
    // must stay exactly where it was.
    m.Relayout(nullptr);
    EXPECT_EQ(RightFrameRect(), (GP::Rect{379, 0, 1003, 600}));
}

TEST_F(FormManagerFixture, AToolbarAloneSitsUnderItsTitleBarOverTheRack) {
    ProvidePanels(resources, {Panel::ToolBar, Panel::TitleBarWithoutLeftFrame});
    // Both flags are needed: one closes the column, the other deselects the preset manager. With
    // no column the width is the plain 1003.
    TolvarFormManagerTV& m = Open("left-frame-visible=false preset-manager-visible=false");
    EXPECT_EQ(At(Panel::TitleBarWithoutLeftFrame), (GP::Rect{0, 0, 1003, 30}));
    EXPECT_EQ(At(Panel::ToolBar), (GP::Rect{0, 30, 1003, 90}));
    EXPECT_EQ(RightFrameRect(), (GP::Rect{0, 90, 1003, 600}));
    // With 60 for the toolbar, 400 is left for the content, even though 0 was passed in.
    EXPECT_EQ(m.GetRequiredHeight(0), 460); // the toolbar and the content under it
}

// With the menu missing, its 24 units are not kept free: the browser's top moves from 54 up to 30.
TEST_F(FormManagerFixture, WithoutItsMenuTheLeftColumnStartsUnderTheTitleBar) {
    ProvidePanels(resources,
                  {Panel::TitleBarWithLeftFrame, Panel::TitleBarWithoutLeftFrame, Panel::ToolBar, Panel::Browser});
    TolvarFormManagerTV& m = Open();
    EXPECT_EQ(m.GetTitleBar(), m.GetPanel(Panel::TitleBarWithLeftFrame));
    EXPECT_EQ(At(Panel::TitleBarWithLeftFrame), (GP::Rect{0, 0, 1203, 30}));
    EXPECT_EQ(At(Panel::Browser), (GP::Rect{0, 30, 200, 600}));
    EXPECT_EQ(At(Panel::ToolBar), (GP::Rect{200, 30, 1203, 90}));
    EXPECT_EQ(RightFrameRect(), (GP::Rect{200, 90, 1203, 600}));
}

// Hiding the rack also hides the left column, although its own flag is not touched here. So the
// title bar is the one without the left frame, and the width falls back to 1003.
TEST_F(FormManagerFixture, CompactModeShowsOnlyTitleAndToolbarWhateverTheWindowHeight) {
    ProvidePanels(resources);
    TolvarFormManagerTV& m = Open("rack-visible=false");
    // The required height leaves out the title bar: 60 is the toolbar alone, while the extent
    // checked below is 30 + 60 = 90. The 600 passed in doesn't raise it.
    EXPECT_EQ(m.GetRequiredHeight(600), 60);
    EXPECT_EQ(At(Panel::TitleBarWithoutLeftFrame), (GP::Rect{0, 0, 1003, 30}));
    EXPECT_EQ(At(Panel::ToolBar), (GP::Rect{0, 30, 1003, 90}));
    for (Panel hidden : {Panel::TitleBarWithLeftFrame, Panel::LeftFrameMenu, Panel::Browser, Panel::LiveMode})
        EXPECT_EQ(At(hidden), GP::Rect{});
    EXPECT_EQ(RightFrameRect(), GP::Rect{});
    EXPECT_EQ(m.GetFormsExtent(), (MGL::Size{1003, 90}));
}

// The live page takes the place of the toolbar, left column and right frame, so its width is 1003,
// not 1203. Each toggle has to lay out the panels by itself, as no Relayout follows.
TEST_F(FormManagerFixture, LiveModeFillsTheHeightUnderTheTitleBar) {
    ProvidePanels(resources);
    TolvarFormManagerTV& m = Open();
    m.ToggleLiveMode();
    EXPECT_TRUE(m.IsLiveMode());
    EXPECT_EQ(At(Panel::TitleBarWithLeftFrame).top, 0);
    // No foot-controller panel is there, so the live page reaches the bottom.
    EXPECT_EQ(At(Panel::LiveMode), (GP::Rect{0, 30, 1003, 600}));
    for (Panel hidden : {Panel::ToolBar, Panel::Browser, Panel::LeftFrameMenu, Panel::TitleBarWithoutLeftFrame})
        EXPECT_EQ(At(hidden), GP::Rect{});
    EXPECT_EQ(RightFrameRect(), GP::Rect{});
    // The second toggle must bring back the earlier arrangement, with the 200 wide column and the
    // widened window.
    m.ToggleLiveMode();
    EXPECT_EQ(At(Panel::LiveMode), GP::Rect{});
    EXPECT_EQ(RightFrameRect(), (GP::Rect{200, 90, 1203, 600}));
}

// A live-mode panel of the foot controller, for both styles.
class PanelViews final : public FootControllerViews {
public:
    MGL::Form* GetMidView(DB::Database&, FootControllerGeneration) override { return nullptr; }
    // Style 1 gives the second form and any other style the first. The forms belong to this
    // object, so callers must not delete them.
    MGL::Form* GetPanel(DB::Database&, std::int32_t style) override { return &panels[style == 1 ? 1 : 0]; }
    void SetVirtualStyle(DB::Database&, bool styleOne) override { lastStyleOne = styleOne; }
    void HighlightAssignedControl(MGL::Form&) override {}
    // Starts as true so that a false after Open proves that SetVirtualStyle was really called.
    bool lastStyleOne = true;
    MGL::Form panels[2];
};

TEST_F(FormManagerFixture, InLiveModeTheFootControllerPanelSitsAtTheBottom) {
    ProvidePanels(resources);
    // The two styles differ in height, so a change of style shows in the layout: the live page
    // ends at 600 - 120 = 480 for style 0 and at 600 - 90 = 510 for style 1.
    resources.AddForm(TolvarFormManagerTV::kStompelPanelStyle0FormId, 1003, 120);
    resources.AddForm(TolvarFormManagerTV::kStompelPanelStyle1FormId, 1003, 90);
    PanelViews views;
    // Has to come before Open, which already passes the style on to the views.
    InstallFootControllerViews(&views);
    TolvarFormManagerTV& m = Open();
    EXPECT_FALSE(views.lastStyleOne); // no stored style: style 0
    m.ToggleLiveMode();
    EXPECT_EQ(At(Panel::LiveMode), (GP::Rect{0, 30, 1003, 480}));
    EXPECT_EQ(ShownRect(m, m.GetStompelPanel()), (GP::Rect{0, 480, 1003, 600}));
    // Changing the style during live mode swaps the panel and moves the live page's bottom edge at
    // once.
    m.SetStompelPanelStyle(1);
    EXPECT_TRUE(views.lastStyleOne);
    EXPECT_EQ(At(Panel::LiveMode), (GP::Rect{0, 30, 1003, 510}));
    EXPECT_EQ(ShownRect(m, m.GetStompelPanel()), (GP::Rect{0, 510, 1003, 600}));
    m.ToggleLiveMode();
    EXPECT_EQ(ShownRect(m, m.GetStompelPanel()), GP::Rect{});
    // The installed pointer is to a local object, so it is taken out before that object goes out
    // of scope.
    InstallFootControllerViews(nullptr);
}

TEST_F(FormManagerFixture, TheStatusOverlayIsCentredOverTheColumnAndGoesWithAnEmptyMessage) {
    ProvidePanels(resources);
    TolvarFormManagerTV& m = Open();
    m.ShowStatusOverlay(u"Loading the sound");
    // The title bar's column is 1203 wide, the overlay 300 x 40, the required height 600.
    EXPECT_EQ(At(Panel::StatusOverlay), (GP::Rect{451, 280, 751, 320}));
    m.ShowStatusOverlay(u"");
    EXPECT_EQ(At(Panel::StatusOverlay), GP::Rect{});
}

// Each text style is a font entry found by a one-character id. The manager must hold exactly one
// reference to each while it lives and drop it when it goes.
TEST_F(FormManagerFixture, TextStylesAreMadeOnceAndGivenBack) {
    MGL::FontManager& fonts = *resources.GetFontManager();
    {
        Open();
        struct Style {
            char id;
            std::int32_t pixels;
            std::uint32_t text;
        };
        for (const Style s : {Style{' ', 10, 0xFFEBEBEB}, Style{'(', 11, 0xFFFFFFFF}, Style{'=', 36, 0xFFFFFFFF},
                              Style{'@', 11, 0xFF484848}}) {
            // The cast keeps an id from turning negative where char is signed.
            auto* entry = fonts.FindEntry(static_cast<unsigned char>(s.id));
            ASSERT_NE(entry, nullptr) << s.id;
            ASSERT_NE(entry->GetResource(), nullptr) << s.id;
            EXPECT_EQ(entry->GetResource()->GetPixelSize(), s.pixels) << s.id;
            EXPECT_EQ(entry->GetResource()->textColour, s.text) << s.id;
            EXPECT_EQ(entry->GetReferences(), 1) << s.id;
        }
        EXPECT_EQ(fonts.FindEntry('(')->GetResource()->cursorColour, 0xFFFFFFFFu);
        // The frame goes here, not in TearDown, because the counts below must be read after the
        // manager has let go but while the font manager still exists.
        frame.reset();
    }
    EXPECT_EQ(fonts.GetReferences(' '), 0);
    EXPECT_EQ(fonts.GetReferences('@'), 0);
}

// The selected panel and the column's visibility are separate: a closed column still remembers its
// selection. Opening one panel replaces the one shown before.
TEST_F(FormManagerFixture, TheLeftColumnTogglesKeepTheirSelection) {
    ProvidePanels(resources);
    TolvarFormManagerTV& m = Open();
    ASSERT_TRUE(m.IsPresetManagerShown());
    // Pressing the shown panel's toggle closes the column and keeps the preset manager selected...
    m.TogglePresetManager();
    EXPECT_FALSE(m.IsPresetManagerShown());
    EXPECT_FALSE(m.IsLeftFrameMenuShown());
    // With the column closed the toolbar starts at 0 and the 200 added to the width is gone.
    EXPECT_EQ(At(Panel::ToolBar), (GP::Rect{0, 30, 1003, 90}));
    // ...so that the column comes back with it.
    m.ToggleLeftFrame();
    EXPECT_TRUE(m.IsPresetManagerShown());
    // Another panel's toggle takes its place.
    m.ToggleComponentBox();
    EXPECT_TRUE(m.IsComponentBoxShown());
    EXPECT_FALSE(m.IsPresetManagerShown());
    // The component box gets the very rectangle the browser had, under the menu, not the 379 it
    // takes when it stands alone.
    EXPECT_EQ(At(Panel::ComponentBox), (GP::Rect{0, 54, 200, 600}));
    m.SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::Preferences));
    EXPECT_TRUE(m.IsPreferencesShown());
    EXPECT_FALSE(m.IsComponentBoxShown());
}

TEST_F(FormManagerFixture, TurningTheLeftColumnOnWithNothingSelectedSelectsThePresetManager) {
    ProvidePanels(resources);
    // Clears all three panel selections and the column, and starts in live mode, so that the
    // single toggle has to do three things: leave live mode, open the column and choose a panel
    // for it.
    TolvarFormManagerTV& m = Open("preset-manager-visible=false component-box-visible=false "
                                  "preferences-visible=false left-frame-visible=false live-mode=true");
    EXPECT_FALSE(m.IsLeftFrameMenuShown());
    m.ToggleLeftFrame();
    EXPECT_FALSE(m.IsLiveMode());
    EXPECT_TRUE(m.IsPresetManagerShown());
    EXPECT_TRUE(m.IsLeftFrameMenuShown());
}

TEST_F(FormManagerFixture, KeysGoToTheFocusedRack) {
    // A real instance: the rack handles keys on its document.
    database.Setup(HOST::MakeCatalogue());
    TolvarFormManagerTV& m = Open();
    auto* rack = dynamic_cast<Rack*>(m.GetRack());
    // Stops here on a null rack, since the focus and key checks mean nothing without one.
    ASSERT_NE(rack, nullptr);
    // The rack fills the frame down to its bottom margin.
    const GP::Rect rackControl = m.GetRightFrame()->GetRackControl()->GetBounds();
    EXPECT_EQ(rackControl.bottom, 600 - RightFrame::kBottomMargin);
    UIA::KeyEventData key{UIA::Key::Delete, -1, 1};
    m.SetFocusedPanelKind(static_cast<std::int32_t>(FocusedPanel::Rack));
    EXPECT_TRUE(m.HandleEvent(UIA::Event::KeyDown, &key)) << "the rack takes Delete";
    // A focus kind whose panel is not shown takes nothing.
    m.SetFocusedPanelKind(static_cast<std::int32_t>(FocusedPanel::Browser));
    EXPECT_EQ(m.GetFocusedPanel(), FocusedPanel::None);
    EXPECT_FALSE(m.HandleEvent(UIA::Event::KeyDown, &key));
    // The frame has to go before the database's Teardown. The fixture's TearDown would be too
    // late, as it runs only after this body.
    frame.reset();
    database.Teardown();
}

} // namespace
} // namespace MV::TAV::GUI::TEST
