// The left frame's tabs, the status overlay and the status bar.

#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "gui/editor/panels/LeftFrameMenu.h"
#include "gui/editor/panels/StatusForms.h"

#include "mgl/src/Controls/LabelControl.h"

#include <gtest/gtest.h>

namespace MV::TAV::GUI::TEST {
namespace {

using StatusFormsTest = PanelFixture;

TEST_F(StatusFormsTest, TheActiveTabStaysOnTopAndPressingItAgainKeepsItsPanel) {
    TolvarFormManagerTV& m = Open();
    auto* menu = dynamic_cast<LeftFrameMenu*>(m.GetLeftFrameMenu());
    ASSERT_NE(menu, nullptr);
    // The panel is chosen through the manager and not by a click, so both presses in the loop meet
    // a tab that is already active. A tab that toggled its panel would fail at the first press.
    m.SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::Preferences));
    menu->UpdateTabs();
    for (int press = 0; press < 2; ++press) {
        EXPECT_TRUE(Click(*menu, LeftFrameMenu::kPreferencesTab, 1));
        EXPECT_TRUE(m.IsPreferencesShown());
        EXPECT_EQ(menu->GetControl(LeftFrameMenu::kPreferencesTab)->GetLayer(), LeftFrameMenu::kActiveTabLayer);
    }
    // A tab whose panel the editor does not hold is not offered.
    for (std::int32_t id : {LeftFrameMenu::kPresetManagerTab, LeftFrameMenu::kComponentBoxTab}) {
        // The expected visibility is read from the manager, so the check holds whether or not the
        // editor has the form. The layer is compared in both cases, hidden tabs included.
        const bool there =
            id == LeftFrameMenu::kPresetManagerTab ? m.GetBrowserForm() != nullptr : m.GetComponentBoxForm() != nullptr;
        EXPECT_EQ(menu->GetControl(id)->IsVisible(), there) << id;
        EXPECT_EQ(menu->GetControl(id)->GetLayer(), LeftFrameMenu::kTabLayer);
    }
    EXPECT_EQ(menu->GetControl(LeftFrameMenu::kBankPageTab)->IsVisible(), m.GetBankPageForm() != nullptr);
}

TEST_F(StatusFormsTest, TheOverlayShowsItsMessageCentredAndAnEmptyMessageHidesIt) {
    TolvarFormManagerTV& m = Open();
    auto* overlay = dynamic_cast<StatusOverlayForm*>(m.GetStatusOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(overlay->GetText(), u"Importing .... Please Wait ...");
    m.ShowStatusOverlay(u"Scanning sounds ...");
    EXPECT_TRUE(overlay->IsShown());
    EXPECT_EQ(overlay->GetText(), u"Scanning sounds ...");
    const GP::Rect r = ShownRect(m, overlay);
    const std::int32_t column = m.GetTitleBar()->GetSize().width;
    // The two widths are halved separately, and each half rounds down. With a column of 800 and an
    // overlay of 301 the left edge is 400 - 150 = 250, where halving the difference would give
    // 249.
    EXPECT_EQ(r.left, column / 2 - overlay->GetSize().width / 2);
    m.ShowStatusOverlay(u"");
    EXPECT_FALSE(overlay->IsShown());
}

TEST_F(StatusFormsTest, TheStatusBarShowsTheLoad) {
    Open();
    StatusBar bar;
    auto label = std::make_unique<MGL::LabelControl>();
    label->SetId(StatusBar::kLoadLabelId);
    // The bar gets the released pointer below, so this raw copy is what the test reads the text
    // through, and it is used only while the bar lives.
    MGL::LabelControl* shown = label.get();
    bar.AddControl(label.release());
    bar.UpdateLoad();
    EXPECT_EQ(shown->GetText(), u"") << "nothing without a database";
    bar.SetDatabase(&GetDatabase());
    // The number is rounded to the nearest whole and padded to three places: 7.4 becomes 7 behind
    // two spaces, 99.6 becomes 100, and a negative load is shown as 0.
    for (auto [load, text] : {std::pair{7.4f, u"  7%"}, {99.6f, u"100%"}, {-3.0f, u"  0%"}}) {
        instrument.SetLoad(load);
        bar.OnTimer(40);
        EXPECT_EQ(shown->GetText(), text) << load;
    }
}

} // namespace
} // namespace MV::TAV::GUI::TEST
