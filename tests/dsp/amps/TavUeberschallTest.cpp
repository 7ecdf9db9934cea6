// The two-channel amplifier's own facts: the channel switch waits for the common stage to fade out, the clean
// channel stays clean where the lead channel distorts, and a rate change leaves the response knob in force.

#include "dsp/amps/TavUeberschall.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;
constexpr float kMinus24Db = 0.0630957f;

void Start(TavUeberschall& m, float rate = kRate) {
    ASSERT_TRUE(m.Initialize());
    m.Prepare(rate, 128);
}

TEST(TavUeberschall, ChannelSwitchWaitsForTheFadeAndKeepsTheLastRequest) {
    TavUeberschall m;
    Start(m);
    m.SwitchOn(false);
    const std::vector<float> silence(128, 0.0f);
    m.setParamChannel(true); // already active: nothing to do
    Render(m, silence);
    EXPECT_TRUE(m.LeadChannel());

    m.setParamChannel(false);
    Render(m, silence);
    EXPECT_TRUE(m.LeadChannel()) << "switched before the common stage faded out";
    Render(m, std::vector<float>(48000 / 10, 0.0f));
    EXPECT_FALSE(m.LeadChannel());

    // Two requests within one fade: the last one counts, and back to the playing channel is no switch at all.
    m.setParamChannel(true);
    m.setParamChannel(false);
    Render(m, std::vector<float>(48000 / 10, 0.0f));
    EXPECT_FALSE(m.LeadChannel());
}

TEST(TavUeberschall, SwitchedOffTheChannelChangesAtOnce) {
    TavUeberschall m;
    Start(m);
    m.setParamChannel(false);
    EXPECT_FALSE(m.LeadChannel());
}

TEST(TavUeberschall, CleanChannelStaysCleanWhereTheLeadChannelDistorts) {
    auto thd = [](bool lead) {
        TavUeberschall m;
        Start(m);
        m.setParamChannel(lead);
        m.setParamGain(0.5f);
        m.SwitchOn(false);
        return Thd(Render(m, Sine(220.0f, kMinus24Db, 48000, kRate)), 220.0, kRate);
    };
    EXPECT_LT(thd(false), 0.03);
    EXPECT_GT(thd(true), 0.10);
}

TEST(TavUeberschall, ResponseKnobHoldsOverARateChange) {
    // The supply filters follow the response knob; after a rate change they must still, not fall back to the middle.
    auto level = [](bool moved) {
        TavUeberschall m;
        Start(m, moved ? 96000.0f : kRate);
        m.setParamResponse(1.0f);
        m.setParamGain(1.0f);
        if (moved) m.Prepare(kRate, 128);
        m.SwitchOn(false);
        return RmsDb(Render(m, Sine(110.0f, 0.3f, 48000, kRate)), 24000);
    };
    EXPECT_NEAR(level(true), level(false), 0.1);
}

} // namespace
