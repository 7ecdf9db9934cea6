// The face of Cabinets & Mics as a player meets it in a running instance: its meters follow what the head plays,
// and its LEARN button settles the master volume while the player plays, takes the knob out of use meanwhile and
// pops out by itself.

#include "components/amps/cabinets/CabinetHead.h"
#include "components/framework/Parameter.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/meters/LevelMeter.h"
#include "gui/editor/app/ClassRegistration.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace MV::TAV {
namespace {

constexpr double kRate = 48000.0;
constexpr std::int32_t kLearn = 21;

struct CabinetHeadFace : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        GUI::RegisterCustomControls();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        auto model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        rack = model.get();
        instrument->SetRackModel(std::move(model));
        ASSERT_TRUE(instrument->Initialize(nullptr, {1, 2}));
        instrument->SetSampleRate(kRate);
    }
    void TearDown() override {
        instrument.reset(); // the rack and the views it owns go before the resources they drew with
        resources.Release();
        MGL::ExitMGL();
        HOST::StopLibraries();
    }
    void Start() {
        instrument->RebuildChain();
        ASSERT_TRUE(instrument->WaitUntilSettled(5000));
        instrument->Activate();
    }
    // A 220 Hz sine of the amplitude on the input, in blocks of 128 frames; the loudest output sample.
    float Play(float amplitude, double seconds) {
        constexpr int kBlock = 128;
        std::vector<float> in(kBlock), left(kBlock), right(kBlock);
        DSP::TransportInfo transport;
        float loudest = 0.0f;
        for (int done = 0; done < static_cast<int>(seconds * kRate); done += kBlock) {
            for (int n = 0; n < kBlock; ++n)
                in[static_cast<std::size_t>(n)] =
                    amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * (done + n) / kRate));
            const float* ins[1] = {in.data()};
            float* outs[2] = {left.data(), right.data()};
            instrument->Render(ins, outs, kBlock, {}, transport);
            for (int n = 0; n < kBlock; ++n)
                loudest = std::max({loudest, std::fabs(left[static_cast<std::size_t>(n)]),
                                    std::fabs(right[static_cast<std::size_t>(n)])});
        }
        return loudest;
    }
    static float Meter(COMP::ComponentUI& view, std::int32_t id) {
        auto* meter = dynamic_cast<GUI::LevelMeter*>(view.GetControl(id));
        EXPECT_NE(meter, nullptr);
        return meter != nullptr ? meter->GetLevel() : -1.0f;
    }
    static bool Lit(COMP::ComponentUI& view, std::int32_t id) {
        auto* button = dynamic_cast<MGL::SwitchControl*>(view.GetControl(id));
        return button != nullptr && button->GetValue() != 0;
    }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    std::unique_ptr<AUDIO::TolvarAudioClassTV> instrument = std::make_unique<AUDIO::TolvarAudioClassTV>();
    AUDIO::DatabaseRackModel* rack = nullptr;
};

TEST_F(CabinetHeadFace, TheMetersFollowThePlayingAndLearningSettlesTheMasterVolume) {
    COMP::Component* head = rack->InsertComponent(COMP::Component::kCabinetHeadType);
    ASSERT_NE(head, nullptr);
    auto& view = dynamic_cast<COMP::CabinetHeadMidBigUI&>(
        TEST::OpenView(resources, head->GetMidView(), head->GetMidFormNumber()));
    COMP::ParameterBase& volume = *head->GetAudio()->FindParameterByName(u"Master Volume");
    ASSERT_NE(view.GetControl(kLearn), nullptr);
    EXPECT_FALSE(view.GetControl(kLearn)->GetHintText().empty());
    Start();

    // Silence leaves the meters down; a note lifts both, and they fall again once it stops.
    (void)Play(0.0f, 0.1);
    TEST::TimerTick(view);
    EXPECT_EQ(Meter(view, COMP::CabinetHeadMidBigUI::kLeftMeter), 0.0f);
    (void)Play(0.5f, 0.2);
    TEST::TimerTick(view);
    const float lifted = Meter(view, COMP::CabinetHeadMidBigUI::kLeftMeter);
    EXPECT_GT(lifted, 0.1f);
    EXPECT_GT(Meter(view, COMP::CabinetHeadMidBigUI::kRightMeter), 0.1f);
    (void)Play(0.0f, 0.5);
    TEST::TimerTick(view);
    EXPECT_LT(Meter(view, COMP::CabinetHeadMidBigUI::kLeftMeter), lifted);

    // LEARN pressed: the knob goes to the top of its range and out of use while the player plays loud.
    TEST::ClickControl(view, kLearn);
    (void)Play(0.9f, 0.1);
    TEST::TimerTick(view);
    EXPECT_TRUE(Lit(view, kLearn));
    EXPECT_FALSE(view.GetControl(COMP::CabinetHeadMidBigUI::kVolume)->IsEnabled());
    (void)Play(0.9f, 5.5);
    // Five seconds later the button has popped out (the tick that reads the learning's end and the one that shows
    // it), the knob is back in use at the learned level, and the loudest peak sits near -6 dB.
    TEST::TimerTick(view);
    TEST::TimerTick(view);
    volume.Poll();
    EXPECT_FALSE(Lit(view, kLearn));
    EXPECT_TRUE(view.GetControl(COMP::CabinetHeadMidBigUI::kVolume)->IsEnabled());
    EXPECT_LT(volume.GetValueFloat(), 0.9f);
    const float after = Play(0.9f, 0.5);
    EXPECT_GT(after, 0.3f);
    EXPECT_LT(after, 0.6f);
}

} // namespace
} // namespace MV::TAV
