// What the dynamics views do beyond their tables: the gates' learn button, which carries its hint and falls back by
// itself once the effect has listened, and the gain meters, which follow the effect while its audio runs and stand
// full while it does not.

#include "components/effects/dynamics/CompPedal.h"
#include "components/effects/dynamics/Gates.h"
#include "components/framework/Parameter.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/meters/LevelMeter.h"
#include "gui/editor/app/ClassRegistration.h"
#include "gui/editor/controls/CompressorMeter.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/PlayingRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace MV::TAV {
namespace {

constexpr int kNoiseGate = 19000;
constexpr int kNoiseReduction = 67000;
constexpr int kCompPedal = 48000;

using TEST::MeterLevel;
using TEST::SwitchOn;

struct DynamicsViews : TEST::PlayingRig {
    static void Tick(COMP::ComponentUI& view) { TEST::TimerTick(view); }
    static void Click(COMP::ComponentUI& view, std::int32_t id) { TEST::ClickControl(view, id); }
};

TEST_F(DynamicsViews, TheLearnButtonsCarryTheirHintAndFallBackOnceTheGateHasListened) {
    for (int type : {kNoiseGate, kNoiseReduction}) {
        SCOPED_TRACE(type);
        COMP::Component* c = rack->InsertComponent(type);
        ASSERT_NE(c, nullptr);
        COMP::ComponentUI& view = OpenMidView(*c);
        ASSERT_NE(view.GetControl(COMP::kLearnButtonControl), nullptr);
        EXPECT_EQ(view.GetControl(COMP::kLearnButtonControl)->GetHintText(), COMP::kLearnButtonHint);
    }
    Start();
    for (int n : {0, 1}) {
        COMP::Component* c = rack->GetUserComponent(n);
        COMP::ComponentUI& view = *c->GetMidView();
        COMP::ParameterBase& learn = *c->GetAudio()->FindParameterByName(u"Learn");
        COMP::ParameterBase& threshold = *c->GetAudio()->FindParameterByName(u"Threshold");
        threshold.SetNormalized(0.8f);
        Click(view, COMP::kLearnButtonControl);
        (void)Play(0.0f, 0.1);
        Tick(view);
        EXPECT_TRUE(SwitchOn(view, COMP::kLearnButtonControl)) << n << ": the button is lit while the gate listens";
        (void)Play(0.0f, 0.6);
        Tick(view);
        EXPECT_FALSE(SwitchOn(view, COMP::kLearnButtonControl)) << n << ": the button falls back by itself";
        EXPECT_FALSE(learn.GetNormalized() >= 0.5f);
        // Silence learned: the bottom of the range.
        EXPECT_NEAR(threshold.GetNormalized(), 0.0f, 1e-6f) << n;
    }
}

TEST_F(DynamicsViews, TheGainMetersFollowTheEffectWhileItsAudioRunsAndStandFullOtherwise) {
    COMP::Component* comp = rack->InsertComponent(kCompPedal);
    COMP::Component* reducer = rack->InsertComponent(kNoiseReduction);
    ASSERT_NE(comp, nullptr);
    ASSERT_NE(reducer, nullptr);
    comp->GetAudio()->FindParameterByName(u"Sustain")->SetNormalized(1.0f);
    reducer->GetAudio()->FindParameterByName(u"Threshold")->SetNormalized(0.6f); // -26 dB
    COMP::ComponentUI& compView = OpenMidView(*comp);
    COMP::ComponentUI& reducerView = OpenMidView(*reducer);
    Tick(compView);
    Tick(reducerView);
    EXPECT_EQ(MeterLevel(compView, COMP::kCompPedalMeter), 1.0f) << "no audio runs yet";
    EXPECT_EQ(MeterLevel(reducerView, COMP::kNoiseReductionMeter), 1.0f);

    Start();
    // A loud note: the compressor pulls its gain far below half, the noise reduction stays open.
    (void)Play(0.9f, 0.5);
    // The compressor's meter falls as its bar's decay lets it: a second of ticks brings it down.
    for (int i = 0; i < 40; ++i)
        Tick(compView);
    Tick(reducerView);
    ASSERT_NE(dynamic_cast<GUI::CompressorMeter*>(compView.GetControl(COMP::kCompPedalMeter)), nullptr);
    const float squeezed = MeterLevel(compView, COMP::kCompPedalMeter);
    const float gain = static_cast<const COMP::CompPedalAU&>(*comp->GetAudio()).GetMeterGain();
    EXPECT_LT(gain, 0.5f);
    EXPECT_NEAR(squeezed, std::sqrt(2.0f * gain), 1e-4f);
    EXPECT_GT(MeterLevel(reducerView, COMP::kNoiseReductionMeter), 0.9f);
    // Silence well below the threshold closes the noise reduction; its meter falls at once.
    (void)Play(0.0f, 3.0);
    Tick(reducerView);
    EXPECT_LT(MeterLevel(reducerView, COMP::kNoiseReductionMeter), 0.1f);

    // Switched off, both stand full again.
    comp->SwitchOffAudio(false);
    reducer->SwitchOffAudio(false);
    (void)Play(0.9f, 0.05);
    Tick(compView);
    Tick(reducerView);
    EXPECT_EQ(MeterLevel(compView, COMP::kCompPedalMeter), 1.0f);
    EXPECT_EQ(MeterLevel(reducerView, COMP::kNoiseReductionMeter), 1.0f);
}

} // namespace
} // namespace MV::TAV
