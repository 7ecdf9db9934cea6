// The meters of the stages' faces and of the preset volume's strip while an instance plays: each reads peaks of its
// own, so the title bar, which reads the input's and the output's peaks in the same tick, leaves them theirs.

#include "components/modulators/stages/AudioIn.h"
#include "components/modulators/stages/AudioOut.h"
#include "components/modulators/stages/StageViews.h"
#include "components/modulators/tools/PresetVolume.h"
#include "components/modulators/tools/PresetVolumeView.h"
#include "rack/databases/UIDatabase.h"
#include "rack/model/Rack.h"

#include "tests/gui/editor/views/support/PlayingRig.h"

#include <gtest/gtest.h>

namespace MV::TAV {
namespace {

struct OutputMeters : TEST::PlayingRig {
    // A GUI tick as the editor gives it: the title bar takes the input's and the output's peaks first, then the
    // face ticks.
    void Tick(COMP::ComponentUI& view) {
        float bar[DB::UIDatabase::kPeakCount];
        rack->GetDatabase().GetUIDatabase()->TakePeaks(bar, DB::UIDatabase::PeakReader::TitleBar);
        COMP::Component* in = rack->GetRack().GetComponentOfType(COMP::kAudioInType.typeId);
        float barInput[2];
        if (auto* input = in != nullptr ? dynamic_cast<COMP::AudioInComponentAU*>(in->GetAudio()) : nullptr)
            input->TakeInputPeaks(barInput, COMP::AudioInComponentAU::PeakReader::TitleBar);
        TEST::TimerTick(view);
    }
};

TEST_F(OutputMeters, TheStagesAndThePresetVolumeStripShowWhatPlaysBesideTheTitleBar) {
    DB::Rack& document = rack->GetRack();
    COMP::Component* in = document.GetComponentOfType(COMP::kAudioInType.typeId);
    COMP::Component* out = document.GetComponentOfType(COMP::kAudioOutType.typeId);
    COMP::Component* preset = document.GetComponentOfType(COMP::kPresetVolumeType.typeId);
    ASSERT_TRUE(in != nullptr && out != nullptr && preset != nullptr);
    COMP::ComponentUI& input = OpenMidView(*in);
    COMP::ComponentUI& stage = OpenMidView(*out);
    COMP::ComponentUI& strip = TEST::OpenView(resources, preset->GetSmallView(), preset->GetSmallFormNumber());
    Start();

    // Silence leaves every meter down; a note lifts all three pairs, though the title bar takes the input's and the
    // output's peaks first.
    (void)Play(0.0f, 0.1);
    for (COMP::ComponentUI* view : {&input, &stage, &strip})
        Tick(*view);
    EXPECT_EQ(TEST::MeterLevel(input, COMP::StageControl::kLeftMeter), 0.0f);
    EXPECT_EQ(TEST::MeterLevel(stage, COMP::StageControl::kLeftMeter), 0.0f);
    EXPECT_EQ(TEST::MeterLevel(strip, COMP::PresetVolumeControl::kLeftMeter), 0.0f);
    (void)Play(0.5f, 0.2);
    for (COMP::ComponentUI* view : {&input, &stage, &strip})
        Tick(*view);
    EXPECT_GT(TEST::MeterLevel(input, COMP::StageControl::kLeftMeter), 0.1f);
    for (std::int32_t id : {COMP::StageControl::kLeftMeter, COMP::StageControl::kRightMeter})
        EXPECT_GT(TEST::MeterLevel(stage, id), 0.1f) << id;
    for (std::int32_t id : {COMP::PresetVolumeControl::kLeftMeter, COMP::PresetVolumeControl::kRightMeter})
        EXPECT_GT(TEST::MeterLevel(strip, id), 0.1f) << id;
}

} // namespace
} // namespace MV::TAV
