#pragma once
// One plug-in instance from the catalogue with its audio class, and the editor's form manager laid out over it
// with every panel the module's resources hold, in a frame that is no window. Settings go to a folder of the
// test's own.

#include "tests/gui/editor/EditorTestSupport.h"

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"

#include "mgl/src/Controls/SwitchControl.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace MV::TAV::GUI::TEST {

// The rack view's toolbar commands, counted; it takes the place of the rack view in the right frame.
class CountingRack final : public MGL::Form, public RackToolbarCommands {
public:
    void ToggleTapeDeck1() override { ++tapeDeck1; }
    void ToggleTapeDeck2() override { ++tapeDeck2; }
    void ToggleTuner() override { ++tuner; }
    void ToggleMetronome() override { ++metronome; }
    void TogglePresetVolume() override { ++presetVolume; }
    void ToggleGlobalFx() override { ++globalFx; }
    void CollapseAllViews() override { ++collapsed; }
    void RestoreAllViews() override { ++restored; }
    int tapeDeck1 = 0, tapeDeck2 = 0, tuner = 0, metronome = 0, presetVolume = 0, globalFx = 0;
    int collapsed = 0, restored = 0;
};

struct PanelFixture : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    // Opens the manager as the editor does; withRack puts a CountingRack in the right frame.
    TolvarFormManagerTV& Open(bool withRack = false);
    void CloseManager();
    // One GUI tick through the manager, as the window's timer gives it.
    void Tick(int count = 1);
    // What a click on a switch tells its listeners: the switch takes the value, then the form hears of it.
    static bool Click(MGL::Form& form, std::int32_t id, std::uint32_t value);
    [[nodiscard]] DB::Database& GetDatabase() { return model->GetDatabase(); }
    [[nodiscard]] CountingRack* GetCountingRack() const;

    std::filesystem::path settings;
    PanelResources resources{true};
    AUDIO::TolvarAudioClassTV instrument;
    AUDIO::DatabaseRackModel* model = nullptr;
    TolvarFormManagerTV* manager = nullptr;
    std::unique_ptr<BareFrame> frame;
};

} // namespace MV::TAV::GUI::TEST
