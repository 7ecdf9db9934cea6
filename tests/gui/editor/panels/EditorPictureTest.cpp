// The whole editor with its panels, the settings open in the left column and a sound playing through the meters,
// drawn headless and written to panels.png in the build folder for a person to look at.

#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "engine/components/DatabaseRackModel.h"
#include "rack/databases/UIDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace MV::TAV::GUI::TEST {
namespace {

using EditorPictureTest = PanelFixture;

TEST_F(EditorPictureTest, TheEditorWithItsSettingsOpenIsDrawn) {
    TolvarFormManagerTV& m = Open();
    ASSERT_NE(model->InsertComponent(56000), nullptr);
    // The window came: the rack view builds its frames.
    (void)m.HandleEvent(UIA::Event::Created, nullptr);
    if (auto* rack = dynamic_cast<RackViewPanel*>(m.GetRack())) rack->RebuildIfNeeded();
    m.SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::Preferences));
    if (!m.IsLeftFrameMenuShown()) m.ToggleLeftFrame();
    ASSERT_TRUE(m.IsPreferencesShown());
    instrument.SetPlayMode(AUDIO::PlayMode::Process);
    instrument.SetLoad(23.0f);
    DB::UIDatabase& ui = *GetDatabase().GetUIDatabase();
    for (int i = 0; i < 6; ++i) {
        ui.RaisePeak(2, 0.45f);
        ui.RaisePeak(3, 0.98f);
        Tick();
    }
    ASSERT_TRUE(m.Paint(false));
    const UIA::Picture& picture = m.GetBackBuffer();
    EXPECT_GE(picture.GetWidth(), TolvarFormManagerTV::kDefaultWindowWidth);
    const auto path = std::filesystem::path(TOLVAR_ABOUT_PICTURE).parent_path() / "panels.png";
    EXPECT_TRUE(SkinFormFixture::WritePng(picture, path.string().c_str()));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
