// The cabinets' faces as a player meets them in a running instance: their meters follow what they play, and the
// LEARN button of Cabinets & Mics settles the master volume while the player plays, takes the knob out of use
// meanwhile and pops out by itself.

#include "components/amps/cabinets/CabinetHead.h"
#include "components/framework/Parameter.h"
#include "rack/model/Rack.h"

#include "tests/gui/editor/views/support/PlayingRig.h"

#include <gtest/gtest.h>

namespace MV::TAV {
namespace {

constexpr std::int32_t kLearn = 21;

struct CabinetFaces : TEST::PlayingRig {};

TEST_F(CabinetFaces, TheMetersFollowThePlayingAndLearningSettlesTheMasterVolume) {
    COMP::Component* head = rack->InsertComponent(COMP::Component::kCabinetHeadType);
    ASSERT_NE(head, nullptr);
    auto& view = dynamic_cast<COMP::CabinetHeadMidBigUI&>(OpenMidView(*head));
    COMP::ParameterBase& volume = *head->GetAudio()->FindParameterByName(u"Master Volume");
    ASSERT_NE(view.GetControl(kLearn), nullptr);
    EXPECT_FALSE(view.GetControl(kLearn)->GetHintText().empty());
    Start();

    // Silence leaves the meters down; a note lifts both, and they fall again once it stops.
    (void)Play(0.0f, 0.1);
    TEST::TimerTick(view);
    EXPECT_EQ(TEST::MeterLevel(view, COMP::CabinetHeadMidBigUI::kLeftMeter), 0.0f);
    (void)Play(0.5f, 0.2);
    TEST::TimerTick(view);
    const float lifted = TEST::MeterLevel(view, COMP::CabinetHeadMidBigUI::kLeftMeter);
    EXPECT_GT(lifted, 0.1f);
    EXPECT_GT(TEST::MeterLevel(view, COMP::CabinetHeadMidBigUI::kRightMeter), 0.1f);
    (void)Play(0.0f, 0.5);
    TEST::TimerTick(view);
    EXPECT_LT(TEST::MeterLevel(view, COMP::CabinetHeadMidBigUI::kLeftMeter), lifted);

    // LEARN pressed: the knob goes to the top of its range and out of use while the player plays loud.
    TEST::ClickControl(view, kLearn);
    (void)Play(0.9f, 0.1);
    TEST::TimerTick(view);
    EXPECT_TRUE(TEST::SwitchOn(view, kLearn));
    EXPECT_FALSE(view.GetControl(COMP::CabinetHeadMidBigUI::kVolume)->IsEnabled());
    (void)Play(0.9f, 5.5);
    // Five seconds later the button has popped out (the tick that reads the learning's end and the one that shows
    // it), the knob is back in use at the learned level, and the loudest peak sits near -6 dB.
    TEST::TimerTick(view);
    TEST::TimerTick(view);
    volume.Poll();
    EXPECT_FALSE(TEST::SwitchOn(view, kLearn));
    EXPECT_TRUE(view.GetControl(COMP::CabinetHeadMidBigUI::kVolume)->IsEnabled());
    EXPECT_LT(volume.GetValueFloat(), 0.9f);
    const float after = Play(0.9f, 0.5);
    EXPECT_GT(after, 0.3f);
    EXPECT_LT(after, 0.6f);
}

// The convolution cabinets' faces show their output the same way, on the normal and the big face.
TEST_F(CabinetFaces, TheConvolutionCabinetsMetersFollowThePlaying) {
    for (int type : {COMP::Component::kMatchedCabinetType, COMP::Component::kControlRoomType}) {
        SCOPED_TRACE(type);
        COMP::Component* cabinet = rack->InsertComponent(type);
        ASSERT_NE(cabinet, nullptr);
        COMP::ComponentUI& mid = OpenMidView(*cabinet);
        COMP::ComponentUI& big = TEST::OpenView(resources, cabinet->GetBigView(), cabinet->GetBigFormNumber());
        Start();
        (void)Play(0.5f, 0.5);
        TEST::TimerTick(mid);
        EXPECT_GT(TEST::MeterLevel(mid, COMP::kCabinetLeftMeter), 0.05f);
        EXPECT_GT(TEST::MeterLevel(mid, COMP::kCabinetRightMeter), 0.05f);
        // The first face took the levels; the next block's reach the other.
        (void)Play(0.5f, 0.1);
        TEST::TimerTick(big);
        EXPECT_GT(TEST::MeterLevel(big, COMP::kCabinetLeftMeter), 0.05f);
        (void)rack->GetRack().RemoveComponent(*cabinet);
    }
}

} // namespace
} // namespace MV::TAV
