// The reverb amplifier's own facts: its spring reverb runs only while switched on with a level above 0 and leaves a
// tail, and its vibrato dips the level for a fifth of each period.

#include "dsp/amps/TavFender.h"
#include "AmpProbe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MV::DSP;
using namespace MV::DSP::Test;

namespace {

constexpr float kRate = 48000.0f;

std::vector<float> Play(const std::function<void(TavFender&)>& settings, const std::vector<float>& x) {
    TavFender m;
    EXPECT_TRUE(m.Initialize());
    m.Prepare(kRate, 128);
    settings(m);
    m.SwitchOn(false);
    return Render(m, x);
}

TEST(TavFender, ReverbRunsOnlyWhenOnWithALevelAndLeavesATail) {
    TavFender m;
    ASSERT_TRUE(m.Initialize());
    m.Prepare(kRate, 128);
    m.setParamReverbOn(true);
    m.setParamReverbLevel(0.0f);
    EXPECT_FALSE(m.ReverbActive());
    m.setParamReverbLevel(0.6f);
    EXPECT_TRUE(m.ReverbActive());
    m.setParamReverbOn(false);
    EXPECT_FALSE(m.ReverbActive());

    // A short burst, then silence: the tail after the burst is the springs'.
    std::vector<float> burst = Sine(440.0f, 0.1f, 24000, kRate);
    std::fill(burst.begin() + 2400, burst.end(), 0.0f);
    const auto dry = Play([](TavFender&) {}, burst);
    const auto wet = Play(
        [](TavFender& f) {
            f.setParamReverbOn(true);
            f.setParamReverbLevel(0.8f);
        },
        burst);
    EXPECT_GT(RmsDb(wet, 7200), RmsDb(dry, 7200) + 20.0);
}

TEST(TavFender, VibratoDipsTheLevelForAFifthOfEachPeriod) {
    const auto x = Sine(1000.0f, 0.01f, 48000, kRate);
    const auto y = Play(
        [](TavFender& f) {
            f.setParamVibratoOn(true);
            f.setParamVibIntens(1.0f);
            f.setParamVibSpeed(0.0f); // 3.86 Hz
        },
        x);
    // The envelope over 2 ms windows: the share of windows below the middle of its range is the duty of the dip.
    std::vector<float> envelope;
    for (std::size_t at = 24000; at + 96 <= y.size(); at += 96)
        envelope.push_back(std::pow(10.0f, static_cast<float>(PeakDb(y, at, at + 96)) / 20.0f));
    const auto [low, high] = std::minmax_element(envelope.begin(), envelope.end());
    EXPECT_LT(*low, 0.5f * *high) << "no dip";
    const float middle = 0.5f * (*low + *high);
    const double dipped =
        static_cast<double>(std::count_if(envelope.begin(), envelope.end(), [&](float e) { return e < middle; })) /
        static_cast<double>(envelope.size());
    EXPECT_NEAR(dipped, 0.2, 0.08);
}

} // namespace
