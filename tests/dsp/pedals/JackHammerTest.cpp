#include "dsp/pedals/JackHammer.h"
#include "PedalRig.h"
#include "dsp/base/ParamRamp.h"

namespace MV::DSP::Test {
namespace {

// The jump the dual-mode pedal makes while off: every lane at its target, no steps left, and the next tick reports
// the ramp finished (which refreshes the pedal's coefficients and completes a pending switch-off).
TEST(JackHammer, JumpWhileOffReportsFinishedOnTheNextTick) {
    ParamRampGroup6 ramp;
    ramp.Configure(48000.0f, 128);
    ramp.Request(5, 2.0f);
    ramp.Request(22, -1.0f);
    ramp.Tick();
    ASSERT_TRUE(ramp.running);
    ramp.JumpToTargetAndReport();
    EXPECT_EQ(ramp.Current(5), 2.0f);
    EXPECT_EQ(ramp.Current(22), -1.0f);
    for (const Float4& s : ramp.step)
        EXPECT_EQ(HorizontalSum(Abs(s)), 0.0f);
    EXPECT_EQ(ramp.state, RampState::Requested);
    ramp.Tick();
    EXPECT_EQ(ramp.state, RampState::Finished);
    ramp.Tick();
    EXPECT_EQ(ramp.state, RampState::Idle);
}

// The mode switch crossfades the two clipping curves: a change while on moves the sound over 20 ms, not at once.
TEST(JackHammer, ModeChangeWhileOnCrossfades) {
    const auto x = Sine(220.0f, 0.1f, 4800);
    auto run = [&](bool change) {
        PedalRig<JackHammer> rig;
        rig.fx.setParamGain(0.6f);
        rig.fx.setParamVolume(0.6f);
        rig.fx.setParamBass(0.5f);
        rig.fx.setParamTreble(0.5f);
        rig.fx.SwitchOn(false);
        (void)rig.Run(x);
        if (change) rig.fx.setParamMode(true);
        return rig.Run(x);
    };
    const auto stay = run(false), change = run(true);
    // The first samples after the change still sound like the overdrive; by the end the curves have swapped.
    float early = 0, late = 0;
    for (int n = 0; n < 16; ++n)
        early = std::max(early, std::fabs(change[n] - stay[n]));
    for (std::size_t n = 2400; n < change.size(); ++n)
        late = std::max(late, std::fabs(change[n] - stay[n]));
    EXPECT_LT(early, 0.1f * late);
}

} // namespace
} // namespace MV::DSP::Test
